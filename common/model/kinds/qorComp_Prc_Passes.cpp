// The procedure compare passes: routines about to be dropped are emptied
// first, new routines are created empty, and every emptied routine gets its
// real body back at the end.
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

namespace {

using enum TDatabaseType;

TPrcData* Routine(const TObjs& aObjs, int aIndex) { return aObjs.Prc[aIndex]; }

// The two routines' parameter lists (with their results) read alike.
bool SameParams(const TPrcData& a, const TPrcData& b) {
  return a.SameParamTextsAs(b) || a.ParamDef(true) == b.ParamDef(true);
}

void AddParamDescriptions(TCustomSQLExec& aExec, TPrcData& aPrc, TCmpObjSetType aCompareObjects) {
  if (!aCompareObjects.Contains(TCmpObjType::coDescription)) return;
  for (auto* list : {&aPrc.Params, &aPrc.Returns})
    for (auto& entry : *list)
      if (entry.Obj && !entry.Obj->Description().empty()) aExec.AddDescription(entry.Obj.get());
}

void AddStatement(TCustomSQLExec& aExec, const std::string& aText, const std::string& aName, TDbOperation aOperation) {
  aExec.Add(aText, TStatType::stProcedure, aName, TDbObject::dboProcedure, aOperation);
}

// Routines about to be dropped stop using each other and everything else,
// so that they can be dropped in any order.
void EmptyProceduresBeforeDrop(TObjs& aTarget, TCustomSQLExec& aExec) {
  bool any = false;
  for (int i = 0; i < aTarget.Prc.Count(); ++i) {
    TPrcData* t = Routine(aTarget, i);
    if (!t || t->CompExclude || t->RefObj()) continue;
    bool uses = false;
    for (auto& entry : t->UseOf()) uses = uses || entry.Obj->Active;
    if (!uses) continue;
    if (Trim(t->CurrentDefinition()) != Trim(t->EmptyDef())) {
      if (!any) aExec.AddComment(t->GenComment("Alter Procedure (Before Drop)..."));
      any = true;
      t->AssignEmptyBody(true);
    }
    for (auto& entry : t->UseOf()) entry.Obj->Active = false;
  }
  if (any) aExec.AddComment("\r\n");
}

void DropProcedureList(TObjs& aTarget, TCustomSQLExec& aExec) {
  bool any = false;
  for (int i = 0; i < aTarget.Prc.Count(); ++i) {
    TPrcData* t = Routine(aTarget, i);
    if (!t || t->CompExclude || t->RefObj()) continue;
    if (!any) aExec.AddComment(t->GenComment("Drop Procedure..."));
    any = true;
    t->DropDependDef();
  }
  if (any) aExec.AddComment("\r\n");
}

// Step 1: routines whose kind or signature changed.
void AlterChangedSignatures(TSorvane& aSorvane) {
  TObjs& master = *aSorvane.MObjs();
  const TDatabaseType type = aSorvane.TObjs()->DatabaseType();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  for (int i = 0; i < master.Prc.Count(); ++i) {
    TPrcData* m = Routine(master, i);
    auto* t = m ? ObjAs<TPrcData>(m->RefObj()) : nullptr;
    if (!t || m->CompExclude) continue;
    const bool whole = DialectTraits(type).RoutinesWhole;
    const bool recreates = !DialectTraits(type).RoutineAlterForm || (whole && !m->ReplacesInPlace(*t));
    // PostgreSQL's CREATE OR REPLACE keeps a routine's kind, result type,
    // parameter names and defaults: a change there is a drop and a create.
    const bool pgNewHeader =
        type == dbPostgreSQL && !SameParams(*m, *t) && m->Def() != t->CurrentDefinition();
    // Once recreated, the target holds the master's text: a later run of
    // this pass leaves it alone.
    if ((recreates && m->Def() != t->Def() && m->Def() != t->CurrentDefinition()) || (!recreates && m->Func != t->Func) ||
        pgNewHeader) {
      // Where the server replaces a routine of the same kind in one
      // statement, the target's stays until its replacement is accepted.
      if (m->Func == t->Func && t->ObjCreated() && !m->ReplaceDef().empty()) {
        m->DoBeforeCreate();
        m->AddAlterStatement(TDbOperation::odbAlter);
        m->SetObjCreated(true);
        t->SetCurrentDefinition(m->Def());
        continue;
      }
      t->DropDependDef();
      m->CreateDependDef();
      // The target now holds the master's text; nothing is left to alter.
      t->SetCurrentDefinition(m->Def());
      continue;
    }
    if (recreates || whole || SameParams(*m, *t) || m->CurrentDefinition() == t->CurrentDefinition())
      continue;
    // The users of t call it with the old parameters: they are emptied first.
    for (int j = 0; j < t->UseIn().Count(); ++j) {
      TDependObj* link = t->UseIn()[j];
      if (auto* p = ObjAs<TPrcData>(link->Obj.get());
          link->Active && p && p->Body() != p->EmptyBody()) {
        exec.AddComment(p->GenComment(" Empty " + p->ObjName() + " for " + t->ObjName() + "(param list change) "));
        p->AssignEmptyBody(true);
        p->SetCurrentDefinition(p->Def());
        link->Active = false;
      }
      if (auto* trg = ObjAs<TTrgData>(link->Obj.get()); link->Active && trg) {
        trg->AssignEmptyBody(true);
        trg->SetCurrentDefinition(trg->Def());
        link->Active = false;
      }
    }
  }
}

// Step 2: a changed parameter list that other routines use is installed
// first, with the empty body.
void InstallNewSignatures(TSorvane& aSorvane) {
  TObjs& target = *aSorvane.TObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  // A signature that changes was dropped and created in step 1.
  if (DialectTraits(target.DatabaseType()).RoutinesWhole) return;
  for (int i = 0; i < target.Prc.Count(); ++i) {
    TPrcData* t = Routine(target, i);
    auto* m = t ? ObjAs<TPrcData>(t->RefObj()) : nullptr;
    if (!m || m->CompExclude) continue;
    if (SameParams(*m, *t) || m->CurrentDefinition() == t->CurrentDefinition()) continue;
    bool usedByRoutine = false;
    for (auto& entry : m->UseIn()) usedByRoutine = usedByRoutine || ObjAs<TPrcData>(entry.Obj->Obj.get());
    if (!usedByRoutine) continue;
    exec.AddComment(m->GenComment("Alter empty procedure " + m->ObjName() + " with new param-list"));
    AddStatement(exec, m->AlterEmptyDef(), m->ObjName(), TDbOperation::odbEmpty);
    t->AssignEmptyBody(false);
    t->SetCurrentDefinition(m->DefWith(m->EmptyBody()));
    AddParamDescriptions(exec, *m, aSorvane.CompareObjects());
  }
}

// Step 3, for one master routine that is new or whose text changed.
void AlterRoutine(TSorvane& aSorvane, TPrcData& m, TPrcData* t) {
  TObjs& master = *aSorvane.MObjs();
  TObjs& target = *aSorvane.TObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TDatabaseType type = target.DatabaseType();

  if (t && !DialectTraits(type).RoutinesWhole) {
    // t calls a routine whose parameters change: it is emptied first.
    for (int j = 0; j < t->UseOf().Count(); ++j) {
      auto* x = ObjAs<TPrcData>(t->UseOf()[j]->Obj.get());
      if (!x) continue;
      TPrcData* mx = master.GetProcedure(x->ObjKeyDef());
      TPrcData* tx = target.GetProcedure(x->ObjKeyDef());
      if (!mx || !tx || SameParams(*mx, *tx) || t->Body() == t->EmptyBody()) continue;
      exec.AddComment(mx->GenComment("Params list changed into " + aSorvane.QuoteIdent(mx->ObjName()) + "... "));
      exec.AddComment(t->GenComment("Empty: " + t->ObjName()));
      t->AssignEmptyBody(true);
      t->SetCurrentDefinition(t->Def());
    }
    // The routines that call t are emptied, to be restored afterwards.
    for (int j = 0; j < t->UseIn().Count(); ++j) {
      TDbObj* user = t->UseIn()[j]->Obj.get();
      if (auto* used = ObjAs<TPrcData>(user)) {
        TPrcData* p = target.GetProcedure(used->ObjKeyDef());
        if (!p) throw std::logic_error("Procedure not found: " + used->ObjName());
        if (!master.GetProcedure(p->ObjKeyDef()) || p->Body() == p->EmptyBody()) continue;
        const std::string clear = "Clear: " + p->ObjName() + " for: " + m.ObjName();
        exec.AddComment(p->GenComment("empty dependent procedure body"));
        exec.AddComment(p->GenComment(clear));
        LogNextLineProc(clear);
        p->AssignEmptyBody(true);
        p->SetCurrentDefinition(p->Def());
      } else if (type == dbMSSQL && ObjAs<TCtrData>(user)) {
        // MS SQL Server keeps a function that a constraint calls bound to
        // it: the constraint goes first and is made again with its table.
        user->DropDependDef();
      }
    }
  }

  // What the new text uses.
  for (int j = 0; j < m.UseOf().Count(); ++j) {
    TDependObj* link = m.UseOf()[j];
    TDbObj* obj = link->Obj.get();
    if (!obj || !link->Active) continue;
    if ((ObjAs<TViwData>(obj) || ObjAs<TTblData>(obj)) && !obj->ObjCreated()) {
      obj->CreateDependDef();
    } else if (auto* x = ObjAs<TPrcData>(obj)) {
      TPrcData* tx = target.GetProcedure(x->ObjKeyDef());
      if (!tx || SameParams(*x, *tx) || x->CurrentDefinition() == tx->CurrentDefinition())
        continue;
      x->AddAlterStatement(TDbOperation::odbAlter);
      tx->SetCurrentDefinition(x->CurrentDefinition());
    }
  }

  if (t && m.Def() != t->CurrentDefinition()) {
    m.DoBeforeCreate();
    exec.AddComment(m.GenComment("Alter (" + m.ObjName() + ")"));
    if (DialectTraits(type).RoutineBodyKept) {
      t->DropDependDef();
      m.CreateDependDef();
    } else {
      m.AddAlterStatement(TDbOperation::odbAlter);
    }
    t->SetCurrentDefinition(m.Def());
    m.SetRestoreBody(false);
    m.SetObjCreated(true);
  }
  AddParamDescriptions(exec, m, aSorvane.CompareObjects());
}

// The descriptions of a paired routine and its parameters that changed.
void AlterDescriptions(TSorvane& aSorvane, TPrcData& m, TPrcData& t) {
  if (!aSorvane.CompareObjects().Contains(TCmpObjType::coDescription)) return;
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TDatabaseType type = aSorvane.TObjs()->DatabaseType();
  // Only these servers keep a routine's description; Sybase ASA's statement
  // names the routine with its owner, InterBase/Firebird keeps those of its
  // parameters as well.
  if (m.Description() != t.Description()) {
    if (type == dbSybaseASA)
      exec.Add("COMMENT ON PROCEDURE " + m.ASACommentTarget() + " IS " + SQLQuotedStr(m.Description(), type),
               TStatType::stStatement, m.ObjName(), TDbObject::dboProcedure, TDbOperation::odbDescription);
    else if (type == dbInterBase || type == dbPostgreSQL)
      exec.AddDescription(&m);
    // The target carries the new description now: the second run of the
    // pass does not write it again.
    t.SetDescription(m.Description());
  }
  if (type != dbInterBase) return;
  for (auto [mine, theirs] : {std::pair{&m.Params, &t.Params}, std::pair{&m.Returns, &t.Returns}})
    for (auto& entry : *mine) {
      TFldData* other = theirs->FindObject(entry.Name);
      if (!entry.Obj || !other || entry.Obj->Description() == other->Description()) continue;
      exec.AddDescription(entry.Obj.get());
      other->SetDescription(entry.Obj->Description());
    }
}

// Of a master routine: whether its counterpart holds the master's text.
struct TTextHeld {
  const TPrcData* Obj = nullptr;
  bool Held = false;
};

// Whether each master routine's counterpart holds its text, read on several
// threads where there are many routines, else nothing (empty). Rendering a
// routine looks up the domains of its parameters alone, in either model.
TScratchVector<TTextHeld> FindTextsHeld(TObjs& aMaster, TObjs& aTarget) {
  // A routine's text takes thousands of instructions to render.
  constexpr std::size_t kRoutinesWorthAThread = 128;
  if (ThreadsFor(static_cast<std::size_t>(aMaster.Prc.Count()), kRoutinesWorthAThread) <= 1) return {};
  ReadyForLookups(aMaster.Dmn);
  ReadyForLookups(aTarget.Dmn);
  return FindPerEntry<TTextHeld>(
      aMaster.Prc,
      [](const TPrcData& m, TTextHeld& aFinding) {
        const auto* t = ObjAs<const TPrcData>(m.RefObj());
        aFinding.Held = t && m.Def() == t->CurrentDefinition();
      },
      kRoutinesWorthAThread);
}

}  // namespace

