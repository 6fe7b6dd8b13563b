// Table constraints of every dialect: primary, unique and foreign keys,
// checks, column defaults, not-null constraints and column references. The
// texts ask the dialect's record (qorComp_Ctr_<dialect>.cpp) once for what
// the dialect writes of its own.
#include "model/kinds/qorComp_Ctr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <typeinfo>
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"
#include "model/dialects/qorPGForms.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/dialects/qorDialect.h"
#include "model/compare/qorSorvane.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

using enum TConstraintType;

namespace {

// The shared form whole: the types without texts of their own.
constexpr TCtrRender kOtherCtrRender{};

}  // namespace

const TCtrRender& CtrRenderOf(const TCtrData& aCtr) {
  static const TDialectRenders<TCtrRender> kRenders(
      {&kIBCtrRender, &kASACtrRender, &kMySQLCtrRender, &kOracleCtrRender, &kPGCtrRender}, kOtherCtrRender);
  return kRenders[aCtr.DatabaseType()];
}

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocCtr) {
  SetctType(TConstraintType::ctFKey);
  SetObjType(TDbObject::dboConstraint);
}

TCtrData::~TCtrData() = default;

void TCtrData::SetctType(TConstraintType aValue) {
  fCtType = aValue;
  switch (aValue) {
    case TConstraintType::ctPKey: SetObjType(TDbObject::dboPKey); break;
    case TConstraintType::ctUnique: SetObjType(TDbObject::dboUnique); break;
    case TConstraintType::ctFKey: SetObjType(TDbObject::dboFKey); break;
    case TConstraintType::ctCheck: SetObjType(TDbObject::dboCheck); break;
    case TConstraintType::ctDefault: SetObjType(TDbObject::dboDefault); break;
    case TConstraintType::ctReferences: SetObjType(TDbObject::dboReferences); break;
    case TConstraintType::ctKey:
    case TConstraintType::ctNotNull: break;
  }
}

std::string TCtrData::TableNameCase(const std::string& aValue) const {
  // Only MS SQL Server folds names, and its options say whether it does.
  if (DialectTraits(DatabaseType()).FoldsNameCase && Objs() &&
      !Objs()->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers)
    return AnsiUpperCase(aValue);
  return aValue;
}

// The columns of a filed table hold its name already: a constraint on it, or
// a foreign key that refers to it, shares their text. (Foreign keys come at
// a script's end, long after the text of their tables was assigned last.)
void TCtrData::AssignTableName(TSharedText& aText, const std::string& aValue) const {
  std::string name = TableNameCase(aValue);
  if (Objs() && aText != name)
    if (const TTblData* table = Objs()->Tbl.FindObject(name); table && table->Flds.Count() > 0)
      if (const TSharedText& owner = table->Flds[0]->OwnName; owner == name) {
        aText = owner;
        return;
      }
  aText = name;
}

void TCtrData::SetTblName(const std::string& aValue) { AssignTableName(fTblName, aValue); }
void TCtrData::SetRefTblName(const std::string& aValue) { AssignTableName(fRefTblName, aValue); }
void TCtrData::SetRefSchema(const std::string& aValue) { fRefSchema = TableNameCase(aValue); }

// ---- SQL texts ----------------------------------------------------------------------

void TCtrData::AppendQuotedIdent(std::string& aOut, std::string_view Ident) const {
  if (fDialect1Key && CtrRenderOf(*this).KeyNamesBare) {
    aOut += Ident;
    return;
  }
  TDbObj::AppendQuotedIdent(aOut, Ident);
}

// The texts are appended to one string: the parsers log the text of every
// constraint they read, and the comparer writes it again for each new one.

