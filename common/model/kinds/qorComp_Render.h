// The renderers of the object kinds, one record per dialect and kind: each
// dialect's file of a kind (qorComp_<Kind>_<dialect>.cpp) defines its
// record, and the kind's shared code picks the record once by the database
// type, instead of asking the type again at every turn of its text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/base/qorTypes.h"
#include "model/dialects/qorDialect.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {

class TCtrData;
class TPrcData;
class TSorvane;

// The records of one kind by database type; the types without a record of
// their own get the fallback.
template <class TRender>
class TDialectRenders {
 public:
  TDialectRenders(std::initializer_list<const TRender*> aRenders, const TRender& aFallback) {
    fByType.fill(&aFallback);
    for (const TRender* render : aRenders) fByType[static_cast<std::size_t>(render->Type)] = render;
  }
  const TRender& operator[](TDatabaseType aType) const { return *fByType[static_cast<std::size_t>(aType)]; }

 private:
  std::array<const TRender*, EnumTraits<TDatabaseType>::Count> fByType{};
};

// ---- tables (qorComp_Tbl_<dialect>.cpp)

// The pieces of a dialect's CREATE TABLE text (TTblData::TableDef) beyond
// the shared form, each appended to s where it stands; null where the
// dialect writes nothing there.
struct TTblRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The column type text (TFldData::TypeDef).
  std::string (TFldData::*TypeDef)() const = &TFldData::IBTypeDef;
  // The whole CREATE TABLE, where the shared form ("CREATE " and TableDef)
  // does not fit; aMarkCreated marks what it creates besides the table.
  std::string (TTblData::*CreateDef)(bool aMarkCreated) const = nullptr;
  // Before the word TABLE, after GLOBAL TEMPORARY.
  void (*BeforeTable)(const TTblData& aTable, std::string& s) = nullptr;
  // After the table's name; returns true where the text ends there.
  bool (*AfterName)(const TTblData& aTable, std::string& s) = nullptr;
  // Whether a table without columns of its own writes its empty column
  // list; null: it writes none.
  bool (*EmptyColumnList)(const TTblData& aTable) = nullptr;
  // After the column list, before AS and a query.
  void (*AfterColumns)(const TTblData& aTable, std::string& s) = nullptr;
  // After AS and a query, before WITH OIDS.
  void (*AfterQuery)(const TTblData& aTable, std::string& s) = nullptr;
  // A temporary table writes no ON COMMIT DELETE ROWS (the server's default
  // there).
  bool NoOnCommitDelete = false;
  // At the end: the table's storage and physical options.
  void (*Options)(const TTblData& aTable, std::string& s) = nullptr;
  // The drop of a column, aName quoted, where the shared form ("ALTER TABLE
  // table DROP name") does not fit; empty where it fits after all.
  std::string (*DropColumnDef)(const TFldData& aColumn, const std::string& aName) = nullptr;
};

extern const TTblRender kIBTblRender;
extern const TTblRender kASATblRender;
extern const TTblRender kASETblRender;
extern const TTblRender kMySQLTblRender;
extern const TTblRender kOracleTblRender;
extern const TTblRender kMSSQLTblRender;
extern const TTblRender kPGTblRender;
extern const TTblRender kDB2TblRender;

// The record of a database type.
const TTblRender& TblRenderOf(TDatabaseType aType);

// The drop of a column from its table named with the table's schema: a bare
// name would reach the table of that name on the search path.
std::string ColumnDropInSchema(const TFldData& aColumn, const std::string& aName);

// ---- indexes (qorComp_Idx_<dialect>.cpp)

class TIdxData;

struct TIdxRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // CREATE INDEX; null: the shared form (TIdxData::AppendPlainDef).
  void (*AppendDef)(const TIdxData& aIdx, std::string& s) = nullptr;
  // DROP INDEX; null: the shared form (TDbObj::DropDef).
  std::string (*DropDef)(const TIdxData& aIdx) = nullptr;
  // A column's prefix length follows its name (MySQL).
  bool PrefixLengths = false;
  // An expression index writes its element list as written (expressions,
  // operator classes, NULLS); elsewhere it is COMPUTED BY its expression.
  bool ElementsAsWritten = false;
  // Index names are unique per table only: the key carries the table.
  bool KeyWithTable = false;
  // An index is dropped only on a connection that has not used it.
  bool ReconnectBeforeDrop = false;
};

