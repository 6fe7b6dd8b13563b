// The IBM DB2 script parser. Reads DB2 DDL scripts as db2look writes them
// and as the command line processor runs them: statements ended by ";",
// SET CURRENT SCHEMA and SET CURRENT PATH, CONNECT TO ... / CONNECT RESET /
// TERMINATE, unquoted names upper-cased and double-quoted names kept as
// written. The dialect's word table and quoting live in qorResWords.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorResWords.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

class TIdxData;
class TPrcData;
class TTrgData;
class TViwData;

class TDB2Parser : public TCustomSQLParser {
 public:
  // The words of the reserved-word table the grammar tests by symbol.
  static constexpr std::uint8_t syAdd = 30, syAfter = 31, syAlias = 32, syAllow = 33, syAlter = 34, syAs = 35,
                                syAuthorization = 36, syBefore = 37, syBufferPool = 38, syBy = 39, syCache = 40,
                                syCapture = 41, syCardinality = 42, syChar = 43, syCheck = 44, syCluster = 45,
                                syConnect = 46, syCommit = 47, syConstraint = 48, syCreate = 49, syCurrent = 50,
                                syData = 51, syDatabase = 52, syDB2SQL = 53, syDefault = 54, syDelete = 55,
                                syDisallow = 56, syDouble = 57, syEach = 58, syFile = 59, syFor = 60,
                                syForeign = 61, syGenerated = 62, syGrant = 63, syGroup = 64, syGraphic = 65,
                                syIdentity = 66, syIn = 67, syIncrement = 68, syIndex = 69, syInsert = 70,
                                syKey = 71, syLong = 72, syMode = 73, syNew = 74, syNewTable = 75, syNo = 76,
                                syNot = 77, syNull = 78, syOf = 79, syOld = 80, syOldTable = 81, syOn = 82,
                                syOptimization = 83, syOption = 84, syPartition = 85, syPath = 86, syPrimary = 87,
                                syRecovery = 88, syReferences = 89, syReferencing = 90, syReset = 91,
                                syRestrict = 92, syRow = 93, sySchema = 94, sySelect = 95, sySet = 96,
                                syStart = 97, sySystem = 98, syTable = 99, syTablespace = 100, syTo = 101,
                                syTrigger = 102, syUnique = 103, syUpdate = 104, syUser = 105, syUsing = 106,
                                syView = 107, syWhen = 108, syWith = 109;

  explicit TDB2Parser(TCustomExtract* aExtractor = nullptr);
  ~TDB2Parser() override;

  std::string ClassName() const override { return "TDB2Parser"; }

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  // Double-quoted text is a name that keeps its case; a GO line ends a
  // statement.
  void AfterScan() override;
  // "--#SET TERMINATOR x" lines set the terminator.
  bool ReadComment() override;
  // The terminator a script starts with: "@" for one written for the
  // command line processor's -td@ (its first statement ends with "@"),
  // else ";".
  std::string ScriptTerminator() const;
  // Sets the terminator; a name character that is the terminator ends the
  // name before it.
  void SetTerminator(const std::string& aTerm);
  // The statement loop: every statement is reported, with its raw text.
  void ParseText() override;
  // Messages on a stored object's text name the object.
  void ErrMsg(const std::string& msg) override;
  // Re-reads the stored text (Text) of a view or a trigger.
  void ParseObjText(TDbObj* aObj);
  void ParseObjTxt(TDbObj* aObj) override { ParseObjText(aObj); }

  // ---- names ---------------------------------------------------------------------
  // Fills IdentSchName, IdentObjName and, for columns, IdentFldName.
  void ReadQualifiedName(TDbObject aKind = TDbObject::dboUnknown);
  // The schema of an object named last: its own, else the current schema.
  std::string SchemaOfName() const;

