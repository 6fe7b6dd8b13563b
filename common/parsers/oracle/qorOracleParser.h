// The Oracle script parser. Reads Oracle DDL scripts in the form SQL*Plus
// runs them: statements ended by ";" or by a line that holds only "/",
// PL/SQL blocks and routine bodies ended by the "/" line, REM comment lines,
// and SQL*Plus commands (PROMPT, SET, SPOOL, ...) mixed in; also the
// DDL that DBMS_METADATA writes ("SCHEMA"."NAME" everywhere). Tables,
// columns, constraints, indexes, views, sequences, routines, packages,
// triggers, object types, grants and roles become objects of the model; the
// bodies of routines, packages, triggers and views are kept as written. The
// dialect's word table and quoting live in qorResWords.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

class TDmnData;
class TIdxData;
class TPkgData;
class TPrcData;
class TTrgData;
class TViwData;

class TOracleParser : public TCustomSQLParser {
 public:
  // The words of the reserved-word table the grammar tests by symbol.
  static constexpr std::uint8_t syAdd = 31, syAlter = 33, syAs = 37, syAsc = 38, syBy = 41, syChar = 42,
                                syCheck = 43, syCluster = 44, syColumn = 45, syComment = 46, syCompress = 47,
                                syConnect = 48, syCreate = 49, syDate = 51, syDecimal = 52, syDefault = 53,
                                syDelete = 54, syDesc = 55, syDrop = 57, syFloat = 62, syFor = 63, syFrom = 64,
                                syGrant = 65, syIdentifier = 68, syImmediate = 69, syIncrement = 71,
                                syIndex = 72, syInsert = 74, syInteger = 75, syInto = 77, syIs = 78,
                                syLong = 82, syModify = 86, syNoCompress = 88, syNot = 89, syNull = 92,
                                syNumber = 93, syOf = 94, syOn = 96, syOr = 99, syOrder = 100, syPctFree = 101,
                                syPublic = 104, syRaw = 105, syRename = 106, syRevoke = 108, syRow = 109, syRowId = 110,
                                syRows = 113, syStart = 114, sySelect = 115, sySession = 116, sySet = 117,
                                sySmallInt = 120, sySynonym = 123, sySysDate = 124, syTable = 125, syTo = 127,
                                syTrigger = 128, syUid = 129, syUnique = 131, syUpdate = 132, syUser = 133,
                                syValidate = 134, syVarchar = 136, syVarchar2 = 137, syView = 138,
                                syWhenever = 139, syWith = 141;

  explicit TOracleParser(TCustomExtract* aExtractor = nullptr);
  ~TOracleParser() override;

  std::string ClassName() const override { return "TOracleParser"; }

  // ---- overrides ------------------------------------------------------------
  void InitResWords() override;
  // "/" and "." alone at the start of a line end a statement; a name joins
  // the parts written after it with ".".
  void ScanSymbol() override;
  // REM and REMARK lines, then the SQL comments.
  bool SkipComment() override;
  // "/" passes for the terminator wherever one is expected.
  bool Check(std::uint8_t aSy) override;
  // The statement loop, then the dependency links.
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // A script file is read with the scripts its START, @ and @@ lines run,
  // where they stand.
  void ParseFile(const std::string& aFileName, TCustomObjs* aObjs) override;
  void ParseText() override;
  // Messages on a stored object's text name the object.
  void ErrMsg(const std::string& msg) override;
  void Link_Depend() override;
  // Each part of a dotted name is held to the limit on its own.
  void LongName() override;

  // Re-reads the stored DDL (SourceDefinition) of a package, trigger, type,
  // table, procedure or view into the object.
  void ParseObjText(TDbObj* aObj);

  // ---- names ---------------------------------------------------------------------
  // The parts of the current name as written (quoted parts keep their case,
  // the others are upper-cased); Ident holds them joined with ".".
  const std::vector<std::string>& IdentParts() const { return fIdentParts; }
  // The object a name stands for: its last part (a schema before it is not
  // kept: the model knows one schema per script).
  std::string ObjectName() const;
  // ReadQualifiedName leaves here what it read.
  std::string IdentSchName, IdentObjName, IdentFldName;
  void ReadQualifiedName(TDbObject aKind);

