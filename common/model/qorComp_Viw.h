// Views: the column list, the query body and the Oracle, MySQL and MS SQL
// Server view options.
#pragma once

#include <string>
#include <vector>

#include "qorClasses.h"
#include "qorComp_Tbl.h"
#include "qorUtils.h"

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

  TOwnedNamedList<TFldData> Flds;  // column name -> column, in order
  bool Force = false;
  std::string OfType;
  std::string ObjIdent;  // empty means IDENTIFIER
  std::vector<std::string> ObjIdentFlds;
  std::string Algorithm;
  std::string Definer;
  std::string SqlSecurity;
  bool WithEncryption = false;
  bool WithSchemaBinding = false;
  bool WithViewMetadata = false;

 private:
  bool fReCreate = false;
};

}  // namespace qor
