// The PostgreSQL dialect of the parsers. Its reserved-word table and
// identifier quoting live below the parsers, in qorResWords.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/dialects/qorResWords.h"

namespace qor {

class TFldData;

// A default text as the catalog writes it, brought to the form a script
// writes (now() and the 'now' casts become current_timestamp and
// current_date, empty-string casts lose their cast); other texts unchanged.
std::string NormalizePGDefault(const std::string& aText);
// A column's default without the cast the server adds to a literal (or
// NULL) of the column's own type: 'x'::character varying on a varchar column
// is 'x', as a script writes it; NULL alone is no default.
std::string NormalizePGColumnDefault(const std::string& aText, const TFldData& aFld);
// The value of an escape string's text between its quotes (E'...'): the
// backslash escapes and doubled quotes read as the server reads them.
std::string DecodePGEscapes(std::string_view aRaw);
// aText with each escape string (E'...') written as a plain literal of the
// same value; other literals, quoted names and comments unchanged.
std::string PGPlainLiterals(const std::string& aText);
// aText with the names in double quotes that need none written bare, as the
// server writes an expression back: "nextval"('"public"."s"'::"regclass") is
// nextval('public.s'::regclass). A literal is kept, but for a regclass
// literal's names.
std::string PGBareNames(const std::string& aText);
// The characters PostgreSQL builds its operators from.
bool IsPGOperatorChar(char32_t c);
// The name the server gives an index element that is an expression: a
// called function's, a cast column's, else "expr".
std::string PGExprColumnName(std::string_view aText);

}  // namespace qor

// ===========================================================================
// ---- The PostgreSQL script parser ------------------------------------------
// ===========================================================================
// Reads PostgreSQL DDL scripts as pg_dump and psql users write them: ";"
// ends a statement, unquoted names fold to lower case, dollar-quoted bodies
// are single strings, psql backslash lines and COPY ... FROM stdin data are
// passed over, and unqualified names take the first schema of the search
// path. Tables, columns, keys, checks, indexes and views become objects of
// the model; the statements of the rest of the dialect are passed over to
// their terminator.

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

// The objects of aList that aDrop selects, in a list of their own: taking
// them out while walking the list would skip their neighbours.
template <class T, class TPred>
std::vector<TDbObj*> PGSelected(TKindList<T>& aList, TPred aDrop) {
  std::vector<TDbObj*> result;
  for (const auto& entry : aList)
    if (T* obj = entry.Obj.get(); obj && aDrop(*obj)) result.push_back(obj);
  return result;
}

class TGnrData;
class TIdxData;
class TPGTypeOptions;
class TPrcData;
class TRulData;
class TTrgData;
class TViwData;

class TPGSQLParser : public TCustomSQLParser {
 public:
  // Table words the grammar tests by symbol, and the operator symbols that
  // only this scanner makes.
  static constexpr std::uint8_t syAll = 30, syAsymmetric = 38, syAuthorization = 39, syAnd = 33, syAny = 34, syArray = 35, syAs = 36, syAsc = 37,
                                syBetween = 40, syBoth = 42, syCase = 43, syCast = 44, syCheck = 45,
                                syCollate = 46, syColumn = 47, syConstraint = 48, syCreate = 49, syCross = 50,
                                syCurrentDate = 51, syCurrentRole = 52, syCurrentTime = 53,
                                syCurrentTimeStamp = 54, syCurrentUser = 55, syDefault = 56, syDeferrable = 57,
                                syDesc = 58, syDistinct = 59, syDo = 60, syElse = 61, syEnd = 62, syExcept = 63,
                                syFalse = 64, syFor = 65, syForeign = 66, syFrom = 68, syFull = 69,
                                syGrant = 70, syGroup = 71, syHaving = 72, syILike = 73, syIn = 74,
                                syInitially = 75, syInner = 76, syIntersect = 77, syInto = 78, syIs = 79,
                                syIsNull = 80, syJoin = 81, syLeading = 82, syLeft = 83, syLike = 84,
                                syLimit = 85, syLocalTime = 86, syLocalTimeStamp = 87, syNatural = 88,
                                syNew = 89, syNot = 90, syNotNull = 91, syNull = 92, syOffset = 94,
                                syOld = 95, syOn = 96, syOnly = 97, syOr = 98, syOrder = 99, syOuter = 100,
                                syOverlaps = 101, syPlacing = 102, syPrimary = 103, syReferences = 104,
                                syRight = 105, sySelect = 106, sySessionUser = 107, sySimilar = 108,
                                sySome = 109, sySymmetric = 110, syTable = 111, syThen = 112, syTo = 113, syTrailing = 114,
                                syTrue = 115, syUnion = 116, syUnique = 117, syUser = 118, syUsing = 119,
                                syWhen = 121, syWhere = 122, syAssign = 123, syRange = 124,
                                syDoubleColon = 125, syShiftLeft = 126, syShiftRight = 127;
  // Any other operator of PostgreSQL ("~~", "->>", "@>", "!~" ...): one
  // symbol, read where a comparison operator may stand.
  static constexpr std::uint8_t syOperator = 128;