extern const TIdxRender kIBIdxRender;
extern const TIdxRender kASAIdxRender;
extern const TIdxRender kASEIdxRender;
extern const TIdxRender kMySQLIdxRender;
extern const TIdxRender kOracleIdxRender;
extern const TIdxRender kMSSQLIdxRender;
extern const TIdxRender kPGIdxRender;
extern const TIdxRender kDB2IdxRender;

// DROP INDEX with the index's schema, where it has one: an index without a
// schema is found on the search path.
std::string IdxDropInSchema(const TIdxData& aIdx);

// ---- table constraints (qorComp_Ctr_<dialect>.cpp)

// The texts of a dialect's constraints where they are more than the shared
// form; the types without texts of their own (MS SQL Server, whose few words
// are in its traits record, Sybase ASE, DB2) take the shared form whole.
struct TCtrRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The key of an unnamed constraint writes its names unquoted, so that
  // quoting never makes two equal constraints differ (InterBase/Firebird's
  // dialect 1).
  bool KeyNamesBare = false;
  // A key's index text stands before the columns of a unique key, and no
  // index clause follows a key's columns (MySQL's index method, PostgreSQL's
  // NULLS NOT DISTINCT).
  bool IndexWordsBeforeColumns = false;
  // The index clause after a key's columns; null: a blank and the index text.
  void (*IndexClause)(const TCtrData& aCtr, std::string& s) = nullptr;
  // Appended after FOREIGN KEY, after the referenced columns, after a
  // check's condition and after every constraint; null where nothing is.
  void (*ForeignKeyHead)(const TCtrData& aCtr, std::string& s) = nullptr;
  void (*AfterReferences)(const TCtrData& aCtr, std::string& s) = nullptr;
  void (*AfterCheck)(const TCtrData& aCtr, std::string& s) = nullptr;
  void (*AfterConstraint)(const TCtrData& aCtr, std::string& s) = nullptr;
  // Whether a foreign key's referential actions are written; null: they are.
  bool (*WritesActions)(const TCtrData& aCtr) = nullptr;
  // The not-null constraint's text after ALTER TABLE and its table, where
  // the dialect has one (Oracle's MODIFY).
  void (*NotNullDef)(const TCtrData& aCtr, std::string& s) = nullptr;
  // The whole drop from aAlterTable ("ALTER TABLE t"), where the shared form
  // does not fit; empty where nothing can be dropped.
  std::string (*DropDef)(const TCtrData& aCtr, const std::string& aAlterTable) = nullptr;
  // The drop of a constraint without a name; empty where nothing can be
  // dropped.
  std::string (*DropUnnamedDef)(const TCtrData& aCtr, const std::string& aAlterTable) = nullptr;
  // The key of an unnamed check from its text; null: the text.
  std::string (*CheckKey)(const std::string& aDef) = nullptr;
  // A check equal by its key to its counterpart is not dropped: the key is
  // the server's rewrite of the condition (MySQL).
  bool DropComparesCheckKeys = false;
  // Dropping a primary or unique key opens a fresh connection first
  // (InterBase/Firebird).
  bool ReconnectBeforeKeyDrop = false;
  // Dropping a primary or unique key drops the created views that use it:
  // a view grouping by the key selects the table's other columns through
  // it (PostgreSQL).
  bool KeyDropDropsViews = false;
  // Constraints carry comments that the dialect's readers read (PostgreSQL).
  bool Comments = false;
};

extern const TCtrRender kIBCtrRender;
extern const TCtrRender kASACtrRender;
extern const TCtrRender kMySQLCtrRender;
extern const TCtrRender kOracleCtrRender;
extern const TCtrRender kPGCtrRender;

// The record of aCtr's dialect.
const TCtrRender& CtrRenderOf(const TCtrData& aCtr);

// ---- column alteration (qorCompColumn_<dialect>.cpp)

