// The Firebird collation: its character set, base, padding, case and
// accent sensitivity and attributes.
#include "model/kinds/qorComp_Def.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// The clauses follow the order CREATE COLLATION prescribes, so they can't be rearranged. Each one
// ends in a line break, the last included.
std::string IBCollationDef(const TCltData& c) {
  std::string s = "CREATE COLLATION " + c.QuoteIdent(c.ObjName()) + "\r\n";
  s += "FOR " + c.Charset + "\r\n";
  // BaseCollation takes precedence when both names are set; with neither, the FROM clause is left
  // out.
  if (!c.BaseCollation.empty())
    s += "FROM " + c.BaseCollation + "\r\n";
  else if (!c.ExtCollation.empty())
    s += "FROM EXTERNAL(" + QuotedStr(c.ExtCollation) + ")\r\n";
  s += c.PadSpace ? "PAD SPACE\r\n" : "NO PAD\r\n";
  s += c.CaseSensitive ? "CASE SENSITIVE\r\n" : "CASE INSENSITIVE\r\n";
  s += c.AccentSensitive ? "ACCENT SENSITIVE\r\n" : "ACCENT INSENSITIVE\r\n";
  // All attributes go into one quoted string, still separated as Attributes holds them.
  if (!c.Attributes.empty()) s += QuotedStr(c.Attributes) + "\r\n";
  return s;
}

}  // namespace

constinit const TDefRender kIBDefRender{
    .Type = TDatabaseType::dbInterBase,
    .CollationDef = &IBCollationDef,
};

}  // namespace qor
