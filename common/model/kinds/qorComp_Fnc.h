// InterBase/Firebird external functions (DECLARE EXTERNAL FUNCTION).
#pragma once

#include <memory>
#include <string>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorUtils.h"

namespace qor {

// An external function; parameters and result are columns carrying the
// type and the passing mode.
class TUdfData : public TDbObj {
 public:
  explicit TUdfData(TCustomObjs* aObjs);
  ~TUdfData() override;
  std::string ClassName() const override { return "TUdfData"; }

  // DECLARE EXTERNAL FUNCTION; also the text by which two functions compare.
  std::string Def() const override;
  // A declaration cannot change in place: the views and computed columns
  // that use the function are dropped with it, and created again after it.
  void DoBeforeDrop() override;
  void DoAfterDrop() override;

  TOwnedNamedList<TFldData> PrmList;
  std::unique_ptr<TFldData> RtnFld;
  std::string EntryPoint;
  std::string ModuleName;
  bool FreeIt = false;
};

}  // namespace qor
