// The MySQL live-database extractor: asks the server for each object's
// CREATE text and lets the MySQL parser fill the model from it, so a live
// database and a script of it are read by one grammar.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "extract/qorDBExtract.h"

namespace qor {

class TMySQLParser;

// A name as a MySQL statement takes it: in back-quotes, back-quotes doubled.
std::string MySQLBackQuoted(std::string_view aName);
// A view's CREATE text as the server gave it, without the qualifier of the
// database it was read from (`db`.`t`.`c` is `t`.`c`): the server writes it
// where the definer lacks rights, and a target of another name would refuse
// the text ("Unknown column"). Literals, comments and other names are kept.
std::string WithoutOwnDatabase(std::string_view aText, std::string_view aDatabase);

class TMySQLDBExtract : public TCustomDBExtract {
 public:
  TMySQLDBExtract();
  ~TMySQLDBExtract() override;
  std::string ClassName() const override { return "TMySQLDBExtract"; }

  // A new parser bound to the structure, with a copy of its MySQL options.
  void SetDBStructure(TCustomDBStructure* Value) override;

 protected:
  // The MySQL options reach the connection too: its code page and character set.
  void CopyServerOptionsToConnection() override;
  void ExtractAll() override;

  // ---- the readers
  // The model's connection options as the connection now has them.
  void CopyConnectionOptions();
  void ExtractTables();
  void ExtractRoutines();
  void ExtractTriggers();
  void LinkDependencies();

 private:
  // A fresh parser over the model, reporting through this extractor.
  void NewParser();

  std::unique_ptr<TMySQLParser> fParser;
};

}  // namespace qor
