// The MySQL view, with its algorithm, definer and SQL security.
#include "model/kinds/qorComp_Viw.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

std::string MySQLViwDef(const TViwData& v) {
  std::string s = v.Replacing ? "CREATE OR REPLACE" : "CREATE";
  if (!v.Algorithm.empty()) s += " ALGORITHM=" + v.Algorithm;
  // A view made again keeps the user it reads as: without DEFINER the
  // server would take whoever runs the script.
  if (!v.Definer.empty()) s += " DEFINER=" + v.Definer;
  if (!v.SqlSecurity.empty()) s += " SQL SECURITY " + v.SqlSecurity;
  return MySQLSetStatement(v.Charset.Assignments(v.Body()), s) + " VIEW " + v.QuoteIdent(v.ObjName()) + v.GetFlds() +
         "\r\n AS \r\n" + v.Body();
}

}  // namespace

constinit const TViwRender kMySQLViwRender{
    .Type = TDatabaseType::dbMySQL,
    .Def = &MySQLViwDef,
    .ReplacesChanged = true,
};

}  // namespace qor
