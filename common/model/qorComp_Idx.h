// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read.
#pragma once

#include <cstdint>
#include <string>

#include "qorClasses.h"
#include "qorComp_Tbl.h"
#include "qorTypes.h"
#include "qorUtils.h"

namespace qor {

// One index. An expression index keeps its expression in Body, an ASA
// index's owner is OwnUser.
class TIdxData : public TDbObj {
 public:
  explicit TIdxData(TCustomObjs* aObjs);
  ~TIdxData() override;
  std::string ClassName() const override { return "TIdxData"; }

  TTableSpace& TblSpace() { return fTblSpace; }
  const TTableSpace& TblSpace() const { return fTblSpace; }
  // Frees the column objects of Flds and IncludeCols and empties both.
  void ClearFlds();

  // ---- SQL texts, in the dialect DatabaseType() reports
  // The quoted index columns with their sort and (MySQL) prefix length.
  std::string FieldsSeq() const;
  // CREATE INDEX.
  std::string Def() const override;
  std::string DropDef() const override;
  // MySQL index names are unique per table only: the key carries the table.
  std::string ObjKeyDef() const override;
  // After what uses the index, InterBase/Firebird reconnects.
  void DoBeforeDrop() override;

  bool Unique = false;
  bool Bitmap = false;
  bool Desc = false;
  std::string TblName;
  // Index columns in order; an entry's column object, when present, carries
  // the sort (IndexSortType) and a prefix length (CharLength).
  TOwnedNamedList<TFldData> Flds;
  bool Active = true;
  std::int32_t SegmentCount = 0;
  bool Clustered = false;
  TRareString FileGroup;
  bool Primary = false;
  bool Xml = false;
  TOwnedNamedList<TFldData> IncludeCols;
  TRareString UsingIndex;
  TIndexOptions XmlIndexOptions;
  TRareString WhereCond;
  TRareString IndexType;
  TRareString Parameters;
  TRareString ClusterName;
  bool NoLogging = false;
  TRareString TableSpace;
  bool Compress = false;
  bool NoCompress = false;
  std::int32_t FillFactor = 0;
  TIndexOptions IndexOptions;  // its Using holds the MySQL index method
  bool FullText = false;
  TRareString KeyIndex;
  TRareString CatalogName;
  TRareString CatalogFileGroup;
  TFullTextIndexOptions FullTextIndexOptions;
  bool Spatial = false;
  bool AllowReverseScans = false;

 private:
  // Def chooses the dialect once and builds its text from these pieces.
  // "CREATE [UNIQUE] ... INDEX ", with aKindWords after the common words.
  std::string Head(const std::string& aKindWords = {}) const;
  // The column list (or the expression) and the INCLUDE list.
  std::string Columns() const;
  // The quoted schema and a period, or nothing.
  std::string SchemaDot() const;
  // The table space clause, when there is one.
  std::string SpaceTail() const;
  // The form that most dialects share: name ON table, columns, table space.
  std::string PlainDef() const;
  std::string MSSQLDef() const;
  std::string OracleDef() const;
  std::string MySQLDef() const;
  std::string PGDef() const;

  TTableSpace fTblSpace;
};

class TSorvane;

// The index passes of the comparer: the target's unpaired indexes are
// dropped, the master's missing ones created, and paired indexes whose text
// or activity differs altered.
void DropIndexes(TSorvane& aSorvane);
void CreateIndexes(TSorvane& aSorvane);
void AlterIndexes(TSorvane& aSorvane);

}  // namespace qor
