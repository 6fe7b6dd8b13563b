// The structure component: creates its model and frees it with itself.
#include "model/objects/qorDBStructure.h"

namespace qor {

TDBStructure::TDBStructure() : fModel(std::make_unique<TObjs>()) {
  fObjs = fModel.get();
  fModel->SetDBStructure(this);
}

TDBStructure::~TDBStructure() {
  // The attached extractor must not keep judging objects for a model that goes.
  if (fExtractor && fModel) fModel->OnAccept_Obj = nullptr;
  fObjs = nullptr;
  fModel.reset();
}

void TDBStructure::AbandonModel() {
  if (!fModel) return;
  if (fExtractor) fModel->OnAccept_Obj = nullptr;
  fModel->SetDBStructure(nullptr);
  fObjs = nullptr;
  static_cast<void>(fModel.release());
}

TCompareRoleType TDBStructure::CompareRole() const {
  return fModel ? fModel->CompareRole() : TCompareRoleType::crUnknownRole;
}

}  // namespace qor
