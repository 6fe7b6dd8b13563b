// The MySQL trigger head, with its one event, and its dummy body.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

std::string TTrgData::MySQLHead() const {
  // The server keeps a trigger's text as it was sent: the master's own
  // words make the target's trigger the same text as the master's.
  if (!MySQLHeadText.empty()) return MySQLContext.CreateWords(*this) + " TRIGGER " + MySQLHeadText;
  std::string s = MySQLContext.CreateWords(*this) + " TRIGGER " + QuoteIdent(ObjName()) + " ";
  if (BefAft == B::baBefore) s += "BEFORE ";
  else if (BefAft == B::baAfter) s += "AFTER ";
  // A MySQL trigger has one event: the last one present.
  std::string event;
  if (InsUpdDel.Contains(I::iudInsert)) event = "INSERT";
  if (InsUpdDel.Contains(I::iudUpdate)) event = "UPDATE";
  if (InsUpdDel.Contains(I::iudDelete)) event = "DELETE";
  return s + event + " ON " + QuoteIdent(fOwnName) + "\r\n     FOR EACH ROW\r\n";
}

namespace {

// MariaDB replaces a trigger in one statement; MySQL has no such statement.
std::string MySQLTrgReplaceDef(const TTrgData& aTrg) {
  const TCustomObjs* model = RenderingModel(aTrg);
  if (!model || !model->MySQLServerOptions().MariaDB) return {};
  std::string s = aTrg.Def();
  // CreateWords begins the text: CREATE, behind the SET STATEMENT of the
  // trigger's mode where it has one.
  const std::size_t create = s.starts_with("SET STATEMENT ") ? s.find(" FOR CREATE") : std::string::npos;
  const std::size_t at = create == std::string::npos ? 0 : create + 5;
  if (s.compare(at, 6, "CREATE") != 0) return {};
  return s.insert(at + 6, " OR REPLACE");
}

}  // namespace

constinit const TTrgRender kMySQLTrgRender{
    .Type = TDatabaseType::dbMySQL,
    .Head = &TTrgData::MySQLHead,
    .EmptyBody = " BEGIN END",
    .ReplaceDef = &MySQLTrgReplaceDef,
};

}  // namespace qor
