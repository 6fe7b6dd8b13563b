// MySQL routines: the parameter list with its RETURNS clause, the routine's
// text with its characteristics, and the empty body.
#include "model/kinds/qorComp_Prc.h"

#include <utility>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// The server keeps the parameter list as it was sent: the master's own
// words make the target's routine the same text as the master's.
std::string MySQLParamDef(const TPrcData& aPrc, bool aReturnsDef) {
  std::string s = aPrc.MySQLParams;
  if (s.empty()) {
    std::string items;
    for (auto& e : aPrc.Params) {
      if (!e.Obj) continue;
      items += RoutineDirectionWord(*e.Obj, false);
      if (!e.Obj->ObjName().empty()) items += aPrc.QuoteIdent(e.Obj->ObjName()) + " ";
      // MySQL's own type text keeps what the generic one has no words for (UNSIGNED).
      items += e.Obj->TypeDef();
      items += ",\r\n";
    }
    s = "(" + CutLastSeparator(items) + ")";
  }
  if (aReturnsDef && !aPrc.Returns.Empty() && aPrc.Returns[0]) s += "\r\nRETURNS " + aPrc.Returns[0]->TypeDef();
  return s;
}

std::string MySQLRoutineText(const TPrcData& aPrc, const std::string& aBody) {
  std::string s = std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") + aPrc.ObjFullName() + aPrc.ParamDef(true) + "\r\n";
  if (!aPrc.Description().empty()) s += "     COMMENT " + SQLQuotedStr(aPrc.Description(), TDatabaseType::dbMySQL) + "\r\n";
  static const std::pair<TMySQLProcOptions, const char*> kOptions[] = {
      {TMySQLProcOptions::mpLanguageSql, "     LANGUAGE SQL"},
      {TMySQLProcOptions::mpDeterministic, "     DETERMINISTIC"},
      {TMySQLProcOptions::mpNotDeterministic, "     NOT DETERMINISTIC"},
      {TMySQLProcOptions::mpNoSql, "     NO SQL"},
      {TMySQLProcOptions::mpReadsSqlData, "     READS SQL DATA"},
      {TMySQLProcOptions::mpModifiesSqlData, "     MODIFIES SQL DATA"},
      {TMySQLProcOptions::mpSqlSecurityDefiner, "     SQL SECURITY DEFINER"},
      {TMySQLProcOptions::mpSqlSecurityInvoker, "     SQL SECURITY INVOKER"}};
  for (const auto& [option, text] : kOptions)
    if (aPrc.MySqlOptions.Contains(option)) s += std::string(text) + "\r\n";
  return s + aBody;
}

// CREATE with the definer and modes the routine was stored under.
std::string MySQLDefWith(const TPrcData& aPrc, const std::string& aBody) {
  return aPrc.MySQLContext.CreateWords(aPrc) + " " + aPrc.RoutineText(aBody);
}

// MariaDB replaces a routine in one statement: one whose new text it
// refuses stays as it was. MySQL has no such statement.
std::string MySQLReplaceDef(const TPrcData& aPrc) {
  const TCustomObjs* model = RenderingModel(aPrc);
  if (!model || !model->MySQLServerOptions().MariaDB) return {};
  return aPrc.MySQLContext.CreateWords(aPrc, true) + " " + aPrc.RoutineText(aPrc.Body());
}

// A MySQL function must return: one without RETURN is refused.
std::string MySQLEmptyBody(const TPrcData& aPrc) { return aPrc.Func ? " RETURN NULL" : " BEGIN END"; }

std::string MySQLEmptyDef(const TPrcData& aPrc) {
  return std::string(aPrc.Func ? "CREATE FUNCTION " : "CREATE PROCEDURE ") + aPrc.ObjFullName() + aPrc.ParamDef(true) +
         "\r\n" + aPrc.EmptyBody();
}

}  // namespace

// ALTER changes a routine's characteristics only: a new body takes DROP and
// CREATE, and the DROP of a routine already gone is no error.
extern const TPrcRender kMySQLPrcRender{.Type = TDatabaseType::dbMySQL,
                                        .ParamDef = MySQLParamDef,
                                        .RoutineText = MySQLRoutineText,
                                        .DefWith = MySQLDefWith,
                                        .AlterWords = "ALTER ",
                                        .AlterDropsFirst = true,
                                        .ReplaceDef = MySQLReplaceDef,
                                        .DropIfExists = " IF EXISTS ",
                                        .EmptyBody = MySQLEmptyBody,
                                        .EmptyDef = MySQLEmptyDef};

}  // namespace qor
