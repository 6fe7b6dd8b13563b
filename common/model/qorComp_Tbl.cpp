// Tables and their columns, the column data types of every dialect, and the
// two small kinds that live beside tables: publications and schemas.
#include "qorComp_Tbl.h"

#include "qorComp_Gnr.h"

namespace qor {

// ---- TFldData ---------------------------------------------------------------

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) {
  SetObjType(TDbObject::dboField);
  if (dynamic_cast<TTblData*>(aOwnObj) != nullptr) SeqData = std::make_unique<TGnrData>(aObjs, nullptr);
}

TFldData::~TFldData() = default;

std::string TFldData::DefValue() const {
  if (FDefValue.size() >= 2 && FDefValue.front() == '"' && FDefValue.back() == '"')
    return QuotedStr(std::string_view(FDefValue).substr(1, FDefValue.size() - 2));
  return FDefValue;
}

// ---- TTblData ---------------------------------------------------------------

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  SetObjType(TDbObject::dboTable);
  if (aObjs != nullptr && aObjs->DatabaseType() == TDatabaseType::dbMSSQL) Flds.SetCaseSensitive(false);
}

TTblData::~TTblData() = default;

void TTblData::SetUpdateFieldPosition(bool aValue) {
  fUpdFldPos = aValue;
  if (auto* ref = dynamic_cast<TTblData*>(RefObj())) ref->fUpdFldPos = true;
}

bool TTblData::HasIdentity() const {
  for (const auto& e : Flds)
    if (e.Obj && e.Obj->Identity) return true;
  return false;
}

// ---- TPblData ---------------------------------------------------------------

TPblData::TPblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  SetObjType(TDbObject::dboPublication);
  fArticles.SetSorted(true);
}

TPblData::~TPblData() = default;

}  // namespace qor