namespace {

// The quotes of a check's condition, in every dialect that keeps one.
constexpr TSqlQuotes kCheckQuotes{"\"'`", ""};

// The quoted column names joined by ", "; a name that quotes to nothing
// adds no separator.
void AppendColumnSeq(std::string& aOut, const TCtrData& aCtr, const TOwnedNamedList<TFldData>& aFlds) {
  const std::size_t start = aOut.size();
  for (const auto& entry : aFlds) {
    if (aOut.size() != start) aOut += ", ";
    aCtr.AppendQuotedIdent(aOut, entry.Name);
  }
}

// aOpen, the quoted column names and aClose; nothing when the names give
// no text.
void AppendColumnList(std::string& aOut, const TCtrData& aCtr, const TOwnedNamedList<TFldData>& aFlds,
                      std::string_view aOpen, std::string_view aClose) {
  const std::size_t mark = aOut.size();
  aOut += aOpen;
  AppendColumnSeq(aOut, aCtr, aFlds);
  if (aOut.size() == mark + aOpen.size())
    aOut.resize(mark);
  else
    aOut += aClose;
}

const char* ActionText(TUDAction aAction) {
  switch (aAction) {
    case TUDAction::udaRestrict: return "RESTRICT";
    case TUDAction::udaCascade: return "CASCADE";
    case TUDAction::udaDefault: return "SET DEFAULT";
    case TUDAction::udaNull: return "SET NULL";
    case TUDAction::udaNoAction: break;
  }
  return "";
}

}  // namespace

std::string TCtrData::FieldsSeq() const {
  std::string s;
  AppendColumnSeq(s, *this, Flds);
  return s;
}

std::string TCtrData::RefFldsSeq() const {
  std::string s;
  AppendColumnSeq(s, *this, RefFlds);
  return s;
}

void TCtrData::AppendIndexClause(std::string& s) const {
  if (Rare().UsingIndex.empty()) return;
  const TCtrRender& render = CtrRenderOf(*this);
  if (render.IndexWordsBeforeColumns) return;
  if (render.IndexClause)
    render.IndexClause(*this, s);
  else
    s.append(" ").append(Rare().UsingIndex.str());
}

void TCtrData::AppendReferencedTable(std::string& s) const {
  const TDialectTraits& traits = DialectTraits(DatabaseType());
  switch (traits.Qualifier) {
    case TNameQualifier::Owner:
      AppendQuotedIdent(s, RefUser());
      s += ".";
      break;
    case TNameQualifier::Schema: {
      // The referenced table lives in its own schema when one was read; the
      // constraint's schema is only the likely place.
      const std::string& schema = fRefSchema.empty() && !traits.RefSchemaAsRead ? Schema() : fRefSchema.str();
      if (!schema.empty()) {
        AppendQuotedIdent(s, schema);
        s += ".";
      }
      break;
    }
    case TNameQualifier::None: break;
  }
  AppendQuotedIdent(s, fRefTblName);
}

std::string TCtrData::ConstraintDef(bool ForField) const {
  std::string s;
  AppendConstraintDef(s, ForField);
  return s;
}

void TCtrData::AppendConstraintDef(std::string& s, bool ForField) const {
  const TDatabaseType db = DatabaseType();
  const TCtrRender& render = CtrRenderOf(*this);
  if (!ObjName().empty()) {
    s += "CONSTRAINT ";
    AppendQuotedIdent(s, ObjName());
    s += " ";
  }
  switch (fCtType) {
    case ctFKey: {
      s += "FOREIGN KEY ";
      if (render.ForeignKeyHead) render.ForeignKeyHead(*this, s);
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ") REFERENCES ";
      AppendReferencedTable(s);
      AppendColumnList(s, *this, RefFlds, " (", ")");
      if (render.AfterReferences) render.AfterReferences(*this, s);
      if (!render.WritesActions || render.WritesActions(*this)) {
        if (OnUpdate != TUDAction::udaNoAction) s.append(" ON UPDATE ").append(ActionText(OnUpdate));
        if (OnDelete != TUDAction::udaNoAction) s.append(" ON DELETE ").append(ActionText(OnDelete));
      }
      if (NotForReplication) s += " NOT FOR REPLICATION";
      AppendIndexClause(s);
      if (CheckOnCommit) s += " CHECK ON COMMIT";
      break;
    }
    case ctCheck:
      if (Exclusion) {
        s.append("EXCLUDE ").append(Body());
        break;
      }
      s += "CHECK";
      if (NotForReplication) s += " NOT FOR REPLICATION";
      // A condition the server gave back bare (one function call, one
      // boolean column) takes the parentheses CHECK needs.
      if (!Body().empty() && Body().front() != ' ' && EnclosingParens(Body(), kCheckQuotes) == 0)
        s.append("(").append(Body()).append(")");
      else
        s += Body();
      if (render.AfterCheck) render.AfterCheck(*this, s);
      break;
    case ctPKey: {
      const TClusteredWords& clustering = DialectTraits(db).PrimaryKeyClustering;
      s += "PRIMARY KEY ";
      s += Clustered ? clustering.Clustered : clustering.NonClustered;
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ")";
      AppendIndexClause(s);
      break;
    }
    case ctUnique: {
      const TClusteredWords& clustering = DialectTraits(db).UniqueClustering;
      s += "UNIQUE ";
      s += Clustered ? clustering.Clustered : clustering.NonClustered;
      if (render.IndexWordsBeforeColumns && !Rare().UsingIndex.empty())
        s.append(Rare().UsingIndex.str()).append(" ");
      s += "(";
      AppendColumnSeq(s, *this, Flds);
      s += ")";
      AppendIndexClause(s);
      break;
    }
    case ctReferences:
      s += "REFERENCES ";
      AppendQuotedIdent(s, fRefTblName);
      AppendColumnList(s, *this, RefFlds, "(", ")");
      break;
    default: break;
  }
  if (DeferrableInitiallyDeferred) s += "\r\nDEFERRABLE INITIALLY DEFERRED";
  if (DialectTraits(db).TransactSQL && fCtType == ctDefault) {
    s.append("DEFAULT ").append(Body());
    // Inside its only column's definition the column goes without saying.
    if (!Flds.Empty() && !(ForField && Flds.Count() == 1)) {
      s += " FOR ";
      AppendColumnSeq(s, *this, Flds);
    }
  }
  if (render.AfterConstraint) render.AfterConstraint(*this, s);
  // A constraint without the rare part has the default storage, which
  // writes nothing.
  if (fRare.Made())
    if (const std::string space = Rare().TblSpace.Def(); !space.empty()) s.append("\r\n").append(space);
}