  explicit TPGSQLParser(TCustomExtract* aExtractor = nullptr);
  ~TPGSQLParser() override;

  std::string ClassName() const override { return "TPGSQLParser"; }

  // The PostgreSQL options of the bound model; null without a model.
  TPGSQLServerOptions* PgSQLServerOptions() const;

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  void ScanSymbol() override;
  std::string ReadString() override;
  void AfterScan() override;
  void ReadQualifiedOperator();
  // Without a comment that stands between the text and the current symbol.
  std::string TextFrom(std::int32_t aPos) override;
  bool SkipComment() override;
  // Adds the schema "public" to a model that lacks it, then parses.
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  void ParseText() override;
  // With an object whose stored text is read, the message names it and is
  // attached to it when there is no script file.
  void ErrMsg(const std::string& msg) override;
  // Inside a function body read from a script, the place in the file.
  std::string GetScriptInfo() override;
  std::string QuoteIdent(const std::string& aIdent) override;
  // The common links, then a view that groups its rows depends on the
  // primary keys of its tables (the server lets it select the other columns
  // of a table grouped by its key).
  void Link_Depend() override;

  // Reads the stored text of a function (its whole definition when Text is
  // set, else its body), trigger, rule or view for what it uses.
  void ParseObjText(TDbObj* aObj);
  // Reads GRANT statements built from a live database's privileges into
  // the model, as a script's are read.
  void ParseGrants(const std::vector<std::string>& aStatements);
  // After a script: every function body is read for what it uses.
  void ParseBodies();

  // ---- names ------------------------------------------------------------------
  // [schema.]name, or for a column [[schema.]table.]column, into IdentSchName,
  // IdentObjName and IdentFldName; an unqualified name gets the first schema
  // of the search path. With aObj, also its name and schema.
  void ReadObjName(TDbObj* aObj, TDbObject aKind = TDbObject::dboUnknown);
  std::string ReadNamePart();
  void AssignNameSchema(TDbObj* aObj);
  void ReadTwoPartName(std::string& aSchema, std::string& aName);

  // Takes aObj out of the model, as DROP takes it out of the database:
  // what it is linked to forgets it first.
  void RemoveFromModel(TCustomObjs::TObjList& aList, TDbObj* aObj);

