// The benchmark's schema generator: tables written as isql extracts them
// (keys inline, foreign keys added at the end), views and procedures between.
#include "schema_gen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qor::bench {

namespace {

// SplitMix64: the same numbers on every platform and library, unlike the
// standard distributions.
class TRandom {
 public:
  explicit TRandom(std::uint64_t aSeed) : fState(aSeed) {}
  std::uint64_t Next() {
    std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int aLimit) { return static_cast<int>(Next() % static_cast<std::uint64_t>(aLimit)); }

 private:
  std::uint64_t fState;
};

struct TColumnKind {
  const char* Name;
  const char* Type;
  const char* Default;  // empty: none
  bool NotNull;
};

// Ten columns of a table are drawn from these, after ID and PARENT_ID.
constexpr std::array<TColumnKind, 20> kColumns{{
    {"CODE", "VARCHAR(20)", "", true},
    {"NAME", "VARCHAR(80)", "", false},
    {"TITLE", "VARCHAR(120)", "''", false},
    {"AMOUNT", "NUMERIC(15,2)", "0", true},
    {"RATE", "DECIMAL(9,4)", "", false},
    {"QTY", "SMALLINT", "1", true},
    {"TOTAL", "BIGINT", "", false},
    {"CREATED_AT", "TIMESTAMP", "CURRENT_TIMESTAMP", false},
    {"DUE_DATE", "DATE", "", false},
    {"START_TIME", "TIME", "", false},
    {"STATUS", "CHAR(1)", "'N'", true},
    {"SCORE", "DOUBLE PRECISION", "", false},
    {"WEIGHT", "FLOAT", "", false},
    {"NOTE", "BLOB SUB_TYPE TEXT", "", false},
    {"PAYLOAD", "BLOB SUB_TYPE BINARY", "", false},
    {"IS_ACTIVE", "SMALLINT", "1", true},
    {"COUNTRY", "CHAR(2)", "'DE'", false},
    {"EMAIL", "VARCHAR(254)", "", false},
    {"VERSION_NO", "INTEGER", "0", true},
    {"PRICE", "NUMERIC(18,4)", "", false},
}};

constexpr std::array<const char*, 16> kWords{{"CUSTOMER", "ORDER", "INVOICE", "ARTICLE", "STOCK", "PAYMENT",
                                              "SHIPMENT", "ACCOUNT", "LEDGER", "CONTRACT", "PROJECT", "TASK",
                                              "EMPLOYEE", "BRANCH", "TARIFF", "DOCUMENT"}};

struct TColumn {
  std::string Name, Type, Default;
  bool NotNull = false;
};

struct TTable {
  std::string Name;
  std::vector<TColumn> Columns;  // ID and PARENT_ID first
  int Parent = -1;               // the table the foreign key refers to
  std::string Index1, Index2;    // column lists of the two indexes
  bool Descending = false;
};

std::string Number(int aValue) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", aValue);
  return buf;
}

TTable MakeTable(TRandom& aRandom, int aIndex) {
  TTable t;
  t.Name = std::string(kWords[aRandom.Below(static_cast<int>(kWords.size()))]) + "_" + Number(aIndex);
  t.Columns.push_back({"ID", "INTEGER", "", true});
  t.Columns.push_back({"PARENT_ID", "INTEGER", "", false});
  std::array<bool, kColumns.size()> used{};
  while (t.Columns.size() < 12) {
    const int k = aRandom.Below(static_cast<int>(kColumns.size()));
    if (used[k]) continue;
    used[k] = true;
    const TColumnKind& c = kColumns[k];
    t.Columns.push_back({c.Name, c.Type, c.Default, c.NotNull});
  }
  t.Parent = aIndex == 0 ? -1 : aIndex - 1 - aRandom.Below(std::min(aIndex, 50));
  t.Index1 = t.Columns[2].Name;
  t.Index2 = t.Columns[3].Name + ", " + t.Columns[4].Name;
  t.Descending = aRandom.Below(4) == 0;
  return t;
}

// One table in ten differs in the target, in one of five ways.
void ChangeForTarget(TTable& aTable, int aIndex) {
  switch ((aIndex / 10) % 5) {
    case 0:  // the master has a column more
      aTable.Columns.pop_back();
      break;
    case 1:  // a type differs
      aTable.Columns[5].Type = aTable.Columns[5].Type == "VARCHAR(40)" ? "VARCHAR(50)" : "VARCHAR(40)";
      break;
    case 2:  // a default and a NOT NULL differ
      aTable.Columns[6].Default = aTable.Columns[6].Default.empty() ? "NULL" : "";
      aTable.Columns[7].NotNull = !aTable.Columns[7].NotNull;
      break;
    case 3:  // an index has other columns
      aTable.Index2 = aTable.Columns[4].Name;
      break;
    default:  // the target has a column more
      aTable.Columns.push_back({"OLD_VALUE", "VARCHAR(30)", "", false});
      break;
  }
}