std::string TCtrData::TableRef() const {
  std::string s;
  AppendTableRef(s);
  return s;
}

void TCtrData::AppendTableRef(std::string& s) const {
  switch (DialectTraits(DatabaseType()).Qualifier) {
    case TNameQualifier::Owner:
      AppendQuotedIdent(s, OwnUser());
      s += ".";
      break;
    case TNameQualifier::Schema:
      if (!Schema().empty()) {
        AppendQuotedIdent(s, Schema());
        s += ".";
      }
      break;
    case TNameQualifier::None: break;
  }
  AppendQuotedIdent(s, TableNameInTarget(Objs(), fTblName.str()));
}

std::string TCtrData::Def() const {
  std::string s;
  s.reserve(128);
  s += "ALTER TABLE ";
  AppendTableRef(s);
  if (const TCtrRender& render = CtrRenderOf(*this); render.NotNullDef && fCtType == ctNotNull) {
    render.NotNullDef(*this, s);
    return s;
  }
  s += " ADD ";
  AppendConstraintDef(s, false);
  return s;
}

std::string TCtrData::DropDef() const {
  const TCtrRender& render = CtrRenderOf(*this);
  const std::string t = "ALTER TABLE " + TableRef();
  if (render.DropDef) {
    if (std::string s = render.DropDef(*this, t); !s.empty()) return s;
  } else {
    const bool named = !ObjName().empty();
    if (named || !SysName().empty()) return t + " DROP CONSTRAINT " + QuoteIdent(named ? ObjName() : SysName());
    if (render.DropUnnamedDef)
      if (std::string s = render.DropUnnamedDef(*this, t); !s.empty()) return s;
  }
  // Without a name there is nothing the server could be told to drop.
  return BlockComment("drop constraint: " + Def()) + "\r\n";
}