// What the alteration of one table's columns carries from column to column.
struct TColumnAlterRun {
  // The run ends with a blank line (InterBase/Firebird).
  bool BlankLineAtEnd = false;
  // The table waits for a REORG (DB2).
  bool Reorg = false;
};

struct TColumnAlterer {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // Alters the paired column T of the target into M of the master table
  // aTable; null where the dialect alters no column.
  void (*AlterColumn)(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun) = nullptr;
  // Before the columns of a table pair are altered; null where nothing is.
  void (*BeforeColumns)(TSorvane& aSorvane, TTblData& aMaster, TTblData& aTarget) = nullptr;
  // Once every table's columns are altered; null where nothing follows.
  void (*AfterTables)(TSorvane& aSorvane) = nullptr;
};

extern const TColumnAlterer kIBColumnAlterer;
extern const TColumnAlterer kASAColumnAlterer;
extern const TColumnAlterer kASEColumnAlterer;
extern const TColumnAlterer kMySQLColumnAlterer;
extern const TColumnAlterer kOracleColumnAlterer;
extern const TColumnAlterer kMSSQLColumnAlterer;
extern const TColumnAlterer kPGColumnAlterer;
extern const TColumnAlterer kDB2ColumnAlterer;

// ---- stored routines (qorComp_Prc_<dialect>.cpp)

struct TPrcRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The key; null: the name's (TDbObj::ObjKeyDef).
  std::string (*ObjKeyDef)(const TPrcData& aPrc) = nullptr;
  // The parameter list, and the return clause where aReturnsDef.
  std::string (*ParamDef)(const TPrcData& aPrc, bool aReturnsDef) = nullptr;
  // The text after CREATE or ALTER: keyword, name, parameters and aBody.
  std::string (*RoutineText)(const TPrcData& aPrc, const std::string& aBody) = nullptr;
  // The words that create a routine before its RoutineText ("CREATE ",
  // "CREATE OR REPLACE "); null where the dialect writes no routine.
  const char* CreateWords = nullptr;
  // Def with aBody, where it is more than CreateWords and RoutineText.
  std::string (*DefWith)(const TPrcData& aPrc, const std::string& aBody) = nullptr;
  // The words that give an existing routine a new text ("ALTER ", "CREATE
  // OR REPLACE "); null where there are none.
  const char* AlterWords = nullptr;
  // AlterDef, where it is more than AlterWords and RoutineText.
  std::string (*AlterDef)(const TPrcData& aPrc) = nullptr;
  // A body's text is altered by DROP and CREATE (the dialect has no ALTER
  // for a body).
  bool AlterDropsFirst = false;
  // DROP FUNCTION|PROCEDURE, these words, the qualified name and the
  // signature where the name alone does not tell the routine.
  std::string_view DropIfExists = {};
  TNameQualifier DropQualifier = TNameQualifier::None;
  std::string (*DropSignature)(const TPrcData& aPrc) = nullptr;
  // The dummy body, and CREATE with it where the shared form does not fit.
  std::string (*EmptyBody)(const TPrcData& aPrc) = nullptr;
  std::string (*EmptyDef)(const TPrcData& aPrc) = nullptr;
  // The routine with its empty body is created as Def creates it.
  bool EmptyDefIsDef = false;
  // ALTER with the empty body, where the shared form does not fit.
  std::string (*AlterEmptyDef)(const TPrcData& aPrc) = nullptr;
  // Whether the routine has a body that calls anything; null: it has.
  bool (*HasBodyText)(const TPrcData& aPrc) = nullptr;
  // Before the routine is created; null where nothing is done.
  void (*BeforeCreate)(const TPrcData& aPrc) = nullptr;
};

extern const TPrcRender kIBPrcRender;
extern const TPrcRender kASAPrcRender;
extern const TPrcRender kASEPrcRender;
extern const TPrcRender kMySQLPrcRender;
extern const TPrcRender kOraclePrcRender;
extern const TPrcRender kMSSQLPrcRender;
extern const TPrcRender kPGPrcRender;
extern const TPrcRender kDB2PrcRender;
// The types without a dialect of their own: the InterBase/Firebird forms,
// without a statement that creates or alters a routine.
extern const TPrcRender kOtherPrcRender;

}  // namespace qor
