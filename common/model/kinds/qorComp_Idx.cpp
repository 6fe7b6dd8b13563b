// Indexes of every dialect, with the MS SQL Server, Oracle, MySQL and DB2
// options that the producers read. The texts ask the dialect's record
// (qorComp_Idx_<dialect>.cpp) once for its own forms.
#include "model/kinds/qorComp_Idx.h"

#include <cstddef>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Render.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TDatabaseType;

namespace {

// The shared forms whole: the types without a dialect of their own.
constexpr TIdxRender kOtherIdxRender{};

const TIdxRender& IdxRenderOf(const TIdxData& aIdx) {
  static const TDialectRenders<TIdxRender> kRenders({&kIBIdxRender, &kASAIdxRender, &kASEIdxRender, &kMySQLIdxRender,
                                                     &kOracleIdxRender, &kMSSQLIdxRender, &kPGIdxRender, &kDB2IdxRender},
                                                    kOtherIdxRender);
  return kRenders[aIdx.DatabaseType()];
}

}  // namespace

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocIdx) { SetObjType(TDbObject::dboIndex); }

TIdxData::~TIdxData() = default;

void TIdxData::ClearFlds() {
  Flds.Clear();
  if (fRare.Made()) EditRare().IncludeCols.Clear();
}

// ---- SQL texts ----------------------------------------------------------------------

// The texts are appended to one string: the parsers log the text of every
// index they read.

std::string TIdxData::FieldsSeq() const {
  std::string s;
  AppendFieldsSeq(s);
  return s;
}

void TIdxData::AppendFieldsSeq(std::string& s) const {
  const bool prefixLengths = IdxRenderOf(*this).PrefixLengths;
  const std::size_t start = s.size();
  for (const auto& entry : Flds) {
    if (s.size() != start) s += ", ";
    AppendQuotedIdent(s, entry.Name);
    if (!entry.Obj) continue;
    // The prefix length comes right after the name, the order after it.
    if (prefixLengths && entry.Obj->CharLength > 0) s.append("(").append(IntToStr(entry.Obj->CharLength)).append(")");
    if (entry.Obj->IndexSortType == 2) s += " DESC";
  }
}

std::string TIdxData::Def() const {
  std::string s;
  s.reserve(128);
  if (const TIdxRender& render = IdxRenderOf(*this); render.AppendDef)
    render.AppendDef(*this, s);
  else
    AppendPlainDef(s);
  return s;
}

void TIdxData::AppendHead(std::string& s, std::string_view aKindWords) const {
  s += "CREATE ";
  if (Unique) s += "UNIQUE ";
  if (Bitmap) s += "BITMAP ";
  s += aKindWords;
  if (FullText) s += "FULLTEXT ";
  if (Spatial) s += "SPATIAL ";
  if (Desc) s += "DESC ";
  s += "INDEX ";
}

void TIdxData::AppendColumns(std::string& s) const {
  if (Body().empty()) {
    s += "(";
    AppendFieldsSeq(s);
    s += ")";
  } else if (IdxRenderOf(*this).ElementsAsWritten) {
    s += Body();
  } else {
    s.append(" COMPUTED BY").append(Body());
  }
  if (!Rare().IncludeCols.Empty()) {
    s += "\r\n  INCLUDE (";
    const std::size_t start = s.size();
    for (const auto& entry : Rare().IncludeCols) {
      if (s.size() != start) s += ", ";
      AppendQuotedIdent(s, entry.Name);
    }
    s += ")";
  }
}

void TIdxData::AppendSchemaDot(std::string& s) const {
  if (Schema().empty()) return;
  AppendQuotedIdent(s, Schema());
  s += ".";
}

void TIdxData::AppendSpaceTail(std::string& s) const {
  // An index without the rare part has the default storage, which writes nothing.
  if (!fRare.Made()) return;
  if (const std::string space = Rare().TblSpace.Def(); !space.empty()) s.append("\r\n").append(space);
}

void TIdxData::AppendPlainDef(std::string& s) const {
  AppendHead(s);
  AppendQuotedIdent(s, ObjName());
  s += " ON ";
  AppendQuotedIdent(s, TableNameInTarget(Objs(), TblName.str()));
  AppendColumns(s);
  AppendSpaceTail(s);
}

void TIdxData::AppendSchemaQualified(std::string& s) const {
  AppendHead(s);
  AppendSchemaDot(s);
  AppendQuotedIdent(s, ObjName());
  s += " ON ";
  AppendSchemaDot(s);
  AppendQuotedIdent(s, TblName);
  AppendColumns(s);
}

