// The benchmark's schema generator: tables written as isql extracts them
// (keys inline, foreign keys added at the end), views and procedures between.
#include "schema_gen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>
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

namespace {

using TScriptWriter = std::string (*)(const std::vector<TTable>&);

TSchemaPair GeneratePair(int aTables, std::uint64_t aSeed, TScriptWriter aWrite) {
  TRandom random(aSeed);
  std::vector<TTable> tables;
  tables.reserve(aTables);
  for (int i = 0; i < aTables; ++i) tables.push_back(MakeTable(random, i));
  TSchemaPair pair;
  pair.Master = aWrite(tables);
  for (int i = 3; i < aTables; i += 10) ChangeForTarget(tables[i], i);
  pair.Target = aWrite(tables);
  return pair;
}

// ---- the other dialects' forms ----

std::string Lower(std::string aText) {
  for (char& c : aText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return aText;
}

// A generator type split into its name and its arguments: "VARCHAR(40)" is
// "VARCHAR" and "40", "NUMERIC(15,2)" is "NUMERIC" and "15,2".
struct TTypeParts {
  std::string Name, Args;
};

TTypeParts SplitType(const std::string& aType) {
  const std::size_t open = aType.find('(');
  if (open == std::string::npos) return {aType, ""};
  return {aType.substr(0, open), aType.substr(open + 1, aType.size() - open - 2)};
}

enum class TForm { Pg, MySQL, MSSQL, Oracle, Asa, DB2 };

// The type as the dialect's tool writes it.
std::string TypeIn(TForm aForm, const std::string& aType) {
  const auto [name, args] = SplitType(aType);
  struct TRow {
    const char* Name;
    std::array<const char*, 6> In;  // Pg, MySQL, MSSQL, Oracle, Asa, DB2; "%" stands for the arguments
  };
  static constexpr TRow kRows[] = {
      {"INTEGER", {"integer", "int(11)", "[int]", "NUMBER(10,0)", "integer", "INTEGER"}},
      {"VARCHAR", {"character varying(%)", "varchar(%)", "[varchar](%)", "VARCHAR2(%)", "varchar(%)", "VARCHAR(% OCTETS)"}},
      {"NUMERIC", {"numeric(%)", "decimal(%)", "[numeric](%)", "NUMBER(%)", "numeric(%)", "DECIMAL(%)"}},
      {"DECIMAL", {"numeric(%)", "decimal(%)", "[decimal](%)", "NUMBER(%)", "decimal(%)", "DECIMAL(%)"}},
      {"SMALLINT", {"smallint", "smallint(6)", "[smallint]", "NUMBER(5,0)", "smallint", "SMALLINT"}},
      {"BIGINT", {"bigint", "bigint(20)", "[bigint]", "NUMBER(19,0)", "bigint", "BIGINT"}},
      {"TIMESTAMP", {"timestamp without time zone", "datetime", "[datetime2](7)", "TIMESTAMP (6)", "timestamp", "TIMESTAMP"}},
      {"DATE", {"date", "date", "[date]", "DATE", "date", "DATE"}},
      {"TIME", {"time without time zone", "time", "[time](7)", "DATE", "time", "TIME"}},
      {"CHAR", {"character(%)", "char(%)", "[char](%)", "CHAR(%)", "char(%)", "CHARACTER(% OCTETS)"}},
      {"DOUBLE PRECISION", {"double precision", "double", "[float]", "BINARY_DOUBLE", "double", "DOUBLE"}},
      {"FLOAT", {"real", "float", "[real]", "BINARY_FLOAT", "real", "REAL"}},
      {"BLOB SUB_TYPE TEXT", {"text", "text", "[varchar](max)", "CLOB", "long varchar", "CLOB(1048576 OCTETS) LOGGED NOT COMPACT"}},
      {"BLOB SUB_TYPE BINARY", {"bytea", "blob", "[varbinary](max)", "BLOB", "long binary", "BLOB(1048576) LOGGED NOT COMPACT"}},
  };
  for (const TRow& row : kRows) {
    if (name != row.Name) continue;
    std::string text = row.In[static_cast<int>(aForm)];
    if (const std::size_t at = text.find('%'); at != std::string::npos) {
      std::string a = args;
      if (aForm == TForm::MSSQL)
        if (const std::size_t comma = a.find(','); comma != std::string::npos) a.insert(comma + 1, " ");
      text.replace(at, 1, a);
    }
    return text;
  }
  return aType;
}

// The default as the dialect's tool writes it; empty for none.
std::string DefaultIn(TForm aForm, const TColumn& aColumn) {
  const std::string& d = aColumn.Default;
  if (d.empty()) return aForm == TForm::MySQL && !aColumn.NotNull ? "NULL" : "";
  const bool text = d.front() == '\'';
  const bool now = d == "CURRENT_TIMESTAMP";
  switch (aForm) {
    case TForm::Pg:
      if (d == "NULL") return "";
      if (text) return d + (SplitType(aColumn.Type).Name == "CHAR" ? "::bpchar" : "::character varying");
      return d;
    case TForm::MySQL: return now ? "current_timestamp()" : d;
    case TForm::MSSQL:
      if (d == "NULL") return "";
      return now ? "(getdate())" : text ? "(" + d + ")" : "((" + d + "))";
    case TForm::Asa:
    case TForm::DB2: return now ? "CURRENT TIMESTAMP" : d;
    case TForm::Oracle: return d;
  }
  return d;
}

// A view's three columns: the table's ID and first own column, and the
// parent's first own column.
struct TViewColumns {
  std::string Own, Parent;
};
TViewColumns ViewColumns(const TTable& t, const TTable& aParent) { return {t.Columns[2].Name, aParent.Columns[2].Name}; }

bool HasView(const std::vector<TTable>& aTables, std::size_t i) { return aTables[i].Parent >= 0 && i % 10 == 4; }

// pg_dump -s: functions first, then tables and views, each with its owner
// and comment; keys, indexes, foreign keys and grants after all of them.
std::string WritePgDump(const std::vector<TTable>& aTables) {
  std::string out =
      "--\n-- PostgreSQL database dump\n--\n\n-- Dumped from database version 15.10\n-- Dumped by pg_dump version "
      "15.10\n\nSET statement_timeout = 0;\nSET lock_timeout = 0;\nSET idle_in_transaction_session_timeout = 0;\n"
      "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n"
      "SELECT pg_catalog.set_config('search_path', '', false);\nSET check_function_bodies = false;\n"
      "SET xmloption = content;\nSET client_min_messages = warning;\nSET row_security = off;\n\n"
      "--\n-- Name: app; Type: SCHEMA; Schema: -; Owner: app_owner\n--\n\nCREATE SCHEMA app;\n\n\n"
      "ALTER SCHEMA app OWNER TO app_owner;\n\n";
  out.reserve(aTables.size() * 2400);
  auto header = [&out](const std::string& aName, const char* aType) {
    out += "--\n-- Name: " + aName + "; Type: " + aType + "; Schema: app; Owner: app_owner\n--\n\n";
  };
  for (std::size_t i = 7; i < aTables.size(); i += 10) {
    const std::string t = Lower(aTables[i].Name), f = "p_" + t + "(a_parent integer)";
    header(f, "FUNCTION");
    out += "CREATE FUNCTION app." + f +
           " RETURNS integer\n    LANGUAGE sql\n    AS $$SELECT count(*)::integer FROM app." + t +
           " WHERE parent_id = a_parent$$;\n\n\nALTER FUNCTION app." + f + " OWNER TO app_owner;\n\n";
  }
  for (const TTable& t : aTables) {
    const std::string name = Lower(t.Name);
    header(name, "TABLE");
    out += "CREATE TABLE app." + name + " (\n";
    for (std::size_t c = 0; c < t.Columns.size(); ++c) {
      const TColumn& col = t.Columns[c];
      out += "    " + Lower(col.Name) + " " + TypeIn(TForm::Pg, col.Type);
      if (const std::string d = DefaultIn(TForm::Pg, col); !d.empty()) out += " DEFAULT " + d;
      if (col.NotNull) out += " NOT NULL";
      out += c + 1 < t.Columns.size() ? ",\n" : "\n";
    }
    out += ");\n\n\nALTER TABLE app." + name + " OWNER TO app_owner;\n\n";
    header("TABLE " + name, "COMMENT");
    out += "COMMENT ON TABLE app." + name + " IS 'The " + Lower(t.Columns[2].Name) + " of each " + name + "';\n\n";
  }
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TTable& p = aTables[t.Parent];
    const TViewColumns v = ViewColumns(t, p);
    const std::string name = "v_" + Lower(t.Name);
    header(name, "VIEW");
    out += "CREATE VIEW app." + name + " AS\n SELECT a.id,\n    a." + Lower(v.Own) + ",\n    b." + Lower(v.Parent) +
           " AS parent_" + Lower(v.Parent) + "\n   FROM (app." + Lower(t.Name) + " a\n     JOIN app." + Lower(p.Name) +
           " b ON ((b.id = a.parent_id)));\n\n\nALTER TABLE app." + name + " OWNER TO app_owner;\n\n";
    header("VIEW " + name, "COMMENT");
    out += "COMMENT ON VIEW app." + name + " IS 'Each " + Lower(t.Name) + " with its parent';\n\n";
  }
  for (const TTable& t : aTables) {
    const std::string name = Lower(t.Name);
    header(name + " pk_" + name, "CONSTRAINT");
    out += "ALTER TABLE ONLY app." + name + "\n    ADD CONSTRAINT pk_" + name + " PRIMARY KEY (id);\n\n\n";
  }
  for (const TTable& t : aTables) {
    const std::string name = Lower(t.Name);
    const std::string desc = t.Descending ? " DESC" : "";
    std::string second = Lower(t.Index2);
    if (t.Descending)
      for (std::size_t at = second.find(','); at != std::string::npos; at = second.find(',', at + 6))
        second.insert(at, desc);
    header("ix_" + name + "_1", "INDEX");
    out += "CREATE INDEX ix_" + name + "_1 ON app." + name + " USING btree (" + Lower(t.Index1) + ");\n\n\n";
    header("ix_" + name + "_2", "INDEX");
    out += "CREATE INDEX ix_" + name + "_2 ON app." + name + " USING btree (" + second + desc + ");\n\n\n";
  }
  for (const TTable& t : aTables) {
    if (t.Parent < 0) continue;
    const std::string name = Lower(t.Name);
    header(name + " fk_" + name, "FK CONSTRAINT");
    out += "ALTER TABLE ONLY app." + name + "\n    ADD CONSTRAINT fk_" + name + " FOREIGN KEY (parent_id) REFERENCES app." +
           Lower(aTables[t.Parent].Name) + "(id);\n\n\n";
  }
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    const std::string name = Lower(aTables[i].Name);
    header("TABLE " + name, "ACL");
    out += "GRANT SELECT ON TABLE app." + name + " TO app_reader;\nGRANT ALL ON TABLE app." + name + " TO app_writer;\n\n\n";
    if (!HasView(aTables, i)) continue;
    header("TABLE v_" + name, "ACL");
    out += "GRANT SELECT ON TABLE app.v_" + name + " TO app_reader;\n\n\n";
  }
  out += "--\n-- PostgreSQL database dump complete\n--\n\n";
  return out;
}

