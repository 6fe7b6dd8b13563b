// What the engine data module needs of the window around it: the inputs of
// each side, the views it fills and the login it asks for. Batch mode and
// tests implement these without any display.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/base/qorTypes.h"
#include "qor_DataProfile.h"

namespace qor {

class TObjs;
class TSorvane;
class TMsgManager;

// The type box's items: "InterBase / FB" ... "Pervasive SQL" are the types
// dbInterBase ... dbPervasiveSQL, then "MS Access" and "Custom OLE DB...".
inline TDatabaseType TypeIndexToDatabaseType(int aIndex) {
  if (aIndex >= 0 && aIndex <= 8) return static_cast<TDatabaseType>(aIndex + 1);
  if (aIndex == 9) return TDatabaseType::dbMSAccess;
  if (aIndex == 10) return TDatabaseType::dbCustomOLEDB;
  return TDatabaseType::dbAbstract;
}

inline int DatabaseTypeToTypeIndex(TDatabaseType aType) {
  if (aType == TDatabaseType::dbMSAccess) return 9;
  if (aType == TDatabaseType::dbCustomOLEDB) return 10;
  return static_cast<int>(aType) - 1;
}

// The source box's items.
enum class TSideSource : std::uint8_t { ssDatabase, ssScript };

// One side as the "Databases" page shows it.
struct TSideInput {
  TSideSource Source = TSideSource::ssDatabase;
  std::string FileName;  // the script file-name text (names, quotes, masks)
  int TypeIndex = 0;     // the type box's item index
  std::string Alias;     // the alias chosen for a database side; empty when none
  // The chosen alias's description, as it was when the command started.
  std::optional<TDatabaseData> AliasData = std::nullopt;
};

class TSideInputs {
 public:
  virtual ~TSideInputs() = default;
  virtual TSideInput MasterSide() const = 0;
  virtual TSideInput TargetSide() const = 0;
  // Set by the tools that create the target from nothing or drop the
  // master's objects: that side is not extracted.
  virtual bool DropDbObjects() const { return false; }
  virtual bool DBCreateScript() const { return false; }
  virtual bool FullLog() const { return true; }
};

// The views the module fills; every operation may do nothing.
class TEngineViews {
 public:
  virtual ~TEngineViews() = default;
  // False for views that never show the whole-database metadata text: the
  // module then does not render it (it costs time and memory on large
  // models).
  virtual bool ShowsMetadata() const { return true; }
  virtual void ShowMetadata(const std::vector<std::string>& /*aMaster*/, const std::vector<std::string>& /*aTarget*/) {}
  virtual void BuildDataTree(TObjs* /*aMaster*/, TObjs* /*aTarget*/) {}
  // False for views that never show the update script: the module then
  // does not render it as lines for them, and a save writes it out from the
  // statements as it is made instead of holding it whole.
  virtual bool ShowsUpdateScript() const { return true; }
  // The rendered update script, with the dialect for highlighting.
  virtual void ShowUpdateScript(const std::vector<std::string>& /*aLines*/, TDatabaseType /*aDialect*/) {}
  virtual void BuildUpdateTree() {}
  virtual void FillWarningsTree(TSorvane& /*aSorvane*/) {}
  // The message viewer after a failed extraction of the target.
  virtual void ShowErrors(TMsgManager& /*aMessages*/) {}
  virtual void AddToLogSum(const std::string& /*aLine*/) {}
  virtual void SetProgress(int /*aValue*/, int /*aMaxValue*/) {}
  virtual void StepProgress() {}
  virtual void SetUpdateProgress(int /*aValue*/, int /*aMaxValue*/) {}
  virtual void ProcessMessages() {}
};

// Asks for an InterBase/Firebird login; the values come back changed or not.
// It refuses by throwing, with the text the connection then reports.
class TLoginAsker {
 public:
  virtual ~TLoginAsker() = default;
  virtual void AskDatabaseLogin(const std::string& aDatabase, std::string& aUserName, std::string& aPassword,
                                std::string& aRoleName) = 0;
  // True when AskDatabaseLogin may be called on any thread (it shows
  // nothing and waits for no one): a side read on a thread of its own may
  // then ask too.
  virtual bool AsksOnAnyThread() const { return false; }
};

}  // namespace qor
