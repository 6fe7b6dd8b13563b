// The base of the script extractors: one side's model read from DDL script
// files by the dialect's parser, and the script-file lists they are given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorCustomExtract.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

// The names in double quotation marks, separated by one blank; an empty
// list gives an empty text.
std::string QuoteFileNames(const std::vector<std::string>& aList);
// Appends every existing entry that the mask names ("*" and "?" stand for
// any run of characters and any one character in its last path element),
// each behind the mask's folder part, in name order; a name without
// wildcards adds itself when it exists.
void ExpandFileMask(const std::string& aMask, std::vector<std::string>& aList);

class TCustomScriptExtract : public TCustomExtract {
 public:
  TCustomScriptExtract();
  ~TCustomScriptExtract() override;

  std::string ClassName() const override { return "TCustomScriptExtract"; }

  // ---- the files
  // The text as the host gave it: one name, a wildcard mask, or several
  // names each in double quotation marks. Writing it rebuilds ScriptFileNames.
  const std::string& ScriptFileName() const { return fScriptFileName; }
  void SetScriptFileName(const std::string& aValue);
  // The existing files the text names, in order. Writing the list takes it
  // as it is (nothing is looked up) and quotes it into ScriptFileName. A
  // name or mask of the text that names no file (or a name without its
  // closing mark) fails the extraction as a missing file: a part of a list
  // is never read as the whole.
  const std::vector<std::string>& ScriptFileNames() const { return fScriptFileNames; }
  void SetScriptFileNames(const std::vector<std::string>& aValue);
  // What an OnLoadScript handler filled; emptied at each extraction.
  std::vector<std::string> Script;
  // Lets the host decide whether a file counts as loaded (the parser reads
  // the file itself in any case).
  TLoadScriptEvent OnLoadScript;

  // ---- the parser
  // The dialect's parser, made when a structure is attached; null before.
  TCustomSQLParser* Parser() const { return fParser.get(); }
  void SetDBStructure(TCustomDBStructure* Value) override;
  void SetOnErrorMessage(TErrorMessageEvent aValue) override;
  // The parser's messages: the comparer judges an extraction by this list,
  // so the extractor's own reports are recorded in it as well. Without a
  // parser, the extractor's own list.
  TMsgManager* MsgManager() const override;

  // Parses every file into the attached structure's model, then the domain
  // bodies, then links the dependencies. False after any error; every file
  // is tried all the same.
  bool ExtractDatabase() override;

  bool CanExtractAside() const override { return !OnLoadScript && !OnAcceptObj && !OnAccept_Obj; }
  bool ReadsAs(const TCustomExtract& aOther) const override;
  TObject* Reporter() const override { return fParser.get(); }
  void TakeMessagesOf(const TCustomExtract& aOther) override;

 protected:
  // The dialect's parser bound to this extractor; the base makes a plain
  // SQL parser.
  virtual std::unique_ptr<TCustomSQLParser> CreateParser();
  // Clears the model's connection options and logs its chosen server
  // version; dialects add their options.
  virtual void PrepareParser();
  // Reports an error and records it where the comparer looks.
  void ScriptError(const std::string& aText);

 private:
  void SplitFileNames();

  std::string fScriptFileName;
  std::vector<std::string> fScriptFileNames;
  std::vector<std::string> fUnreadNames;  // the names and masks of the text that named no file
  std::unique_ptr<TCustomSQLParser> fParser;
};

}  // namespace qor
