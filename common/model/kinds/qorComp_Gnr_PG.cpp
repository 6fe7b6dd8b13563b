// The PostgreSQL sequence: its data type, its options as the server holds
// them, its owning column, and one alteration for all the options that
// differ.
#include "model/kinds/qorComp_Gnr.h"

#include <charconv>
#include <string>
#include <vector>

#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Render.h"
#include "model/objects/qorCompObj.h"

namespace qor {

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

// A sequence owned by a column goes with the column's table when that is
// dropped first.
std::string PGGnrDropDef(const TGnrData& g) {
  return (g.OwnedBy.empty() ? "DROP SEQUENCE " : "DROP SEQUENCE IF EXISTS ") + g.ObjFullName();
}

std::string PGGnrDef(const TGnrData& g, bool aOwned) {
  std::string s = std::string("CREATE ") + (g.Temporary ? "TEMPORARY " : "") + "SEQUENCE " + g.ObjFullName();
  // Without it the sequence would be a bigint one.
  if (const TFldData* fld = g.FldData(); fld && fld->FieldType != TDBFieldType::iftUnknown)
    s += " AS " + PGSequenceType(g);
  if (!g.IncrementBy.empty()) s += " INCREMENT BY " + g.IncrementBy;
  if (!g.MinValue.empty()) s += " MINVALUE " + g.MinValue;
  if (!g.MaxValue().empty()) s += " MAXVALUE " + g.MaxValue();
  if (!g.StartWith.empty()) s += " START WITH " + g.StartWith;
  if (!g.Cache().empty()) s += " CACHE " + g.Cache();
  if (g.Cycle) s += " CYCLE";
  if (!g.OwnedBy.empty() && aOwned) s += " OWNED BY " + g.OwnedBy;
  return s;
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

std::string PGSequenceIntoBounds(const TGnrData* M, const std::string& aMType, const TGnrData* T,
                                 const std::string& aTType, const std::string& aSeq) {
  const TPGSequenceValues m(M, aMType), t(T, aTType);
  const auto number = [](const std::string& aText) {
    long long value = 0;
    std::from_chars(aText.data(), aText.data() + aText.size(), value);
    return value;
  };
  const bool down = Descending(m.Increment);
  if (down ? number(m.Max) >= number(t.Max) : number(m.Min) <= number(t.Min)) return {};
  // A sequence never called has its start as its last value.
  return "SELECT pg_catalog.setval(" + aSeq + ", " + m.Start +
         ", false) WHERE coalesce(pg_catalog.pg_sequence_last_value(" + aSeq + "::regclass), " + t.Start + ") " +
         (down ? "> " + m.Max : "< " + m.Min);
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

constinit const TGnrRender kPGGnrRender{
    .Type = TDatabaseType::dbPostgreSQL,
    .Def = &PGGnrDef,
    .DropDef = &PGGnrDropDef,
    .PassNoun = "sequence",
    .ColumnOwned = true,
    .AltersSequences = true,
    .Alter = &AlterPGSequence,
};

}  // namespace qor
