// InterBase/Firebird external functions (DECLARE EXTERNAL FUNCTION).
#include "model/kinds/qorComp_Fnc.h"

#include "model/compare/qorComparePasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorSorvane.h"

namespace qor {

// RtnFld is made here and Def dereferences it without a test, so it must stay set for the life of
// the object.
TUdfData::TUdfData(TCustomObjs* aObjs)
    : TDbObj(aObjs, TObjClass::ocUdf), RtnFld(std::make_unique<TFldData>(aObjs, nullptr)) {
  SetObjType(TDbObject::dboFunction);
}

TUdfData::~TUdfData() = default;

// With two parameters the lines are the heading, "p1, p2", "RETURNS r FREE_IT" and "ENTRY_POINT
// ... MODULE_NAME ...". Without parameters the second line is left out entirely. AlterUdfs
// compares this whole text, so a new module name alone is enough to declare the function again.
std::string TUdfData::Def() const {
  std::string s = "DECLARE EXTERNAL FUNCTION " + QuoteIdent(ObjName()) + "\r\n";
  if (!PrmList.Empty()) {
    // Parameters have no names: each is its type with its passing mode.
    for (int i = 0; i < PrmList.Count(); ++i) {
      if (i > 0) s += ", ";
      if (const TFldData* prm = PrmList[i]) s += prm->Def();
    }
    s += "\r\n";
  }
  s += "RETURNS " + RtnFld->Def();
  if (FreeIt) s += " FREE_IT";
  s += "\r\n";
  return s + "ENTRY_POINT " + SQLQuotedStr(EntryPoint, DatabaseType()) + " MODULE_NAME " +
         SQLQuotedStr(ModuleName, DatabaseType());
}

// Dropping a dependent can lead back to this function, so the flag makes a nested call return at
// once. Views and computed columns are looked up on the target side, because that is the database
// the drop runs against.
void TUdfData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  TDbObj::DoBeforeDrop();
  TDependGuard guard(fInBeforeDrop);
  auto* target = Objs() ? AsObjs(Objs()->ObjsTarget()) : nullptr;
  if (!target) return;
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDependObj* link = UseIn()[i];
    TDbObj* obj = link->Obj.get();
    if (auto* fld = ObjAs<TFldData>(obj)) {
      // OwnName may name a view or a table, so a column that uses the function is first tried as
      // part of a view, which is then dropped whole.
      if (TViwData* viw = target->GetView(fld->OwnName)) {
        viw->DropDependDef();
        link->Active = false;
      }
      if (fld->Computed() && fld->ObjCreated()) {
        fld->DropDependDef();
        link->Active = false;
      }
    } else if (ObjAs<TTblData>(obj) && !link->ObjField().empty()) {
      // Here the link holds the table and names the column apart, so the column is looked up in
      // the target by both. A plain column is left alone.
      TFldData* col = target->GetTableField(obj->ObjKeyDef(), link->ObjField());
      if (col && col->Computed() && col->ObjCreated()) {
        col->DropDependDef();
        link->Active = false;
      }
    }
  }
}

// What is made again comes from the master's definitions, not from the target's dropped ones. The
// ObjCreated tests keep a view or column reached through several links from being created twice.
// Active is not tested here, so links that DoBeforeDrop switched off are still followed.
void TUdfData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  auto* master = Objs() ? AsObjs(Objs()->ObjsMaster()) : nullptr;
  if (!master) return;
  for (int i = 0; i < UseIn().Count(); ++i) {
    auto* fld = ObjAs<TFldData>(UseIn()[i]->Obj.get());
    if (!fld) continue;
    if (TViwData* viw = master->GetView(fld->OwnName); viw && !viw->ObjCreated()) viw->CreateDependDef();
    if (fld->Computed())
      if (TFldData* col = master->GetTableField(fld->OwnName, fld->ObjName()); col && !col->ObjCreated())
        col->CreateDependDef();
  }
}

// ---- compare passes -----------------------------------------------------------------

