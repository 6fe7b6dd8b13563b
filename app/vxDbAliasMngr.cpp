// The alias file and the alias tree: every version's record layout, folder
// linking and the guards against newer and damaged files.
#include "vxDbAliasMngr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "model/dialects/qorDialect.h"
#include "model/objects/qorCompObj.h"
#include "vxCfgStream.h"

namespace qor {

// ---- TDBInfo_Data -----------------------------------------------------------

void TDBInfo_Data::Assign(const TDBInfo_Data& aSource) {
  KeyValue = aSource.KeyValue;
  ParentValue = aSource.ParentValue;
  fDbData.Assign(aSource.fDbData);
  Caption = aSource.Caption;
}

std::string TDBInfo_Data::Database_Name() const {
  const TDatabaseData& d = fDbData;
  // Only an InterBase/Firebird name carries its server and the protocol that
  // reaches it, each protocol in a shape of its own: the form its client
  // library reads a database name in.
  if (d.DatabaseType() == TDatabaseType::dbInterBase && !d.HostName.empty()) {
    switch (d.Protocol()) {
      case TQORProtocol::ptTCP:
        return d.HostName + (d.Port > 0 ? "/" + IntToStr(d.Port) : std::string()) + ":" + d.DatabaseName;
      case TQORProtocol::ptSPX: return d.HostName + "@" + d.DatabaseName;
      case TQORProtocol::ptNamedPipe: return "\\\\" + d.HostName + "\\" + d.DatabaseName;
      case TQORProtocol::ptLocal: break;
    }
  }
  // An alias may name its database by the service alone, kept as host.
  if (DialectTraits(d.DatabaseType()).ConnectsByService && d.DatabaseName.empty()) return d.HostName;
  return d.DatabaseName;
}

std::string TDBInfo_Data::Db_Caption() const {
  // The client tool's own form: user/password@service, the password hidden.
  if (DialectTraits(fDbData.DatabaseType()).ConnectsByService) return fDbData.UserName + "/*****@" + Database_Name();
  return Database_Name();
}

// ---- TAliasTree -------------------------------------------------------------

TAliasTree::TAliasTree() = default;

TAliasNode* TAliasTree::Add(std::unique_ptr<TDBInfo_Data> aData, TAliasNode* aParent) {
  auto node = std::make_unique<TAliasNode>();
  node->fData = std::move(aData);
  node->fParent = aParent;
  auto& siblings = aParent ? aParent->fChildren : fRoot.fChildren;
  siblings.push_back(std::move(node));
  return siblings.back().get();
}

void TAliasTree::Delete(TAliasNode* aNode) {
  for (TAliasNode* n = Focused; n; n = n->fParent)
    if (n == aNode) Focused = nullptr;
  auto& siblings = aNode->fParent ? aNode->fParent->fChildren : fRoot.fChildren;
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == aNode; }));
}

void TAliasTree::Clear() {
  Focused = nullptr;
  fRoot.fChildren.clear();
}

std::size_t TAliasTree::Count() const { return Nodes().size(); }

std::vector<TAliasNode*> TAliasTree::Nodes() const {
  std::vector<TAliasNode*> out;
  std::vector<const std::vector<std::unique_ptr<TAliasNode>>*> lists{&fRoot.fChildren};
  std::vector<std::size_t> positions{0};
  while (!lists.empty()) {
    if (positions.back() == lists.back()->size()) {
      lists.pop_back();
      positions.pop_back();
      continue;
    }
    TAliasNode* n = (*lists.back())[positions.back()++].get();
    out.push_back(n);
    lists.push_back(&n->fChildren);
    positions.push_back(0);
  }
  return out;
}

namespace {

// Letters compare alike in either case first; when only the case differs,
// lower case sorts first, as the desktop's own sorted lists show names.
int CompareNames(const std::string& a, const std::string& b) {
  const int c = AnsiUpperCase(a).compare(AnsiUpperCase(b));
  if (c != 0) return c;
  return b.compare(a);
}

}  // namespace

