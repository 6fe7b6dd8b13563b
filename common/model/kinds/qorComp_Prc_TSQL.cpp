// The routines of the Transact-SQL family, MS SQL Server and Sybase ASE: the
// parameter list, the text of a routine in Transact-SQL or of an external
// one, numbered procedure groups and the empty body.
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// The procedures of a numbered group share a name.
std::string TransactObjKeyDef(const TPrcData& aPrc) {
  return aPrc.Number != 0 ? aPrc.TDbObj::ObjKeyDef() + ";" + IntToStr(aPrc.Number) : aPrc.TDbObj::ObjKeyDef();
}

std::string TransactParamDef(const TPrcData& aPrc, bool) {
  const bool parens = aPrc.Func || !aPrc.Language.empty();
  std::string items;
  for (auto& e : aPrc.Params)
    if (e.Obj) items += e.Obj->Def() + ",\r\n";
  std::string s = " " + std::string(parens ? "(" : "") + CutLastSeparator(items) + (parens ? ")" : "") + "\r\n";
  if (aPrc.ReturnsTable)
    s += " RETURNS TABLE\r\n";
  else if (aPrc.Returns.Count() == 1 && aPrc.Returns[0])
    s += " RETURNS " + aPrc.Returns[0]->Def() + "\r\n";
  return s;
}

std::string TransactRoutineText(const TPrcData& aPrc, const std::string& aBody) {
  std::string s = std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") + aPrc.ObjFullName() +
                  (aPrc.Number != 0 ? ";" + IntToStr(aPrc.Number) : std::string()) + aPrc.ParamDef(true);
  if (!aPrc.Language.empty()) {
    if (aPrc.ModifiesSqlData) s += "  modifies sql data\r\n";
    if (aPrc.ProcStrict) s += "  returns null on null input\r\n";
    if (aPrc.DynamicResultSets > 0) s += "  dynamic result sets " + IntToStr(aPrc.DynamicResultSets) + "\r\n";
    if (aPrc.Deterministic) s += "  deterministic\r\n";
    if (aPrc.Exportable) s += "  exportable\r\n";
    return s + "  language " + aPrc.Language + "\r\n  parameter style " + aPrc.ParameterStyle + "\r\n  external name " +
           QuotedStr(aPrc.ExternalName);
  }
  if (!aPrc.ProcOption.empty()) s += " WITH " + aPrc.ProcOption + "\r\n";
  // A stored body carries its own AS; the empty body needs one.
  return s + (aBody == aPrc.EmptyBody() ? " AS " + Trim(aBody) : " " + aBody);
}

// A routine read without its body keeps the text it was read from.
std::string TransactDefWith(const TPrcData& aPrc, const std::string& aBody) {
  return (!aBody.empty() || !aPrc.Language.empty()) ? "CREATE " + aPrc.RoutineText(aBody) : aPrc.Text();
}

std::string TransactAlterDef(const TPrcData& aPrc) {
  // A body that holds the whole stored statement is altered by its own text.
  if (UpperCase(aPrc.Body().substr(0, 6)) == "CREATE") return "ALTER" + aPrc.Body().substr(6);
  return "ALTER " + aPrc.RoutineText(aPrc.Body());
}

std::string TransactEmptyBody(const TPrcData& aPrc) {
  if (aPrc.ReturnsTable) return "Return (select 0 as Result)";
  if (aPrc.Returns.Count() == 1 && aPrc.Returns[0]) {
    if (aPrc.Returns[0]->FieldType == TDBFieldType::iftTable) return "begin Return end";
    if (aPrc.Returns[0]->FieldType == TDBFieldType::iftUniqueIdent) return "begin Return Null end";
  }
  return "begin Return 0 end";
}

std::string TransactEmptyDef(const TPrcData& aPrc) {
  const std::string body = aPrc.EmptyBody();
  if (aPrc.Func) return "CREATE FUNCTION " + aPrc.ObjFullName() + aPrc.ParamDef(true) + "as\r\n" + body;
  return "CREATE PROCEDURE " + aPrc.ObjFullName() + aPrc.ParamDef(true) + " AS\r\n" + body;
}

// One record serves both servers; they differ only in how DROP names a
// routine: SQL Server by its schema.
constexpr TPrcRender TransactPrcRender(TDatabaseType aType, TNameQualifier aDropQualifier) {
  return {.Type = aType,
          .ObjKeyDef = TransactObjKeyDef,
          .ParamDef = TransactParamDef,
          .RoutineText = TransactRoutineText,
          .DefWith = TransactDefWith,
          .AlterDef = TransactAlterDef,
          .DropQualifier = aDropQualifier,
          .EmptyBody = TransactEmptyBody,
          .EmptyDef = TransactEmptyDef};
}

}  // namespace

constinit const TPrcRender kMSSQLPrcRender = TransactPrcRender(TDatabaseType::dbMSSQL, TNameQualifier::Schema);
constinit const TPrcRender kASEPrcRender = TransactPrcRender(TDatabaseType::dbSybaseASE, TNameQualifier::None);

}  // namespace qor
