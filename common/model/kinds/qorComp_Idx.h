// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

// One index. An expression index keeps its expression in Body, an ASA
// index's owner is OwnUser.
class TIdxData : public TDbObj {
 public:
  explicit TIdxData(TCustomObjs* aObjs);
  ~TIdxData() override;
  std::string ClassName() const override { return "TIdxData"; }

  // What few indexes carry: the options and storage of single dialects and
  // the columns an index includes. A model holds as many indexes as tables
  // or more, so these live in a part made on first write; reading an index
  // without one gives the defaults.
  struct TRarePart {
    TOwnedNamedList<TFldData> IncludeCols;
    TIndexOptions XmlIndexOptions;
    TIndexOptions IndexOptions;  // its Using holds the MySQL index method
    TFullTextIndexOptions FullTextIndexOptions;
    TTableSpace TblSpace;
    TRareString UsingIndex;
    TRareString WhereCond;
    TRareString IndexType;
    TRareString Parameters;
    TRareString ClusterName;
    TRareString TableSpace;
    TRareString KeyIndex;
    TRareString CatalogName;
    TRareString CatalogFileGroup;
    // MySQL: the parser plugin of a full-text index (WITH PARSER).
    TRareString Parser;
    std::int32_t FillFactor = 0;
  };
  // The rare part, or the defaults when the index has none; never allocates.
  const TRarePart& Rare() const { return fRare.Get(); }
  // The rare part, made when the index has none yet.
  TRarePart& EditRare() { return fRare.Edit(); }
  // Whether the index has had its rare part made (what it costs the model).
  bool HasRare() const { return fRare.Made(); }
  const TTableSpace& TblSpace() const { return Rare().TblSpace; }
  TTableSpace& EditTblSpace() { return EditRare().TblSpace; }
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
  // True when the texts of the index (Def, DropDef) are certainly those of
  // aOther, without rendering them: both render for the same model and
  // everything the texts are made of is equal. False says nothing.
  bool SameTextsAs(const TIdxData& aOther) const;

  // The table's name, shared with the other indexes of the table.
  TSharedText TblName;
  // MS SQL Server: the filegroup the index is stored on. Not in the rare
  // part: scripts write one (mostly the same) for every index.
  TSharedText FileGroup;
  // Index columns in order; an entry's column object, when present, carries
  // the sort (IndexSortType) and a prefix length (CharLength).
  TOwnedNamedList<TFldData> Flds;
  std::int32_t SegmentCount = 0;
  bool Unique : 1 = false;
  bool Bitmap : 1 = false;
  bool Desc : 1 = false;
  bool Active : 1 = true;
  bool Clustered : 1 = false;
  bool Primary : 1 = false;
  bool Xml : 1 = false;
  bool NoLogging : 1 = false;
  bool Compress : 1 = false;
  bool NoCompress : 1 = false;
  bool FullText : 1 = false;
  bool Spatial : 1 = false;
  bool AllowReverseScans : 1 = false;
  // DB2: EXCLUDE NULL KEYS, no entry for a row whose key columns are all
  // null (a unique index then takes any number of such rows). A bit of its
  // own: db2look writes INCLUDE NULL KEYS or this on every index.
  bool ExcludeNullKeys : 1 = false;
  // A master index of a pair that the creation pass made anew (its target
  // went with a column it covers): the alteration pass leaves it alone once.
  bool MadeAnew : 1 = false;

  // ---- the pieces of Def: the dialect's record (qorComp_Idx_<dialect>.cpp)
  // appends its text from these.
  void AppendFieldsSeq(std::string& s) const;
  // "CREATE [UNIQUE] ... INDEX ", with aKindWords after the common words.
  void AppendHead(std::string& s, std::string_view aKindWords = {}) const;
  // The column list (or the expression) and the INCLUDE list.
  void AppendColumns(std::string& s) const;
  // The quoted schema and a period, or nothing.
  void AppendSchemaDot(std::string& s) const;
  // The head, the index and the table each after its schema, and the columns.
  void AppendSchemaQualified(std::string& s) const;
  // The table space clause, when there is one.
  void AppendSpaceTail(std::string& s) const;
  // The form that most dialects share: name ON table, columns, table space.
  void AppendPlainDef(std::string& s) const;

 private:
  TRarePartOf<TRarePart> fRare;
};
// A model holds two or three indexes per table: one takes ten 16-byte steps
// of the arena.
static_assert(sizeof(TIdxData) <= 160);

class TSorvane;

// The index passes of the comparer: the target's unpaired indexes are
// dropped, the master's missing ones created, and paired indexes whose text
// or activity differs altered.
void DropIndexes(TSorvane& aSorvane);
void CreateIndexes(TSorvane& aSorvane);
void AlterIndexes(TSorvane& aSorvane);

}  // namespace qor