void DropProcedures(TSorvane& aSorvane) {
  TObjs& target = *aSorvane.TObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  // Where bodies cannot be emptied, or routines stand whole, none is emptied.
  const TDialectTraits& dialect = DialectTraits(target.DatabaseType());
  if (!dialect.RoutineBodyKept && !dialect.RoutinesWhole)
    EmptyProceduresBeforeDrop(target, exec);
  DropProcedureList(target, exec);
}

void CreateProcedures(TSorvane& aSorvane) {
  TObjs& master = *aSorvane.MObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TDatabaseType type = aSorvane.TObjs()->DatabaseType();
  bool any = false;
  for (int i = 0; i < master.Prc.Count(); ++i) {
    TPrcData* m = Routine(master, i);
    if (!m || m->CompExclude || m->RefObj() || m->ObjCreated()) continue;
    if (DialectTraits(type).RoutinesAtOnce) {
      exec.Add(m->CreateDef(), TStatType::stProcedure, m->ObjFullName(), TDbObject::dboProcedure,
               TDbOperation::odbCreate);
      m->NoteMade();
      m->SetObjCreated(true);
      // PostgreSQL's description follows its routine; Sybase ASE's writes none.
      if (type == dbPostgreSQL && aSorvane.CompareObjects().Contains(TCmpObjType::coDescription) &&
          !m->Description().empty())
        exec.AddDescription(m);
    } else if (DialectTraits(type).RoutinesWhole) {
      // Whole, each after the routines it calls.
      if (!any) exec.AddComment(m->GenComment("Create Procedure..."));
      any = true;
      m->CreateDependDef();
    } else if (type == dbMSSQL && m->HasReturnsTable()) {
      // An MS SQL Server function returning a table is created whole as
      // well, after what it uses.
      exec.AddComment(m->GenComment("Create Procedure (returns table)..."));
      m->CreateDependDef();
    } else {
      if (!any) exec.AddComment(m->GenComment("Create Procedure..."));
      any = true;
      exec.Add(m->EmptyDef(), TStatType::stProcedure, m->ObjFullName(), TDbObject::dboProcedure,
               TDbOperation::odbEmptyCreate);
      m->SetRestoreBody(true);
      m->SetObjCreated(true);
      if (aSorvane.CompareObjects().Contains(TCmpObjType::coDescription) && !m->Description().empty())
        exec.AddDescription(m);
      AddParamDescriptions(exec, *m, aSorvane.CompareObjects());
    }
  }
  if (any) exec.AddComment("\r\n");
}

