// Views: the column list, the query body and the Oracle, MySQL and MS SQL
// Server view options.
#pragma once

#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorUtils.h"

namespace qor {

// One view. The query after AS is Body; Text keeps the whole statement for
// MS SQL Server views read without a body.
class TViwData : public TDbObj {
 public:
  explicit TViwData(TCustomObjs* aObjs);
  ~TViwData() override;
  std::string ClassName() const override { return "TViwData"; }

  bool ReCreate() const { return fReCreate; }
  // Both sides of a pair always carry the same mark.
  void SetReCreate(bool aValue);
  // The column list in parentheses, one quoted name a line; empty without columns.
  std::string FldsSeq() const { return GetFlds(); }
  std::string GetFlds() const;

  std::string Def() const override;
  std::string DropDef() const override;
  // Creates what the view uses, the view, and the view's triggers in their
  // empty form (their bodies are restored by the trigger passes).
  void CreateDependDef() override;
  void DoBeforeDrop() override;
  void DoAfterDrop() override;
  void DoBeforeCreate() override;
  void DoAfterCreate() override;

  TOwnedNamedList<TFldData> Flds;  // column name -> column, in order
  TGrantPrivilegeSet Grant;        // Sybase ASA: the privileges granted on it
  bool Force = false;
  std::string OfType;
  std::string ObjIdent;  // empty means IDENTIFIER
  std::vector<std::string> ObjIdentFlds;
  std::string Algorithm;
  std::string Definer;
  std::string SqlSecurity;
  TMySQLClientCharset Charset;  // MySQL: the session it was made in
  // PostgreSQL's WITH (...) options (security_barrier, check_option), as
  // PgWithOptions writes them.
  std::string Options;
  bool WithEncryption = false;
  bool WithSchemaBinding = false;
  bool WithViewMetadata = false;
  // The master's changed view replaces the target's in one statement where
  // the dialect does so (TViwRender::ReplacesChanged): the master's is
  // created with OR REPLACE, the target's is not dropped.
  bool Replacing = false;

 private:
  bool fReCreate = false;
};

// True when two view definitions of the dialect are the same text; the
// PostgreSQL server gives view texts back with its own line breaks and
// spacing, so there runs of white space count as one blank.
bool SameViewDefinition(const std::string& a, const std::string& b, TDatabaseType aDatabaseType);

// Before aUser (a view or routine, named aUserKind in the comments) is
// created, a view it uses whose master and target texts differ is dropped
// and created anew on the master's text.
void ReCreateChangedView(TViwData& aUsed, const TDbObj& aUser, const std::string& aUserKind);

}  // namespace qor
