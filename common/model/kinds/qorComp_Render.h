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
class TCustomSQLExec;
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
  // A computed column's type text: this word and its expression.
  const char* ComputedWord = "COMPUTED BY ";
  // A routine's parameter is written by its bare name.
  bool ParamBareName = false;
  // A parameter's direction follows its type (" in", " out", " inout")
  // unless the routine is an external one.
  bool ParamDirectionAfter = false;
  // Whether the options the dialect keeps of a table (its temporary kind,
  // logging, storage, engine, partitioning) are those of its counterpart;
  // null where the dialect keeps none that are compared.
  bool (*SameOptions)(const TTblData& aMaster, const TTblData& aTarget) = nullptr;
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

// Whether two tables are of one temporary kind (global temporary, and what
// a commit does to their rows).
bool SameTemporaryKind(const TTblData& aMaster, const TTblData& aTarget);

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
  // Writes what changed of the table's being clustered on m (aWas: the
  // target's index, null for a new one), which the server keeps apart from
  // the index; null where CREATE INDEX says all.
  void (*ClusterOn)(TCustomSQLExec& aExec, const TIdxData& m, const TIdxData* aWas) = nullptr;
  // One statement that drops an index and makes it anew with m's
  // definition, for an index the server may not be without for a moment (a
  // foreign key needs it); null where the drop and the create are apart.
  std::string (*RedefineDef)(const TIdxData& m) = nullptr;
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
  // The column's alteration wrote the master's comment with it (MySQL's
  // MODIFY restates the whole column): no statement of its own follows.
  bool DescriptionWritten = false;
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
  // Where AlterDropsFirst: the one statement that replaces the routine where
  // the target's server has one (MariaDB's CREATE OR REPLACE), so that a
  // routine the server refuses to make anew is not dropped first; empty
  // where it has none.
  std::string (*ReplaceDef)(const TPrcData& aPrc) = nullptr;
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

// ---- generators and sequences (qorComp_Gnr_<dialect>.cpp)

class TGnrData;

// The texts of a dialect's generators or sequences; the types without a
// record write CREATE GENERATOR and drop nothing.
struct TGnrRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The whole CREATE, with OWNED BY where aOwned; null: CREATE GENERATOR
  // and the quoted name.
  std::string (*Def)(const TGnrData& aGnr, bool aOwned) = nullptr;
  // The drop; null where the dialect drops no sequences.
  std::string (*DropDef)(const TGnrData& aGnr) = nullptr;
  // The identity options after AS IDENTITY; null where there are none.
  std::string (*ParamDef)(const TGnrData& aGnr) = nullptr;
  // The word of the create and drop passes' headers ("generator",
  // "sequence"); null: no header.
  const char* PassNoun = nullptr;
  // A sequence can be owned by a column: it is created without its owner
  // (tied to it once the tables stand), marked created when written, and
  // one that a serial column of the target owns is left to the column.
  bool ColumnOwned = false;
  // Paired sequences are altered (AlterSequence).
  bool AltersSequences = false;
  // The alteration where it is more than one ALTER SEQUENCE per option.
  void (*Alter)(TSorvane& aSorvane, TGnrData& M, TGnrData& T) = nullptr;
  // How NO is joined to CYCLE, ORDER and CACHE in that alteration.
  std::string_view NoWord = "no";
};

extern const TGnrRender kIBGnrRender;
extern const TGnrRender kOracleGnrRender;
extern const TGnrRender kMSSQLGnrRender;
extern const TGnrRender kPGGnrRender;
extern const TGnrRender kDB2GnrRender;

// The record of a database type.
const TGnrRender& GnrRenderOf(TDatabaseType aType);

// DROP SEQUENCE and the sequence's full name.
std::string SequenceDropDef(const TGnrData& aGnr);

// ---- triggers (qorComp_Trg_<dialect>.cpp)

class TTrgData;
class TObjs;
class TCustomSQLExec;