void TAliasTree::SortList(std::vector<std::unique_ptr<TAliasNode>>& aList, bool aAllLevels) {
  std::stable_sort(aList.begin(), aList.end(), [](const auto& a, const auto& b) {
    const TDatabaseData& x = a->Data().DbData();
    const TDatabaseData& y = b->Data().DbData();
    if (x.IsFolder() != y.IsFolder()) return x.IsFolder();
    return CompareNames(x.DatabaseAlias, y.DatabaseAlias) < 0;
  });
  if (aAllLevels)
    for (auto& node : aList) SortList(node->fChildren, true);
}

void TAliasTree::Sort(bool aAllLevels) { SortList(fRoot.fChildren, aAllLevels); }

void TAliasTree::Relink(const std::vector<TAliasNode*>& aNodes, const std::vector<TAliasNode*>& aParents) {
  std::unordered_map<const TAliasNode*, std::unique_ptr<TAliasNode>> owned;
  owned.reserve(aNodes.size());
  auto takeChildren = [&](TAliasNode& aNode) {
    for (auto& child : aNode.fChildren) {
      TAliasNode* key = child.get();
      owned.emplace(key, std::move(child));
    }
    aNode.fChildren.clear();
  };
  takeChildren(fRoot);
  for (TAliasNode* n : aNodes) takeChildren(*n);
  auto attach = [&](TAliasNode* aNode, TAliasNode* aParent) {
    aNode->fParent = aParent;
    (aParent ? aParent->fChildren : fRoot.fChildren).push_back(std::move(owned.at(aNode)));
  };
  // Old parents are read before any node is attached again.
  std::vector<bool> stays(aNodes.size());
  for (std::size_t i = 0; i < aNodes.size(); ++i) stays[i] = aNodes[i]->fParent == aParents[i];
  for (std::size_t i = 0; i < aNodes.size(); ++i)
    if (stays[i]) attach(aNodes[i], aParents[i]);
  for (std::size_t i = 0; i < aNodes.size(); ++i)
    if (!stays[i]) attach(aNodes[i], aParents[i]);
}

void LinkAliasTree(TAliasTree& aTree) {
  const std::vector<TAliasNode*> nodes = aTree.Nodes();
  const std::size_t n = nodes.size();
  std::unordered_map<const TAliasNode*, std::size_t> index;
  std::unordered_map<std::int32_t, std::size_t> byID;  // the last node in tree order wins
  index.reserve(n);
  byID.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    index.emplace(nodes[i], i);
    byID[nodes[i]->Data().DbData().ID] = i;
  }
  constexpr std::size_t kTop = static_cast<std::size_t>(-1);
  std::vector<std::size_t> parent(n, kTop);
  for (std::size_t i = 0; i < n; ++i) {
    TDatabaseData& d = nodes[i]->Data().DbData();
    if (d.Linked) {
      if (nodes[i]->Parent()) parent[i] = index.at(nodes[i]->Parent());
    } else if (d.ParentID != 0) {
      auto it = byID.find(d.ParentID);
      if (it != byID.end()) parent[i] = it->second;
      else d.ParentID = 0;
    }
  }
  // A node may not end below itself: each cycle of ParentIDs is cut at its
  // first unlinked node, which goes to the top level as an orphan would.
  std::vector<std::uint8_t> state(n, 0);  // 0 new, 1 on the current path, 2 done
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    path.clear();
    std::size_t j = i;
    while (j != kTop && state[j] == 0) {
      state[j] = 1;
      path.push_back(j);
      j = parent[j];
    }
    if (j != kTop && state[j] == 1) {
      std::size_t cut = kTop;
      for (auto it = std::find(path.begin(), path.end(), j); it != path.end(); ++it)
        if (!nodes[*it]->Data().DbData().Linked && (cut == kTop || *it < cut)) cut = *it;
      parent[cut] = kTop;
      nodes[cut]->Data().DbData().ParentID = 0;
    }
    for (std::size_t k : path) state[k] = 2;
  }
  std::vector<TAliasNode*> parents(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    if (parent[i] != kTop) parents[i] = nodes[parent[i]];
    TDBInfo_Data& data = nodes[i]->Data();
    data.DbData().Linked = true;
    data.ParentValue = data.DbData().ParentID;
  }
  aTree.Relink(nodes, parents);
}