bool TCtrData::SameTextsAs(const TCtrData& aOther) const {
  // What few constraints carry (the rare part) is left to the texts.
  const TCtrData& o = aOther;
  if (fRare.Made() || o.fRare.Made() || fDialect1Key || o.fDialect1Key) return false;
  if (typeid(*this) != typeid(TCtrData) || typeid(o) != typeid(TCtrData) || !RenderAlike(*this, o)) return false;
  // Foreign keys leave out their actions for the target's on-disk structure.
  if (Objs()->ODSMajorVersionOfTarget() != o.Objs()->ODSMajorVersionOfTarget()) return false;
  const bool sameFlags = fCtType == o.fCtType && Match == o.Match && OnUpdate == o.OnUpdate &&
                         OnDelete == o.OnDelete && UsingDescIndex == o.UsingDescIndex &&
                         CheckOnCommit == o.CheckOnCommit && Clustered == o.Clustered && WithCheck == o.WithCheck &&
                         WithNoCheck == o.WithNoCheck && NotForReplication == o.NotForReplication &&
                         Deferrable == o.Deferrable && InitiallyDeferred == o.InitiallyDeferred &&
                         DeferrableInitiallyDeferred == o.DeferrableInitiallyDeferred && Exclusion == o.Exclusion &&
                         NoInherit == o.NoInherit;
  return sameFlags && ObjName() == o.ObjName() && fTblName == o.fTblName && Schema() == o.Schema() &&
         OwnUser() == o.OwnUser() && SysName() == o.SysName() && fRefTblName == o.fRefTblName &&
         fRefSchema.SamePair(o.fRefSchema) && Body() == o.Body() && SameNames(Flds, o.Flds) &&
         SameNames(RefFlds, o.RefFlds);
}

std::string TCtrData::GetCaption() const {
  if (!ObjName().empty()) return ObjName();
  if (!SysName().empty()) return SysName();
  return Def();
}

std::string TCtrData::ObjKeyDef() const {
  if (!ObjName().empty()) return TDbObj::ObjKeyDef();
  // An unnamed constraint pairs by its text; InterBase/Firebird keys it in
  // dialect 1 so that quoting never makes two equal constraints differ.
  fDialect1Key = true;
  std::string key = Def();
  fDialect1Key = false;
  // A check pairs with the server's rewrite of its condition where the
  // dialect knows it.
  if (const TCtrRender& render = CtrRenderOf(*this); fCtType == ctCheck && render.CheckKey)
    return render.CheckKey(key);
  return key;
}

// ---- dependency order -----------------------------------------------------------------

void TCtrData::DoBeforeCreate() {
  TDependGuard guard(fInBeforeCreate);
  if (!guard.Entered()) return;
  for (int i = 0; i < UseOf().Count(); ++i) {
    TDbObj* obj = UseOf()[i]->Obj.get();
    if (!obj) continue;
    auto* fld = ObjAs<TFldData>(obj);
    if (ObjAs<TTblData>(obj) || (fld && ObjAs<TTblData>(fld->OwnObj.get()))) obj->CreateDependDef();
  }
  // PostgreSQL checks the rows against a new check as it adds it: the
  // routines the check calls are created before it.
  if (fCtType == ctCheck && !Exclusion && DatabaseType() == TDatabaseType::dbPostgreSQL)
    PGCreateRoutinesCalledBy(*this, Body());
}

void TCtrData::DoBeforeDrop() {
  if (fCtType != ctPKey && fCtType != ctUnique) return;
  TDependGuard guard(fInBeforeDrop);
  if (!guard.Entered()) return;
  const TCtrRender& render = CtrRenderOf(*this);
  if (render.ReconnectBeforeKeyDrop)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDbObj* user = UseIn()[i]->Obj.get();
    auto* fk = ObjAs<TCtrData>(user);
    if (fk && fk->ctType() == ctFKey) fk->DropDependDef();
    if (render.KeyDropDropsViews && ObjAs<TViwData>(user) && user->ObjCreated()) user->DropDependDef();
  }
}

// ---- passes -----------------------------------------------------------------------------

namespace {

using enum TCmpObjType;

// Whether the compare set asks for constraints of this kind; defaults and
// not-null constraints follow the checks.
bool ConstraintKindCompared(const TCtrData& aCtr, TCmpObjSetType aCompared) {
  switch (aCtr.ctType()) {
    case ctPKey: return aCompared.Contains(coPrimaryKey);
    case ctUnique: return aCompared.Contains(coUnique);
    case ctFKey: return aCompared.Contains(coForeignKey);
    case ctCheck:
    case ctDefault:
    case ctNotNull: return aCompared.Contains(coCheck);
    default: return true;
  }
}

// Whether a target constraint stays, as far as the drop pass can tell
// before it drops anything.
struct TCtrStays {
  const TCtrData* Obj = nullptr;
  bool Stays = false;
};

// A constraint whose counterpart has certainly the same texts. Column lists
// kept sorted may still settle when read, and are left to the pass.
bool SameTextsAsCounterpart(const TCtrData& aCtr) {
  const auto* m = ObjAs<const TCtrData>(aCtr.RefObj());
  return m && !m->Flds.Sorted() && !m->RefFlds.Sorted() && !aCtr.Flds.Sorted() && !aCtr.RefFlds.Sorted() &&
         m->SameTextsAs(aCtr);
}

}  // namespace

