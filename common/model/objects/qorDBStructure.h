// The structure component of one side of a comparison: it owns that side's
// database model.
#pragma once

#include <memory>

#include "model/objects/qorCompObj.h"
#include "model/objects/qorCustomExtract.h"

namespace qor {

class TDBStructure : public TCustomDBStructure {
 public:
  TDBStructure();
  ~TDBStructure() override;

  std::string ClassName() const override { return "TDBStructure"; }

  // crUnknownRole without a model.
  TCompareRoleType CompareRole() const;
  TObjs* Metadata() const { return fModel.get(); }
  // Gives the model up without freeing it, for a process that ends right
  // after: freeing a large model object by object costs a good part of
  // what comparing it did, and the system takes the memory back at once.
  // The structure is then empty, as after a reset.
  void AbandonModel();

 private:
  std::unique_ptr<TObjs> fModel;
};

}  // namespace qor
