// Sybase ASA routines: the parameter list in Watcom-SQL or in Transact-SQL
// form, as the routine was written, the routine's text and its empty body.
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// A parameter's direction word as ASA writes it.
std::string ASADirectionWord(const TFldData& aParam) {
  switch (aParam.InOut) {
    case TParamInOutType::ioIn: return "In ";
    case TParamInOutType::ioOut: return "Out ";
    case TParamInOutType::ioInout: return "InOut ";
    default: return "";
  }
}

std::string ASATransactParamDef(const TPrcData& aPrc) {
  // The "@" names are variables: never quoted.
  std::string items;
  for (auto& e : aPrc.Params) {
    if (!e.Obj) continue;
    items += e.Obj->ObjName() + " " + e.Obj->FieldTypeDef();
    if (!e.Obj->DefValue().empty()) items += " = " + e.Obj->DefValue();
    if (e.Obj->InOut == TParamInOutType::ioOut || e.Obj->InOut == TParamInOutType::ioInout) items += " OUTPUT";
    items += ",\r\n";
  }
  items = CutLastSeparator(items);
  // A function's list stands in parentheses before its RETURNS; a
  // procedure's stands bare after the name.
  if (!aPrc.Func) return (items.empty() ? std::string() : " " + items) + "\r\n";
  std::string s = "(" + items + ")\r\n";
  if (!aPrc.Returns.Empty() && aPrc.Returns[0]) s += "RETURNS " + aPrc.Returns[0]->FieldTypeDef() + "\r\n";
  return s;
}

std::string ASAParamDef(const TPrcData& aPrc, bool) {
  if (aPrc.ASADialect == TASASQLDialect::asaTransactSQL) return ASATransactParamDef(aPrc);
  std::string items;
  for (auto& e : aPrc.Params) {
    if (!e.Obj) continue;
    items += ASADirectionWord(*e.Obj) + aPrc.QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef();
    if (!e.Obj->DefValue().empty()) items += " DEFAULT " + e.Obj->DefValue();
    items += ",\r\n";
  }
  std::string s = "(" + CutLastSeparator(items) + ")\r\n";
  if (aPrc.Returns.Empty() || !aPrc.Returns[0]) return s;
  if (aPrc.Func) return s + "RETURNS " + aPrc.Returns[0]->FieldTypeDef() + "\r\n";
  std::string result;
  for (auto& e : aPrc.Returns)
    if (e.Obj) result += aPrc.QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef() + ",\r\n";
  return s + " Result(" + CutLastSeparator(result) + ")\r\n";
}

std::string ASARoutineText(const TPrcData& aPrc, const std::string& aBody) {
  const std::string s = std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") + aPrc.ObjFullName() + aPrc.ParamDef(true);
  if (aPrc.ASADialect == TASASQLDialect::asaTransactSQL) return s + "AS\r\n" + aBody;
  return s + aBody;
}

std::string ASAEmptyDef(const TPrcData& aPrc) {
  const std::string body = aPrc.EmptyBody();
  const std::string name =
      (aPrc.OwnUser().empty() ? std::string() : aPrc.QuoteIdent(aPrc.OwnUser()) + ".") + aPrc.QuoteIdent(aPrc.ObjName());
  if (!aPrc.Func) return "CREATE PROCEDURE " + name + aPrc.ParamDef(true) + "as\r\n" + body;
  // With a result the parameter list already ends in its RETURNS clause.
  if (aPrc.Returns.Empty()) return "CREATE FUNCTION " + name + aPrc.ParamDef(true) + "returns integer as\r\n" + body;
  return "CREATE FUNCTION " + name + aPrc.ParamDef(true) + "as\r\n" + body;
}

}  // namespace

extern const TPrcRender kASAPrcRender{.Type = TDatabaseType::dbSybaseASA,
                                      .ParamDef = ASAParamDef,
                                      .RoutineText = ASARoutineText,
                                      .CreateWords = "CREATE ",
                                      .AlterWords = "ALTER ",
                                      .DropQualifier = TNameQualifier::Owner,
                                      .EmptyBody = [](const TPrcData&) -> std::string { return " begin Return end"; },
                                      .EmptyDef = ASAEmptyDef};

}  // namespace qor