void AlterProcedures(TSorvane& aSorvane) {
  TObjs& master = *aSorvane.MObjs();
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TDatabaseType type = aSorvane.TObjs()->DatabaseType();

  AlterChangedSignatures(aSorvane);
  InstallNewSignatures(aSorvane);
  const bool whole = DialectTraits(type).RoutinesWhole;

  // Most routines of a pair hold the master's text already: whether they do
  // is read first, on several threads where there are many. Altering a
  // routine may change what others render or hold, so what was read serves
  // until the first alteration.
  const TScratchVector<TTextHeld> held = FindTextsHeld(master, *aSorvane.TObjs());
  bool heldStands = true;
  bool header = false;
  for (int i = 0; i < master.Prc.Count(); ++i) {
    TPrcData* m = Routine(master, i);
    if (!m || m->CompExclude) continue;
    auto* t = ObjAs<TPrcData>(m->RefObj());
    const std::size_t at = static_cast<std::size_t>(i);
    const bool textHeld = heldStands && at < held.size() && held[at].Obj == m
                              ? held[at].Held
                              : t && m->Def() == t->CurrentDefinition();
    // A routine created whole holds its text already.
    if (!textHeld && !(whole && !t && m->ObjCreated())) {
      if (!header) exec.AddComment(m->GenComment("Alter Procedure..."));
      header = true;
      heldStands = false;
      AlterRoutine(aSorvane, *m, t);
    }
    if (t) AlterDescriptions(aSorvane, *m, *t);
  }

  // Step 4: every routine that stands emptied gets its real body back.
  for (int i = 0; i < master.Prc.Count(); ++i) {
    TPrcData* m = Routine(master, i);
    if (!m || m->CompExclude || !m->RestoreBody()) continue;
    auto* t = ObjAs<TPrcData>(m->RefObj());
    if (t && t->CurrentDefinition() == m->Def()) continue;
    exec.AddComment(m->GenComment("Restore proc. body: " + m->ObjName()));
    // MySQL has no ALTER for a routine's body.
    if (type == dbMySQL) {
      if (const std::string replace = m->ReplaceDef(); !replace.empty()) {
        AddStatement(exec, replace, m->ObjName(), TDbOperation::odbRestore);
      } else {
        AddStatement(exec, m->DropDef(), m->ObjName(), TDbOperation::odbDrop);
        AddStatement(exec, m->CreateDef(), m->ObjName(), TDbOperation::odbRestore);
      }
    } else {
      AddStatement(exec, m->AlterDef(), m->ObjName(), TDbOperation::odbRestore);
    }
    // The target holds the master's text now; a later run leaves it alone.
    if (t) t->SetCurrentDefinition(m->Def());
    m->SetRestoreBody(false);
    AddParamDescriptions(exec, *m, aSorvane.CompareObjects());
  }
}

}  // namespace qor