  // ---- statements ---------------------------------------------------------------
  void ParseCreate();
  void ParseAlter();
  void ParseAlterTable();
  void ParseAlterView();
  void ParseDrop();
  // DROP TABLE | VIEW | INDEX | SEQUENCE | TYPE | DOMAIN | FUNCTION |
  // PROCEDURE | ROUTINE, from the kind's word: the objects named go from the model.
  void DropNamedObjects(std::string_view aKind);
  // A table with what belongs to it; a column with the keys and indexes over it.
  void DropTable(TTblData* aTable);
  // ---- renames and partitions (qorPGSQLParser_Alter.cpp)
  // At RENAME TO, RENAME CONSTRAINT or SET SCHEMA.
  bool AtRenameOrSetSchema();
  // ALTER TABLE's RENAME TO, RENAME CONSTRAINT or SET SCHEMA, read and
  // followed on aTable (null: a table the script did not make).
  void ReadTableRename(TTblData* aTable);
  // The table under its new schema (empty: its own) and name, with the
  // sequences its columns own and its place among parents and children.
  void RenamePGTable(TTblData& aTable, const std::string& aSchema, const std::string& aName);
  // The serial columns of aTable (aColumn alone, when given) as the server
  // keeps them: a column with its sequence, named after the table and column
  // as they are now, which a rename of either leaves as it is.
  void SerialAsSequence(TTblData& aTable, const std::string& aColumn);
  // DROP COLUMN: the sequences the column owns go with it.
  void DropOwnedSequences(const TTblData& aTable, const std::string& aColumn);
  // The sequences owned by column aColumn of aTable name it aNewName.
  void RenameColumnOwner(const TTblData& aTable, const std::string& aColumn, const std::string& aNewName);
  // The defaults that draw from sequence aOldSchema.aOldName by nextval
  // name it aSchema.aName, as the server shows them once it is renamed or
  // moved.
  void RetargetSequenceDefaults(const std::string& aOldSchema, const std::string& aOldName,
                                const std::string& aSchema, const std::string& aName);
  // RENAME TO or SET SCHEMA of an index, sequence or view filed in aList:
  // false, and nothing read, when the statement is at neither.
  bool ReadObjectRename(TCustomObjs::TObjList* aList, TDbObj* aObj);
  // ALTER INDEX name RENAME ..., where the index may be a key's.
  void ParseAlterIndexRename(const std::string& aSchema, const std::string& aName);
  // The partitions below aTable, at every level; the server adds, drops and
  // renames their columns with their parent's.
  std::vector<TTblData*> PGPartitionsOf(const TTblData& aTable) const;
  void AddPartitionColumn(const TTblData& aTable, const TFldData& aColumn);
  // The partitions' columns of aColumn's name take its type and nullability.
  void CarryToPartitions(const TTblData& aTable, const TFldData& aColumn);
  void DropColumn(TTblData* aTable, const std::string& aColumn);
  // ALTER TABLE [ONLY] aTable ALTER COLUMN aColumn SET DEFAULT aValue (empty:
  // DROP DEFAULT), as the server applies it: to the table's own column or
  // to the one it inherits, and without ONLY to every table below it too;
  // with ONLY its children keep the default they hold.
  void SetPGColumnDefault(TTblData& aTable, const std::string& aColumn, const std::string& aValue, bool aOnly);
  // The tables that name aParent in INHERITS or are its partitions, found
  // through fPGChildren.
  std::vector<TTblData*> PGChildrenOf(const TTblData& aParent) const;
  void NotePGChild(const std::string& aParentKey, TTblData& aChild);
  void ParseSet();
  void ParseBeginWork();
  void ParseCopy();
  void ReadIfExists(bool aNot);
  // Passes a statement of a kind this parser builds nothing from over to
  // its terminator.
  void SkipStatement();

