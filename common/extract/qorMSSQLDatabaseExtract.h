// The MS SQL Server live-database extractor: reads the catalog of one
// database into the model, object by object, and lets the MS SQL Server
// parser read the stored bodies (rules, defaults, routines, triggers and
// views) and split the key lists the server gives as one text.
//
// Two families of catalog queries: the sys catalog views of MS SQL Server
// 2005 and later, and the system tables of MS SQL Server 2000, chosen by
// the version the alias names; within the later family, the database's
// compatibility level decides whether descriptions and the database-tools
// marker come with each reader's own query (level 90 or more) or cost one
// query per object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "extract/qorDBExtract.h"

namespace qor {

class TCtrData;
class TFldData;
class TIndexOptions;

class TMSSQLDBExtract : public TCustomDBExtract {
 public:
  TMSSQLDBExtract();
  ~TMSSQLDBExtract() override;
  std::string ClassName() const override { return "TMSSQLDBExtract"; }

 protected:
  void ExtractAll() override;
  bool ReportsStartAndFinish() const override { return true; }

  // ---- the readers, in the order ExtractAll runs them
  void ExtractDatabaseProperties();
  void ExtractSchemas();
  void ExtractRules();
  void ExtractDefaults();
  void ExtractUserTypes();
  void ExtractTables();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractTriggers();
  void ExtractIndexes();
  void ExtractPrimaryKeys();
  void ExtractUniques();
  void ExtractForeignKeys();
  void ExtractChecks();
  void ExtractDefaultConstraints();
  void ExtractRoles();
  void ExtractGrants();
  void ExtractDependencies();
  void ExtractBodies();

  // ---- what the readers share
  void LogLine(const std::string& aText) { DoLogNextLine(aText); }
  TMSSQLServerVersionType SQLServerVersion() const;
  std::int32_t CompatibilityLevel() const;
  bool IsCompatLevel130() const { return CompatibilityLevel() >= 130; }
  bool Family2000() const { return SQLServerVersion() == TMSSQLServerVersionType::st_MSSQL2000; }
  bool Level90() const { return CompatibilityLevel() >= 90; }
  bool CaseSensitive() const;
  // A name in the model's letter case: upper-cased unless identifiers are case-sensitive.
  std::string NameCase(const std::string& aName) const;
  bool IgnoreFileGroup() const;
  // The object's MS_Description, or whether it carries the database-tools
  // marker, each one query of its own (an empty argument is null).
  std::string GetDescription(const std::string& a0Type, const std::string& a0Name, const std::string& a1Type,
                             const std::string& a1Name, const std::string& a2Type, const std::string& a2Name);
  bool IsToolsObject(const std::string& a0Type, const std::string& a0Name, const std::string& a1Type,
                     const std::string& a1Name, const std::string& a2Type, const std::string& a2Name);
  // The condition that leaves out tables carrying the tools marker, empty
  // below compatibility level 90.
  std::string NotToolsTableFilter(const std::string& aTableAlias, const std::string& aSchemaAlias) const;
  // The text syscomments keeps of an object (aColumnID: of a computed
  // column of the object), line breaks CR LF, trimmed.
  std::string ReadCommentText(std::int32_t aObjID, std::int32_t aColumnID = -1);
  // The 2005 family's index options of the current row of aQuery.
  void ReadIndexOptions(TQORQuery& aQuery, TIndexOptions& aOptions) const;
  // What a primary key's and a unique constraint's rows share: flags,
  // options, the columns sp_helpindex lists for aTableRef, the server's name.
  void ReadKeyRow(TQORQuery& aRow, TQORQuery& aHelp, TCtrData& aCtr, const std::string& aTableRef, bool aFamily2000);
  // Fills a column from a type name as the catalog gives it.
  void SetFieldType(TFldData& aFld, const std::string& aTypeName, std::int32_t aLength, std::int32_t aPrecision,
                    std::int32_t aScale, bool aNullable) const;
  // The privilege of a sysprotects action code; an unknown code is
  // reported and read as SELECT.
  TGrantPrivilege DecodePrivilege(std::int32_t aAction);

  // ---- server ids: the readers note the id of each object they file, so
  // that the dependency rows find their objects.
  enum TIdKind : std::uint8_t { ikRule, ikDefault, ikType, ikTable, ikIndex, ikView, ikProcedure, ikTrigger, ikConstraint, ikCount };
  // Files aObj (freed when the model refuses it) and notes its id.
  TDbObj* AddWithID(std::unique_ptr<TDbObj> aObj, TIdKind aKind, std::int32_t aID);
  TDbObj* FindObjByID(std::int32_t aID) const;

 private:
  std::unordered_map<std::int32_t, TDbObj*> fIds[ikCount];
};

}  // namespace qor
