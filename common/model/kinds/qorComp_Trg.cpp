// Triggers of every dialect, their timing and event types (shared with
// rules), the InterBase/Firebird trigger type codes and the trigger passes.
#include "model/kinds/qorComp_Trg.h"

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/compare/qorSorvane.h"

namespace qor {

namespace {
using I = TInsUpdDelType;
using B = TBefAftType;

// Owner name that marks a trigger as belonging to the database itself instead of a table or view.
// OwnedByDatabase compares it exactly, case included.
const char* const kDatabaseOwner = "DATABASE";
}  // namespace

// An odd code is BEFORE and the even code after it is AFTER with the same events. IBTypeText
// computes the same texts from the bits of the code, so a row added here has to agree with that
// arithmetic.
const std::array<TTrgType, 14> IBTriggerTypes = {{
    {1, B::baBefore, {I::iudInsert}, "BEFORE INSERT"},
    {2, B::baAfter, {I::iudInsert}, "AFTER INSERT"},
    {3, B::baBefore, {I::iudUpdate}, "BEFORE UPDATE"},
    {4, B::baAfter, {I::iudUpdate}, "AFTER UPDATE"},
    {5, B::baBefore, {I::iudDelete}, "BEFORE DELETE"},
    {6, B::baAfter, {I::iudDelete}, "AFTER DELETE"},
    {17, B::baBefore, {I::iudInsert, I::iudUpdate}, "BEFORE INSERT OR UPDATE"},
    {18, B::baAfter, {I::iudInsert, I::iudUpdate}, "AFTER INSERT OR UPDATE"},
    {25, B::baBefore, {I::iudInsert, I::iudDelete}, "BEFORE INSERT OR DELETE"},
    {26, B::baAfter, {I::iudInsert, I::iudDelete}, "AFTER INSERT OR DELETE"},
    {27, B::baBefore, {I::iudUpdate, I::iudDelete}, "BEFORE UPDATE OR DELETE"},
    {28, B::baAfter, {I::iudUpdate, I::iudDelete}, "AFTER UPDATE OR DELETE"},
    {113, B::baBefore, {I::iudInsert, I::iudUpdate, I::iudDelete}, "BEFORE INSERT OR UPDATE OR DELETE"},
    {114, B::baAfter, {I::iudInsert, I::iudUpdate, I::iudDelete}, "AFTER INSERT OR UPDATE OR DELETE"},
}};

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocTrg) { SetObjType(TDbObject::dboTrigger); }

TTrgData::~TTrgData() = default;

// Stores the owner's name and resolves it to a table or view object. The lookup is repeated for an
// unchanged name while fOwnObj is null, so a trigger named before its table was loaded can be
// bound by a second call.
void TTrgData::SetOwnName(const std::string& aValue) {
  if (aValue != fOwnName || fOwnObj == nullptr) {
    if (TCustomObjs* objs = Objs()) {
      // The table is keyed as the dialect keys it: with its owner (Sybase
      // ASA) or its schema, which is the trigger's own.
      std::string key = aValue;
      // With owner DBA and table orders the key becomes "DBA.orders" under Owner. Under None it
      // stays "orders", and the bare-name fallbacks below are then skipped because they would
      // repeat the same search.
      switch (DialectTraits(DatabaseType()).Qualifier) {
        case TNameQualifier::Owner: key = OwnUser() + "." + aValue; break;
        case TNameQualifier::Schema: key = QualifiedName(Schema(), aValue); break;
        case TNameQualifier::None: break;
      }
      TDbObj* owner = objs->Tbl.FindObject(key);
      if (!owner) owner = objs->Viw.FindObject(key);
      // A model that keys its tables by the bare name (a trigger read before
      // its schema was known).
      if (!owner && key != aValue) owner = objs->Tbl.FindObject(aValue);
      if (!owner && key != aValue) owner = objs->Viw.FindObject(aValue);
      fOwnObj = owner;
    }
  }
  fOwnName = aValue;
}

