// The options that change how comparisons and batches behave and how the
// update script is saved, kept in the settings store.
#pragma once

#include <cstdint>

#include "model/base/qorDBOptions.h"
#include "model/base/qorTypes.h"

namespace qor {

class TSettingsStore;

class tqorConfig {
 public:
  // Loads the values from the store (SettingsIniFile when none is given).
  explicit tqorConfig(TSettingsStore* aStore = nullptr);

  bool ShowDbTree = true;
  bool ShowMetadata = true;
  bool RepeatCompareUpdate = true;
  std::int32_t RepeatCmpUpdCount = 3;
  // A TqorEncode ordinal: 0 Default, 1 ANSI, 2 Unicode, 3 BigEndianUnicode, 4 UTF8, 5 UTF7.
  std::int32_t EncodeIdx = 0;
  // Seconds a connect to a database server waits for an answer; a value
  // below 1 reads as the default.
  std::int32_t ConnectTimeout = kDefaultConnectTimeout;

  // The InterBase/Firebird compare options; unset ones take the defaults of
  // the compare-options page (character sets and collations compared,
  // RECONNECT used, and so on).
  TIBCompareOptions IBCompare;

  // The encoding EncodeIdx names; a value outside the list is the default.
  TqorEncode Encode() const;

  void LoadOptions();
  void SaveOptions();

 private:
  TSettingsStore& Store() const;
  TSettingsStore* fStore;
};

// The application's one settings object, made and loaded on first use.
tqorConfig& qorConfig();

}  // namespace qor