namespace {

// The table of a constraint, from what it uses.
const TTblData* ConstraintTable(const TCtrData& aCtr) {
  for (int i = 0; i < aCtr.UseOf().Count(); ++i) {
    const TDbObj* obj = aCtr.UseOf()[i]->Obj.get();
    if (const auto* table = ObjAs<const TTblData>(obj)) return table;
    if (const auto* fld = ObjAs<const TFldData>(obj))
      if (const auto* owner = ObjAs<const TTblData>(fld->OwnObj.get())) return owner;
  }
  return nullptr;
}

// A key or check made on a table the target already has is refused by the
// server where the rows it holds break it: the statement (written from
// aFirst on) is named.
void MarkKeyOrCheckOnRows(TCustomSQLExec& aExec, const TCtrData& aCtr, int aFirst) {
  const char* kind = nullptr;
  switch (aCtr.ctType()) {
    case ctPKey: kind = "Primary key "; break;
    case ctUnique: kind = "Unique key "; break;
    case ctCheck: kind = "Check "; break;
    default: return;
  }
  const TTblData* table = ConstraintTable(aCtr);
  if (!table || !table->RefObj()) return;
  const std::string name = aCtr.ObjName().empty() ? "" : aCtr.QuoteIdent(aCtr.ObjName()) + " ";
  aExec.MarkRowRiskFrom(aFirst, kind + name + "of " + table->ObjFullName() +
                                    " is added: may fail where the table holds rows");
}

}  // namespace

void DropConstraints(TSorvane& aSorvane) {
  const TCmpObjSetType compared = aSorvane.CompareObjects();
  if ((compared * TCmpObjSetType{coPrimaryKey, coForeignKey, coUnique, coCheck, coCtrDefault}).Empty()) return;
  auto& list = aSorvane.TObjs()->Ctr;
  // Dropping a constraint changes no other's texts: the constraints that
  // stay whatever is dropped are found first. Comparing the texts of a pair
  // takes some hundreds of instructions.
  constexpr std::size_t kConstraintsWorthAThread = 4096;
  const TScratchVector<TCtrStays> stays = FindPerEntry<TCtrStays>(
      list,
      [compared](const TCtrData& ctr, TCtrStays& aFinding) {
        aFinding.Stays = ctr.CompExclude || !ConstraintKindCompared(ctr, compared) || SameTextsAsCounterpart(ctr);
      },
      kConstraintsWorthAThread);
  for (int i = list.Count() - 1; i >= 0; --i) {
    TCtrData* ctr = list[i];
    if (static_cast<std::size_t>(i) < stays.size() && stays[i].Obj == ctr && stays[i].Stays) continue;
    if (!ctr || ctr->CompExclude || !ConstraintKindCompared(*ctr, compared)) continue;
    if (TDbObj* master = ctr->RefObj()) {
      const auto* m = ObjAs<const TCtrData>(master);
      if ((m && m->SameTextsAs(*ctr)) || master->Def() == ctr->Def()) continue;
      if (const TCtrRender& render = CtrRenderOf(*ctr);
          m && ctr->ctType() == ctCheck && render.DropComparesCheckKeys &&
          render.CheckKey(master->Def()) == render.CheckKey(ctr->Def()))
        continue;
    }
    if (ctr->ObjCreated()) ctr->DropDependDef();
  }
}