// The texts of a dialect's triggers; the types without a record write the
// InterBase/Firebird forms.
struct TTrgRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The head the body follows in CREATE; null: TTrgData::IBHead.
  std::string (TTrgData::*Head)() const = nullptr;
  // CREATE with aBody, where it is more than Head and aBody.
  std::string (*DefWith)(const TTrgData& aTrg, const std::string& aBody) = nullptr;
  // ALTER with the body, where it is more than ALTER TRIGGER, the name and
  // the body.
  std::string (*AlterDef)(const TTrgData& aTrg) = nullptr;
  // The drop; null: DROP TRIGGER and the bare name.
  std::string (*DropDef)(const TTrgData& aTrg) = nullptr;
  // The dummy body; null: the InterBase/Firebird one.
  const char* EmptyBody = nullptr;
  // Writes a created trigger's description; null where the create pass
  // writes none.
  void (*AddDescription)(TTrgData& aTrg, TCustomSQLExec& aSQLExec) = nullptr;
  // Whether the target's server changes a trigger's body and its activity
  // by ALTER TRIGGER, so that activity alone does not make a new head;
  // null: it does not.
  bool (*AltersInPlace)(const TObjs& aTarget) = nullptr;
  // The one statement that replaces an existing trigger where the target's
  // server has one (MariaDB's CREATE OR REPLACE), so that a trigger whose
  // new text the server refuses is not dropped first; empty where it has
  // none; null: no dialect's server of the type has one.
  std::string (*ReplaceDef)(const TTrgData& aTrg) = nullptr;
};

extern const TTrgRender kIBTrgRender;
extern const TTrgRender kASATrgRender;
extern const TTrgRender kASETrgRender;
extern const TTrgRender kMySQLTrgRender;
extern const TTrgRender kOracleTrgRender;
extern const TTrgRender kMSSQLTrgRender;
extern const TTrgRender kPGTrgRender;
extern const TTrgRender kDB2TrgRender;

// The record of a database type.
const TTrgRender& TrgRenderOf(TDatabaseType aType);

// DROP TRIGGER with the trigger's schema, where it has one.
std::string TrgDropInSchema(const TTrgData& aTrg);

// ---- views (qorComp_Viw_<dialect>.cpp)

class TViwData;

// The texts of a dialect's views and the steps its server needs around
// them; the types without a record write the shared CREATE VIEW.
struct TViwRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The whole CREATE; null: CREATE VIEW, the bare name, the columns and AS.
  std::string (*Def)(const TViwData& aViw) = nullptr;
  // The server gives view texts back with its own line breaks and spacing:
  // runs of white space count as one blank when texts are compared.
  bool WhiteSpaceApart = false;
  // A view is created with its schema made the current one first.
  bool SetsCurrentSchema = false;
  // The defaults of a view's columns are set apart from the view, those of
  // aViw that aTarget's columns lack or hold otherwise (aTarget null: the
  // view is new); null where the views' columns have none.
  void (*AlterColumnDefaults)(const TViwData& aViw, const TViwData* aTarget, TCustomSQLExec& aExec) = nullptr;
  // A view dropped and made again lost its rules with it.
  bool RulesGoWithView = false;
  // Alters a view that differs from its counterpart in its options alone
  // in place and returns true; false where it differs otherwise. Null where
  // views have no options of that kind.
  bool (*AlterOptionsOnly)(TViwData& M, TViwData& T, TCustomSQLExec& aExec) = nullptr;
  // A changed view is replaced by one statement (CREATE OR REPLACE VIEW,
  // see TViwData::Replacing), not dropped first: a new text the server
  // refuses leaves the old view in place.
  bool ReplacesChanged = false;
  // The server cannot alter a body in place: a trigger or routine using a
  // view that is dropped is dropped as well, not given its empty body.
  bool DropsBodyUsers = false;
};

extern const TViwRender kASAViwRender;
extern const TViwRender kASEViwRender;
extern const TViwRender kMySQLViwRender;
extern const TViwRender kOracleViwRender;
extern const TViwRender kMSSQLViwRender;
extern const TViwRender kPGViwRender;
extern const TViwRender kDB2ViwRender;

// The record of a database type.
const TViwRender& ViwRenderOf(TDatabaseType aType);

// CREATE VIEW, the view's full name, its columns and AS.
std::string ViewDefInSchema(const TViwData& aViw);