  // ---- tables, columns, types, constraints and indexes -----------------------------
  bool IsDataTypeWord() const;
  void ReadDataType(TFldData* aFld);
  std::unique_ptr<TFldData> ReadColumnDef(TDbObj* aOwner, bool aIsResult);
  std::string ReadDefaultText(TDbObj* aOwner);
  void ReadIdentity(TFldData* aFld);
  void ReadPrimaryKey(TDbObj* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr);
  void ReadUnique(TDbObj* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr);
  void ReadForeignKey(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr);
  void ReadReferences(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr);
  void ReadCheck(TDbObj* aOwner, std::unique_ptr<TCtrData> aCtr);
  // "(condition)" of a check or an exclusion constraint: its text as
  // written without the parentheses, its dependencies noted on aCtr.
  std::string ReadCondition(TCtrData* aCtr);
  void ReadNamedConstraint(TDbObj* aOwner, TFldData* aColumn = nullptr);
  // EXCLUDE ...: a check of the model marked as an exclusion constraint.
  void ReadExclusion(TDbObj* aTable, std::unique_ptr<TCtrData> aCtr);
  // USING INDEX name of a primary or unique key; False when the key has
  // no such clause.
  bool ReadUsingIndex(TCtrData& aCtr);
  void ReadMatch(TCtrData* aCtr);
  void ReadDeferrable(TCtrData* aCtr);
  // A view's columns are column objects; a key's columns and an index's
  // included ones are names alone (they render and compare by name).
  void ReadColumnList(TOwnedNamedList<TFldData>& aList, bool aNamesOnly = true);
  void ParseCreateTable(TTblData* aTable);
  void ParseCreateIndex(TDbObj* aTable, bool aFullText);
  // OWNER TO: the owner of aObj (or of the object the statement named);
  // owners are not compared, and are named in a warning.
  void ReadOwnerTo(TDbObj* aObj);
  // What the model holds nothing of (owners, row-level security, policies,
  // materialized views) is named in one warning per kind at the end of the
  // text, placed where the first of its kind stood.
  void NotePassedOver(const std::string& aKind, const std::string& aName);
  void WarnPassedOver();
  // The names the server gives what a script leaves unnamed: a constraint
  // read is noted (its name taken, or it waits for one), and at the end of
  // its statement each waiting one gets the server's name; aTable, when
  // known, tells which words of a check are its columns.
  void NoteConstraint(TCtrData* aCtr);
  void NameConstraints(const TTblData* aTable);
  // The keys of one CREATE TABLE on the same columns with the same options
  // are one to the server (PRIMARY KEY UNIQUE, PRIMARY KEY (id), UNIQUE
  // (id)): the first is kept, a primary key if either was, under the later
  // one's name when it had none.
  void MergeSameKeys();
  bool PGRelationNameTaken(const std::string& aSchema, const std::string& aName) const;
  std::string ChoosePGName(const std::string& aName1, const std::string& aName2, const std::string& aLabel,
                           const std::string& aSchema, bool aRelation, bool aConstraint) const;

  // ---- functions, triggers and rules ----------------------------------------------
  // The parameter list and RETURNS clause; with aKeep they replace the
  // function's own, else they are read and dropped.
  void ReadRoutineParams(TPrcData* aPrc, bool aKeep);
  std::unique_ptr<TFldData> ReadRoutineParam(TPrcData* aPrc);
  // From FUNCTION or PROCEDURE (or, for a stored body, from its first word);
  // a null aPrc creates the function.
  void ParseCreateFunction(TPrcData* aPrc);
  // An SQL-standard body, BEGIN ATOMIC ... END or RETURN expression: its
  // statements are read for the links; with aKeep it becomes the body.
  bool AtStandardBody();
  void ReadStandardBody(TPrcData* aPrc, bool aKeep);
  void ParseAlterFunction();
  void ParseCreateTrigger(TTrgData* aTrg);
  void ParseCreateRule(TRulData* aRul);

  // ---- types, domains, sequences, schemas, conversions, operators -----------------------
  // CREATE or (aAlter) ALTER, from TYPE / DOMAIN; the model's object of the
  // name is filled again, ALTER of an unknown one builds nothing.
  void ParseCreateType(bool aAlter);
  void ReadBaseTypeOptions(TPGTypeOptions& aPg);
  // "=" and a length: an integer, or VARIABLE (-1).
  std::int32_t ReadTypeLength();
  void ParseCreateDomain(bool aAlter);
  // From SEQUENCE; a given aGnr is altered (ALTER SEQUENCE).
  void ParseCreateSequence(TGnrData* aGnr, bool aTemporary);
  void ReadSequenceOptions(TGnrData& aGnr);
  void ParseSchema(bool aAlter);
  void ParseCreateConversion(bool aDefault);
  void ParseCreateExtension();
  // The columns of a partitioned table's primary key made NOT NULL in its
  // partitions.
  void PartitionKeysNotNull();
  void ParseCreateDatabase();
  // The operator's characters read one by one ("!=" is "<>"), or a string.
  std::string ReadOperatorName();
  void ParseCreateOperator();
  void ParseCreateOperatorClass(const std::string& aSchema);
  void ParseAlterOperator();
  void ParseAlterOperatorClass();
  // The word after the current symbol is aWord (nothing is read).
  bool PeekWordIs(std::string_view aWord);

