// The Oracle live-database extractor: reads the objects the connected user
// owns from the data dictionary's USER_ views, takes the whole DDL of types,
// tables, views, packages and triggers from DBMS_METADATA.GET_DDL and the
// source of stand-alone routines from USER_SOURCE, and lets the Oracle
// parser fill those objects from their texts; indexes and keys are read
// from the dictionary alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "extract/qorDBExtract.h"
#include "model/kinds/qorComp_Ctr.h"

namespace qor {

// A name as an Oracle catalog query compares it: a string literal, in
// single quotes, each single quote inside doubled.
std::string OracleStringLiteral(std::string_view aName);

class TOracleDBExtract : public TCustomDBExtract {
 public:
  TOracleDBExtract();
  ~TOracleDBExtract() override;
  std::string ClassName() const override { return "TOracleDBExtract"; }

 protected:
  void ExtractAll() override;

  // ---- the readers, in the order of the run
  void ExtractUserTypes();
  void ExtractSequences();
  void ExtractTables();
  void ExtractViews();
  void ExtractProcedures();
  void ExtractPackages();
  void ExtractTriggers();
  void ExtractIndexes();
  void ExtractPrimaryKeys();
  void ExtractUniques();
  void ExtractForeignKeys();
  // The Oracle parser reads the stored texts, then links the dependencies.
  void ExtractBodies();

 private:
  // A primary-key or unique reader: 'P' or 'U'.
  void ExtractKeys(char aType, TConstraintType aCtType);
  // The columns of a key as its sub-query gives them, in position order.
  void ReadKeyColumns(TQORQuery& aSub, TCtrData& aCtr, const std::string& aServerName, bool aForeign);
  // Logs the object and hands it to the model through the filter.
  void File(std::unique_ptr<TDbObj> aObj, const std::string& aLogName);
};

}  // namespace qor
