// The Sybase ASA trigger head in its Watcom-SQL or Transact-SQL form, the
// drop that names the trigger's table with its owner, and the comment
// that carries a created trigger's description.
#include "model/kinds/qorComp_Trg.h"

#include <string>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

// Builds all of CREATE TRIGGER up to the body. The owner prefix qualifies the table, not the
// trigger, and is left out when OwnUser() is empty.
std::string TTrgData::ASAHead() const {
  const std::string owner = OwnUser().empty() ? std::string() : QuoteIdent(OwnUser()) + ".";
  // The Transact-SQL form returns here, so timing, column list, ORDER, REFERENCING and level reach
  // only the Watcom-SQL text below.
  if (ASADialect == TASASQLDialect::asaTransactSQL)
    return "CREATE TRIGGER \r\n" + QuoteIdent(ObjName()) + " ON " + owner + QuoteIdent(fOwnName) + "\r\n  FOR " +
           EventList(", ") + "\r\n  AS\r\n";
  std::string s = "CREATE TRIGGER \r\n" + QuoteIdent(ObjName()) + " ";
  // Any other timing writes no word, and the events then follow the trigger name directly.
  if (BefAft == B::baBefore) s += "BEFORE ";
  else if (BefAft == B::baAfter) s += "AFTER ";
  std::string events;
  // Events come out in table order, whatever order they were set in. Insert and update with
  // columns A and B give INSERT, UPDATE OF A, B, each column passed through QuoteIdent.
  for (auto [type, word] : kTrgEventWords) {
    if (!InsUpdDel.Contains(type)) continue;
    if (!events.empty()) events += ", ";
    events += word;
    if (type == I::iudUpdate && !Flds.Empty()) {
      events += " OF";
      for (int i = 0; i < Flds.Count(); ++i) events += (i ? "," : "") + std::string(" ") + QuoteIdent(Flds.Names(i));
    }
  }
  s += events;
  // Position 0 stands for no stated order, so the clause is left out.
  if (Position != 0) s += " ORDER " + IntToStr(Position);
  s += " ON\r\n" + owner + QuoteIdent(fOwnName) + "\r\n";
  // The keyword needs at least one alias after it, hence the joint test first.
  if (!RefOld.empty() || !RefNew.empty() || !RefRem.empty()) {
    s += "REFERENCING";
    if (!RefOld.empty()) s += " OLD AS " + QuoteIdent(RefOld);
    if (!RefNew.empty()) s += " NEW AS " + QuoteIdent(RefNew);
    if (!RefRem.empty()) s += " REMOTE AS " + QuoteIdent(RefRem);
    s += "\r\n";
  }
  if (ForEachRow) s += "FOR EACH ROW\r\n";
  if (ForEachStatement) s += "FOR EACH STATEMENT\r\n";
  return s;
}

namespace {

// Yields owner.table.trigger, or table.trigger when the owner is empty.
std::string ASATrgDropDef(const TTrgData& aTrg) {
  return "DROP TRIGGER " + (aTrg.OwnUser().empty() ? std::string() : aTrg.QuoteIdent(aTrg.OwnUser()) + ".") +
         aTrg.QuoteIdent(aTrg.OwnName()) + "." + aTrg.QuoteIdent(aTrg.ObjName());
}

void ASATrgDescription(TTrgData& aTrg, TCustomSQLExec& aSQLExec) {
  // The description goes in as a quoted literal, escaped by the ASA rules.
  aSQLExec.Add("COMMENT ON TRIGGER " + aTrg.ASACommentTarget() + " IS " +
                   SQLQuotedStr(aTrg.Description(), TDatabaseType::dbSybaseASA),
               TStatType::stStatement, aTrg.ObjName(), TDbObject::dboTrigger, TDbOperation::odbDescription);
}

}  // namespace

constinit const TTrgRender kASATrgRender{
    .Type = TDatabaseType::dbSybaseASA,
    .Head = &TTrgData::ASAHead,
    .DropDef = &ASATrgDropDef,
    .AddDescription = &ASATrgDescription,
};

}  // namespace qor