// Keeps the flag equal on both sides of a compared pair. The partner's field is written directly
// because the two refer to each other through RefObj, and calling the setter there would recurse
// without end.
void TTrgData::SetRestoreBody(bool aValue) {
  fRestoreBody = aValue;
  if (auto* ref = ObjAs<TTrgData>(RefObj())) ref->fRestoreBody = aValue;
}

// ---- texts --------------------------------------------------------------------------

bool TTrgData::OwnedByDatabase() const { return fOwnName == kDatabaseOwner; }

// The words come out in the order of kTrgEventWords, whatever order the events were added in. An
// empty event set gives an empty string.
std::string TTrgData::EventList(const std::string& aSep) const {
  std::string s;
  for (auto [type, word] : kTrgEventWords) {
    if (!InsUpdDel.Contains(type)) continue;
    if (!s.empty()) s += aSep;
    s += word;
  }
  return s;
}

// Each event appends its word and a trailing "OR ", and the last four characters are cut at the
// end: "INSERT OR UPDATE OR " becomes "INSERT OR UPDATE". A new branch must keep that ending, or
// the cut removes part of its own text.
std::string TTrgData::OrEvents(bool aOracleUpdateOf) const {
  std::string s;
  if (InsUpdDel.Contains(I::iudInsert)) s += "INSERT OR ";
  if (InsUpdDel.Contains(I::iudUpdate)) {
    s += "UPDATE ";
    if (aOracleUpdateOf && !Flds.Empty()) {
      std::string cols;
      for (int i = 0; i < Flds.Count(); ++i) cols += (i ? ", " : "") + QuoteIdent(Flds.Names(i));
      s += " OF " + cols + " ";
    }
    s += "OR ";
  }
  if (InsUpdDel.Contains(I::iudDelete)) s += "DELETE OR ";
  if (InsUpdDel.Contains(I::iudTruncate)) s += "TRUNCATE OR ";
  return s.size() >= 4 ? s.substr(0, s.size() - 4) : std::string();
}

// A database trigger takes its text from EventType and ends with a line break. For the others the
// text is decoded from Typ and ends without one.
std::string TTrgData::IBTypeText() const {
  if (OwnedByDatabase()) return "ON " + EventType + "\r\n";
  std::string s = (Typ % 2 != 0) ? "BEFORE " : "AFTER ";
  // Each event takes two bits of Typ + 1: 1 INSERT, 2 UPDATE, 3 DELETE.
  static const char* const kWords[] = {"", "INSERT", "UPDATE", "DELETE"};
  bool first = true;
  for (int k = 1; k <= 3; ++k) {
    // For Typ 17 the sum is 18: 18 >> 1 gives 1 in the low two bits (INSERT), 18 >> 3 gives 2
    // (UPDATE) and 18 >> 5 gives 0, so the result is "BEFORE INSERT OR UPDATE". The shift drops
    // the lowest bit, which is why Typ 18 yields the same events.
    const int code = ((Typ + 1) >> (2 * k - 1)) & 3;
    if (code == 0) continue;
    if (!first) s += " OR ";
    s += kWords[code];
    first = false;
  }
  return s;
}

