// The settings object: its values, defaults and where they are stored.
#include "vxConfig.h"

#include "vxSettingsIni.h"

namespace qor {

tqorConfig::tqorConfig(TSettingsStore* aStore) : fStore(aStore) { LoadOptions(); }

TSettingsStore& tqorConfig::Store() const { return fStore ? *fStore : SettingsIniFile(); }

TqorEncode tqorConfig::Encode() const {
  if (EncodeIdx < 0 || EncodeIdx > static_cast<std::int32_t>(TqorEncode::encUTF7)) return TqorEncode::encDefault;
  return static_cast<TqorEncode>(EncodeIdx);
}

void tqorConfig::LoadOptions() {
  TSettingsStore& s = Store();
  ShowDbTree = s.ReadBool("Compare", "ShowDbTree", true);
  ShowMetadata = s.ReadBool("Compare", "ShowMetadata", true);
  RepeatCompareUpdate = s.ReadBool("Compare", "RepeatCompareUpdate", true);
  RepeatCmpUpdCount = s.ReadInteger("Compare", "RepeatCount", 3);
  EncodeIdx = s.ReadInteger("Common", "Encode", 0);
}

void tqorConfig::SaveOptions() {
  TSettingsStore& s = Store();
  s.WriteBool("Compare", "ShowDbTree", ShowDbTree);
  s.WriteBool("Compare", "ShowMetadata", ShowMetadata);
  s.WriteBool("Compare", "RepeatCompareUpdate", RepeatCompareUpdate);
  s.WriteInteger("Compare", "RepeatCount", RepeatCmpUpdCount);
  s.WriteInteger("Common", "Encode", EncodeIdx);
  s.UpdateFile();
}

tqorConfig& qorConfig() {
  static tqorConfig config;
  return config;
}

}  // namespace qor