// mariadb-dump -d: each table with its keys, a placeholder table for each
// view among them, and the views themselves at the end.
std::string WriteMariaDbDump(const std::vector<TTable>& aTables) {
  std::string out =
      "-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)\n--\n-- Host: localhost    "
      "Database: app\n-- ------------------------------------------------------\n-- Server version\t10.11.6-MariaDB\n\n"
      "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
      "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
      "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n/*!40101 SET NAMES utf8mb4 */;\n"
      "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\n/*!40103 SET TIME_ZONE='+00:00' */;\n"
      "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
      "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
      "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
      "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n\n";
  out.reserve(aTables.size() * 1500);
  auto q = [](const std::string& aName) { return "`" + Lower(aName) + "`"; };
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    const TTable& t = aTables[i];
    const std::string name = q(t.Name);
    out += "--\n-- Table structure for table " + name + "\n--\n\nDROP TABLE IF EXISTS " + name +
           ";\n/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
           "/*!40101 SET character_set_client = utf8 */;\nCREATE TABLE " + name + " (\n";
    for (const TColumn& col : t.Columns) {
      out += "  " + q(col.Name) + " " + TypeIn(TForm::MySQL, col.Type);
      if (col.NotNull) out += " NOT NULL";
      if (const std::string d = DefaultIn(TForm::MySQL, col); !d.empty()) out += " DEFAULT " + d;
      out += ",\n";
    }
    std::string second;
    for (std::size_t from = 0; from < t.Index2.size();) {
      const std::size_t to = std::min(t.Index2.find(", ", from), t.Index2.size());
      second += (second.empty() ? "" : ",") + q(t.Index2.substr(from, to - from));
      from = to + 2;
    }
    out += "  PRIMARY KEY (`id`),\n  KEY `ix_" + Lower(t.Name) + "_1` (" + q(t.Index1) + "),\n  KEY `ix_" +
           Lower(t.Name) + "_2` (" + second + ")";
    if (t.Parent >= 0)
      out += ",\n  KEY `fk_" + Lower(t.Name) + "` (`parent_id`),\n  CONSTRAINT `fk_" + Lower(t.Name) +
             "` FOREIGN KEY (`parent_id`) REFERENCES " + q(aTables[t.Parent].Name) + " (`id`)";
    out += "\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
           "/*!40101 SET character_set_client = @saved_cs_client */;\n\n";
    if (!HasView(aTables, i)) continue;
    const TViewColumns v = ViewColumns(t, aTables[t.Parent]);
    const std::string view = "`v_" + Lower(t.Name) + "`";
    out += "--\n-- Temporary table structure for view " + view + "\n--\n\nDROP TABLE IF EXISTS " + view +
           ";\n/*!50001 DROP VIEW IF EXISTS " + view +
           "*/;\nSET @saved_cs_client     = @@character_set_client;\nSET character_set_client = utf8;\n"
           "/*!50001 CREATE VIEW " + view + " AS SELECT\n 1 AS `id`,\n 1 AS " + q(v.Own) + ",\n 1 AS `parent_" +
           Lower(v.Parent) + "` */;\nSET character_set_client = @saved_cs_client;\n\n";
  }
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TViewColumns v = ViewColumns(t, aTables[t.Parent]);
    const std::string view = "`v_" + Lower(t.Name) + "`";
    out += "--\n-- Final view structure for view " + view + "\n--\n\n/*!50001 DROP VIEW IF EXISTS " + view +
           "*/;\n/*!50001 SET @saved_cs_client          = @@character_set_client */;\n"
           "/*!50001 SET @saved_cs_results         = @@character_set_results */;\n"
           "/*!50001 SET @saved_col_connection     = @@collation_connection */;\n"
           "/*!50001 SET character_set_client      = utf8mb3 */;\n"
           "/*!50001 SET character_set_results     = utf8mb3 */;\n"
           "/*!50001 SET collation_connection      = utf8mb3_general_ci */;\n"
           "/*!50001 CREATE ALGORITHM=UNDEFINED */\n/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */\n"
           "/*!50001 VIEW " + view + " AS select `a`.`id` AS `id`,`a`." + q(v.Own) + " AS " + q(v.Own) + ",`b`." +
           q(v.Parent) + " AS `parent_" + Lower(v.Parent) + "` from (" + q(t.Name) + " `a` join " +
           q(aTables[t.Parent].Name) + " `b` on(`b`.`id` = `a`.`parent_id`)) */;\n"
           "/*!50001 SET character_set_client      = @saved_cs_client */;\n"
           "/*!50001 SET character_set_results     = @saved_cs_results */;\n"
           "/*!50001 SET collation_connection      = @saved_col_connection */;\n\n";
  }
  out += "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
         "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
         "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
         "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
         "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n\n"
         "-- Dump completed\n";
  return out;
}

