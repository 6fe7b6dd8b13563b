// InterBase/Firebird routines: the parameter list with its RETURNS clause,
// the routine's text and its empty body, which the database types without
// forms of their own share.
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

std::string IBRoutineParamDef(const TPrcData& aPrc) {
  // Written in place: each item followed by ",\r\n", the last one cut (as
  // CutLastSeparator does to the items from aFrom on).
  std::string s;
  auto cutLast = [&s](std::size_t aFrom) {
    if (s.size() - aFrom >= 3) s.resize(s.size() - 3);
  };
  if (!aPrc.Params.Empty()) {
    s += '(';
    const std::size_t from = s.size();
    for (auto& e : aPrc.Params)
      if (e.Obj) {
        s += e.Obj->Def();
        s += ",\r\n";
      }
    cutLast(from);
    s += ")\r\n";
  }
  if (!aPrc.Returns.Empty()) {
    s += aPrc.Func ? " RETURNS " : " RETURNS(";
    const std::size_t from = s.size();
    for (auto& e : aPrc.Returns)
      if (e.Obj) {
        s += e.Obj->Def();
        if (e.Obj->FncDeterministic) s += " DETERMINISTIC";
        s += ",\r\n";
      }
    cutLast(from);
    if (!aPrc.Func) s += ')';
    s += "\r\n";
  }
  return s;
}

// A body that does nothing: a function returns NULL, a procedure exits, one
// with outputs (selectable) suspends once.
std::string IBRoutineEmptyBody(const TPrcData& aPrc) {
  return aPrc.Func ? " BEGIN RETURN NULL; END" : aPrc.Returns.Empty() ? " BEGIN EXIT; END" : " BEGIN SUSPEND; END";
}

namespace {

std::string IBRoutineText(const TPrcData& aPrc, const std::string& aBody) {
  return std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") + aPrc.QuoteIdent(aPrc.ObjName()) + aPrc.ParamDef(true) +
         " AS\r\n" + aBody;
}

std::string IBParamDef(const TPrcData& aPrc, bool) { return IBRoutineParamDef(aPrc); }

}  // namespace

extern const TPrcRender kIBPrcRender{.Type = TDatabaseType::dbInterBase,
                                     .ParamDef = IBParamDef,
                                     .RoutineText = IBRoutineText,
                                     .CreateWords = "CREATE ",
                                     .AlterWords = "ALTER ",
                                     .EmptyBody = IBRoutineEmptyBody};

extern const TPrcRender kOtherPrcRender{.ParamDef = IBParamDef, .RoutineText = IBRoutineText, .EmptyBody = IBRoutineEmptyBody};

}  // namespace qor
