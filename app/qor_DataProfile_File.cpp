// The profile file profile.cfg: every version's record layout, the rewrite of
// older files and the guards against newer and damaged ones.
#include <filesystem>
#include <set>
#include <system_error>

#include "qor_DataProfile.h"
#include "vxCfgStream.h"

namespace qor {

namespace {

// An enumeration value stored as Int32; one outside the enumeration means
// the file is damaged.
template <class E>
E ReadEnum(TCfgReader& r, std::size_t aCount, const char* aWhat) {
  // The position is taken before the read, so the error names the offset where the value starts,
  // not the one after it. With aCount 5 the values 0 to 4 pass, while 5 or -1 throws.
  const std::size_t at = r.Position();
  const std::int32_t v = r.Int32();
  if (v < 0 || static_cast<std::size_t>(v) >= aCount)
    throw ECfgFileError(at, std::string("unknown ") + aWhat + " " + IntToStr(v));
  return static_cast<E>(v);
}

// Strings of files up to version 24 are single-byte text.
bool AnsiStrings(std::int32_t v) { return v <= 24; }

// Nothing in the file marks which fields are present, so each version test must match what that
// version wrote; one wrong test shifts everything read after it. A field too new for the file
// keeps the value the record was created with. ReadProfile calls this twice, for MasterDB and then
// TargetDB.
void ReadDatabaseData(TCfgReader& r, std::int32_t v, TDatabaseData& db) {
  const bool ansi = AnsiStrings(v);
  db.DatabaseName = r.Str(ansi);
  // Read with WStr even in files of versions 14 to 24, whose other texts in this block are
  // single-byte.
  if (v >= 14) db.ConnectionString = r.WStr();
  db.InternalDatabaseType = r.Int32();
  db.InternalServerVersion = r.Int32();
  db.InternalProtocol = r.Int32();
  db.HostName = r.Str(ansi);
  db.Port = r.Int32();
  db.ClientLibrary = r.Str(ansi);
  db.UserName = r.Str(ansi);
  db.Password = r.Str(ansi);
  db.RoleName = r.Str(ansi);
  db.InternalAuthType = r.Int32();
  if (v >= 10) db.IdentQuote = ReadEnum<TIdentQuoteType>(r, 5, "quoting choice");
  if (v >= 11) db.AllowSystemTables = r.Bool8();
  if (v >= 21) {
    db.InclObjsNames = r.Str(ansi);
    db.ExclObjsNames = r.Str(ansi);
  }
  if (v >= 22) db.DbCharSet = r.Str(ansi);
  if (v >= 23) db.db_prefix = r.Str(ansi);
  if (v >= 26) db.ScriptFileName = r.Str(ansi);
  if (v >= 27) db.ExtractFromScript = r.Bool8();
  if (v >= 28) {
    db.BkpFileName = r.Str(ansi);
    db.RstFileName = r.Str(ansi);
  }
}

// Keeps the order in which ReadDatabaseData takes the fields when all its version tests hold. A
// new field needs the same place in both functions, a version test in the reader and a higher
// Version; otherwise the files already written no longer line up.
void WriteDatabaseData(TCfgWriter& w, const TDatabaseData& db) {
  w.WStr(db.DatabaseName);
  w.WStr(db.ConnectionString);
  w.Int32(db.InternalDatabaseType);
  w.Int32(db.InternalServerVersion);
  w.Int32(db.InternalProtocol);
  w.WStr(db.HostName);
  w.Int32(db.Port);
  w.WStr(db.ClientLibrary);
  w.WStr(db.UserName);
  w.WStr(db.Password);
  w.WStr(db.RoleName);
  w.Int32(db.InternalAuthType);
  w.Int32(static_cast<std::int32_t>(db.IdentQuote));
  w.Bool8(db.AllowSystemTables);
  w.WStr(db.InclObjsNames);
  w.WStr(db.ExclObjsNames);
  w.WStr(db.DbCharSet);
  w.WStr(db.db_prefix);
  w.WStr(db.ScriptFileName);
  w.Bool8(db.ExtractFromScript);
  w.WStr(db.BkpFileName);
  w.WStr(db.RstFileName);
}

// Files before version 18 kept no pump item type: it follows from which
// texts are set.
TPumpCfgType DerivePumpCfgType(const TPumpCfgItem& i) {
  // Either SQL text outweighs the names. Otherwise the pattern of set names decides: Tbl2 alone
  // gives cfpUnlinkTable, and Tbl1, Tbl2 and Fld2 without Fld1 give cfpUnlinkField. A pattern that
  // fits no test, such as Tbl1 alone, ends as cfpCustomSQL.
  if (!i.SelectSql.empty() || !i.InsertSql.empty()) return TPumpCfgType::cfpCustomSQL;
  const bool t1 = !i.Tbl1.empty(), t2 = !i.Tbl2.empty(), f1 = !i.Fld1.empty(), f2 = !i.Fld2.empty();
  if (!t1 && t2 && !f1 && !f2) return TPumpCfgType::cfpUnlinkTable;
  if (t1 && t2 && !f1 && !f2) return TPumpCfgType::cfpLinkTable;
  if (t1 && t2 && f1 && f2) return TPumpCfgType::cfpLinkField;
  if (t1 && t2 && !f1 && f2) return TPumpCfgType::cfpUnlinkField;
  return TPumpCfgType::cfpCustomSQL;
}

std::unique_ptr<TPumpCfgItem> ReadPumpCfgItem(TCfgReader& r, std::int32_t v) {
  const bool ansi = AnsiStrings(v);
  auto item = std::make_unique<TPumpCfgItem>();
  if (v >= 18) item->ItemType = ReadEnum<TPumpCfgType>(r, 5, "pump item type");
  if (v >= 3) {
    item->Tbl1 = r.Str(ansi);
    item->Tbl2 = r.Str(ansi);
    item->Fld1 = r.Str(ansi);
    item->Fld2 = r.Str(ansi);
    item->SelectSql = r.Str(ansi);
  }
  if (v >= 16) item->InsertSql = r.Str(ansi);
  // Must follow the texts, because the type is worked out from them. In versions 3 to 15 InsertSql
  // is still empty here, so only SelectSql can meet the first test of DerivePumpCfgType.
  if (v <= 17) item->ItemType = DerivePumpCfgType(*item);
  return item;
}

void WritePumpCfgItem(TCfgWriter& w, const TPumpCfgItem& i) {
  w.Int32(static_cast<std::int32_t>(i.ItemType));
  for (const std::string* s : {&i.Tbl1, &i.Tbl2, &i.Fld1, &i.Fld2, &i.SelectSql, &i.InsertSql}) w.WStr(*s);
}

std::unique_ptr<TCompCfgItem> ReadCompCfgItem(TCfgReader& r, std::int32_t v) {
  const bool ansi = AnsiStrings(v);
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = ReadEnum<TCompCfgType>(r, 5, "comparison item type");
  if (v >= 20) {
    item->ObjType = ReadEnum<TDbObject>(r, EnumTraits<TDbObject>::Count, "object kind");
  } else {
    // ReadItems reads comparison items from version 19 on, so this branch serves version 19, which
    // stored no object kind. Link and unlink items imply a field or a table; an exclusion does not
    // tell its kind and gets dboUnknown.
    switch (item->ItemType) {
      case TCompCfgType::cfcLinkField:
      case TCompCfgType::cfcUnlinkField: item->ObjType = TDbObject::dboField; break;
      case TCompCfgType::cfcLinkTable:
      case TCompCfgType::cfcUnlinkTable: item->ObjType = TDbObject::dboTable; break;
      case TCompCfgType::cfcExcludeObject: item->ObjType = TDbObject::dboUnknown; break;
    }
  }
  item->Obj1 = r.Str(ansi);
  item->Obj2 = r.Str(ansi);
  item->Fld1 = r.Str(ansi);
  item->Fld2 = r.Str(ansi);
  return item;
}

void WriteCompCfgItem(TCfgWriter& w, const TCompCfgItem& i) {
  w.Int32(static_cast<std::int32_t>(i.ItemType));
  w.Int32(static_cast<std::int32_t>(i.ObjType));
  for (const std::string* s : {&i.Obj1, &i.Obj2, &i.Fld1, &i.Fld2}) w.WStr(*s);
}

// A file's duplicates are dropped as they are read, the first one winning;
// a set keeps that fast for profiles with thousands of items.
void ReadItems(TCfgReader& r, std::int32_t v, TProfileData& p) {
  if (v >= 2) {
    // The argument of Count below is the least number of bytes an item can take. Five texts with a
    // 4-byte length each make 20 from version 3, InsertSql raises it to 24 from version 16, and
    // the stored type to 28 from version 18.
    p.PumpCfgClear();
    // Before version 3 a pump item held nothing, so all are one item.
    const std::int32_t n = r.Count((v >= 18 ? 4 : 0) + (v >= 3 ? 20 : 0) + (v >= 16 ? 4 : 0));
    std::set<decltype(std::declval<TPumpCfgItem>().Key())> seen;
    // A version 2 item takes no bytes, so its count has no relation to the size of the file.
    // Stopping after the first item keeps a huge count from looping for nothing; that item has
    // empty texts and becomes cfpCustomSQL.
    for (std::int32_t i = 0; i < n && (v >= 3 || i == 0); ++i) {
      auto item = ReadPumpCfgItem(r, v);
      // The key is taken while item still owns the record; the move happens only if the key was
      // new.
      if (seen.insert(item->Key()).second) p.PumpCfg.push_back(std::move(item));
    }
  }
  if (v >= 19) {
    p.CompCfgClear();
    const std::int32_t n = r.Count(v >= 20 ? 24 : 20);  // types, then four texts
    std::set<decltype(std::declval<TCompCfgItem>().Key())> seen;
    for (std::int32_t i = 0; i < n; ++i) {
      auto item = ReadCompCfgItem(r, v);
      if (seen.insert(item->Key()).second) p.CompCfg.push_back(std::move(item));
    }
  }
  if (v >= 8) {
    p.VarListClear();
    const bool ansi = AnsiStrings(v);
    // At least 12 bytes each: the length of the name, the type and the length of the value.
    const std::int32_t n = r.Count(12);
    for (std::int32_t i = 0; i < n; ++i) {
      auto var = std::make_unique<TVarData>();
      var->VarName = r.Str(ansi);
      var->VarType = r.Int32();
      var->VarValue = r.Str(ansi);
      p.AddVar(std::move(var));
    }
  }
}

// Fields stand in file order, not in the order of the versions that added them: CompareMode, from
// version 24, comes before the databases, which have no version test. A new field therefore goes
// where WriteProfile puts it, not at the end by habit.
void ReadProfile(TCfgReader& r, std::int32_t v, int aIndex, TProfileData& p) {
  const bool ansi = AnsiStrings(v);
  if (v >= 28) {
    p.ID = r.Int32();
    p.ParentID = r.Int32();
    p.IsFolder = r.Bool8();
  } else {
    // Older files hold no ID, so the place in the list supplies one: Decode passes the count
    // before adding, and the first profile gets 1.
    p.ID = aIndex + 1;
  }
  // The name became wide text in version 13, well before the other texts did in version 25, so it
  // cannot follow the ansi flag.
  p.ProfileName = v >= 13 ? r.WStr() : r.AnsiStr();
  // A folder's record ends with its name. WriteProfile stops at the same point; reading on would
  // take the next profile's bytes for settings.
  if (p.IsFolder) return;
  if (v >= 24) p.CompareMode = r.Bool8();
  ReadDatabaseData(r, v, p.MasterDB);
  ReadDatabaseData(r, v, p.TargetDB);
  if (v >= 4) {
    p.optEmptyTables = r.Bool8();
    p.optDisableTriggers = r.Bool8();
    p.SetOptDisableFk(r.Bool8());
    p.SetOptDisableIndexes(r.Bool8());
  }
  if (v >= 15) p.optRecomputeIndexes = r.Bool8();
  // Files before version 6 get true here, whatever the record's own default is.
  p.optUpdateGeneratorValues = v >= 6 ? r.Bool8() : true;
  if (v >= 7) p.optCaseInsensitiveTblFldRef = r.Bool8();
  if (v >= 5) {
    p.fnMasterScriptBefore = r.Str(ansi);
    p.fnMasterScriptAfter = r.Str(ansi);
    p.fnTargetScriptBefore = r.Str(ansi);
    p.fnTargetScriptAfter = r.Str(ansi);
  }
  if (v >= 9) p.CommitAfterEach = r.Int32();
  if (v >= 12) p.AllowInsertIntoSelectFrom = r.Bool8();
  if (v >= 17) {
    // The set of object kinds travels as one 32-bit number, turned back by FromInt; WriteProfile
    // stores the result of ToInt.
    p.CompareObjects = TCmpObjSetType::FromInt(r.UInt32());
    p.ExtractOnlyComparedObjects = r.Bool8();
    TIBCompareOptions& ib = p.IBCompareOptions();
    ib.DbCharsetCompare = r.Bool8();
    ib.FldCharsetCompare = r.Bool8();
    ib.UpdateDescriptionMode = ReadEnum<TUpdateDescriptionType>(r, 3, "description mode");
    ib.AllowDataTypeConversion = r.Bool8();
    ib.UpdateFieldPosition = r.Bool8();
    ib.IgnoreIBEObjects = r.Bool8();
    ib.GenerateCOMMIT = r.Bool8();
    ib.UseRECONNECT = r.Bool8();
    p.ASACompareOptions().CaseSensitiveIdentifiers = r.Bool8();
    TMSSQLCompareOptions& ms = p.MSSQLCompareOptions();
    ms.CaseSensitiveIdentifiers = r.Bool8();
    ms.IgnoreFileGroup = r.Bool8();
    ms.IgnoreSysName = r.Bool8();
    ms.UpdateColumnPosition = r.Bool8();
    p.MySQLCompareOptions().CaseSensitiveIdentifiers = r.Bool8();
  }
  ReadItems(r, v, p);
}

// Writes one layout only, the newest, with texts as WStr. Encode puts Version in front, and
// ReadProfile must arrive at the same sequence for that number.
void WriteProfile(TCfgWriter& w, const TProfileData& p) {
  w.Int32(p.ID);
  w.Int32(p.ParentID);
  w.Bool8(p.IsFolder);
  w.WStr(p.ProfileName);
  if (p.IsFolder) return;
  w.Bool8(p.CompareMode);
  WriteDatabaseData(w, p.MasterDB);
  WriteDatabaseData(w, p.TargetDB);
  w.Bool8(p.optEmptyTables);
  w.Bool8(p.optDisableTriggers);
  w.Bool8(p.optDisableFk());
  w.Bool8(p.optDisableIndexes());
  w.Bool8(p.optRecomputeIndexes);
  w.Bool8(p.optUpdateGeneratorValues);
  w.Bool8(p.optCaseInsensitiveTblFldRef);
  for (const std::string* s : {&p.fnMasterScriptBefore, &p.fnMasterScriptAfter, &p.fnTargetScriptBefore,
                               &p.fnTargetScriptAfter})
    w.WStr(*s);
  w.Int32(p.CommitAfterEach);
  w.Bool8(p.AllowInsertIntoSelectFrom);
  w.UInt32(static_cast<std::uint32_t>(p.CompareObjects.ToInt()));
  w.Bool8(p.ExtractOnlyComparedObjects);
  const TIBCompareOptions& ib = p.IBCompareOptions();
  w.Bool8(ib.DbCharsetCompare);
  w.Bool8(ib.FldCharsetCompare);
  w.Int32(static_cast<std::int32_t>(ib.UpdateDescriptionMode));
  w.Bool8(ib.AllowDataTypeConversion);
  w.Bool8(ib.UpdateFieldPosition);
  w.Bool8(ib.IgnoreIBEObjects);
  w.Bool8(ib.GenerateCOMMIT);
  w.Bool8(ib.UseRECONNECT);
  w.Bool8(p.ASACompareOptions().CaseSensitiveIdentifiers);
  const TMSSQLCompareOptions& ms = p.MSSQLCompareOptions();
  w.Bool8(ms.CaseSensitiveIdentifiers);
  w.Bool8(ms.IgnoreFileGroup);
  w.Bool8(ms.IgnoreSysName);
  w.Bool8(ms.UpdateColumnPosition);
  w.Bool8(p.MySQLCompareOptions().CaseSensitiveIdentifiers);
  // Each list is preceded by its count, in the order ReadItems expects: pump items, comparison
  // items, variables.
  w.Int32(static_cast<std::int32_t>(p.PumpCfg.size()));
  for (const auto& item : p.PumpCfg) WritePumpCfgItem(w, *item);
  w.Int32(static_cast<std::int32_t>(p.CompCfg.size()));
  for (const auto& item : p.CompCfg) WriteCompCfgItem(w, *item);
  w.Int32(p.VarList.Count());
  for (const auto& entry : p.VarList) {
    w.WStr(entry.Obj->VarName);
    w.Int32(entry.Obj->VarType);
    w.WStr(entry.Obj->VarValue);
  }
}

}  // namespace

TProfileManager::TProfileManager()
    : fFileName(GetDataFolder() + "/profile.cfg"), fLegacyFolder(GetProgramFolder()) {}

std::string TProfileManager::Encode(const TProfileList& aList) {
  TCfgWriter w;
  w.Int32(Version);
  w.Int32(aList.Count());
  for (const auto& entry : aList) WriteProfile(w, *entry.Obj);
  return w.Bytes();
}

void TProfileManager::Decode(std::string_view aBytes, TProfileList& aList) {
  TCfgReader r(aBytes);
  const std::int32_t v = r.Int32();
  // A newer file is refused before any record is read, since its layout cannot be known here.
  if (v < 1 || v > Version) throw ECfgFileError(0, "unknown version " + IntToStr(v));
  // Every record holds at least its name's length.
  const std::int32_t n = r.Count(4);
  for (std::int32_t i = 0; i < n; ++i) {
    auto profile = std::make_unique<TProfileData>();
    ReadProfile(r, v, aList.Count(), *profile);
    aList.Add(std::move(profile));
  }
  // Bytes left over mean that the reading went out of step with the layout, even if no single
  // value looked wrong.
  if (!r.AtEnd()) throw ECfgFileError(r.Position(), "unexpected data after the last profile");
}

bool TProfileManager::LoadData(TProfileList& aList) {
  // Emptied first, so a missing or unreadable file leaves an empty list, not the caller's earlier
  // one. A missing file counts as success.
  aList.Clear();
  std::error_code ec;
  std::string path = fFileName;
  // The older place is tried when the file is not in the data folder; an empty fLegacyFolder turns
  // this off. With ec passed, a failing lookup counts as not found and does not throw.
  if (!std::filesystem::exists(path, ec) && !fLegacyFolder.empty()) path = fLegacyFolder + "/profile.cfg";
  TProfileList read;
  std::string error;
  // Decoding fills a separate list, so an error halfway through leaves no partial profiles in
  // aList.
  switch (LoadCfgFile(path, Version, [&](std::string_view aBytes) { Decode(aBytes, read); }, fReadVer, error)) {
    case TCfgLoadResult::lrMissing: return true;
    case TCfgLoadResult::lrFailed: ReportCfgError(OnErrorMessage, error); return false;
    case TCfgLoadResult::lrLoaded: break;
  }
  aList = std::move(read);
  // Saving goes to fFileName, even when the data came from the legacy folder. If the rewrite fails
  // the result is false, although aList is already filled.
  if (fReadVer < Version && RewriteOlder) return SaveData(aList);
  return true;
}

bool TProfileManager::SaveData(const TProfileList& aList) {
  std::string error;
  // Decodes the bytes into a throwaway list; a layout that WriteProfile and ReadProfile do not
  // share shows up as an exception from Decode.
  const auto check = [](std::string_view aBytes) {
    TProfileList list;
    Decode(aBytes, list);
  };
  if (!SaveCfgFile(fFileName, Version, check, Encode(aList), error)) {
    ReportCfgError(OnErrorMessage, error);
    return false;
  }
  return true;
}

}  // namespace qor