  // ---- COMMENT ON, GRANT, REVOKE and the links to functions --------------------------
  void ParseComment();
  // aDefaultsIn: the schemas of ALTER DEFAULT PRIVILEGES (none: every
  // schema), whose GRANT or REVOKE this is.
  void ParseGrant(bool aRevoke, const std::vector<std::string>* aDefaultsIn = nullptr);
  void ParseAlterDefaultPrivileges();
  // The grantees after TO or FROM, and a GRANT's WITH GRANT OPTION; the
  // rest of the statement is passed over. True when the option was given.
  bool ReadPGGrantees(bool aRevoke, std::vector<std::string>& aGrantees);
  // The rest of a default privileges' GRANT or REVOKE from its ON, filed
  // as rules for the objects made after it.
  void ReadPGDefaultPrivileges(bool aRevoke, bool aOptionOnly, bool aAll, const std::vector<std::string>& aSchemas,
                               TGrantPrivilegeSet aPrivileges);
  // The grants ALTER DEFAULT PRIVILEGES gives an object the script makes.
  void ApplyPGDefaultPrivileges(const std::string& aSchema, const std::string& aName, const std::string& aSignature,
                                TDbObject aKind, std::int32_t aLine);
  // Takes the privileges back from the grants read before on the object
  // (a routine's name with its argument types) to the grantee.
  void RevokePGGrant(const std::string& aSchema, const std::string& aObject, const std::string& aGrantee,
                     const TGrantPrivilegeSet& aPrivileges, const std::vector<std::string>& aColumns,
                     bool aOptionOnly);
  // A new grant to the role aGrantee on the object, read at aLine; its
  // rights are the caller's.
  std::unique_ptr<TGntData> NewPGGrant(const std::string& aSchema, const std::string& aName,
                                       const std::string& aSignature, TDbObject aKind, std::int32_t aLine,
                                       const std::string& aGrantee) const;
  // Files (aRevoked) or removes the mark that PUBLIC's default EXECUTE of a
  // routine was taken away.
  void SetPGDefaultRevoked(const std::string& aSchema, const std::string& aName, const std::string& aSignature,
                           TDbObject aKind, std::int32_t aLine, bool aRevoked);
  // Types, conversions and operators depend on every overload of the
  // functions they name; operator classes on their member functions and
  // operators.
  void LinkFunctionNames();
  void LinkGrants();
  // The grants as the server holds them: a privilege held with its grant
  // option is taken out of the grant without it; a grant to an object's
  // owner of the whole object is left out.
  void NormalizePGGrants();
  // pg_dump writes a serial column as an integer column, a sequence the
  // column owns and a nextval default; the server reads all three back as
  // the serial column they were made as. Where the three have exactly that
  // form, the column is filed as serial and the sequence left out, so that
  // a dump and its database compare equal.
  void FoldSerialColumns();