// Def, SourceDef and EmptyDef all go through here and differ only in the body they pass. A
// dialect's DefWith builds the whole text; otherwise its Head, or IBHead when it has none, is put
// before the body.
std::string TTrgData::DefWith(const std::string& aBody) const {
  const TTrgRender& render = TrgRenderOf(DatabaseType());
  if (render.DefWith) return render.DefWith(*this, aBody);
  return (render.Head ? (this->*render.Head)() : IBHead()) + aBody;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A hook may be null: callers test it and fall back to a default text or skip the step.
const TTrgRender& TrgRenderOf(TDatabaseType aType) {
  static constexpr TTrgRender kOtherTrgRender{};
  static const TDialectRenders<TTrgRender> kRenders({&kIBTrgRender, &kASATrgRender, &kASETrgRender, &kMySQLTrgRender,
                                                     &kOracleTrgRender, &kMSSQLTrgRender, &kPGTrgRender, &kDB2TrgRender},
                                                    kOtherTrgRender);
  return kRenders[aType];
}

std::string TrgDropInSchema(const TTrgData& aTrg) {
  const std::string schema = aTrg.Schema().empty() ? std::string() : aTrg.QuoteIdent(aTrg.Schema()) + ".";
  return "DROP TRIGGER " + schema + aTrg.QuoteIdent(aTrg.ObjName());
}

std::string TTrgData::Def() const { return DefWith(Body()); }

// Falls back to Body when no source text was kept, so the result then equals Def.
std::string TTrgData::SourceDef() const { return DefWith(SourceBody.empty() ? Body() : SourceBody); }

// Since the body is the same fixed text for both sides, AlterTriggers compares two of these to
// learn whether the heads differ.
std::string TTrgData::EmptyDef() const { return DefWith(EmptyBody()); }

// The default form carries the name and the body but no head, so it cannot change the timing or
// the events of a trigger.
std::string TTrgData::AlterDef() const {
  if (const TTrgRender& render = TrgRenderOf(DatabaseType()); render.AlterDef) return render.AlterDef(*this);
  return "ALTER TRIGGER " + QuoteIdent(ObjName()) + "\r\n" + Body();
}

std::string TTrgData::DropDef() const {
  if (const TTrgRender& render = TrgRenderOf(DatabaseType()); render.DropDef) return render.DropDef(*this);
  return "DROP TRIGGER " + QuoteIdent(ObjName());
}

// This text also serves as the mark of an emptied trigger: AssignEmptyBody and DoBeforeDrop
// compare Body with it to see that nothing is left to do.
std::string TTrgData::EmptyBody() const {
  if (const char* body = TrgRenderOf(DatabaseType()).EmptyBody) return body;
  return " AS Declare variable I integer;\r\nBEGIN I = 0; END";
}

bool TTrgData::HasEmptyForm() const {
  return DialectTraits(DatabaseType()).TriggerAlterForm;
}

// ---- dependency order -------------------------------------------------------------

void TTrgData::AssignEmptyBody(bool GenSQL) {
  // Makes a repeated call harmless: a trigger that is not created or is already empty yields no
  // further statement.
  if (!ObjCreated() || Body() == EmptyBody()) return;
  if (!HasEmptyForm()) {
    // Only a new CREATE can change the body here: the trigger is dropped
    // and the trigger passes create it again once what it uses is ready.
    DropDependDef();
    return;
  }
  // The body must be replaced before AlterDef is called below, because AlterDef writes the current
  // Body. The links in UseOf are then switched off, as the empty body no longer uses those
  // objects.
  SetBody(EmptyBody());
  for (auto& entry : UseOf()) entry.Obj->Active = false;
  if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr) {
    // The master's trigger is marked so that AlterTriggers writes the real body back. Without a
    // compared partner it is looked up by key.
    auto* mine = ObjAs<TTrgData>(RefObj());
    if (!mine) mine = master->Trg.FindObject(ObjKeyDef());
    if (mine) mine->SetRestoreBody(true);
  }
  if (GenSQL)
    if (TCustomSQLExec* exec = SQLExec())
      exec->Add(AlterDef(), TStatType::stTrigger, ObjName(), TDbObject::dboTrigger, TDbOperation::odbAlter);
}

void TTrgData::DropDependDef() {
  // Read before the base call, so that only a drop that really happened here, from created to not
  // created, sets the restore flag.
  const bool wasCreated = ObjCreated();
  TDbObj::DropDependDef();
  // Dropped because something it uses changes, not because the master lost
  // it: the trigger passes create it again.
  if (wasCreated && !ObjCreated() && RefObj()) SetRestoreBody(true);
}

