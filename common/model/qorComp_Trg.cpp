// Triggers of every dialect, their timing and event types (shared with
// rules), and the InterBase/Firebird trigger type codes.
#include "qorComp_Trg.h"

namespace qor {

namespace {
using I = TInsUpdDelType;
using B = TBefAftType;
}  // namespace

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

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboTrigger); }

TTrgData::~TTrgData() = default;

void TTrgData::SetOwnName(const std::string& aValue) {
  if (aValue != fOwnName || fOwnObj == nullptr) {
    if (TCustomObjs* objs = Objs()) {
      const std::string key = DatabaseType() == TDatabaseType::dbSybaseASA ? OwnUser + "." + aValue : aValue;
      if (TDbObj* tbl = objs->Tbl.FindObject(key))
        fOwnObj = tbl;
      else
        fOwnObj = objs->Viw.FindObject(key);
    }
  }
  fOwnName = aValue;
}

void TTrgData::SetRestoreBody(bool aValue) {
  fRestoreBody = aValue;
  if (auto* ref = dynamic_cast<TTrgData*>(RefObj())) ref->fRestoreBody = aValue;
}

}  // namespace qor
