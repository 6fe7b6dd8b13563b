// The structure component of one side of a comparison: it owns that side's
// database model.
#pragma once

#include <memory>

#include "qorCompObj.h"
#include "qorCustomExtract.h"

namespace qor {

class TDBStructure : public TCustomDBStructure {
 public:
  TDBStructure();
  ~TDBStructure() override;

  std::string ClassName() const override { return "TDBStructure"; }

  // crUnknownRole without a model.
  TCompareRoleType CompareRole() const;
  TObjs* Metadata() const { return fModel.get(); }

 private:
  std::unique_ptr<TObjs> fModel;
};

}  // namespace qor