bool FindAlias(TAliasTree& aTree, const std::string& aAliasName) {
  for (TAliasNode* node : aTree.Nodes()) {
    const TDatabaseData& d = node->Data().DbData();
    if (!d.IsFolder() && d.DatabaseAlias == aAliasName) {
      aTree.Focused = node;
      return true;
    }
  }
  return false;
}

// ---- alias file -------------------------------------------------------------

namespace {

// The fewest bytes one record of a version can take: its numbers and the
// lengths of its texts.
std::size_t MinRecordSize(std::int32_t v) {
  std::size_t size = 4 * 4;  // DatabaseName, DatabaseAlias, UserName, Password
  if (v >= 10) size += 12;
  if (v >= 9) size += 4;
  if (v >= 4) size += 4;
  if (v >= 2) size += 4;
  if (v >= 3) size += 4;
  if (v >= 5) size += 16;
  if (v >= 6) size += 4;
  if (v >= 7) size += 4;
  if (v >= 8) size += 4;
  if (v >= 11) size += 8;
  if (v >= 12) size += 4;
  if (v >= 13) size += 4;
  if (v >= 15) size += 8;
  return size;
}

// The server version an alias of a type gets when its file kept none.
std::int32_t OldFileServerVersion(TDatabaseType aType) { return DialectTraits(aType).OldAliasVersion; }

// The backup file the oldest files imply: the database's path with ".gbk".
std::string DefaultBackupName(const std::string& aDatabaseName) {
  std::string server, path;
  TQORProtocol protocol = TQORProtocol::ptLocal;
  SplitDatabaseName(aDatabaseName, server, path, protocol);
  const std::size_t nameStart = path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1;
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
  return path + ".gbk";
}

std::unique_ptr<TDBInfo_Data> ReadAlias(TCfgReader& r, std::int32_t v, std::int32_t aPosition) {
  const bool ansi = v <= 13;
  auto data = std::make_unique<TDBInfo_Data>();
  TDatabaseData& d = data->DbData();
  if (v >= 10) {
    d.ID = r.Int32();
    d.ParentID = r.Int32();
    d.RecType = r.Int32();
  } else {
    d.ID = aPosition;
  }
  d.DatabaseName = r.Str(ansi);
  d.DatabaseAlias = v >= 9 ? r.WStr() : r.AnsiStr();
  if (v >= 9) d.ConnectionString = r.WStr();
  if (v >= 4) d.RoleName = r.Str(ansi);
  d.UserName = r.Str(ansi);
  d.Password = r.Str(ansi);
  d.BkpFileName = v >= 2 ? r.Str(ansi) : DefaultBackupName(d.DatabaseName);
  d.RstFileName = v >= 3 ? r.Str(ansi) : d.BkpFileName;
  if (v >= 5) {
    d.InternalDatabaseType = r.Int32();
    const std::int32_t word = r.Int32();
    d.InternalProtocol = word & 0xFF;
    d.InternalAuthType = (word & 0xFF00) != 0 ? 0 : 1;
    d.Port = r.Int32();
    d.HostName = r.Str(ansi);
  }
  if (v >= 6) d.ClientLibrary = r.Str(ansi);
  // Files before version 6 knew one client library, of one type's servers.
  else if (const char* library = DialectTraits(d.DatabaseType()).OldAliasClientLibrary; *library != '\0')
    d.ClientLibrary = library;
  d.InternalServerVersion = v >= 7 ? r.Int32() : OldFileServerVersion(d.DatabaseType());
  if (v >= 8) d.AllowSystemTables = r.Int32() != 0;
  if (v >= 11) {
    d.InclObjsNames = r.Str(ansi);
    d.ExclObjsNames = r.Str(ansi);
  }
  if (v >= 12) d.DbCharSet = r.Str(ansi);
  if (v >= 13) d.db_prefix = r.Str(ansi);
  // An alias whose source is script files keeps them.
  if (v >= 15) {
    d.ScriptFileName = r.WStr();
    d.ExtractFromScript = r.Int32() != 0;
  }
  data->Caption = d.DatabaseAlias;
  data->KeyValue = d.ID;
  data->ParentValue = d.ParentID;
  return data;
}

void WriteAlias(TCfgWriter& w, const TDatabaseData& d) {
  w.Int32(d.ID);
  w.Int32(d.ParentID);
  w.Int32(d.RecType);
  w.WStr(d.DatabaseName);
  w.WStr(d.DatabaseAlias);
  w.WStr(d.ConnectionString);
  w.WStr(d.RoleName);
  w.WStr(d.UserName);
  w.WStr(d.Password);
  w.WStr(d.BkpFileName);
  w.WStr(d.RstFileName);
  w.Int32(d.InternalDatabaseType);
  w.Int32((d.InternalProtocol & 0xFF) + (d.WinAuth() ? 256 : 0));
  w.Int32(d.Port);
  w.WStr(d.HostName);
  w.WStr(d.ClientLibrary);
  w.Int32(d.InternalServerVersion);
  w.Int32(d.AllowSystemTables ? 1 : 0);
  w.WStr(d.InclObjsNames);
  w.WStr(d.ExclObjsNames);
  w.WStr(d.DbCharSet);
  w.WStr(d.db_prefix);
  w.WStr(d.ScriptFileName);
  w.Int32(d.ExtractFromScript ? 1 : 0);
}

}  // namespace

