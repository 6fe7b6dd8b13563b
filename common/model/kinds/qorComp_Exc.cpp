// InterBase/Firebird exceptions and Sybase ASA events with their schedules.
#include "model/kinds/qorComp_Exc.h"

#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/compare/qorSorvane.h"

namespace qor {

// ---- texts --------------------------------------------------------------------------

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocExc) { SetObjType(TDbObject::dboException); }

// AlterExceptions also compares the two sides by this text, so a changed message, or a name that
// quotes differently, counts as a change.
std::string TExcData::Def() const {
  return "CREATE EXCEPTION " + QuoteIdent(ObjName()) + " " + SQLQuotedStr(Msg, DatabaseType());
}

std::string TExcData::AlterDef() const {
  return "ALTER EXCEPTION " + QuoteIdent(ObjName()) + " " + SQLQuotedStr(Msg, DatabaseType());
}

std::string TEvtSdlData::Def() const {
  const std::string spec = SpecDef();
  return spec.empty() ? std::string("SCHEDULE") : "SCHEDULE" + spec;
}

// Each clause brings its own leading space, so Def can join the result straight to SCHEDULE and
// TEvtData::Def trims it for later schedules. With no option set the result is empty. The name is
// quoted by the owning event and is written as it stands when there is none.
std::string TEvtSdlData::SpecDef() const {
  std::string s;
  if (!ObjName.empty()) s += " " + (fEvt ? fEvt->QuoteIdent(ObjName) : ObjName);
  // An end time counts only together with a start time; on its own it writes nothing.
  if (!StartTime.empty() && !EndTime.empty())
    s += " BETWEEN " + QuotedStr(StartTime) + " AND " + QuotedStr(EndTime);
  else if (!StartTime.empty())
    s += " START TIME " + QuotedStr(StartTime);
  // The intervals are not added up: EveryHours 1 with EveryMinutes 30 gives " EVERY 1 HOURS" and
  // the minutes are not written.
  if (EveryHours != 0)
    s += " EVERY " + IntToStr(EveryHours) + " HOURS";
  else if (EveryMinutes != 0)
    s += " EVERY " + IntToStr(EveryMinutes) + " MINUTES";
  else if (EverySeconds != 0)
    s += " EVERY " + IntToStr(EverySeconds) + " SECONDS";
  if (DaysOfMonth != 0) {
    // Day 0 is the last day of the month.
    std::string days = (DaysOfMonth & (1u << 31)) ? "0" : "";
    // The loop tests bits 0 to 30; bit 31 has already put "0" at the front. A mask of 0x80000005
    // starts with "0", then adds days 1 and 3, giving " ON(0, 1, 3)".
    for (int day = 1; day <= 31; ++day) {
      if (!(DaysOfMonth & (1u << (day - 1)))) continue;
      if (!days.empty()) days += ", ";
      days += IntToStr(day);
    }
    s += " ON(" + days + ")";
  }
  if (!StartDate.empty()) s += " START DATE " + QuotedStr(StartDate);
  return s;
}

TEvtData::TEvtData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocEvt) { SetObjType(TDbObject::dboEvent); }

TEvtData::~TEvtData() = default;

// AlterEvents compares this text on both sides, so a difference in a single clause, even ENABLE
// against DISABLE, has the event dropped and created again.
std::string TEvtData::Def() const {
  std::string s = "CREATE EVENT " + QuoteIdent(ObjName());
  if (!EventType.empty()) s += "\r\n TYPE " + EventType;
  if (!WhereCondition.empty()) s += "\r\n WHERE " + WhereCondition;
  for (int i = 0; i < Schedules.Count(); ++i) {
    // The separator ends with a space and SpecDef begins with one, hence the Trim. Two schedules
    // named a and b come out as " SCHEDULE a ...," and, on the next line, " b ...".
    s += i == 0 ? "\r\n " : ",\r\n ";
    // One SCHEDULE word before the list, as the server reads it.
    if (const TEvtSdlData* schedule = Schedules[i]) s += i == 0 ? schedule->Def() : Trim(schedule->SpecDef());
  }
  s += Enabled ? "\r\n ENABLE" : "\r\n DISABLE";
  if (!EnableAt.empty()) s += " AT " + EnableAt;
  if (!Body().empty()) s += "\r\nHANDLER\r\n" + Body();
  return s;
}