bool TIdxData::SameTextsAs(const TIdxData& aOther) const {
  // What few indexes carry (the rare part) is left to the texts.
  const TIdxData& o = aOther;
  if (fRare.Made() || o.fRare.Made()) return false;
  if (typeid(*this) != typeid(TIdxData) || typeid(o) != typeid(TIdxData) || !RenderAlike(*this, o)) return false;
  const bool sameFlags = Unique == o.Unique && Bitmap == o.Bitmap && Desc == o.Desc && Clustered == o.Clustered &&
                         Primary == o.Primary && Xml == o.Xml && NoLogging == o.NoLogging &&
                         Compress == o.Compress && NoCompress == o.NoCompress && FullText == o.FullText &&
                         Spatial == o.Spatial && AllowReverseScans == o.AllowReverseScans &&
                         ExcludeNullKeys == o.ExcludeNullKeys;
  if (!sameFlags || ObjName() != o.ObjName() || TblName != o.TblName || Schema() != o.Schema() ||
      OwnUser() != o.OwnUser() || Body() != o.Body() || !SameNames(Flds, o.Flds))
    return false;
  // A column entry adds its MySQL prefix length and its order.
  for (int i = 0; i < Flds.Count(); ++i) {
    const TFldData* a = Flds[i];
    const TFldData* b = o.Flds[i];
    if (!a || !b) {
      if (a != b) return false;
      continue;
    }
    if (a->CharLength != b->CharLength || a->IndexSortType != b->IndexSortType) return false;
  }
  return true;
}

std::string TIdxData::DropDef() const {
  if (const TIdxRender& render = IdxRenderOf(*this); render.DropDef) return render.DropDef(*this);
  return TDbObj::DropDef();
}

std::string IdxDropInSchema(const TIdxData& aIdx) {
  return "DROP INDEX " + (aIdx.Schema().empty() ? std::string() : aIdx.QuoteIdent(aIdx.Schema()) + ".") +
         aIdx.QuoteIdent(aIdx.ObjName());
}

std::string TIdxData::ObjKeyDef() const {
  if (IdxRenderOf(*this).KeyWithTable) return TblName + "." + ObjName();
  return TDbObj::ObjKeyDef();
}

void TIdxData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  TDbObj::DoBeforeDrop();
  if (IdxRenderOf(*this).ReconnectBeforeDrop)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
}

// ---- passes -----------------------------------------------------------------------------

namespace {

// The indexes of a model that take part in the comparison.
template <class F>
void ForEachIndex(TCustomObjs& aModel, F&& aDo) {
  ForEachOf<TIdxData>(aModel.Idx, [&](TIdxData& idx) {
    if (!idx.CompExclude) aDo(idx);
  });
}

// Where the server keeps a table clustered on an index apart from the
// index (CLUSTER ON), what changed of it.
void ClusterOn(TCustomSQLExec& aExec, const TIdxData& m, const TIdxData* aWas) {
  if (const TIdxRender& render = IdxRenderOf(m); render.ClusterOn) render.ClusterOn(aExec, m, aWas);
}

}  // namespace

namespace {

// MariaDB: the target's indexes that a foreign key kept on their table
// needs, where no other index the table keeps begins with the key's
// columns. The server refuses to drop such an index while the key stands,
// and drops one it made for the key itself once another index serves the
// key: it is dropped after the master's indexes are made, if it is still
// there. None where the target needs no such care (MySQL 8 has no DROP
// INDEX IF EXISTS).
std::unordered_set<TIdxData*> IndexesForeignKeysNeed(TObjs& aTarget) {
  std::unordered_set<TIdxData*> needed;
  if (aTarget.DatabaseType() != dbMySQL || aTarget.MySQLServerOptions().MySQL8) return needed;
  auto begins = [](const TOwnedNamedList<TFldData>& aIndex, const TOwnedNamedList<TFldData>& aColumns) {
    if (aIndex.Count() < aColumns.Count() || aColumns.Empty()) return false;
    for (int i = 0; i < aColumns.Count(); ++i)
      if (!SameText(aIndex.Names(i), aColumns.Names(i))) return false;
    return true;
  };
  // The indexes to be dropped, by table; most runs drop none.
  std::unordered_map<std::string, std::vector<TIdxData*>> dropped, kept;
  for (const auto& entry : aTarget.Idx)
    if (TIdxData* idx = entry.Obj.get(); idx && idx->ObjCreated() && !idx->CompExclude)
      (idx->RefObj() ? kept : dropped)[idx->TblName].push_back(idx);
  if (dropped.empty()) return needed;
  for (const auto& entry : aTarget.Ctr) {
    const TCtrData* fk = entry.Obj.get();
    if (!fk || fk->ctType() != TConstraintType::ctFKey || !fk->ObjCreated()) continue;
    const auto at = dropped.find(fk->TblName());
    if (at == dropped.end()) continue;
    bool served = false;
    if (const auto other = kept.find(fk->TblName()); other != kept.end())
      for (const TIdxData* idx : other->second) served = served || begins(idx->Flds, fk->Flds);
    for (const auto& key : aTarget.Ctr)
      if (const TCtrData* k = key.Obj.get(); k && k->TblName() == fk->TblName() && k->ObjCreated() &&
                                             (k->ctType() == TConstraintType::ctPKey ||
                                              k->ctType() == TConstraintType::ctUnique))
        served = served || begins(k->Flds, fk->Flds);
    if (served) continue;
    for (TIdxData* idx : at->second)
      if (begins(idx->Flds, fk->Flds)) needed.insert(idx);
  }
  return needed;
}

}  // namespace