// The column list of an index, each column with its order where the tool
// writes one.
std::string IndexColumns(const TTable& t, const std::string& aColumns, const char* aQuote, const char* aOrder) {
  const bool descending = t.Descending && &aColumns == &t.Index2;
  std::string out;
  for (std::size_t from = 0; from < aColumns.size();) {
    const std::size_t to = std::min(aColumns.find(", ", from), aColumns.size());
    out += std::string(out.empty() ? "" : ", ") + aQuote[0] + aColumns.substr(from, to - from) + aQuote[1] +
           (descending ? " DESC" : aOrder);
    from = to + 2;
  }
  return out;
}

// The server's script generator: a GO batch per statement, defaults and
// foreign keys added after the tables.
std::string WriteMSSQLScript(const std::vector<TTable>& aTables) {
  std::string out = "SET ANSI_NULLS ON\nGO\nSET QUOTED_IDENTIFIER ON\nGO\n";
  out.reserve(aTables.size() * 1800);
  for (const TTable& t : aTables) {
    out += "CREATE TABLE [dbo].[" + t.Name + "](\n";
    for (const TColumn& col : t.Columns)
      out += "\t[" + col.Name + "] " + TypeIn(TForm::MSSQL, col.Type) + (col.NotNull ? " NOT NULL,\n" : " NULL,\n");
    out += " CONSTRAINT [PK_" + t.Name + "] PRIMARY KEY CLUSTERED \n(\n\t[ID] ASC\n) ON [PRIMARY]\n) ON [PRIMARY]\nGO\n";
    out += "CREATE NONCLUSTERED INDEX [IX_" + t.Name + "_1] ON [dbo].[" + t.Name + "]\n(\n\t" +
           IndexColumns(t, t.Index1, "[]", " ASC") + "\n) ON [PRIMARY]\nGO\n";
    out += "CREATE NONCLUSTERED INDEX [IX_" + t.Name + "_2] ON [dbo].[" + t.Name + "]\n(\n\t" +
           IndexColumns(t, t.Index2, "[]", " ASC") + "\n) ON [PRIMARY]\nGO\n";
  }
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TTable& p = aTables[t.Parent];
    const TViewColumns v = ViewColumns(t, p);
    out += "CREATE VIEW [dbo].[V_" + t.Name + "] AS\n  SELECT A.ID, A." + v.Own + ", B." + v.Parent + " AS PARENT_" +
           v.Parent + "\n  FROM dbo." + t.Name + " A\n  JOIN dbo." + p.Name + " B ON B.ID = A.PARENT_ID\nGO\n";
  }
  for (const TTable& t : aTables)
    for (const TColumn& col : t.Columns)
      if (const std::string d = DefaultIn(TForm::MSSQL, col); !d.empty())
        out += "ALTER TABLE [dbo].[" + t.Name + "] ADD  CONSTRAINT [DF_" + t.Name + "_" + col.Name + "]  DEFAULT " + d +
               " FOR [" + col.Name + "]\nGO\n";
  for (const TTable& t : aTables) {
    if (t.Parent < 0) continue;
    out += "ALTER TABLE [dbo].[" + t.Name + "]  WITH CHECK ADD  CONSTRAINT [FK_" + t.Name +
           "] FOREIGN KEY([PARENT_ID])\nREFERENCES [dbo].[" + aTables[t.Parent].Name + "] ([ID])\nGO\nALTER TABLE [dbo].[" +
           t.Name + "] CHECK CONSTRAINT [FK_" + t.Name + "]\nGO\n";
  }
  return out;
}

