// PostgreSQL routines: the key by the parameters' types, the parameter
// list with its RETURNS clause, the routine's text with its dollar-quoted or
// SQL-standard body, and the empty body PL/pgSQL accepts.
#include "model/kinds/qorComp_Prc.h"

#include <cctype>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Render.h"
#include "model/dialects/qorPGForms.h"

namespace qor {

namespace {

// A dollar quote that the body cannot end early: "$$" unless the body holds
// it (or ends in "$"), else "$body$", "$body1$", ...
std::string DollarTag(const std::string& aBody) {
  auto fits = [&](const std::string& tag) { return (aBody + tag).find(tag) == aBody.size(); };
  if (fits("$$")) return "$$";
  for (int n = 0;; ++n) {
    std::string tag = "$body" + (n ? IntToStr(n) : std::string()) + "$";
    if (fits(tag)) return tag;
  }
}

// PostgreSQL's SQL-standard routine body: BEGIN ATOMIC ... END or RETURN
// expression, written as it stands rather than as a string.
bool StandardBody(const std::string& aBody) {
  auto startsWord = [&](std::string_view aWord) {
    return aBody.size() > aWord.size() && SameText(std::string_view(aBody).substr(0, aWord.size()), aWord) &&
           std::isspace(static_cast<unsigned char>(aBody[aWord.size()])) != 0;
  };
  if (startsWord("RETURN")) return true;
  if (!startsWord("BEGIN")) return false;
  const std::string rest = UpperCase(TrimLeft(aBody.substr(5)));
  return rest.rfind("ATOMIC", 0) == 0 && (rest.size() == 6 || std::isspace(static_cast<unsigned char>(rest[6])) != 0);
}

// OUT parameters are no part of a function's identity, nor the schema first
// on the search path of a parameter's type.
std::string PGObjKeyDef(const TPrcData& aPrc) {
  std::string types;
  for (int i = 0; i < aPrc.Params.Count(); ++i) {
    if (aPrc.Params[i] && aPrc.Params[i]->InOut == TParamInOutType::ioOut) continue;
    if (!types.empty()) types += ", ";
    if (aPrc.Params[i]) types += PGBareTypeName(LowerCase(aPrc.Params[i]->FieldTypeDef()));
  }
  return (aPrc.Schema().empty() ? std::string() : aPrc.Schema() + ".") + aPrc.ObjName() + "(" + types + ")";
}

std::string PGParamDef(const TPrcData& aPrc, bool aReturnsDef) {
  std::string items;
  for (auto& e : aPrc.Params) {
    if (!e.Obj) continue;
    items += RoutineDirectionWord(*e.Obj, true);
    if (!e.Obj->ObjName().empty()) items += aPrc.QuoteIdent(e.Obj->ObjName()) + " ";
    items += e.Obj->FieldTypeDef();
    // A default belongs to the routine's header: the server refuses one in
    // the signature that names the routine (DROP FUNCTION f(integer DEFAULT 1)).
    if (aReturnsDef && !e.Obj->DefValue().empty()) items += " DEFAULT " + e.Obj->DefValue();
    items += ",\r\n";
  }
  std::string s = "(" + CutLastSeparator(items) + ")";
  if (!aReturnsDef) return s;
  if (aPrc.ReturnsTable) {
    std::string columns;
    for (auto& e : aPrc.Returns)
      if (e.Obj)
        columns += (columns.empty() ? "" : ", ") + aPrc.QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef();
    return s + "\r\nRETURNS TABLE(" + columns + ")";
  }
  std::string returned = aPrc.RetValue;
  if (returned.empty() && !aPrc.Returns.Empty() && aPrc.Returns[0]) returned = aPrc.Returns[0]->FieldTypeDef();
  // A routine without a result type (a procedure) has no RETURNS clause.
  if (!returned.empty()) s += "\r\nRETURNS " + std::string(aPrc.RetSetOf ? "SETOF " : "") + returned;
  return s;
}

std::string PGRoutineText(const TPrcData& aPrc, const std::string& aBody) {
  std::string s = std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") +
                  (aPrc.Schema().empty() ? std::string() : aPrc.QuoteIdent(aPrc.Schema()) + ".") +
                  aPrc.QuoteIdent(aPrc.ObjName()) + aPrc.ParamDef(true);
  // An SQL-standard body is no string: it follows every option.
  const bool standard = StandardBody(aBody);
  if (!standard && !aBody.empty()) {
    const std::string tag = DollarTag(aBody);
    s += "\r\nAS " + tag + aBody + tag;
  } else if (!standard) {
    s += "\r\nAS " + SQLQuotedStr(aPrc.ObjFile, TDatabaseType::dbPostgreSQL) + ", " +
         SQLQuotedStr(aPrc.LinkSymbol, TDatabaseType::dbPostgreSQL);
  }
  // The empty body is PL/pgSQL whatever the routine's own language: an
  // SQL body must return a value of the right type, PL/pgSQL needs none.
  if (aBody == aPrc.EmptyBody())
    s += "\r\nLANGUAGE 'plpgsql'";
  else if (!aPrc.Language.empty())
    s += "\r\nLANGUAGE " + QuotedStr(aPrc.Language);
  if (!aPrc.Volatile.empty()) s += " " + aPrc.Volatile;
  if (aPrc.ProcStrict) s += " STRICT";
  if (!aPrc.ProcOption.empty()) s += " " + aPrc.ProcOption;
  return standard ? s + "\r\n" + aBody : s;
}

// PL/pgSQL refuses RETURN with a value in a procedure, in a function of
// void, of a set or with OUT parameters, and RETURN NULL is the one value
// that fits every other result type (a trigger function's included).
std::string PGEmptyBody(const TPrcData& aPrc) {
  std::string returned = aPrc.RetValue;
  if (returned.empty() && !aPrc.Returns.Empty() && aPrc.Returns[0]) returned = aPrc.Returns[0]->FieldTypeDef();
  if (!aPrc.Func || SameText(returned, "void") || SameText(returned, "event_trigger")) return " BEGIN END ";
  bool out = aPrc.RetSetOf || aPrc.ReturnsTable;
  for (auto& e : aPrc.Params)
    if (e.Obj && (e.Obj->InOut == TParamInOutType::ioOut || e.Obj->InOut == TParamInOutType::ioInout)) out = true;
  return out ? " BEGIN RETURN; END " : " BEGIN RETURN NULL; END ";
}

}  // namespace

bool TPrcData::PGStandardBody() const { return DatabaseType() == TDatabaseType::dbPostgreSQL && StandardBody(Body()); }

// The signature stays (the passes drop and create a routine whose
// parameters change): OR REPLACE keeps the grants and the dependent objects.
// DROP names a routine by its schema and its parameters' types.
extern const TPrcRender kPGPrcRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .ObjKeyDef = PGObjKeyDef,
    .ParamDef = PGParamDef,
    .RoutineText = PGRoutineText,
    .CreateWords = "CREATE ",
    .AlterWords = "CREATE OR REPLACE ",
    .AlterDef = [](const TPrcData& aPrc) {
      if (TCustomSQLExec* exec = aPrc.SQLExec()) exec->SetCurrentSchema(aPrc.Schema());
      return kPGPrcRender.AlterWords + aPrc.RoutineText(aPrc.Body());
    },
    .DropQualifier = TNameQualifier::Schema,
    .DropSignature = [](const TPrcData& aPrc) { return aPrc.ParamDef(false); },
    .EmptyBody = PGEmptyBody,
    .EmptyDefIsDef = true,
    .AlterEmptyDef = [](const TPrcData& aPrc) { return kPGPrcRender.AlterWords + aPrc.RoutineText(aPrc.EmptyBody()); },
    // A routine written in C or built in calls nothing: its link stays as it is.
    .HasBodyText = [](const TPrcData& aPrc) {
      return !(SameText(aPrc.Language, "c") || SameText(aPrc.Language, "internal"));
    }};

}  // namespace qor
