// The scaffolding that the compare passes share, and the generic passes of
// the kinds that are only created, re-created and dropped.
#include "model/compare/qorComparePasses.h"

#include "model/objects/qorCompObj.h"
#include "model/compare/qorSorvane.h"

namespace qor {

bool Descriptions(const TSorvane& aSorvane) { return aSorvane.CompareObjects().Contains(TCmpObjType::coDescription); }

void TPassHeader::Write() {
  if (fWritten) return;
  fWritten = true;
  fExec.AddComment(fText);
}

void TPassHeader::Close() {
  if (fWritten) fExec.AddComment("\r\n");
}

// ---- the generic create, alter and drop passes ----------------------------------

namespace {

// The object of the other model's list filed under the same key. The key,
// not the bare name, is what the lists hold: a schema-qualified default or a
// collation under an object-name prefix is still found.
TDbObj* Namesake(const TDbObj& aObj, const TCustomObjs::TObjList& aOther) {
  return aOther.FindObject(aObj.ObjKeyDef());
}

}  // namespace

void CreateKind(TSorvane& s, const TModelList& aList, const char* aHeader) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TCustomObjs::TObjList& masters = aList(*s.MObjs());
  const TCustomObjs::TObjList& targets = aList(*s.TObjs());
  bool any = false;
  for (int i = 0; i < masters.Count(); ++i) {
    TDbObj* obj = masters[i];
    // A repeated run finds the objects of the first one created.
    if (obj->ObjCreated() || Namesake(*obj, targets)) continue;
    if (!any) exec.AddComment(obj->GenComment(aHeader));
    any = true;
    obj->CreateDependDef();
  }
  if (any) exec.AddComment("\r\n");
}

void AlterKind(TSorvane& s, const TModelList& aList, const char* aHeader) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TCustomObjs::TObjList& masters = aList(*s.MObjs());
  const TCustomObjs::TObjList& targets = aList(*s.TObjs());
  bool any = false;
  for (int i = 0; i < masters.Count(); ++i) {
    TDbObj* obj = masters[i];
    TDbObj* old = Namesake(*obj, targets);
    if (!old || old->Def() == obj->Def()) continue;
    if (!any) exec.AddComment(old->GenComment(aHeader));
    any = true;
    old->DropDependDef();
    obj->CreateDependDef();
  }
  if (any) exec.AddComment("\r\n");
}

void DropKind(TSorvane& s, const TModelList& aList, const char* aHeader) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TCustomObjs::TObjList& masters = aList(*s.MObjs());
  const TCustomObjs::TObjList& targets = aList(*s.TObjs());
  bool any = false;
  for (int i = 0; i < targets.Count(); ++i) {
    TDbObj* obj = targets[i];
    if (obj->CompExclude || !obj->ObjCreated() || Namesake(*obj, masters)) continue;
    if (!any) exec.AddComment(obj->GenComment(aHeader));
    any = true;
    obj->DropDependDef();
  }
  if (any) exec.AddComment("\r\n");
}

}  // namespace qor