std::string TEvtData::DropDef() const { return "DROP EVENT " + QuoteIdent(ObjName()); }

// ---- compare passes -----------------------------------------------------------------


// Exceptions pair by their keys in the two lists, whatever the counterpart
// links say.
void DropExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType /*aCompareObjects*/) {
  TPassHeader frame(aSQLExec, "/* Drop Exception... */");
  ForEachOf<TExcData>(aTObjs.Exc, [&](TExcData& e, const std::string& key) {
    // ObjCreated is tested on the target's exception: one that does not stand there, or no longer
    // does, needs no DROP.
    if (aMObjs.Exc.Contains(key) || !e.ObjCreated()) return;
    frame.Write();
    e.DropDependDef();
  });
  frame.Close();
}

void CreateExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects) {
  TPassHeader frame(aSQLExec, "/* Create Exception... */");
  ForEachOf<TExcData>(aMObjs.Exc, [&](TExcData& e, const std::string& key) {
    // The master's own exclusion flag keeps an exception out of the script; a key already in the
    // target is left to AlterExceptions.
    if (e.CompExclude || aTObjs.Exc.Contains(key)) return;
    frame.Write();
    aSQLExec.Add(e.Def(), TStatType::stStatement, e.ObjName(), TDbObject::dboException, TDbOperation::odbCreate);
    // A new exception has no earlier description to clear, so an empty one is not written.
    if (aCompareObjects.Contains(TCmpObjType::coDescription) && !e.Description().empty()) aSQLExec.AddDescription(&e);
  });
  frame.Close();
}

void AlterExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects) {
  TPassHeader frame(aSQLExec, "/* Alter Exception... */");
  ForEachOf<TExcData>(aMObjs.Exc, [&](TExcData& m, const std::string& key) {
    // An excluded exception is treated like one missing from the target: both leave t null and end
    // the step here.
    auto* t = m.CompExclude ? nullptr : aTObjs.Exc.FindObject(key);
    if (!t) return;
    // A message is altered in place.
    if (m.Def() != t->Def()) {
      frame.Write();
      aSQLExec.Add(m.AlterDef(), TStatType::stStatement, m.ObjName(), TDbObject::dboException, TDbOperation::odbAlter);
    }
    // This test stands apart from the message test, so a description can change without an ALTER
    // EXCEPTION. An empty master description also counts as a difference when the target has one.
    if (aCompareObjects.Contains(TCmpObjType::coDescription) && m.Description() != t->Description())
      aSQLExec.AddDescription(&m);
  });
  frame.Close();
}

void CreateEvents(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const bool descriptions = Descriptions(s);
  TPassHeader frame(exec, "/* Create event... */");
  ForEachOf<TEvtData>(s.MObjs()->Evt, [&](TEvtData& e, const std::string&) {
    if (e.RefObj() && e.ObjCreated()) return;
    frame.Write();
    e.CreateDependDef();
    if (descriptions && !e.Description().empty()) exec.AddDescription(&e);
  });
  frame.Close();
}

// An event is not altered in place: a changed one is dropped and created again.
void AlterEvents(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const bool descriptions = Descriptions(s);
  TPassHeader frame(exec, "/* Alter event... */");
  ForEachOf<TEvtData>(s.MObjs()->Evt, [&](TEvtData& m, const std::string&) {
    TDbObj* t = m.RefObj();
    if (!t) return;
    // The drop goes through the target's event and the creation through the master's. The drop has
    // to come first, since both carry the same event name on one server.
    if (t->Def() != m.Def()) {
      frame.Write();
      t->DropDependDef();
      m.CreateDependDef();
    }
    if (descriptions && m.Description() != t->Description()) exec.AddDescription(&m);
  });
  frame.Close();
}

void DropEvents(TSorvane& s) {
  TPassHeader frame(*s.SQLExec(), "/* Drop event... */");
  ForEachOf<TEvtData>(s.TObjs()->Evt, [&](TEvtData& e, const std::string&) {
    // Unlike exceptions, events pair through RefObj: a target event without a counterpart is
    // dropped, provided it is not excluded and still stands.
    if (e.CompExclude || e.RefObj() || !e.ObjCreated()) return;
    frame.Write();
    e.DropDependDef();
  });
  frame.Close();
}

}  // namespace qor