  // ---- PL/pgSQL ---------------------------------------------------------------------
  // Each takes the object whose dependencies the statements record.
  void ParseBlock(TDbObj* aObj);
  void ParseDeclarations(TDbObj* aObj);
  // Where a list of statements ends besides END and the end of the text:
  // a block's at EXCEPTION, an IF branch's at ELSE/ELSIF, a CASE or
  // exception branch's at ELSE/WHEN.
  enum class TStatementsEnd : std::uint8_t { seEnd, seBlock, seIf, seWhen };
  void ParseStatements(TDbObj* aObj, TStatementsEnd aEnd);
  // Expressions separated by ",".
  void ReadExpressions(TDbObj* aObj);
  void ParseStatement(TDbObj* aObj);
  void ParseLabel(TDbObj* aObj);
  void ParseIf(TDbObj* aObj);
  void ParseCaseStatement(TDbObj* aObj);
  void ParseLoopBody(TDbObj* aObj);
  void ParseWhile(TDbObj* aObj);
  void ParseFor(TDbObj* aObj);
  void ParseExit(TDbObj* aObj);
  void ParseRaise(TDbObj* aObj);
  void ParseExecute(TDbObj* aObj);
  void ParseMerge(TDbObj* aObj);
  void ParseAssignment(TDbObj* aObj, const std::string& aName);

  // ---- views, INSERT, UPDATE and the factor --------------------------------------
  void ParseCreateView(TViwData* aViw);
  void ParseInsert(TDbObj* aOwner);
  void ParseUpdate(TDbObj* aOwner);
  void ReadExprList(TDbObj* aOwner, bool aNoAlias, TOwnedNamedList<TFldData>* aFields);
  void ReadIntoList(TDbObj* aOwner);
  void ReadFactor(TDbObj* aOwner, const TSymbolSet& aStop);

  // ---- conditions, queries and DELETE ------------------------------------------------
  void ParseExpression(TDbObj* aObj, const TSymbolSet& aStop = {});
  void ParseComparison(TDbObj* aObj, const TSymbolSet& aStop);
  void ParsePredicateTail(TDbObj* aObj);
  void ParsePrimary(TDbObj* aObj, const TSymbolSet& aStop);
  void ParseAdditive(TDbObj* aObj, const TSymbolSet& aStop = {});
  void ParseTerm(TDbObj* aObj);
  void ParseSelect(TDbObj* aObj, TOwnedNamedList<TFldData>* aFields);
  // With aFields, the columns of the query's first SELECT go there.
  void ParseQueryExpr(TDbObj* aObj, TOwnedNamedList<TFldData>* aFields = nullptr);
  // One clause after a query, its own or a parenthesised one's: UNION,
  // INTERSECT or EXCEPT and the next query, ORDER BY, LIMIT, OFFSET, FETCH;
  // False when none follows.
  bool ReadSetQueryTail(TDbObj* aObj);
  void ParseFromList(TDbObj* aObj);
  // Whether the text before the place aAt (0-based) ends in a dot.
  bool AfterQualifierDot(std::int32_t aAt) const;
  // Whether the text after the word just read (at ix - 2 on) goes on as a
  // rule's or trigger's OLD or NEW row does: a dot, TABLE or ROW, or the
  // statement's end after RETURN; aWordAt is where the word starts.
  bool ContextRowAhead(std::int32_t aWordAt) const;
  // At a "(" inside a FROM item's "(": True when a parenthesised query
  // starts there, not a parenthesised join; the place is kept.
  bool ParenthesizedQueryAhead();
  void ParseTableRef(TDbObj* aObj);
  void ParseUsing(TDbObj* aObj);
  void ParseIntoTable();
  void ParseDelete(TDbObj* aObj);

  // ---- state ------------------------------------------------------------------
  TDbObj* ParsedObj = nullptr;  // the object whose stored text is being read
  TObject* fStatement = nullptr;
  std::string IdentSchName, IdentObjName, IdentFldName;
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stOwnName;
  std::string ExprColumn;
  bool DefaultWithOids = false;
  // The schema search path; its first entry is the default schema of
  // unqualified names. Kept across the files and texts the parser reads.
  std::vector<std::string> SearchPath{"public"};