void WriteTable(std::string& out, const TTable& t) {
  out += "CREATE TABLE " + t.Name + " (\n";
  for (const TColumn& c : t.Columns) {
    out += "  " + c.Name + " " + c.Type;
    if (!c.Default.empty()) out += " DEFAULT " + c.Default;
    if (c.NotNull) out += " NOT NULL";
    out += ",\n";
  }
  out += "  CONSTRAINT PK_" + t.Name + " PRIMARY KEY (ID)\n);\n\n";
  out += "CREATE INDEX IX_" + t.Name + "_1 ON " + t.Name + " (" + t.Index1 + ");\n";
  out += std::string("CREATE ") + (t.Descending ? "DESCENDING " : "") + "INDEX IX_" + t.Name + "_2 ON " + t.Name +
         " (" + t.Index2 + ");\n\n";
}

void WriteView(std::string& out, const TTable& t, const TTable& aParent) {
  out += "CREATE VIEW V_" + t.Name + " (ID, " + t.Columns[2].Name + ", PARENT_" + aParent.Columns[2].Name +
         ") AS\n  SELECT A.ID, A." + t.Columns[2].Name + ", B." + aParent.Columns[2].Name + "\n  FROM " + t.Name +
         " A\n  JOIN " + aParent.Name + " B ON B.ID = A.PARENT_ID;\n\n";
}

void WriteProcedure(std::string& out, const TTable& t) {
  out += "SET TERM ^ ;\nCREATE PROCEDURE P_" + t.Name +
         " (A_PARENT INTEGER)\nRETURNS (CNT INTEGER)\nAS\nBEGIN\n  SELECT COUNT(*) FROM " + t.Name +
         "\n    WHERE PARENT_ID = :A_PARENT\n    INTO :CNT;\n  SUSPEND;\nEND^\nSET TERM ; ^\n\n";
}

std::string WriteScript(const std::vector<TTable>& aTables) {
  std::string out = "SET SQL DIALECT 3;\n\n";
  out.reserve(aTables.size() * 1200);
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    const TTable& t = aTables[i];
    WriteTable(out, t);
    if (t.Parent >= 0 && i % 10 == 4) WriteView(out, t, aTables[t.Parent]);
    if (i % 10 == 7) WriteProcedure(out, t);
  }
  for (const TTable& t : aTables)
    if (t.Parent >= 0)
      out += "ALTER TABLE " + t.Name + " ADD CONSTRAINT FK_" + t.Name + " FOREIGN KEY (PARENT_ID) REFERENCES " +
             aTables[t.Parent].Name + " (ID);\n";
  return out;
}

}  // namespace

TSchemaPair GenerateFirebirdPair(int aTables, std::uint64_t aSeed) {
  TRandom random(aSeed);
  std::vector<TTable> tables;
  tables.reserve(aTables);
  for (int i = 0; i < aTables; ++i) tables.push_back(MakeTable(random, i));
  TSchemaPair pair;
  pair.Master = WriteScript(tables);
  for (int i = 3; i < aTables; i += 10) ChangeForTarget(tables[i], i);
  pair.Target = WriteScript(tables);
  return pair;
}

namespace {

std::string WideScript(int aColumns, bool aMaster) {
  std::string out = "SET SQL DIALECT 3;\n\nCREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) DEFAULT 0;\n\nCREATE TABLE WIDE (\n";
  const int columns = aMaster ? aColumns : aColumns - 1;
  for (int i = 0; i < columns; ++i) out += "  C" + Number(i) + " D_AMOUNT" + (i + 1 < columns ? ",\n" : "\n");
  out += ");\n\n";
  if (!aMaster) return out;
  out += "CREATE VIEW V_WIDE AS\n  SELECT ";
  for (int i = 0; i < columns; ++i) out += (i ? ", C" : "C") + Number(i);
  out += "\n  FROM WIDE;\n";
  return out;
}

std::string GrantScript(int aTables, bool aMaster) {
  std::string out = "SET SQL DIALECT 3;\n\n";
  for (int i = 0; i < aTables; ++i)
    out += "CREATE TABLE T" + Number(i) + " (ID INTEGER NOT NULL, NAME VARCHAR(40));\n";
  out += "\n";
  for (int i = 0; i < aTables; ++i) {
    if (!aMaster && i % 10 == 3) continue;
    const std::string user = "USER_" + std::to_string(i % 7);
    out += "GRANT SELECT ON T" + Number(i) + " TO " + user + ";\n";
    out += "GRANT UPDATE (NAME) ON T" + Number(i) + " TO " + user + ";\n";
  }
  return out;
}

}  // namespace

TSchemaPair GenerateShapePair(const std::string& aShape, int aCount) {
  TSchemaPair pair;
  if (aShape == "wide") {
    pair.Master = WideScript(aCount, true);
    pair.Target = WideScript(aCount, false);
  } else if (aShape == "grants") {
    pair.Master = GrantScript(aCount, true);
    pair.Target = GrantScript(aCount, false);
  }
  return pair;
}

}  // namespace qor::bench
