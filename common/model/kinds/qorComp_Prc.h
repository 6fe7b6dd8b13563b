// Stored procedures and functions (with Oracle member routines), and the
// PostgreSQL operators and operator classes with their items.
#pragma once

#include <cstdint>
#include <string>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

// One procedure or function (Func tells them apart). Parameters and return
// values are columns; the body can be swapped for an empty one to break
// dependency cycles, and RestoreBody remembers that the real body is owed.
class TPrcData : public TDbObj {
 public:
  explicit TPrcData(TCustomObjs* aObjs);
  ~TPrcData() override;
  std::string ClassName() const override { return "TPrcData"; }

  bool RestoreBody() const { return fRestoreBody; }
  // Both sides of a pair always carry the same mark.
  void SetRestoreBody(bool aValue);
  bool HasReturnsTable() const;
  // Frees every parameter and return value; the parsers read them anew.
  void ClearParams();

  // ---- keys and texts, in the dialect DatabaseType() reports
  // The key; PostgreSQL keys carry the parameter types (overloads differ).
  std::string ObjKeyDef() const override;
  std::string GetCaption() const override { return ObjKeyDef(); }
  std::string Def() const override;
  // The one statement that replaces the routine on the target where its
  // server has one (TPrcRender::ReplaceDef); empty where it has none.
  std::string ReplaceDef() const;
  std::string DropDef() const override;
  std::string AlterDef() const override;
  // The parameter list (and, where the dialect takes it, the return clause).
  std::string ParamDef(bool ReturnsDef) const;
  // True when ParamDef of the routine is certainly that of aOther, without
  // rendering it: both render for the same model and their parameters and
  // results are made of the same. False says nothing.
  bool SameParamTextsAs(const TPrcData& aOther) const;
  // A dummy body that keeps the routine valid while doing nothing.
  std::string EmptyBody() const override;
  // CREATE with the empty body.
  std::string EmptyDef() const override;
  // ALTER with the empty body.
  std::string AlterEmptyDef() const;
  // Def rendered with aBody in place of Body.
  std::string DefWith(const std::string& aBody) const;
  // A PostgreSQL body the server reads when the routine is made (BEGIN
  // ATOMIC ... END or RETURN ...), whose columns it keeps as dependencies.
  bool PGStandardBody() const;

  // ---- dependency order
  // A created routine gets its empty body (with GenSQL written to the
  // script) and stops using anything; the master routine is marked for
  // the restore of its real body.
  void AssignEmptyBody(bool GenSQL) override;
  // Adds the statement that gives the target routine the text of this
  // one: its ALTER, or in MySQL, which has no ALTER for a body, DROP and CREATE.
  void AddAlterStatement(TDbOperation aOperation) const;
  void DoBeforeCreate() override;
  void DoBeforeDrop() override;
  // DB2: CREATE OR REPLACE gives aTarget this routine's text (a server that
  // has it, the same kind and the same parameters); otherwise the target is
  // dropped and created anew.
  bool ReplacesInPlace(const TPrcData& aTarget) const;

  // The text after CREATE or ALTER: keyword, name, parameters and aBody.
  std::string RoutineText(const std::string& aBody) const;
  // ---- DB2's forms (qorComp_Prc_DB2.cpp)
  std::string DB2ParamDef(bool ReturnsDef) const;
  std::string DB2RoutineText(const std::string& aBody) const;
  // The parameters' types in parentheses.
  std::string DB2Signature() const;
  // The schema and the path the routine was read under, set before it is
  // created where they differ from those in force: DB2 resolves the
  // unqualified names of a body by them when the routine is created.
  void DB2SetSchemaAndPath() const;

  std::string SourceBody;
  TOwnedNamedList<TFldData> Params;
  TOwnedNamedList<TFldData> Returns;
  bool ReturnsTable = false;
  bool SelectProc = false;
  std::int32_t Number = 0;  // MS SQL Server procedure group number
  TGrantPrivilegeSet Grant;
  bool Func = false;
  // Sybase ASA: the header's form. A Transact-SQL routine (@ parameters, AS
  // before the body) is written back in that form, since its body is
  // Transact-SQL too.
  TASASQLDialect ASADialect = TASASQLDialect::asaSybaseSQL;
  std::string ObjFile;
  std::string LinkSymbol;
  std::string Language;
  std::string Volatile;
  bool ProcStrict = false;
  std::string RetValue;
  bool RetSetOf = false;
  std::string ProcOption;
  bool ModifiesSqlData = false;
  std::int32_t DynamicResultSets = 0;
  bool Deterministic = false;
  bool Exportable = false;
  std::string ParameterStyle;
  std::string ExternalName;
  // MySQL: the characteristics that differ from the server's defaults, as
  // SHOW CREATE writes them.
  TMySqlProcOptionsSet MySqlOptions;
  TMySQLStoredContext MySQLContext;
  // MySQL: the parameter list, parentheses included, as the CREATE spelt
  // it; empty where it is written anew.
  std::string MySQLParams;