// As the database's metadata package writes a schema.
std::string WriteOracleScript(const std::vector<TTable>& aTables) {
  std::string out;
  out.reserve(aTables.size() * 1500);
  for (const TTable& t : aTables) {
    out += "\n  CREATE TABLE \"" + t.Name + "\" \n   (";
    for (const TColumn& col : t.Columns) {
      out += "\t\"" + col.Name + "\" " + TypeIn(TForm::Oracle, col.Type);
      if (const std::string d = DefaultIn(TForm::Oracle, col); !d.empty()) out += " DEFAULT " + d;
      out += col.NotNull ? " NOT NULL ENABLE, \n" : ", \n";
    }
    out += "\t CONSTRAINT \"PK_" + t.Name + "\" PRIMARY KEY (\"ID\") ENABLE\n   ) ;\n";
    out += "\n  CREATE INDEX \"IX_" + t.Name + "_1\" ON \"" + t.Name + "\" (" + IndexColumns(t, t.Index1, "\"\"", "") + ") \n  ;\n";
    out += "\n  CREATE INDEX \"IX_" + t.Name + "_2\" ON \"" + t.Name + "\" (" +
           IndexColumns(t, t.Index2, "\"\"", "") + ") \n  ;\n";
  }
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TTable& p = aTables[t.Parent];
    const TViewColumns v = ViewColumns(t, p);
    out += "\n  CREATE OR REPLACE FORCE VIEW \"V_" + t.Name + "\" (\"ID\", \"" + v.Own + "\", \"PARENT_" + v.Parent +
           "\") AS \n  SELECT A.ID, A." + v.Own + ", B." + v.Parent + "\n  FROM " + t.Name + " A\n  JOIN " + p.Name +
           " B ON B.ID = A.PARENT_ID;\n";
  }
  for (const TTable& t : aTables)
    if (t.Parent >= 0)
      out += "\n  ALTER TABLE \"" + t.Name + "\" ADD CONSTRAINT \"FK_" + t.Name + "\" FOREIGN KEY (\"PARENT_ID\")\n\t  REFERENCES \"" +
             aTables[t.Parent].Name + "\" (\"ID\") ENABLE;\n";
  return out;
}