void TTrgData::DoBeforeDrop() {
  // Emptying another trigger can drop it, and that trigger's own DoBeforeDrop may lead back to
  // this one. The flag ends that circle.
  if (fInBeforeDrop) return;
  {
    TDependGuard guard(fInBeforeDrop);
    // When the owner is a view of the target, the other created triggers on it are emptied before
    // this one goes. Each handled link is made inactive, so a later walk skips it.
    auto* target = Objs() ? AsObjs(Objs()->ObjsTarget()) : nullptr;
    if (TViwData* viw = target ? target->GetView(fOwnName) : nullptr) {
      for (int i = 0; i < viw->UseIn().Count(); ++i) {
        TDependObj* link = viw->UseIn()[i];
        auto* other = ObjAs<TTrgData>(link->Obj.get());
        if (!link->Active || !other || other->ObjName() == ObjName() || !other->ObjCreated() ||
            other->Body() == other->EmptyBody())
          continue;
        other->AssignEmptyBody(true);
        link->Active = false;
      }
    }
  }
  TDbObj::DoBeforeDrop();
}

// ---- passes -------------------------------------------------------------------------

void EmptyTriggerBodies(TObjs& /*aMObjs*/, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType /*aCompareObjects*/) {
  for (int i = 0; i < aTObjs.Trg.Count(); ++i) {
    auto* trg = aTObjs.Trg[i];
    // Only triggers on views that have no counterpart in the master are handled here; a trigger on
    // a table is left to DropTriggers.
    if (!trg || trg->CompExclude || trg->RefObj() || !ObjAs<TViwData>(trg->OwnObj())) continue;
    if (Trim(trg->Body()) == Trim(trg->EmptyBody())) continue;
    if (!trg->HasEmptyForm()) {
      // Without an empty form the trigger is dropped before what it uses.
      if (!trg->ObjCreated()) continue;
      aSQLExec.AddComment(trg->GenComment("Drop trigger before drop..."));
      trg->DropDependDef();
      continue;
    }
    trg->SetBody(trg->EmptyBody());
    aSQLExec.AddComment(trg->GenComment("Empty trigger body before drop..."));
    aSQLExec.Add(trg->AlterDef(), TStatType::stTrigger, trg->ObjName(), TDbObject::dboTrigger,
                 TDbOperation::odbEmptyDrop);
  }
}

void DropTriggers(TObjs& /*aMObjs*/, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType /*aCompareObjects*/) {
  bool any = false;
  for (int i = 0; i < aTObjs.Trg.Count(); ++i) {
    auto* trg = aTObjs.Trg[i];
    // ObjCreated filters out triggers that EmptyTriggerBodies or a dependency has already dropped,
    // so none is dropped twice.
    if (!trg || trg->CompExclude || trg->RefObj() || !trg->ObjCreated()) continue;
    if (!any) aSQLExec.AddComment(trg->GenComment("Drop Trigger..."));
    any = true;
    trg->DropDependDef();
  }
  if (any) aSQLExec.AddComment("\r\n");
}

void CreateTriggers(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects) {
  const bool descriptions = aCompareObjects.Contains(TCmpObjType::coDescription);
  const TTrgRender& render = TrgRenderOf(aTObjs.DatabaseType());
  bool any = false;
  for (int i = 0; i < aMObjs.Trg.Count(); ++i) {
    auto* trg = aMObjs.Trg[i];
    // A trigger may already have been created as a dependency of another object, in which case it
    // is skipped here. Those with a counterpart belong to AlterTriggers.
    if (!trg || trg->CompExclude || trg->RefObj() || trg->ObjCreated()) continue;
    if (!any) aSQLExec.AddComment(trg->GenComment("Create trigger..."));
    any = true;
    trg->CreateDependDef();
    if (!descriptions || trg->Description().empty()) continue;
    if (render.AddDescription) render.AddDescription(*trg, aSQLExec);
  }
  if (any) aSQLExec.AddComment("\r\n");
}