 private:
  bool HasBodyText() const;

  bool fRestoreBody = false;
};

// ---- what the dialects' routine texts share (qorComp_Prc_<dialect>.cpp)
// Items each followed by ",\r\n": the last separator cut.
std::string CutLastSeparator(std::string s);
// A parameter's direction word in capitals ("IN "); VARIADIC where aVariadic.
std::string RoutineDirectionWord(const TFldData& aParam, bool aVariadic);
// The InterBase/Firebird parameter list, which Oracle writes too.
std::string IBRoutineParamDef(const TPrcData& aPrc);
// A body that does nothing, as InterBase/Firebird writes it.
std::string IBRoutineEmptyBody(const TPrcData& aPrc);

// A member routine of an Oracle object type. Its parameter list is kept as
// the text read, which hides the inherited list for its own rendering.
class TMemberPrcData : public TPrcData {
 public:
  explicit TMemberPrcData(TCustomObjs* aObjs) : TPrcData(aObjs) { fObjClass = TObjClass::ocMemberPrc; }
  std::string ClassName() const override { return "TMemberPrcData"; }
  // The member line of the object type's definition (no terminator).
  std::string Def() const override;

  std::string TypeName;
  std::string Params;  // parentheses included
  TTypeDirective ProcDirective;
};

class TOpcData;

// An OPERATOR item of an operator class.
class TOpcOprData : public TObject {
 public:
  explicit TOpcOprData(TOpcData* aOwner) : fOwner(aOwner) {}
  std::string ClassName() const override { return "TOpcOprData"; }
  TOpcData* Owner() const { return fOwner; }
  std::string Def() const;
  // The operand types in parentheses; empty when neither is given.
  std::string ParamDef() const;
  std::string ObjKeyDef() const;

  std::int32_t Number = 0;  // strategy number
  std::string ObjName;      // the operator
  std::string lArg;
  std::string rArg;
  bool ReCheck = false;

 private:
  TOpcData* fOwner;  // not owned
};

// A FUNCTION item of an operator class.
class TOpcFncData : public TObject {
 public:
  explicit TOpcFncData(TOpcData* aOwner) : fOwner(aOwner) {}
  std::string ClassName() const override { return "TOpcFncData"; }
  TOpcData* Owner() const { return fOwner; }
  std::string Def() const;
  std::string ParamDef() const;
  std::string ObjKeyDef() const;

  std::int32_t Number = 0;  // support function number
  std::string ObjName;      // the function
  // Argument type names in order; an attached column object is owned.
  TOwnedNamedList<TFldData> Params;

 private:
  TOpcData* fOwner;  // not owned
};

// A PostgreSQL operator.
class TOprData : public TDbObj {
 public:
  explicit TOprData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TOprData"; }

  // The key: schema, name and operand types, so that overloaded operators
  // of one name coexist.
  std::string GetCaption() const override;
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;
  // "(left, right)", NONE standing for a missing operand.
  std::string ParamDef() const;

  std::string Proc;
  std::string LeftArg;   // empty for a prefix operator
  std::string RightArg;  // empty for a postfix operator
  std::string Commutator;
  std::string Negator;
  std::string Restrict;
  std::string Join;
  bool Hashes = false;
  bool Merges = false;
  std::string Sort1;
  std::string Sort2;
  std::string LtCmp;
  std::string GtCmp;
};

// A PostgreSQL operator class with its OPERATOR and FUNCTION items.
class TOpcData : public TDbObj {
 public:
  explicit TOpcData(TCustomObjs* aObjs);
  ~TOpcData() override;
  std::string ClassName() const override { return "TOpcData"; }

  // The key: the name and the index method it serves.
  std::string GetCaption() const override;
  std::string ObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;

  bool DefOpClass = false;
  std::string ForType;
  std::string IdxMethod;
  TOwnedNamedList<TOpcOprData> Opr;
  TOwnedNamedList<TOpcFncData> Fnc;
  std::string Storage;
};

}  // namespace qor
