// The settings object: its values, defaults and where they are stored.
#include "vxConfig.h"

#include "vxSettingsIni.h"

namespace qor {

namespace {
// The section of the InterBase/Firebird compare options.
constexpr const char* kIBCompare = "IBCompareOptions";
}  // namespace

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
  ConnectTimeout = s.ReadInteger("Common", "ConnectTimeout", kDefaultConnectTimeout);
  if (ConnectTimeout < 1) ConnectTimeout = kDefaultConnectTimeout;

  TIBCompareOptions& ib = IBCompare;
  ib.DbCharsetCompare = s.ReadBool(kIBCompare, "DbCharsetCompare", true);
  ib.FldCharsetCompare = s.ReadBool(kIBCompare, "FldCharsetCompare", true);
  ib.AllowDataTypeConversion = s.ReadBool(kIBCompare, "AllowDataTypeConversion", false);
  ib.UpdateFieldPosition = s.ReadBool(kIBCompare, "UpdateFieldPosition", true);
  ib.GenerateCOMMIT = s.ReadBool(kIBCompare, "GenerateCOMMIT", false);
  ib.IgnoreIBEObjects = s.ReadBool(kIBCompare, "IgnoreIBEObjects", true);
  ib.UseRECONNECT = s.ReadBool(kIBCompare, "UseRECONNECT", true);
  ib.ExtractOnlyComparedObjects = s.ReadBool(kIBCompare, "ExtractOnlyComparedObjects", true);
  const std::int32_t mode = s.ReadInteger(kIBCompare, "UpdateDescriptionMode", 0);
  ib.UpdateDescriptionMode = mode >= 0 && mode <= static_cast<std::int32_t>(TUpdateDescriptionType::udComment)
                                 ? static_cast<TUpdateDescriptionType>(mode)
                                 : TUpdateDescriptionType::udSysTables;
}

void tqorConfig::SaveOptions() {
  TSettingsStore& s = Store();
  s.WriteBool("Compare", "ShowDbTree", ShowDbTree);
  s.WriteBool("Compare", "ShowMetadata", ShowMetadata);
  s.WriteBool("Compare", "RepeatCompareUpdate", RepeatCompareUpdate);
  s.WriteInteger("Compare", "RepeatCount", RepeatCmpUpdCount);
  s.WriteInteger("Common", "Encode", EncodeIdx);
  s.WriteInteger("Common", "ConnectTimeout", ConnectTimeout);
  const TIBCompareOptions& ib = IBCompare;
  s.WriteBool(kIBCompare, "DbCharsetCompare", ib.DbCharsetCompare);
  s.WriteBool(kIBCompare, "FldCharsetCompare", ib.FldCharsetCompare);
  s.WriteBool(kIBCompare, "AllowDataTypeConversion", ib.AllowDataTypeConversion);
  s.WriteBool(kIBCompare, "UpdateFieldPosition", ib.UpdateFieldPosition);
  s.WriteBool(kIBCompare, "GenerateCOMMIT", ib.GenerateCOMMIT);
  s.WriteBool(kIBCompare, "IgnoreIBEObjects", ib.IgnoreIBEObjects);
  s.WriteBool(kIBCompare, "UseRECONNECT", ib.UseRECONNECT);
  s.WriteBool(kIBCompare, "ExtractOnlyComparedObjects", ib.ExtractOnlyComparedObjects);
  s.WriteInteger(kIBCompare, "UpdateDescriptionMode", static_cast<std::int32_t>(ib.UpdateDescriptionMode));
  s.UpdateFile();
}

tqorConfig& qorConfig() {
  static tqorConfig config;
  return config;
}

}  // namespace qor