void DropIndexes(TSorvane& aSorvane) {
  TPassHeader header(*aSorvane.SQLExec(), "/* Drop Index... */");
  const std::unordered_set<TIdxData*> later = IndexesForeignKeysNeed(*aSorvane.TObjs());
  ForEachIndex(*aSorvane.TObjs(), [&](TIdxData& r) {
    if (r.RefObj() || !r.ObjCreated() || later.contains(&r)) return;
    header.Write();
    r.DropDependDef();
  });
  header.Close();
}

void CreateIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  TPassHeader header(exec, "/* Create index... */");
  ForEachIndex(*aSorvane.MObjs(), [&](TIdxData& m) {
    // An index written inline by a MySQL CREATE TABLE is created already.
    if (m.ObjCreated()) return;
    header.Write();
    m.CreateDependDef();
    if (m.RefObj()) m.MadeAnew = true;
    ClusterOn(exec, m, nullptr);
    if (!m.Active)
      exec.Add("ALTER INDEX " + m.QuoteIdent(m.ObjName()) + " INACTIVE", TStatType::stStatement, m.ObjName(),
               TDbObject::dboIndex, TDbOperation::odbAlter);
    if (Descriptions(aSorvane) && !m.Description().empty()) exec.AddDescription(&m);
  });
  header.Close();
  // The indexes a foreign key needed when the others were dropped.
  const std::unordered_set<TIdxData*> later = IndexesForeignKeysNeed(*aSorvane.TObjs());
  if (later.empty()) return;
  ForEachIndex(*aSorvane.TObjs(), [&](TIdxData& r) {
    if (!later.contains(&r) || r.RefObj() || !r.ObjCreated()) return;
    exec.Add("ALTER TABLE " + r.QuoteIdent(r.TblName) + " DROP INDEX IF EXISTS " + r.QuoteIdent(r.ObjName()),
             TStatType::stStatement, r.ObjName(), TDbObject::dboIndex, TDbOperation::odbDrop);
    r.SetObjCreated(false);
  });
}

namespace {

// Whether a master index has nothing to alter, as far as the pass can tell
// before it writes anything.
struct TIdxQuiet {
  const TIdxData* Obj = nullptr;
  bool Quiet = false;
};

// An index that its counterpart, its own alone, equals in its texts, its
// activity and, where they are compared, its description. Column lists kept
// sorted may still settle when read, and are left to the pass.
bool NothingToAlter(const TIdxData& m, bool aDescriptions) {
  const auto* r = ObjAs<const TIdxData>(m.RefObj());
  return r && r->RefObj() == &m && !r->HasRefsToMe() && !m.Flds.Sorted() && !r->Flds.Sorted() &&
         m.Active == r->Active && (!aDescriptions || m.Description() == r->Description()) && m.SameTextsAs(*r);
}

// The target's foreign keys that stay, by their table, found once when an
// index of a table that may have one is made anew.
class TKeptForeignKeys {
 public:
  explicit TKeptForeignKeys(TObjs& aTarget) : fTarget(aTarget) {}
  // Whether a foreign key that stays on r's table begins with r's columns
  // and no other index or key of the table that stays begins so.
  bool Need(const TIdxData& r) {
    if (!fFound) Find();
    const auto at = fKeys.find(r.TblName.str());
    if (at == fKeys.end()) return false;
    for (const TCtrData* fk : at->second) {
      if (fk->ctType() != TConstraintType::ctFKey || !Begins(r.Flds, fk->Flds)) continue;
      bool served = false;
      for (const TCtrData* k : at->second)
        served = served || ((k->ctType() == TConstraintType::ctPKey || k->ctType() == TConstraintType::ctUnique) &&
                            Begins(k->Flds, fk->Flds));
      if (const auto others = fIndexes.find(r.TblName.str()); others != fIndexes.end())
        for (const TIdxData* idx : others->second)
          served = served || (idx != &r && Begins(idx->Flds, fk->Flds));
      if (!served) return true;
    }
    return false;
  }

