// The InterBase/Firebird parser that callers create: the DDL reader of
// TIbParser plus the reader of bodies, checks, computed columns and defaults.
#pragma once

#include <cstdint>
#include <string>

#include "qorIBParser.h"

namespace qor {

// Bodies are framed here: a view's query runs to the statement's end, a
// check, a computed column or a parenthesized default is one balanced
// parenthesized expression, a routine's block runs to the END that closes it.
// The text of each is stored on its object; ParseObjTxt passes over the
// symbols of the body.
class TIbExParser : public TIbParser {
 public:
  explicit TIbExParser(TCustomExtract* aExtractor = nullptr);
  ~TIbExParser() override;

  std::string ClassName() const override { return "TIbExParser"; }

  // The object whose text ParseObjTxt is reading; null at other times.
  TDbObj* ParsedObj = nullptr;

  // Inside an object's text, messages name the object and, without a script
  // file, are attached to it.
  void ErrMsg(const std::string& aMsg) override;
  // Parses the stored text of an object of the model (and a domain's default).
  void ParseObjBody(TDbObj* aObj) override;
  // Parses the text at the current symbol as the text of aObj.
  void ParseObjTxt(TDbObj* aObj) override;
  void ReadBody(TDbObj* aObj, std::int32_t aStart) override;
  // A parenthesized default is an expression; other defaults are literals.
  std::string ReadDefault(TDbObj* aObj) override;

 protected:
  // Reads an expression up to a "," or an unmatched ")" outside parentheses,
  // or the end of the statement.
  void ReadExpression();
  // Reads a query up to the end of its statement.
  void ReadQuery();
  // Reads declarations and a block up to the END that closes the block.
  void ReadBlock();
  // True at a symbol that ends every body: the terminator or the text's end.
  bool AtBodyEnd() const { return Sy == syEOF || Sy == syTerminator; }
};

}  // namespace qor
