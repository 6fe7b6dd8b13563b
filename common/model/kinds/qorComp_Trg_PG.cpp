// The PostgreSQL trigger head, with its transition tables, and its drop,
// which names the trigger's table.
#include "model/kinds/qorComp_Trg.h"

#include <string>
#include <unordered_set>

#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {
using B = TBefAftType;
using I = TInsUpdDelType;
}  // namespace

// The trigger's name stays unqualified because PostgreSQL keeps a trigger in its table's schema;
// Schema() therefore qualifies only the table.
std::string TTrgData::PGHead() const {
  const std::string schema = Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".";
  std::string s = "CREATE TRIGGER " + QuoteIdent(ObjName()) + "\r\n";
  if (BefAft == B::baBefore) s += "  BEFORE";
  else if (BefAft == B::baAfter) s += "  AFTER";
  else if (BefAft == B::baInsteadOf) s += "  INSTEAD OF";
  s += " " + OrEvents(true) + "\r\n  ON " + schema + QuoteIdent(fOwnName) + "\r\n";
  // Only transition tables are named here: row triggers in PostgreSQL see their rows under the
  // fixed names OLD and NEW.
  if (!RefOldTbl.empty() || !RefNewTbl.empty()) {
    s += "  REFERENCING";
    if (!RefOldTbl.empty()) s += " OLD TABLE AS " + QuoteIdent(RefOldTbl);
    if (!RefNewTbl.empty()) s += " NEW TABLE AS " + QuoteIdent(RefNewTbl);
    s += "\r\n";
  }
  if (ForEachRow) s += "  FOR EACH ROW\r\n";
  if (ForEachStatement) s += "  FOR EACH STATEMENT\r\n";
  return s;
}

namespace {

// PostgreSQL trigger names are unique only within a table, so the drop has to say ON which one.
std::string PGTrgDropDef(const TTrgData& aTrg) {
  const std::string schema = aTrg.Schema().empty() ? std::string() : aTrg.QuoteIdent(aTrg.Schema()) + ".";
  return "DROP TRIGGER " + aTrg.QuoteIdent(aTrg.ObjName()) + " ON " + schema + aTrg.QuoteIdent(aTrg.OwnName());
}

}  // namespace

// Brings the enabled state in line with the master's. It reads the statements already in the
// script, so it must run after the passes that create triggers.
void SwitchPGTriggers(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  // The triggers this script makes (anew or again), by name and table.
  std::unordered_set<std::string> made;
  for (int i = 0; i < exec.StatementsCount(); ++i)
    if (const TStatement* st = exec.GetStatement(i);
        st->ObjType == TDbObject::dboTrigger && st->Operation == TDbOperation::odbCreate)
      made.insert(st->ObjName());
  for (const auto& entry : aSorvane.MObjs()->Trg) {
    auto* m = ObjAs<TTrgData>(entry.Obj.get());
    // Without an owner name there is no table for ALTER TABLE to address.
    if (!m || m->CompExclude || m->OwnName().empty()) continue;
    // Null when the target has no counterpart; the trigger then counts as enabled.
    const auto* t = ObjAs<TTrgData>(m->RefObj());
    // A trigger made by this script is enabled, as CREATE TRIGGER makes it.
    const bool enabled = !t || made.contains(m->ObjName()) ? true : t->Active;
    // Suppose master and target are both disabled but the script re-creates the trigger: enabled
    // is true, Active is false, and DISABLE is written. Comparing with the target's old state
    // alone would leave it enabled.
    if (m->Active == enabled) continue;
    const std::string schema = m->Schema().empty() ? std::string() : m->QuoteIdent(m->Schema()) + ".";
    // PostgreSQL switches a trigger through its table. The statement is filed as odbAlter, so the
    // scan above would not take it for a creation.
    exec.Add("ALTER TABLE " + schema + m->QuoteIdent(m->OwnName()) + (m->Active ? " ENABLE" : " DISABLE") +
                 " TRIGGER " + m->QuoteIdent(m->ObjName()),
             TStatType::stStatement, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbAlter);
  }
}

constinit const TTrgRender kPGTrgRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Head = &TTrgData::PGHead,
    .DropDef = &PGTrgDropDef,
};

}  // namespace qor