 private:
  static bool Begins(const TOwnedNamedList<TFldData>& aIndex, const TOwnedNamedList<TFldData>& aColumns) {
    if (aIndex.Count() < aColumns.Count() || aColumns.Empty()) return false;
    for (int i = 0; i < aColumns.Count(); ++i)
      if (!SameText(aIndex.Names(i), aColumns.Names(i))) return false;
    return true;
  }
  void Find() {
    fFound = true;
    for (const auto& entry : fTarget.Ctr)
      if (const TCtrData* k = entry.Obj.get(); k && k->ObjCreated()) fKeys[k->TblName()].push_back(k);
    for (const auto& entry : fTarget.Idx)
      if (const TIdxData* idx = entry.Obj.get(); idx && idx->ObjCreated() && !idx->CompExclude)
        fIndexes[idx->TblName.str()].push_back(idx);
  }

  TObjs& fTarget;
  bool fFound = false;
  std::unordered_map<std::string, std::vector<const TCtrData*>> fKeys;
  std::unordered_map<std::string, std::vector<const TIdxData*>> fIndexes;
};

}  // namespace

void AlterIndexes(TSorvane& aSorvane) {
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  TPassHeader header(exec, "/* Alter index (Drop, Create)... */");
  const bool descriptions = Descriptions(aSorvane);
  auto& list = aSorvane.MObjs()->Idx;
  // Altering an index changes no other's texts, and an index paired alone
  // has its activity written by its own pair only: the indexes with
  // nothing to alter are found first. Comparing the texts of a pair takes
  // some hundreds of instructions.
  constexpr std::size_t kIndexesWorthAThread = 4096;
  const TScratchVector<TIdxQuiet> quiet = FindPerEntry<TIdxQuiet>(
      list,
      [descriptions](const TIdxData& m, TIdxQuiet& aFinding) {
        aFinding.Quiet = m.CompExclude || NothingToAlter(m, descriptions);
      },
      kIndexesWorthAThread);
  TKeptForeignKeys keptKeys(*aSorvane.TObjs());
  auto alter = [&](TIdxData& m) {
    auto* r = ObjAs<TIdxData>(m.RefObj());
    if (!r) return;
    // Made anew with the master's definition: dropping it again would fail.
    if (m.MadeAnew) {
      m.MadeAnew = false;
      return;
    }
    // SQL Server gives names and keywords back in its own letter case (other
    // servers that ignore the case of names keep the text's own).
    auto sameDefs = [&m, r] {
      const std::string mine = m.Def();
      const std::string theirs = r->Def();
      return r->DatabaseType() == dbMSSQL ? SameText(mine, theirs) : mine == theirs;
    };
    const bool same = m.SameTextsAs(*r) || sameDefs();
    if (same) {
      if (m.Active != r->Active) {
        header.Write();
        exec.Add("ALTER INDEX " + m.ObjFullName() + (m.Active ? " ACTIVE" : " INACTIVE"), TStatType::stStatement,
                 m.ObjName(), TDbObject::dboIndex, TDbOperation::odbAlter);
        r->Active = m.Active;
      }
      if (m.Clustered != r->Clustered) header.Write();
      ClusterOn(exec, m, r);
    } else if (IdxRenderOf(m).RedefineDef && r->ObjName() == m.ObjName() && r->TblName == m.TblName &&
               keptKeys.Need(*r)) {
      header.Write();
      exec.Add(IdxRenderOf(m).RedefineDef(m), TStatType::stStatement, m.ObjName(), TDbObject::dboIndex,
               TDbOperation::odbAlter);
      r->SetObjCreated(false);
      m.SetObjCreated(true);
    } else {
      header.Write();
      r->DropDependDef();
      m.CreateDependDef();
      ClusterOn(exec, m, nullptr);
    }
    if (descriptions && m.Description() != r->Description()) exec.AddDescription(&m);
  };
  for (int i = 0; i < list.Count(); ++i) {
    TIdxData* m = list[i];
    const std::size_t at = static_cast<std::size_t>(i);
    if ((at < quiet.size() && quiet[at].Obj == m && quiet[at].Quiet) || !m || m->CompExclude) continue;
    alter(*m);
  }
  header.Close();
}

}  // namespace qor