void AlterTriggers(TSorvane& aSorvane) {
  TObjs& master = *aSorvane.MObjs();
  TObjs& target = *aSorvane.TObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const bool descriptions = aSorvane.CompareObjects().Contains(TCmpObjType::coDescription);
  const TTrgRender& render = TrgRenderOf(target.DatabaseType());
  const bool alterInPlace = render.AltersInPlace && render.AltersInPlace(target);
  for (int i = 0; i < master.Trg.Count(); ++i) {
    auto* m = master.Trg[i];
    if (!m || m->CompExclude) continue;
    auto* t = ObjAs<TTrgData>(m->RefObj());
    bool work = false;
    if (t) {
      if (t->Def() != m->Def()) {
        exec.AddComment(m->GenComment("Alter exist trigger..."));
        work = true;
      }
      // A restore flag forces work even when both texts are equal, because the trigger was emptied
      // or dropped on the way.
      work = work || m->RestoreBody();
    } else if (m->ObjCreated() && m->CreateBody != m->Body()) {
      // A trigger new to the target that already exists there, but whose CreateBody is not its
      // final Body, still has to receive that body.
      exec.AddComment(m->GenComment("Alter created trigger..."));
      work = true;
    }
    if (!work) {
      if (descriptions && t && m->Description() != t->Description()) exec.AddDescription(m);
      continue;
    }

    // Where ALTER TRIGGER ... ACTIVE switches the trigger, activity alone
    // does not make the heads differ.
    bool headChanged = false;
    if (t) {
      const bool active = m->Active;
      // The target's activity is borrowed for the comparison and put back right after it. A pure
      // ACTIVE or INACTIVE difference then leads to the separate ALTER TRIGGER below instead of a
      // drop and create.
      if (alterInPlace) m->Active = t->Active;
      headChanged = t->EmptyDef() != m->EmptyDef();
      m->Active = active;
    }
    // Where the server replaces a trigger in one statement, the target's
    // stays until its replacement is accepted.
    const TTrgRender& render = TrgRenderOf(m->DatabaseType());
    const std::string replace =
        t && t->ObjCreated() && render.ReplaceDef ? render.ReplaceDef(*m) : std::string();
    // A change of the body alone goes to ALTER where the dialect alters in place. The replacing
    // statement serves changed heads and dialects without that form.
    if (!replace.empty() && (headChanged || !alterInPlace)) {
      // The statement is added directly and not through CreateDependDef, so the hooks before and
      // after creation are called by hand around it.
      m->DoBeforeCreate();
      exec.Add(replace, TStatType::stTrigger, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbCreate);
      m->DoAfterCreate();
    } else if (headChanged) {
      // The old trigger goes first, so that its name is free for the new one. This drop sets the
      // restore flag on both sides, which the end of the loop clears.
      t->DropDependDef();
      m->CreateDependDef();
    } else if (alterInPlace) {
      if (!t || t->Body() != m->Body() || m->RestoreBody()) {
        if (!m->ObjCreated()) {
          // Dropped meanwhile (its view was re-created): it needs a CREATE.
          m->CreateDependDef();
        } else {
          m->DoBeforeCreate();
          exec.Add(m->AlterDef(), TStatType::stTrigger, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbAlter);
          m->DoAfterCreate();
        }
      }
      // Activity is switched after the body is settled, and only when the two sides differ.
      if (t && t->Active != m->Active)
        exec.Add("ALTER TRIGGER " + aSorvane.QuoteIdent(m->ObjName()) + (m->Active ? " ACTIVE" : " INACTIVE"),
                 TStatType::stTrigger, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbAlter);
    } else {
      if (t) t->DropDependDef();
      m->DoBeforeCreate();
      if (m->ObjCreated()) {
        exec.Add(m->AlterDef(), TStatType::stTrigger, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbCreate);
      } else {
        exec.Add(m->Def(), TStatType::stTrigger, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbCreate);
        m->DoAfterCreate();
      }
    }
    // Clears the flag on the target's trigger too, so the pair counts as restored.
    m->SetRestoreBody(false);
    if (descriptions && !m->Description().empty()) exec.AddDescription(m);
  }
}

}  // namespace qor