// A reload script: tables with their keys, indexes, foreign keys, views.
std::string WriteAsaReload(const std::vector<TTable>& aTables) {
  std::string out = "%\n% Tables\n%\n";
  out.reserve(aTables.size() * 1500);
  for (const TTable& t : aTables) {
    out += "CREATE TABLE \"DBA\".\"" + t.Name + "\" (\n";
    for (const TColumn& col : t.Columns) {
      out += "\t\"" + col.Name + "\" " + TypeIn(TForm::Asa, col.Type) + (col.NotNull ? " NOT NULL" : " NULL");
      if (const std::string d = DefaultIn(TForm::Asa, col); !d.empty()) out += " DEFAULT " + d;
      out += ",\n";
    }
    out += "\tPRIMARY KEY (\"ID\")\n)\ngo\n";
  }
  for (const TTable& t : aTables) {
    out += "CREATE INDEX \"IX_" + t.Name + "_1\" ON \"DBA\".\"" + t.Name + "\" ( " + IndexColumns(t, t.Index1, "\"\"", " ASC") + " )\ngo\n";
    out += "CREATE INDEX \"IX_" + t.Name + "_2\" ON \"DBA\".\"" + t.Name + "\" ( " + IndexColumns(t, t.Index2, "\"\"", " ASC") + " )\ngo\n";
  }
  for (const TTable& t : aTables)
    if (t.Parent >= 0)
      out += "ALTER TABLE \"DBA\".\"" + t.Name + "\" ADD FOREIGN KEY \"FK_" + t.Name + "\" (\"PARENT_ID\") REFERENCES \"DBA\".\"" +
             aTables[t.Parent].Name + "\" (\"ID\")\ngo\n";
  out += "%\n% Views\n%\n";
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TTable& p = aTables[t.Parent];
    const TViewColumns v = ViewColumns(t, p);
    out += "CREATE VIEW \"DBA\".\"V_" + t.Name + "\" (ID, " + v.Own + ", PARENT_" + v.Parent + ") AS\n  SELECT A.ID, A." + v.Own +
           ", B." + v.Parent + "\n  FROM DBA." + t.Name + " A\n  JOIN DBA." + p.Name + " B ON B.ID = A.PARENT_ID\ngo\n";
  }
  return out;
}