namespace {

// Empties, drops or marks for re-creation what uses the target function T
// before it is dropped and declared again. The later passes restore bodies,
// re-create views and add the computed columns back.
void ReleaseUsers(TSorvane& s, TUdfData& M, TUdfData& T) {
  TCustomSQLExec& exec = *s.SQLExec();
  for (int i = 0; i < T.UseIn().Count(); ++i) {
    TDependObj* link = T.UseIn()[i];
    TDbObj* obj = link->Obj.get();
    if (auto* prc = ObjAs<TPrcData>(obj)) {
      // A body that is already empty is left as it is, with no comment written, but its link is
      // still switched off below.
      if (prc->ObjCreated() && prc->Body() != prc->EmptyBody()) {
        exec.AddComment("/* Empty dependent procedure body before Function Alter (Drop/Create) */");
        prc->AssignEmptyBody(true);
      }
      link->Active = false;
    } else if (auto* trg = ObjAs<TTrgData>(obj)) {
      if (trg->ObjCreated() && trg->Body() != trg->EmptyBody()) {
        exec.AddComment("/* Empty dependent trigger body before Function Alter (Drop/Create) */");
        trg->AssignEmptyBody(true);
      }
      link->Active = false;
    } else if (auto* tbl = ObjAs<TTblData>(obj)) {
      // The link to a table gives the column by name; a name not found, or a column that is not
      // computed, leaves the table untouched.
      TFldData* col = tbl->Flds.FindObject(link->ObjField());
      if (col && col->Computed()) {
        exec.AddComment("/* Drop Computed field before Function Alter (Drop/Create) */");
        col->DropDependDef();
      }
    } else if (auto* fld = ObjAs<TFldData>(obj)) {
      // A computed column can be dropped by itself. Any other column matters only when its owner
      // is a view of the target, and then the whole view goes and is marked for re-creation.
      if (fld->Computed()) {
        exec.AddComment(M.GenComment("drop calc-field for UDF alter"));
        fld->DropDependDef();
      } else if (auto* target = s.TObjs(); TViwData* viw = target->GetView(fld->OwnName)) {
        exec.AddComment(M.GenComment("drop view (field) for UDF alter"));
        viw->DropDependDef();
        viw->SetReCreate(true);
      }
    } else if (auto* viw = ObjAs<TViwData>(obj)) {
      exec.AddComment(M.GenComment("drop view for UDF alter"));
      viw->DropDependDef();
      viw->SetReCreate(true);
    }
  }
}

}  // namespace

void DeclareUdfs(TObjs& aMObjs, TObjs& /*aTObjs*/, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects) {
  TPassHeader frame(aSQLExec, "/* Declare UDF */");
  ForEachOf<TUdfData>(aMObjs.Udf, [&](TUdfData& f, const std::string&) {
    // A function with a counterpart is left to AlterUdfs, and one already created is not declared
    // a second time.
    if (f.RefObj() || f.ObjCreated()) return;
    frame.Write();
    f.CreateDependDef();
    if (aCompareObjects.Contains(TCmpObjType::coDescription) && !f.Description().empty()) aSQLExec.AddDescription(&f);
  });
  frame.Close();
}

// A declaration cannot be altered: a changed function is dropped and
// declared again.
void AlterUdfs(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TObjs& target = *s.TObjs();
  const bool descriptions = Descriptions(s);
  TPassHeader frame(exec, "/* Alter UDF(Drop/Declare) */");
  ForEachOf<TUdfData>(s.MObjs()->Udf, [&](TUdfData& m, const std::string& key) {
    int index = -1;
    // Functions pair here by key in the target's list, not through RefObj as in the declare and
    // drop passes.
    if (!target.Udf.Find(key, index)) return;
    auto* t = target.Udf[index];
    if (!t) return;
    if (m.Def() != t->Def()) {
      frame.Write();
      // The users must be released before the DROP, since the server refuses to drop a function
      // that other objects still depend on.
      ReleaseUsers(s, m, *t);
      // Both statements are added directly instead of through DropDependDef and CreateDependDef,
      // as ReleaseUsers has already dealt with the dependents. The drop takes the target's name,
      // the declaration the master's text.
      exec.Add("DROP EXTERNAL FUNCTION " + s.QuoteIdent(t->ObjName()), TStatType::stStatement, t->ObjName(),
               TDbObject::dboFunction, TDbOperation::odbDrop);
      exec.Add(m.Def(), TStatType::stStatement, m.ObjName(), TDbObject::dboFunction, TDbOperation::odbCreate);
    }
    if (descriptions && m.Description() != t->Description()) exec.AddDescription(&m);
  });
  frame.Close();
}

void DropUdfs(TObjs& /*aMObjs*/, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType /*aCompareObjects*/) {
  TPassHeader frame(aSQLExec, "/* Drop UDF */");
  ForEachOf<TUdfData>(aTObjs.Udf, [&](TUdfData& f, const std::string&) {
    // A function that has a counterpart, or that no longer stands in the target, gets no DROP.
    if (f.RefObj() || !f.ObjCreated()) return;
    frame.Write();
    f.DropDependDef();
  });
  frame.Close();
}

}  // namespace qor
