// Generators and sequences: an InterBase/Firebird generator, an Oracle,
// PostgreSQL or MS SQL Server sequence, or the identity sequence of a column.
#include "model/kinds/qorComp_Gnr.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_set>

#include "model/compare/qorComparePasses.h"
#include "model/kinds/qorCompColumn.h"
#include "model/objects/qorCompObj.h"
#include "model/compare/qorSorvane.h"

namespace qor {

namespace {

using enum TDatabaseType;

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
  const std::string name = QuoteIdent(ObjName());
  std::string s;
  switch (DatabaseType()) {
    case dbOracle:
      s = "CREATE SEQUENCE " + (Schema().empty() ? name : QuoteIdent(Schema()) + "." + name);
      if (!MinValue.empty() && MinValue != "1") s += "\r\nminvalue " + MinValue;
      if (!fMaxValue.empty()) s += "\r\nmaxvalue " + fMaxValue;
      if (!IncrementBy.empty() && IncrementBy != "1") s += "\r\nincrement by " + IncrementBy;
      // Without it a new sequence would start over at its minimum.
      if (!StartWith.empty()) s += "\r\nstart with " + StartWith;
      if (!fCache.empty())
        s += "\r\ncache " + fCache;
      else if (fNoCache)
        s += "\r\nnocache";
      if (Order) s += "\r\norder";
      if (Cycle) s += "\r\ncycle";
      return s;
    case dbMSSQL:
      s = "CREATE SEQUENCE " + ObjFullName();
      if (fData && fData->FieldType != TDBFieldType::iftUnknown) s += "\r\n    AS " + fData->FieldTypeDef();
      if (!StartWith.empty()) s += "\r\n    START WITH " + StartWith;
      if (!IncrementBy.empty() && IncrementBy != "1") s += "\r\n    INCREMENT BY " + IncrementBy;
      if (!MinValue.empty() && MinValue != "1") s += "\r\n    MINVALUE " + MinValue;
      if (!fMaxValue.empty()) s += "\r\n    MAXVALUE " + fMaxValue;
      if (Cycle) s += "\r\n    CYCLE";
      if (!fCache.empty())
        s += "\r\n    CACHE " + fCache;
      else if (fNoCache)
        s += "\r\n    NOCACHE";
      return s;
    case dbPostgreSQL:
      s = std::string("CREATE ") + (Temporary ? "TEMPORARY " : "") + "SEQUENCE " + ObjFullName();
      // Without it the sequence would be a bigint one.
      if (fData && fData->FieldType != TDBFieldType::iftUnknown) s += " AS " + PGSequenceType(*this);
      if (!IncrementBy.empty()) s += " INCREMENT BY " + IncrementBy;
      if (!MinValue.empty()) s += " MINVALUE " + MinValue;
      if (!fMaxValue.empty()) s += " MAXVALUE " + fMaxValue;
      if (!StartWith.empty()) s += " START WITH " + StartWith;
      if (!fCache.empty()) s += " CACHE " + fCache;
      if (Cycle) s += " CYCLE";
      if (!OwnedBy.empty() && aOwned) s += " OWNED BY " + OwnedBy;
      return s;
    case dbDB2:
      // Each option the sequence has, on its own line, as db2look writes
      // them; the server's defaults stand for the rest.
      s = "CREATE SEQUENCE " + ObjFullName();
      if (fData && fData->FieldType != TDBFieldType::iftUnknown) s += " AS " + fData->FieldTypeDef();
      if (!StartWith.empty()) s += "\r\n    START WITH " + StartWith;
      if (!IncrementBy.empty()) s += "\r\n    INCREMENT BY " + IncrementBy;
      if (!NoMinValue && !MinValue.empty()) s += "\r\n    MINVALUE " + MinValue;
      if (!fMaxValue.empty()) s += "\r\n    MAXVALUE " + fMaxValue;
      s += Cycle ? "\r\n    CYCLE" : "\r\n    NO CYCLE";
      s += fNoCache || fCache.empty() ? "\r\n    NO CACHE" : "\r\n    CACHE " + fCache;
      s += Order ? "\r\n    ORDER" : "\r\n    NO ORDER";
      return s;
    default: return "CREATE GENERATOR " + name;
  }
}

std::string TGnrData::CreateDef() const {
  if (DatabaseType() != dbPostgreSQL || CompExclude) return TDbObj::CreateDef();
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
  return DefWith(false);
}

std::string TGnrData::OwnedByDef() const {
  return "ALTER SEQUENCE " + ObjFullName() + " OWNED BY " + (OwnedBy.empty() ? std::string("NONE") : OwnedBy);
}

std::string TGnrData::DropDef() const {
  switch (DatabaseType()) {
    case dbInterBase:
      // InterBase 6 and older know no DROP GENERATOR.
      if (IBserverOptions().SQLServerVersion <= TIBSQLServerVersionType::st_InterBase_6x)
        return BlockComment("Drop generator: " + QuoteIdent(ObjName())) + "\r\n" +
               "DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " + QuotedStr(ObjName());
      return "DROP GENERATOR " + QuoteIdent(ObjName());
    // A sequence owned by a column goes with the column's table when that
    // is dropped first.
    case dbPostgreSQL: return (OwnedBy.empty() ? "DROP SEQUENCE " : "DROP SEQUENCE IF EXISTS ") + ObjFullName();
    case dbOracle:
    case dbDB2: return "DROP SEQUENCE " + ObjFullName();
    default: return {};
  }
}

std::string TGnrData::ParamDef() const {
  if (DatabaseType() != dbDB2) return {};
  // An identity written without START WITH or INCREMENT BY has none of them
  // to write back: the server's defaults hold for it.
  std::string s;
  if (!StartWith.empty()) s += "START WITH " + StartWith + ", ";
  if (!IncrementBy.empty()) s += "INCREMENT BY " + IncrementBy + ", ";
  return "(" + s + (fCache.empty() ? std::string("NO CACHE") : "CACHE " + fCache) + ")";
}

// ---- compare passes -----------------------------------------------------------------

namespace {

// The header comment of the create and drop passes by target type; none for
// targets that keep no generators or sequences of their own.
std::string Header(TDatabaseType aTarget, const char* aVerb) {
  switch (aTarget) {
    case dbInterBase: return std::string("/* ") + aVerb + " generator... */";
    case dbOracle:
    case dbPostgreSQL: return std::string("/* ") + aVerb + " sequence... */";
    default: return {};
  }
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
  const bool pg = s.TObjs()->DatabaseType() == dbPostgreSQL;
  // A sequence of the master that a serial column of the target owns
  // stands already: the column's alteration leaves it to the master.
  std::optional<std::unordered_set<std::string>> owned;
  ForEachOf<TGnrData>(s.MObjs()->Gnr, [&](TGnrData& g) {
    if (g.CompExclude || g.RefObj() || g.ObjCreated()) return;
    if (pg && g.OwnedBy.empty()) {
      if (!owned) owned = PGSerialSequences(*s.TObjs());
      if (owned->contains(QualifiedName(g.Schema(), g.ObjName()))) {
        g.SetObjCreated(true);
        return;
      }
    }
    frame.Take();
    exec.Add(g.CreateDef(), TStatType::stStatement, g.ObjName(), TDbObject::dboGenerator, TDbOperation::odbCreate);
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
  const TDatabaseType target = s.TObjs()->DatabaseType();
  ForEachOf<TGnrData>(s.MObjs()->Gnr, [&](TGnrData& m) {
    auto* t = ObjAs<TGnrData>(m.RefObj());
    if (!t) return;
    if (target == dbOracle || target == dbPostgreSQL || target == dbDB2) AlterSequence(s, m, *t);
    if (target == dbPostgreSQL && m.OwnedBy != t->OwnedBy) {
      exec.Add(m.OwnedByDef(), TStatType::stStatement, m.ObjName(), TDbObject::dboGenerator, TDbOperation::odbAlter);
      t->OwnedBy = m.OwnedBy;
    }
    if (Descriptions(s) && m.Description() != t->Description()) exec.AddDescription(&m);
  });
}

namespace {

bool Descending(const std::string& aIncrement) { return !aIncrement.empty() && aIncrement[0] == '-'; }

// The options of a PostgreSQL sequence as the server holds them: what a side
// left out is what the server takes for it; no sequence at all is one
// given no options.
struct TPGSequenceValues {
  std::string Type, Increment = "1", Min, Max, Start, Cache = "1";
  bool Cycle = false;
  TPGSequenceValues(const TGnrData* g, std::string aType) : Type(std::move(aType)) {
    if (g) {
      if (!g->IncrementBy.empty()) Increment = g->IncrementBy;
      Cycle = g->Cycle;
      if (!g->NoCache() && !g->Cache().empty()) Cache = g->Cache();
    }
    const bool down = Descending(Increment);
    Min = g && !g->MinValue.empty() ? g->MinValue : down ? PGSequenceTypeMin(Type) : "1";
    Max = g && !g->MaxValue().empty() ? g->MaxValue() : down ? "-1" : PGSequenceTypeMax(Type);
    Start = g && !g->StartWith.empty() ? g->StartWith : down ? Max : Min;
  }
};

// One ALTER SEQUENCE for all the options that differ: the server checks
// them together (a new MINVALUE above the old START is refused alone).
void AlterPGSequence(TSorvane& s, TGnrData& M, TGnrData& T) {
  std::string clauses;
  for (const std::string& c : PGSequenceClauses(&M, PGSequenceType(M), &T, PGSequenceType(T))) clauses += " " + c;
  if (clauses.empty()) return;
  // The server refuses new bounds that its sequence's last value lies
  // outside of: a last value short of them moves to the new start first.
  const TPGSequenceValues m(&M, PGSequenceType(M)), t(&T, PGSequenceType(T));
  const auto number = [](const std::string& aText) {
    long long value = 0;
    std::from_chars(aText.data(), aText.data() + aText.size(), value);
    return value;
  };
  const bool down = Descending(m.Increment);
  if (down ? number(m.Max) < number(t.Max) : number(m.Min) > number(t.Min)) {
    const std::string name = M.ObjFullName();
    s.SQLExec()->Add("SELECT pg_catalog.setval(" + QuotedStr(name) + ", " + m.Start +
                         ", false) WHERE (SELECT last_value FROM " + name + ") " + (down ? "> " + m.Max : "< " + m.Min),
                     TStatType::stStatement, M.ObjName(), TDbObject::dboGenerator, TDbOperation::odbAlter);
  }
  s.SQLExec()->Add("ALTER SEQUENCE " + M.ObjFullName() + clauses, TStatType::stStatement, M.ObjName(),
                   TDbObject::dboGenerator, TDbOperation::odbAlter);
}

}  // namespace

std::vector<std::string> PGSequenceClauses(const TGnrData* M, const std::string& aMType, const TGnrData* T,
                                           const std::string& aTType) {
  const TPGSequenceValues m(M, aMType), t(T, aTType);
  const bool noMin = !M || M->MinValue.empty();
  const bool noMax = !M || M->MaxValue().empty();
  std::vector<std::string> clauses;
  if (m.Type != t.Type) clauses.push_back("as " + m.Type);
  if (m.Increment != t.Increment) clauses.push_back("increment by " + m.Increment);
  if (m.Min != t.Min) clauses.push_back(noMin ? "no minvalue" : "minvalue " + m.Min);
  if (m.Max != t.Max) clauses.push_back(noMax ? "no maxvalue" : "maxvalue " + m.Max);
  if (m.Start != t.Start) clauses.push_back("start with " + m.Start);
  if (m.Cycle != t.Cycle) clauses.push_back(m.Cycle ? "cycle" : "no cycle");
  if (m.Cache != t.Cache) clauses.push_back("cache " + m.Cache);
  return clauses;
}

std::string PGSequenceType(const TGnrData& aGnr) {
  const TFldData* fld = aGnr.FldData();
  switch (fld ? fld->FieldType : TDBFieldType::iftUnknown) {
    case TDBFieldType::iftSmallInt: return "smallint";
    case TDBFieldType::iftInteger: return "integer";
    default: return "bigint";
  }
}

std::string PGSequenceTypeMax(const std::string& aType) {
  if (aType == "smallint") return "32767";
  if (aType == "integer") return "2147483647";
  return "9223372036854775807";
}

std::string PGSequenceTypeMin(const std::string& aType) {
  if (aType == "smallint") return "-32768";
  if (aType == "integer") return "-2147483648";
  return "-9223372036854775808";
}

void AlterSequence(TSorvane& s, TGnrData& M, TGnrData& T) {
  if (s.TObjs()->DatabaseType() == dbPostgreSQL) {
    AlterPGSequence(s, M, T);
    return;
  }
  TCustomSQLExec& exec = *s.SQLExec();
  // DB2 spells the negative options apart.
  const bool db2 = s.TObjs()->DatabaseType() == dbDB2;
  auto alter = [&](const std::string& aClause) {
    exec.Add("ALTER SEQUENCE " + M.ObjFullName() + aClause, TStatType::stStatement, M.ObjName(),
             TDbObject::dboGenerator, TDbOperation::odbAlter);
  };
  if (!M.IncrementBy.empty() && M.IncrementBy != T.IncrementBy) alter(" increment by " + M.IncrementBy);
  if (!M.MaxValue().empty() && M.MaxValue() != T.MaxValue()) alter(" maxvalue " + M.MaxValue());
  if (M.Cycle != T.Cycle) alter(M.Cycle ? " cycle" : db2 ? " no cycle" : " nocycle");
  if (M.Order != T.Order) alter(M.Order ? " order" : db2 ? " no order" : " noorder");
  if (M.NoCache() && !T.NoCache())
    alter(db2 ? " no cache" : " nocache");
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
