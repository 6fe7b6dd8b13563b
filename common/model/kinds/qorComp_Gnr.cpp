// Generators and sequences: an InterBase/Firebird generator, an Oracle,
// PostgreSQL or MS SQL Server sequence, or the identity sequence of a column.
#include "model/kinds/qorComp_Gnr.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "model/compare/qorComparePasses.h"
#include "model/kinds/qorCompColumn.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"
#include "model/compare/qorSorvane.h"

namespace qor {

namespace {

const char* const kNoMaxValue = "999999999999999999999999999";

}  // namespace

TGnrData::TGnrData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs, TObjClass::ocGnr) {
  SetObjType(TDbObject::dboGenerator);
  if (ObjAs<TFldData>(aOwnObj) == nullptr) {
    fData = std::make_unique<TFldData>(aObjs, nullptr);
    fData->OwnObj = this;
  }
}

TGnrData::~TGnrData() = default;

void TGnrData::SetMaxValue(const std::string& aValue) {
  if (aValue == kNoMaxValue) {
    fMaxValue.clear();
    NoMaxValue = true;
  } else {
    fMaxValue = aValue;
  }
}

void TGnrData::SetCache(const std::string& aValue) {
  if (aValue == "0") {
    fCache.clear();
    SetNoCache(true);
  } else {
    fCache = aValue;
  }
}

void TGnrData::SetNoCache(bool aValue) {
  fNoCache = aValue;
  if (aValue) fCache.clear();
}

// ---- SQL texts ----------------------------------------------------------------------

std::string TGnrData::Def() const { return DefWith(true); }

std::string TGnrData::DefWith(bool aOwned) const {
  if (const TGnrRender& render = GnrRenderOf(DatabaseType()); render.Def) return render.Def(*this, aOwned);
  return "CREATE GENERATOR " + QuoteIdent(ObjName());
}

std::string TGnrData::CreateDef() const {
  if (!GnrRenderOf(DatabaseType()).ColumnOwned || CompExclude) return TDbObj::CreateDef();
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
  return DefWith(false);
}

std::string TGnrData::OwnedByDef() const {
  return "ALTER SEQUENCE " + ObjFullName() + " OWNED BY " + (OwnedBy.empty() ? std::string("NONE") : OwnedBy);
}

std::string TGnrData::DropDef() const {
  const TGnrRender& render = GnrRenderOf(DatabaseType());
  return render.DropDef ? render.DropDef(*this) : std::string();
}

std::string TGnrData::ParamDef() const {
  const TGnrRender& render = GnrRenderOf(DatabaseType());
  return render.ParamDef ? render.ParamDef(*this) : std::string();
}

std::string SequenceDropDef(const TGnrData& aGnr) { return "DROP SEQUENCE " + aGnr.ObjFullName(); }

const TGnrRender& GnrRenderOf(TDatabaseType aType) {
  static constexpr TGnrRender kOtherGnrRender{};
  static const TDialectRenders<TGnrRender> kRenders(
      {&kIBGnrRender, &kOracleGnrRender, &kMSSQLGnrRender, &kPGGnrRender, &kDB2GnrRender}, kOtherGnrRender);
  return kRenders[aType];
}

// ---- compare passes -----------------------------------------------------------------

namespace {

// The header comment of the create and drop passes by target type; none for
// targets that keep no generators or sequences of their own.
std::string Header(TDatabaseType aTarget, const char* aVerb) {
  const char* noun = GnrRenderOf(aTarget).PassNoun;
  return noun ? std::string("/* ") + aVerb + " " + noun + "... */" : std::string();
}

// Writes the pass's header before its first object and, when the pass wrote
// anything, its closing line.
class TPassFrame {
 public:
  TPassFrame(TCustomSQLExec& aExec, std::string aHeader)
      : fExec(aExec), fHeader(std::move(aHeader)), fStart(aExec.StatementsCount()) {}
  void Take() {
    if (fTaken) return;
    fTaken = true;
    if (!fHeader.empty()) fExec.AddComment(fHeader);
  }
  void Close() {
    if (fExec.StatementsCount() != fStart) fExec.AddComment("\r\n");
  }

 private:
  TCustomSQLExec& fExec;
  std::string fHeader;
  int fStart;
  bool fTaken = false;
};

}  // namespace