// db2look: tables, their keys and indexes, foreign keys, then views.
std::string WriteDb2Look(const std::vector<TTable>& aTables) {
  std::string out = "-- This CLP file was created using DB2LOOK Version \"11.5\"\n\nCONNECT TO APP;\n\n";
  out.reserve(aTables.size() * 1800);
  for (const TTable& t : aTables) {
    out += "------------------------------------------------\n-- DDL Statements for Table \"APP\".\"" + t.Name +
           "\"\n------------------------------------------------\n\nCREATE TABLE \"APP\".\"" + t.Name + "\"  (\n";
    for (std::size_t c = 0; c < t.Columns.size(); ++c) {
      const TColumn& col = t.Columns[c];
      out += "\t\t  \"" + col.Name + "\" " + TypeIn(TForm::DB2, col.Type);
      if (col.NotNull) out += " NOT NULL";
      if (const std::string d = DefaultIn(TForm::DB2, col); !d.empty()) out += " WITH DEFAULT " + d;
      out += c + 1 < t.Columns.size() ? " , \n" : " )   \n";
    }
    out += "\t\t IN \"USERSPACE1\"  \n\t\t ORGANIZE BY ROW;\n\n";
    out += "ALTER TABLE \"APP\".\"" + t.Name + "\" \n\tADD CONSTRAINT \"PK_" + t.Name + "\" PRIMARY KEY\n\t\t(\"ID\");\n\n";
    for (int k = 1; k <= 2; ++k)
      out += "CREATE INDEX \"APP\".\"IX_" + t.Name + "_" + std::to_string(k) + "\" ON \"APP\".\"" + t.Name + "\"\n\t\t(" +
             IndexColumns(t, k == 1 ? t.Index1 : t.Index2, "\"\"", " ASC") +
             ")\n\t\tCOMPRESS NO \n\t\tINCLUDE NULL KEYS ALLOW REVERSE SCANS;\n\n";
  }
  for (const TTable& t : aTables)
    if (t.Parent >= 0)
      out += "ALTER TABLE \"APP\".\"" + t.Name + "\" \n\tADD CONSTRAINT \"FK_" + t.Name +
             "\" FOREIGN KEY\n\t\t(\"PARENT_ID\")\n\tREFERENCES \"APP\".\"" + aTables[t.Parent].Name +
             "\"\n\t\t(\"ID\")\n\tON DELETE NO ACTION\n\tON UPDATE NO ACTION\n\tENFORCED\n\tENABLE QUERY OPTIMIZATION;\n\n";
  for (std::size_t i = 0; i < aTables.size(); ++i) {
    if (!HasView(aTables, i)) continue;
    const TTable& t = aTables[i];
    const TTable& p = aTables[t.Parent];
    const TViewColumns v = ViewColumns(t, p);
    out += "CREATE VIEW APP.V_" + t.Name + " (ID, " + v.Own + ", PARENT_" + v.Parent + ") AS SELECT A.ID, A." + v.Own + ", B." +
           v.Parent + " FROM APP." + t.Name + " A JOIN APP." + p.Name + " B ON B.ID = A.PARENT_ID;\n\n";
  }
  out += "COMMIT WORK;\n\nCONNECT RESET;\n\nTERMINATE;\n";
  return out;
}

}  // namespace

TSchemaPair GenerateFirebirdPair(int aTables, std::uint64_t aSeed) { return GeneratePair(aTables, aSeed, WriteScript); }

TSchemaPair GenerateDialectPair(const std::string& aDialect, int aTables, std::uint64_t aSeed) {
  static constexpr std::pair<std::string_view, TScriptWriter> kWriters[] = {
      {"ib", WriteScript},          {"pg", WritePgDump},           {"mysql", WriteMariaDbDump}, {"mssql", WriteMSSQLScript},
      {"oracle", WriteOracleScript}, {"asa", WriteAsaReload},      {"db2", WriteDb2Look},
  };
  for (const auto& [name, write] : kWriters)
    if (name == aDialect) return GeneratePair(aTables, aSeed, write);
  return {};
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