  // ---- statements -------------------------------------------------------------------
  void ParseCreate();
  void ParseAlter();
  void ParseConnect();
  void ParseSet();
  void ParseGrant();
  void ParseComment();
  void ParseCreateTable();
  void ParseAlterTable();
  void ReadColumn(TTblData* aTbl);
  // The data type with its attributes (nullability, defaults, identity ...).
  void ReadColumnType(TFldData* aFld);
  // The data type alone, FOR BIT DATA included: a parameter's or a result's.
  void ReadDataType(TFldData* aFld);
  void ReadConstraint(TCtrData* aCtr);
  // PRIMARY KEY, UNIQUE, REFERENCES and CHECK written with a column.
  void ReadColumnConstraint(TFldData* aFld);
  // ENFORCED, NOT ENFORCED, ENABLE / DISABLE QUERY OPTIMIZATION.
  void ReadConstraintAttributes();
  // An ALTER COLUMN the model follows; False, and nothing read, for another.
  bool AlterColumn(TTblData* aTable);
  void ReadNamedConstraint(TCtrData* aCtr);
  // A view's columns are column objects; a key's or an index's column is a
  // name alone unless an order is written (both render and compare by the
  // columns' names and orders).
  void ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aColumnObjects = false);
  void ParseCreateIndex();
  void ParseCreateView(TViwData* aView);
  void ParseCreateTrigger(TTrgData* aTrg);
  // CREATE SEQUENCE with its options, in any order.
  void ParseCreateSequence();
  // CREATE [OR REPLACE] PROCEDURE | FUNCTION: parameters, results, the
  // options as written and the body (SQL PL, a RETURN, or none for an
  // external routine). A later OR REPLACE of the same name replaces it.
  void ParseCreateRoutine(bool aFunc, bool aReplace);
  // DROP [SPECIFIC] PROCEDURE | FUNCTION name [(types)], after DROP: the
  // routine the script made goes from the model.
  void ParseDropRoutine();
  // DROP of a table, view, index, sequence or trigger, followed in the
  // model; false (nothing read) for another kind.
  bool ParseDropObject();
  // RENAME [TABLE] a TO b and RENAME INDEX a TO b, followed in the model.
  void ParseRename();
  // Links each routine read to the routines, tables, views and sequences
  // its body names, once the whole script is read.
  void LinkRoutineBodies();
  void ParseCreateTablespace();
  void ParseAlterTablespace();
  // Lines of at most 79 characters, broken at blanks.
  static std::string WrapViewText(const std::string& aText);

 protected:
  // A statement that builds nothing the comparison knows: passed over to its
  // end and named in a warning.
  void PassOver(const std::string& aWhat);
  // Passes over the rest of the statement.
  void SkipStatement();
  // Passes over options up to the end of the statement or the first word
  // that starts a statement.
  void SkipOptions();
  bool IsStatementStart();
  // CREATE, ALTER, DROP, GRANT, COMMENT or CONNECT at the start of a line.
  bool IsStatementAtLineStart();
  bool AtLineStart(std::int32_t aPos) const;
  // A name in a place where the server takes reserved words as names.
  bool IsNameSymbol() const;
  // A routine's or a trigger's body: one statement up to the terminator, or
  // a compound statement (behind its label) through the END that closes
  // it. Where the terminator is not ";" it cannot stand inside the block: a
  // terminator before that END cuts the body, as does the end of the text.
  // Gives the position just after the body, and the names the body holds to
  // aNames when given.
  std::int32_t SkipCompoundBody(const char* aWhat, std::vector<std::string>* aNames);
  bool AtBodyStart();
  void ReadTablespaceOptions();
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  std::string ReadNumberText();

  std::string IdentSchName, IdentObjName, IdentFldName;
  TDbObj* ParsedObj = nullptr;
  TObject* fStatement = nullptr;
  TStatType stType = TStatType::stStatement;
  std::string stObjName;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  // The routines of the script with the names their bodies hold.
  std::vector<std::pair<TPrcData*, std::vector<std::string>>> fRoutineNames;
};

}  // namespace qor