void CreateGenerators(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  TPassFrame frame(exec, Header(s.TObjs()->DatabaseType(), "Create"));
  // The generators are written directly, not in dependency order, and stay
  // marked as not created; PostgreSQL sequences, which this pass writes
  // before the tables whose defaults call them, are marked created.
  const bool pg = GnrRenderOf(s.TObjs()->DatabaseType()).ColumnOwned;
  // A sequence of the master that a serial column of the target owns
  // stands already: the column's alteration leaves it to the master.
  std::optional<std::unordered_set<std::string>> owned;
  ForEachOf<TGnrData>(s.MObjs()->Gnr, [&](TGnrData& g) {
    if (g.CompExclude || g.RefObj() || g.ObjCreated()) return;
    if (pg) {
      if (!owned) owned = PGSerialSequences(*s.TObjs());
      if (owned->contains(QualifiedName(g.Schema(), g.ObjName()))) {
        g.SetObjCreated(true);
        return;
      }
    }
    frame.Take();
    exec.Add(g.CreateDef(), TStatType::stStatement, g.ObjName(), TDbObject::dboGenerator, TDbOperation::odbCreate);
    g.NoteMade();
    if (pg) g.SetObjCreated(true);
    if (Descriptions(s) && !g.Description().empty()) exec.AddDescription(&g);
  });
  frame.Close();
}

void OwnSequences(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  // A new sequence was created without its owner, a column of a table that
  // may not have existed yet; now that the tables stand it is tied to it.
  ForEachOf<TGnrData>(s.MObjs()->Gnr, [&](TGnrData& g) {
    if (g.CompExclude || g.RefObj() || g.OwnedBy.empty()) return;
    exec.Add(g.OwnedByDef(), TStatType::stStatement, g.ObjName(), TDbObject::dboGenerator, TDbOperation::odbAlter);
  });
}

void AlterGenerators(TSorvane& s) {
  TCustomSQLExec& exec = *s.SQLExec();
  const TGnrRender& render = GnrRenderOf(s.TObjs()->DatabaseType());
  ForEachOf<TGnrData>(s.MObjs()->Gnr, [&](TGnrData& m) {
    auto* t = ObjAs<TGnrData>(m.RefObj());
    if (!t) return;
    if (render.AltersSequences) AlterSequence(s, m, *t);
    if (render.ColumnOwned && m.OwnedBy != t->OwnedBy) {
      exec.Add(m.OwnedByDef(), TStatType::stStatement, m.ObjName(), TDbObject::dboGenerator, TDbOperation::odbAlter);
      t->OwnedBy = m.OwnedBy;
    }
    if (Descriptions(s) && m.Description() != t->Description()) exec.AddDescription(&m);
  });
}

void AlterSequence(TSorvane& s, TGnrData& M, TGnrData& T) {
  const TGnrRender& render = GnrRenderOf(s.TObjs()->DatabaseType());
  if (render.Alter) {
    render.Alter(s, M, T);
    return;
  }
  TCustomSQLExec& exec = *s.SQLExec();
  const std::string no = std::string(" ") + std::string(render.NoWord);
  auto alter = [&](const std::string& aClause) {
    exec.Add("ALTER SEQUENCE " + M.ObjFullName() + aClause, TStatType::stStatement, M.ObjName(),
             TDbObject::dboGenerator, TDbOperation::odbAlter);
  };
  // A step not written is the server's default of 1.
  auto step = [](const TGnrData& g) { return g.IncrementBy.empty() ? std::string("1") : g.IncrementBy; };
  if (step(M) != step(T)) alter(" increment by " + step(M));
  if (!M.MaxValue().empty() && M.MaxValue() != T.MaxValue()) alter(" maxvalue " + M.MaxValue());
  if (M.Cycle != T.Cycle) alter(M.Cycle ? " cycle" : no + "cycle");
  if (M.Order != T.Order) alter(M.Order ? " order" : no + "order");
  if (M.NoCache() && !T.NoCache())
    alter(no + "cache");
  else if (!M.Cache().empty() && M.Cache() != T.Cache())
    alter(" cache " + M.Cache());
}

void DropGenerators(TSorvane& s) {
  TPassFrame frame(*s.SQLExec(), Header(s.TObjs()->DatabaseType(), "Drop"));
  ForEachOf<TGnrData>(s.TObjs()->Gnr, [&](TGnrData& g) {
    if (g.CompExclude || g.RefObj() || !g.ObjCreated()) return;
    frame.Take();
    g.DropDependDef();
  });
  frame.Close();
}

}  // namespace qor
