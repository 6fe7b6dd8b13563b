// The Transact-SQL trigger head of MS SQL Server and Sybase ASE, for tables
// and for the DDL triggers of a database or the server; MS SQL Server
// alters a trigger with its whole head and names a DDL trigger's owner in
// its drop.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

namespace {

const char* const kServerOwner = "ALL SERVER";

}  // namespace

std::string TTrgData::MSHead(const std::string& aKeyword) const {
  std::string s = aKeyword + "TRIGGER ";
  std::string events;
  if (!OwnedByDatabase() && fOwnName != kServerOwner) {
    s += ObjFullName() + " ON " + (Schema().empty() ? "" : QuoteIdent(Schema()) + ".") + QuoteIdent(fOwnName);
    events = EventList(", ");
  } else {
    // A DDL trigger of the database or the server names its events itself.
    s += QuoteIdent(ObjName()) + " ON " + fOwnName;
    events = EventType;
  }
  switch (BefAft) {
    case B::baAfter: s += "\r\n AFTER "; break;
    case B::baFor: s += "\r\n FOR "; break;
    case B::baInsteadOf: s += "\r\n INSTEAD OF "; break;
    default: break;
  }
  s += events + "\r\n";
  if (WithAppend) s += " WITH APPEND\r\n";
  if (NotForReplication) s += " NOT FOR REPLICATION\r\n";
  return s + " AS\r\n";
}

namespace {

// A trigger read without its body is written back as read.
std::string TSQLTrgDefWith(const TTrgData& aTrg, const std::string& aBody) {
  return aBody.empty() ? aTrg.Text() : aTrg.MSHead("CREATE ") + aBody;
}

std::string MSSQLTrgAlterDef(const TTrgData& aTrg) { return aTrg.MSHead("ALTER ") + aTrg.Body(); }

std::string MSSQLTrgDropDef(const TTrgData& aTrg) {
  if (aTrg.OwnedByDatabase() || aTrg.OwnName() == kServerOwner)
    return "DROP TRIGGER " + aTrg.QuoteIdent(aTrg.ObjName()) + " ON " + aTrg.OwnName();
  return TrgDropInSchema(aTrg);
}

}  // namespace

constinit const TTrgRender kASETrgRender{
    .Type = TDatabaseType::dbSybaseASE,
    .DefWith = &TSQLTrgDefWith,
};

constinit const TTrgRender kMSSQLTrgRender{
    .Type = TDatabaseType::dbMSSQL,
    .DefWith = &TSQLTrgDefWith,
    .AlterDef = &MSSQLTrgAlterDef,
    .DropDef = &MSSQLTrgDropDef,
    .EmptyBody = " declare @i integer;\r\nbegin set @i = 0; end",
};

}  // namespace qor
