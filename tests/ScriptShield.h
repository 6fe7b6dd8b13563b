// Where text stands in a script of a dialect: in code the server runs, or
// shielded by a comment, a quoted name or a string. Used to show that no
// text taken from the input escapes into code, whatever it holds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace testutil {

inline std::string QuotedName(const std::string& aName) { return "\"" + qor::ReplaceAll(aName, "\"", "\"\"") + "\""; }
inline std::string QuotedText(const std::string& aText) { return "'" + qor::ReplaceAll(aText, "'", "''") + "'"; }

// One object of every kind an InterBase/Firebird script holds, named h and
// holding aText in its messages, checks and descriptions; aVariant changes
// what each holds, for the alteration paths.
inline std::string HostileObjects(const std::string& h, int aVariant, const std::string& aText = "") {
  const auto Q = QuotedName;
  const std::string t = Q(h), v = (aText.empty() ? h : aText) + (aVariant ? "2" : "1"), s = QuotedText(v);
  const std::string type = aVariant ? "BIGINT" : "INTEGER";
  return "CREATE EXCEPTION " + t + " " + s + ";\n" +
         "CREATE GENERATOR " + t + ";\n" +
         "CREATE DOMAIN " + t + " AS " + type + ";\n" +
         "CREATE TABLE " + t + " (" + t + " " + type + ", A VARCHAR(40), CHECK (A <> " + s + "));\n" +
         "CREATE INDEX " + Q(h + "_I") + " ON " + t + (aVariant ? " (A, " + t + ")" : " (A)") + ";\n" +
         "CREATE VIEW " + Q(h + "_V") + " AS SELECT A" + (aVariant ? ", " + t : "") + " FROM " + t + ";\n" +
         "CREATE ROLE " + Q(h + "_R") + ";\n" +
         "GRANT " + (aVariant ? "INSERT" : "SELECT") + " ON " + t + " TO " + Q(h + "_R") + ";\n" +
         "DECLARE EXTERNAL FUNCTION " + Q(h + "_F") + " DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE " +
         "ENTRY_POINT " + s + " MODULE_NAME 'ib_udf';\n" +
         "SET TERM ^ ;\n" +
         "CREATE PROCEDURE " + Q(h + "_P") + " (X " + type + ") AS BEGIN EXCEPTION " + t + "; END^\n" +
         "CREATE TRIGGER " + Q(h + "_T") + " FOR " + t + " BEFORE INSERT AS BEGIN NEW.A = " + s + "; END^\n" +
         "SET TERM ; ^\n" +
         "COMMENT ON TABLE " + t + " IS " + s + ";\n";
}

struct TShielded {
  std::string Code;     // the script with every comment, name and string blanked out, at the same places
  bool Closed = true;   // every comment, name and string ends before the script does
};

inline TShielded CodeOnly(const std::string& aScript, qor::TDatabaseType aType) {
  using enum qor::TDatabaseType;
  const bool nests = aType == dbPostgreSQL || aType == dbMSSQL || aType == dbSybaseASE;
  const bool brackets = aType == dbMSSQL || aType == dbSybaseASE;
  const bool backslash = aType == dbMySQL;
  TShielded out;
  std::size_t i = 0;
  const std::size_t n = aScript.size();
  auto at = [&](std::size_t k) { return k < n ? aScript[k] : '\0'; };
  while (i < n) {
    const char c = aScript[i];
    if (c == '/' && at(i + 1) == '*') {
      int depth = 1;
      i += 2;
      while (i < n && depth > 0) {
        if (aScript[i] == '*' && at(i + 1) == '/') {
          --depth;
          i += 2;
        } else if (nests && aScript[i] == '/' && at(i + 1) == '*') {
          ++depth;
          i += 2;
        } else {
          ++i;
        }
      }
      out.Closed = out.Closed && depth == 0;
      out.Code.resize(std::min(i, n), ' ');
    } else if ((c == '-' && at(i + 1) == '-') || (c == '%' && aType == dbSybaseASA)) {
      while (i < n && aScript[i] != '\n' && aScript[i] != '\r') ++i;
      out.Code.resize(i, ' ');
    } else if (c == '\'' || c == '"' || c == '`' || (c == '[' && brackets)) {
      const char close = c == '[' ? ']' : c;
      // MySQL escapes with a backslash in strings only: in a back-quoted
      // name a backslash is a character like any other, and only a doubled
      // back quote stands for one.
      const bool escapes = backslash && c != '`';
      bool closed = false;
      for (++i; i < n && !closed;) {
        if (escapes && aScript[i] == '\\') {
          i += 2;
        } else if (aScript[i] == close && at(i + 1) == close) {
          i += 2;
        } else {
          closed = aScript[i] == close;
          ++i;
        }
      }
      out.Closed = out.Closed && closed;
      out.Code.resize(std::min(i, n), ' ');
    } else {
      out.Code += c;
      ++i;
    }
  }
  return out;
}

// The statements of a list as texts, without the comments in front of them
// (a statement that is only a comment is none), COMMIT and SET TERM: what
// a parser reading the script back reports.
inline std::vector<std::string> RenderedStatements(const qor::TCustomSQLExec& aExec) {
  std::vector<std::string> out;
  for (const auto& st : aExec.StatSeq) {
    if (st->Typ == qor::TStatType::stComment || st->Typ == qor::TStatType::st_Commit) continue;
    std::string text = qor::Trim(qor::JoinLines(st->Text()));
    for (std::size_t end; text.starts_with("/*") && (end = text.find("*/")) != std::string::npos;)
      text = qor::Trim(text.substr(end + 2));
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

// Every comment that opens a statement ends exactly where the comment
// routine ended it: at the end of a line or of the statement, with no
// comment opened inside it; a comment statement is nothing else.
inline bool CommentsEndWhereMade(const qor::TCustomSQLExec& aExec) {
  for (const auto& st : aExec.StatSeq) {
    std::string text = qor::Trim(qor::JoinLines(st->Text()));
    while (text.starts_with("/*")) {
      const std::size_t end = text.find("*/");
      if (end == std::string::npos || text.find("/*", 2) < end) return false;
      text.erase(0, end + 2);
      if (!text.empty() && text[0] != '\r' && text[0] != '\n') return false;
      text = qor::Trim(text);
    }
    if (st->Typ == qor::TStatType::stComment && !text.empty() && !text.starts_with("--") && !text.starts_with("%"))
      return false;
  }
  return true;
}

// Every statement read back is the next one rendered: nothing was added.
// The parser does not report every kind (GRANT for one), so some rendered
// ones may be passed over.
inline bool ReadAsRendered(const std::vector<std::string>& aRead, const std::vector<std::string>& aRendered) {
  std::size_t next = 0;
  for (const std::string& text : aRead) {
    while (next < aRendered.size() && aRendered[next] != text) ++next;
    if (next++ >= aRendered.size()) return false;
  }
  return true;
}

}  // namespace testutil
