// The script extractor of every dialect: files read by the reader its
// dialect's factories make (parsers/qorDialectParsers.h), with the model's
// server options. TIBScriptExtract and the other names of a dialect's
// extractor stand for it with the type filled in.
#pragma once

#include <memory>
#include <string>

#include "extract/qorCustomScriptExtract.h"

namespace qor {

class TDialectScriptExtract : public TCustomScriptExtract {
 public:
  explicit TDialectScriptExtract(TDatabaseType aType) { fDatabaseType = aType; }
  // T<short name>ScriptExtract, as the reports have always named it.
  std::string ClassName() const override;

 protected:
  // The dialect's reader; without one, the plain SQL reader of the base.
  std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

// The extractor of a type known where it is written: made without arguments.
template <TDatabaseType Type>
class TScriptExtractOf : public TDialectScriptExtract {
 public:
  TScriptExtractOf() : TDialectScriptExtract(Type) {}
};

using TIBScriptExtract = TScriptExtractOf<TDatabaseType::dbInterBase>;
using TASAScriptExtract = TScriptExtractOf<TDatabaseType::dbSybaseASA>;
using TMySQLScriptExtract = TScriptExtractOf<TDatabaseType::dbMySQL>;
using TOracleScriptExtract = TScriptExtractOf<TDatabaseType::dbOracle>;
using TMSSQLScriptExtract = TScriptExtractOf<TDatabaseType::dbMSSQL>;
using TPGScriptExtract = TScriptExtractOf<TDatabaseType::dbPostgreSQL>;
using TDB2ScriptExtract = TScriptExtractOf<TDatabaseType::dbDB2>;
using TASEScriptExtract = TScriptExtractOf<TDatabaseType::dbSybaseASE>;

}  // namespace qor