 private:
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  // The WHERE [CURRENT OF cursor] and RETURNING [INTO] clauses of INSERT,
  // UPDATE and DELETE (INSERT has no WHERE of its own there).
  void ReadWhereReturning(TDbObj* aOwner);
  // The type of a data statement of the text's top level.
  void ReportPGDataStatement(TStatType aType, TDbOperation aOperation);
  // Moves to the first character of the next line.
  void SkipRestOfLine();
  // One character that may stand alone as an operator (or any other symbol
  // of the base scanner).
  void ScanSingleOperator();
  // The schema an unqualified name falls into.
  std::string DefaultSchema() const { return SearchPath.empty() ? std::string("public") : SearchPath.front(); }
  // The table or view of a schema-qualified or bare name.
  TDbObj* FindTableOrView(const std::string& aName) const;
  // Parts of the factor.
  void ReadIdentFactor(TDbObj* aOwner, bool aQuoted);
  void ReadCallTail(TDbObj* aOwner);
  void ReadSubscripts(TDbObj* aOwner);
  void ReadColumnRef(TDbObj* aOwner, bool aConsume);
  void ReadContextVar(TDbObj* aOwner);
  // Reads "(" ... ")" with its nesting, dropping what is inside.
  void SkipParenthesized();
  // INCLUDE, WITH and USING INDEX TABLESPACE after a key's columns; True
  // when there was any.
  bool ReadIndexParameters();
  // WITH's (option [= value], ...) of an index, table or view, each option
  // "name=value" as the server keeps it.
  std::vector<std::string> ReadStorageOptions();
  // At SET or RESET: whether an option list "(" follows (ALTER TABLE and
  // ALTER VIEW), rather than another SET form.
  bool AtStorageOptionChange();
  // NULLS [NOT] DISTINCT of a unique key or index, when there; True for NOT
  // DISTINCT, the only form that differs from the default.
  bool ReadNullsNotDistinct();
  // INCLUDE, WITH and USING INDEX TABLESPACE of an exclusion constraint, as text.
  std::string ReadExclusionIndexParameters();
  // A FROM item entered into the innermost scope in its first pass.
  void AddScopeTable(const std::string& aQualified, const std::string& aBare, const std::string& aAlias);
  // The index elements: plain columns into the index, anything else makes
  // the whole list the index's expression text; with aNames, the name the
  // server gives each element.
  void ReadIndexElements(TIdxData* aIdx, std::vector<std::string>* aNames = nullptr);

