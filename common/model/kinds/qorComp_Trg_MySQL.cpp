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

constinit const TTrgRender kMySQLTrgRender{
    .Type = TDatabaseType::dbMySQL,
    .Head = &TTrgData::MySQLHead,
    .EmptyBody = " BEGIN END",
};

}  // namespace qor