TDbManager::TDbManager() : fFileName(GetDataFolder() + "/Vantrel.cfg"), fLegacyFolder(GetProgramFolder()) {}

std::string TDbManager::Encode(const TAliasTree& aTree) {
  const std::vector<TAliasNode*> nodes = aTree.Nodes();
  TCfgWriter w;
  w.Int32(Version);
  w.Int32(static_cast<std::int32_t>(nodes.size()));
  for (const TAliasNode* node : nodes) WriteAlias(w, node->Data().DbData());
  return w.Bytes();
}

std::vector<std::unique_ptr<TDBInfo_Data>> TDbManager::Decode(std::string_view aBytes) {
  TCfgReader r(aBytes);
  const std::int32_t v = r.Int32();
  if (v < 1 || v > Version) throw ECfgFileError(0, "unknown version " + IntToStr(v));
  const std::int32_t n = r.Count(MinRecordSize(v));
  std::vector<std::unique_ptr<TDBInfo_Data>> records;
  records.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) records.push_back(ReadAlias(r, v, i + 1));
  if (!r.AtEnd()) throw ECfgFileError(r.Position(), "unexpected data after the last alias");
  return records;
}

bool TDbManager::LoadAliases(TAliasTree& aTree) {
  aTree.Clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(fFileName);
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (!fLegacyFolder.empty() && !fs::exists(file, ec)) {
    // An older installation kept the file beside the program: move it in.
    const fs::path legacy = fs::path(fLegacyFolder) / "Vantrel.cfg";
    if (fs::exists(legacy, ec)) {
      fs::rename(legacy, file, ec);
      if (ec && fs::copy_file(legacy, file, ec)) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::remove(legacy, ec);
      }
    }
  }
  std::vector<std::unique_ptr<TDBInfo_Data>> records;
  std::int32_t version = 0;
  std::string error;
  if (LoadCfgFile(fFileName, Version, [&](std::string_view aBytes) { records = Decode(aBytes); }, version, error) ==
      TCfgLoadResult::lrFailed) {
    ReportCfgError(OnErrorMessage, error);
    return false;
  }
  for (auto& record : records) aTree.Add(std::move(record));
  LinkAliasTree(aTree);
  aTree.Sort(true);
  return true;
}

bool TDbManager::SaveAliases(const TAliasTree& aTree) {
  std::string error;
  const auto check = [](std::string_view aBytes) { Decode(aBytes); };
  if (!SaveCfgFile(fFileName, Version, check, Encode(aTree), error)) {
    ReportCfgError(OnErrorMessage, error);
    return false;
  }
  return true;
}

bool LoadAliasCombo(TAliasTree& aTree) {
  TDbManager manager;
  const bool ok = manager.LoadAliases(aTree);
  aTree.Focused = aTree.Empty() ? nullptr : aTree.TopLevel().front().get();
  return ok;
}

}  // namespace qor