  std::string fName, fQualifier;  // the factor's current name and qualifier
  // The routines the views' queries call, by the view's key: the call's
  // schema (empty on the search path) and name, linked once all routines
  // are read (LinkFunctionNames).
  struct TViewCall {
    std::string View, Schema, Name;
  };
  std::vector<TViewCall> fViewCalls;
  // Object and grantee of every grant filed (schema, name with signature,
  // grantee): a REVOKE of anything else (pg_dump's REVOKE ... FROM PUBLIC of
  // every routine) finds nothing without a pass over the grants.
  std::unordered_set<std::string> fGrantedKeys;
  // The grants a REVOKE took all rights from, left in the grant list with
  // no privilege until the grants are normalised and then taken out in one
  // pass: found and taken out one by one, and the list keyed and sorted
  // again after a changed grant, a script of many REVOKEs was quadratic.
  // The grant list is keyed and sorted once, at the end of the script.
  std::unordered_set<const TDbObj*> fEmptiedGrants;
  void EmptyGrant(TGntData& aGrant);
  // True for a grant of fEmptiedGrants that has no privilege still.
  bool Emptied(const TDbObj* aGrant) const;
  void DropEmptiedGrants();
  // Files a grant (AddGrant), keeping track of whether the list stays sorted.
  void FilePGGrant(std::unique_ptr<TGntData> aGrant);
  // ALTER DEFAULT PRIVILEGES read so far, in their order.
  struct TPGDefaultRight {
    std::string Schema;  // empty: every schema
    TDbObject Kind;      // dboTable, dboGenerator or dboFunction (routines)
    std::string Grantee;
    TGrantPrivilegeSet Privileges;
    bool Option, Revoke, OptionOnly;
  };
  std::vector<TPGDefaultRight> fDefaultRights;
  // The result columns a * or t.* stands for, read before the FROM list
  // that says which: the column and the qualifier (empty for *).
  std::vector<std::pair<const TFldData*, std::string>> fStarColumns;
  // A view's * and t.* become the columns of the table they stand for, as
  // the server lists them when it makes the view.
  void ExpandStarColumns(TOwnedNamedList<TFldData>& aFields);
  // Keeps a call of the current factor's name when aOwner is a view.
  void KeepViewCall(TDbObj* aOwner, const std::string& aSchema, bool aQuoted);
  // The names of the script's indexes and keys (relations) and of its
  // constraints, by schema, and the constraints of the statement being read
  // that wait for the server's name.
  std::unordered_set<std::string> fPGRelNames, fPGCtrNames;
  std::vector<TCtrData*> fUnnamed;
  // The primary and unique keys of the CREATE TABLE being read, each with
  // whether it has index parameters (those keys are never merged).
  std::vector<std::pair<TCtrData*, bool>> fTableKeys;
  // The columns of the CREATE TABLE being read given DEFAULT NULL.
  std::vector<const TFldData*> fNullDefaults;
  // The tables that have named each table (by its model key) in INHERITS
  // or PARTITION OF, by their keys: a parent's SET DEFAULT reaches them.
  std::unordered_map<std::string, std::vector<std::string>> fPGChildren;
  bool fInCreateTable = false;
  // The start of the symbol last scanned, its end and the end of the one
  // before it (buffer indexes; an end is the index after the symbol).
  std::int32_t fSyBeg = 0, fSyEnd = 0, fPrevSyEnd = 0;
  bool fCopyData = false;         // the statement read is COPY ... FROM stdin
  // SET standard_conforming_strings = off: a backslash escapes in every
  // '...' literal, as in an E'...' one.
  bool fBackslashStrings = false;
  bool fBlobFileSet = false;      // the text has had its SET BLOBFILE
  bool fReadBodies = true;        // ParseText ends with the body pass
  // The key of a "\restrict" line that no "\unrestrict" line of the same
  // key has closed yet: pg_dump writes the two around the whole dump.
  std::string fRestrictKey;
  struct TPassedOver {
    std::string Kind;
    std::vector<std::string> Names;  // the first few, in the script's order
    std::unordered_set<std::string> Seen;
    std::string FileName;
    std::int32_t Line = 0, Col = 0;
  };
  std::vector<TPassedOver> fPassedOver;

  // Where the body of a function read from a script begins in its file: the
  // body pass reads the body on its own, and what it finds there is placed
  // in the file as a user would look for it.
  struct TBodyPlace {
    std::string FileName;
    std::int32_t Line = 1;
    std::int32_t Col = 1;
  };
  std::unordered_map<const TDbObj*, TBodyPlace> fBodyPlaces;
  const TBodyPlace* fBodyPlace = nullptr;  // the body the pass is reading
  // While an SQL function's string body is read for its links alone, what
  // the reading cannot follow is no message: the server keeps such bodies
  // as written, and this reads them with the PL/pgSQL statement grammar.
  bool fQuiet = false;
  // The CREATE being read says OR REPLACE: a function of the same key read
  // before gives way to this later definition, as on the server.
  bool fOrReplace = false;
  // The SELECTs being read in their first pass: each reads the SELECTs
  // inside it again in its second pass.
  std::int32_t fSelectFirstPasses = 0;
  // Keeps the place of the body held by the string literal just read, or
  // (aQuoted false) of a body that begins with the current symbol.
  void KeepBodyPlace(const TDbObj* aObj, bool aQuoted = true);
  // The current position, in the file when a body from a script is read.
  std::int32_t MsgLine() const;
  std::int32_t MsgCol() const;
};

// The WITH (...) options aWith after SET (aSet) or RESET of aOptions, as
// ALTER TABLE and ALTER VIEW change them (qorPGSQLParser_Table.cpp).
std::string PgChangedOptions(const std::string& aWith, const std::vector<std::string>& aOptions, bool aSet);

}  // namespace qor