// ---- domains and user types (qorComp_Dmn_<dialect>.cpp)

class TDmnData;

// The texts of a dialect's domains or user types and the alteration its
// server takes; the types without a record write CREATE DOMAIN.
struct TDmnRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The type as the result tree shows it; null: the base type's text.
  std::string (*TypeDef)(const TDmnData& aDmn) = nullptr;
  // The whole CREATE; null: CREATE DOMAIN, the bare name and the base type.
  std::string (*Def)(const TDmnData& aDmn) = nullptr;
  // The drop; null: the shared form (TDbObj::DropDef).
  std::string (*DropDef)(const TDmnData& aDmn) = nullptr;
  // Attributes added after the type was made are added by a statement of
  // their own after the CREATE (TDmnData::AddAttributeDef).
  bool AttributesApart = false;
  // The headers of the create and drop passes.
  const char* CreateHeader = "/* Create Domains... */";
  const char* DropHeader = "/* Drop domains... */";
  // Alters the target's T in place to match the master's M; null where
  // paired domains are not altered.
  void (*Alter)(TSorvane& aSorvane, TDmnData* M, TDmnData* T) = nullptr;
  // A type that a column of a kept table still has is not dropped: the
  // server would refuse the drop, and the rest of the script with it.
  bool KeepsTypesInUse = false;
};

extern const TDmnRender kIBDmnRender;
extern const TDmnRender kASEDmnRender;
extern const TDmnRender kOracleDmnRender;
extern const TDmnRender kMSSQLDmnRender;
extern const TDmnRender kPGDmnRender;

// The record of a database type.
const TDmnRender& DmnRenderOf(TDatabaseType aType);

// ---- rules (qorComp_Rul_<dialect>.cpp)

class TRulData;

// The texts of a dialect's rules; the types without a record write the
// shared CREATE RULE and drop.
struct TRulRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The whole CREATE; null: CREATE RULE, the full name, AS and the rule.
  std::string (*Def)(const TRulData& aRul) = nullptr;
  // The drop; null: the shared form (TDbObj::DropDef).
  std::string (*DropDef)(const TRulData& aRul) = nullptr;
  // A rule goes with its table: the rules of a dropped table are gone
  // already, and naming the table would fail.
  bool GoesWithTable = false;
};

extern const TRulRender kMSSQLRulRender;
extern const TRulRender kPGRulRender;

// The record of a database type.
const TRulRender& RulRenderOf(TDatabaseType aType);

// ---- roles, logins and users (qorComp_Rol_<dialect>.cpp)

class TRolData;

// The texts of a dialect's security principals where they are more than
// CREATE ROLE and DROP ROLE.
struct TRolRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The create; null: CREATE ROLE and the quoted name, after a comment
  // naming the role's owner where it has one.
  std::string (*Def)(const TRolData& aRol) = nullptr;
  // CreateDef from the Def text aDef; null: aDef as it is.
  std::string (*CreateDef)(const TRolData& aRol, std::string aDef) = nullptr;
  // The drop, empty for a principal that cannot be dropped; null: DROP ROLE
  // and the quoted name.
  std::string (*DropDef)(const TRolData& aRol) = nullptr;
  // The create pass gives a new user a login and then access to the
  // database, two statements (TRolData::MSSQLAddLogin, MSSQLGrantDbAccess).
  bool UserByLoginAndAccess = false;
};

extern const TRolRender kASERolRender;
extern const TRolRender kMSSQLRolRender;

// The record of a database type.
const TRolRender& RolRenderOf(TDatabaseType aType);

// ---- bound defaults and collations (qorComp_Def_<dialect>.cpp)

class TDefData;
class TCltData;

struct TDefRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // CREATE DEFAULT; null: the shared form with the quoted name.
  std::string (*DefaultDef)(const TDefData& aDef) = nullptr;
  // CREATE COLLATION; null where the dialect writes none.
  std::string (*CollationDef)(const TCltData& aClt) = nullptr;
};

extern const TDefRender kIBDefRender;
extern const TDefRender kMSSQLDefRender;

// The record of a database type.
const TDefRender& DefRenderOf(TDatabaseType aType);

}  // namespace qor