  // ---- statements ----------------------------------------------------------------
  void ParseConnect();
  void ParseSet();
  void ParseCreate();
  void ParseAlter();
  void ParseDrop();
  // RENAME old TO new, and what ALTER TABLE ... RENAME TO renames.
  void ParseRename();
  void RenameOracleObject(const std::string& aFrom, const std::string& aTo);
  void ParseComment();
  // Tables, columns and data types.
  void ParseCreateTable(TTblData* aTbl, bool aGlobalTemporary);
  void ParseTableElements(TTblData* aTbl, const std::string& aTblName, bool aAlter);
  // The column read is added to the table (unless altered), to the type's
  // attributes or to aList, whichever is given first.
  void ReadColumn(TTblData* aTbl, TDmnData* aType, bool aAlter, TOwnedNamedList<TFldData>* aList);
  void ReadColumnDef(TFldData* aFld, TTblData* aTbl, bool aAlter);
  TDBFieldType ReadDataType(TFldData* aFld);
  // A view's columns are column objects; a key's are names alone (a key
  // renders and compares by its columns' names).
  void ReadColumnList(TOwnedNamedList<TFldData>* aList, bool aNamesOnly = false);
  // True at a word ReadStorageClause reads.
  bool AtStorageClause();
  void ReadStorageClause(TTableSpace& aSpace);
  // Constraints, indexes and ALTER TABLE.
  void ReadNamedConstraint(const std::string& aTblName, TFldData* aFld);
  void ReadConstraint(std::unique_ptr<TCtrData> aCtr, TFldData* aFld);
  void ParseCreateIndex(bool aUnique, bool aBitmap);
  void ParseAlterTable();
  // Views, sequences, routines, packages, triggers, grants and roles.
  void ParseCreateView(TViwData* aView, bool aForce);
  void ParseCreateTrigger(TTrgData* aTrg);
  void ParseCreateProcedure(TPrcData* aPrc, bool aFunc);
  void ParseCreatePackage(TPkgData* aPkg);
  void ParseSequence(bool aAlter);
  void ParseGrant();
  void ParseCreateRole();
  void ParseAlterTrigger();
  // Object types.
  void ParseCreateType(TDmnData* aType);
  void ParseAlterType();

  TDbObj* ParsedObj = nullptr;  // the object whose stored text is read

 protected:
  // Text from the current character (or aStart) up to the "/" line (and,
  // with aSemicolonEnds, a ";" that ends its line), trimmed; the scanner
  // then stands on that "/" or ";", which the next symbol reads as the
  // terminator. A ";" ending the text is left out.
  std::string CaptureBody(std::int32_t aStart, bool aSemicolonEnds);
  // A PL/SQL unit captured up to the end of the text, with no "/" line after
  // it, must end as a unit does, with END and its name or none: one that
  // does not was cut inside.
  void CheckUnitEnd(const std::string& aText);
  // Passes over the rest of the line; the next symbol starts on the next one.
  void SkipRestOfLine();
  // A SQL*Plus command, which its line ends: the rest of the line is passed
  // over and the next symbol read.
  void EndLineCommand();
  // Passes over the rest of the line and the lines a "-" at a line's end
  // continues; gives the text passed over.
  std::string SkipCommandLines();
  // START, @ and @@: in a script file, the script named is read in place.
  void RunScriptCommand();
  void ReadStartedScript(const std::string& aName);
  // Reads symbols to the end of the statement.
  void SkipStatement();
  // Reads a DML statement to its ";". One that runs into the keyword of a
  // next statement at a line start lacks its ";": an error there, and the
  // next statement is read, not swallowed.
  void SkipDmlStatement();
  // "(" ... ")" as written, ending on the ")"; the next symbol follows it.
  std::string ReadParenText();
  // The type's attributes and member routines, and its directives.
  void ReadTypeElements(TDmnData* aType);
  void ReadTypeDirectives(TTypeDirective& aDirective);
  // NOT NULL, DEFAULT, identity and inline constraints of a column.
  void ReadColumnClauses(TFldData* aFld, TTblData* aTbl);
  // Files an object the parser made straight into the model (not through
  // the extractor's filter), reporting a second one of the same key.
  TDbObj* FileObj(std::unique_ptr<TDbObj> aObj);
  void Report(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation);

  TObject* fStatement = nullptr;  // what the statement handler returned last
  // The CREATE being read says OR REPLACE: an object of its name read
  // before is refilled with the later definition, as the server replaces it.
  bool fOrReplace = false;
  // ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR: a character type's
  // length without CHAR or BYTE counts characters from there on.
  bool fLengthInChars = false;
  // What the statement being read reports.
  TStatType stType = TStatType::stStatement;
  TDbObject stDbObj = TDbObject::dboUnknown;
  TDbOperation stDbOper = TDbOperation::odbUnknown;
  std::string stObjName, stOwnName;

 private:
  // The dialect's words of the clauses the base reads (qorSQLParser_Clauses.cpp).
  static const TFKActionWords kFKActionWords;
  static const TTriggerEventWords kTriggerEventWords;
  bool AtLineStart() const;
  // The character at a 1-based index of the text; #0 outside it.
  char32_t CharAt(std::int32_t aIndex) const;
  std::vector<std::string> fIdentParts;
  // A script file is being read (not an update script the executor splits).
  bool fReadingFile = false;
  // The files of the START chain being read, the outermost first.
  std::vector<std::string> fStartChain;
};

}  // namespace qor