void CreateConstraints(TSorvane& aSorvane, TConstraintTypeSet CtrTypes) {
  struct TPhase {
    TCmpObjType Guard;
    TConstraintTypeSet Kinds;
    const char* Comment;
  };
  static const TPhase phases[] = {
      {coCheck, {ctNotNull}, "/* Create check(not null)... */"},
      {coCheck, {ctDefault}, "/* Create Default... */"},
      {coPrimaryKey, {ctPKey}, "/* Create Primary Key... */"},
      {coUnique, {ctUnique}, "/* Create Unique... */"},
      {coForeignKey, {ctFKey}, "/* Create Foreign Key... */"},
      {coCheck, {ctCheck, ctNotNull}, "/* Create Check... */"},
      {coCheck, {ctDefault}, "/* Create Default... */"},
  };
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  const TCmpObjSetType compared = aSorvane.CompareObjects();
  const bool defaultsFirst = DialectTraits(aSorvane.TObjs()->DatabaseType()).DefaultConstraintsFirst;
  const bool descriptions = Descriptions(aSorvane);
  auto& list = aSorvane.MObjs()->Ctr;
  // The places and kinds of the constraints of the kinds the run creates,
  // in list order, read once for every phase: a constraint keeps its kind,
  // and creating one files or moves none. Should the list change all the
  // same, its places are read again from the place where the change shows.
  struct TPlace {
    int At;
    TConstraintType Kind;
    const TCtrData* Ctr;
  };
  std::vector<TPlace> places;
  int gathered = 0;
  auto gather = [&] {
    places.clear();
    gathered = list.Count();
    places.reserve(static_cast<std::size_t>(gathered));
    for (int i = 0; i < gathered; ++i)
      if (const TCtrData* ctr = list[i]; ctr && CtrTypes.Contains(ctr->ctType()))
        places.push_back({i, ctr->ctType(), ctr});
  };
  bool read = false;
  bool lastPhaseWrote = false;
  for (std::size_t p = 0; p < std::size(phases); ++p) {
    const TPhase& phase = phases[p];
    if (!compared.Contains(phase.Guard)) continue;
    // Defaults go first only where a new NOT NULL column may need them.
    if (p == 1 && !defaultsFirst) continue;
    bool any = false;
    // A phase of none of this run's kinds finds nothing to create.
    const TConstraintTypeSet phaseKinds = phase.Kinds * CtrTypes;
    if (phaseKinds.Empty()) continue;
    if (!std::exchange(read, true)) gather();
    for (std::size_t k = 0; k < places.size(); ++k) {
      if (!phaseKinds.Contains(places[k].Kind)) continue;
      if (list.Count() != gathered || list[places[k].At] != places[k].Ctr) {
        const int from = places[k].At;
        gather();
        // The first place of the phase's kinds from there.
        k = static_cast<std::size_t>(
            std::partition_point(places.begin(), places.end(), [from](const TPlace& c) { return c.At < from; }) -
            places.begin());
        while (k < places.size() && !phaseKinds.Contains(places[k].Kind)) ++k;
        if (k == places.size()) break;
      }
      TCtrData* ctr = list[places[k].At];
      if (ctr->CompExclude) continue;
      // The comments on constraints where the dialect's readers read them: a
      // paired constraint's changed one, a created constraint's own.
      const bool comment = descriptions && CtrRenderOf(*ctr).Comments;
      if (ctr->ObjCreated()) {
        if (auto* other = ObjAs<TCtrData>(ctr->RefObj());
            comment && other && other->Description() != ctr->Description()) {
          exec.AddDescription(ctr);
          other->SetDescription(ctr->Description());
        }
        continue;
      }
      if (!any) {
        exec.AddComment(phase.Comment);
        // InterBase/Firebird creates foreign keys on a fresh connection.
        if (phase.Kinds.Contains(ctFKey)) exec.AddReConnect();
      }
      any = true;
      const int first = exec.StatementsCount();
      ctr->CreateDependDef();
      MarkKeyOrCheckOnRows(exec, *ctr, first);
      if (comment && !ctr->Description().empty()) exec.AddDescription(ctr);
    }
    if (p == std::size(phases) - 1) lastPhaseWrote = any;
  }
  if (lastPhaseWrote) exec.AddComment("\r\n");
}

std::vector<std::string> PgExclusionIncluded(std::string_view aBody) {
  std::vector<std::string> names;
  const std::size_t at = aBody.find(" INCLUDE (");
  if (at == std::string_view::npos) return names;
  std::string name;
  bool quoted = false;
  for (std::size_t i = at + 10; i < aBody.size(); ++i) {
    const char c = aBody[i];
    if (c == '"') {
      if (quoted && i + 1 < aBody.size() && aBody[i + 1] == '"') {
        name += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && (c == ',' || c == ')')) {
      names.push_back(name);
      name.clear();
      if (c == ')') break;
    } else if (quoted || c != ' ') {
      name += c;
    }
  }
  return names;
}

}  // namespace qor
