// Text nested deeper than any real script (parentheses, subqueries, CASE,
// blocks, IF, types) is an error placed in the file, in every dialect whose
// readers recurse (those of MySQL, Oracle and DB2 do not), and never
// exhausts the stack; a depth real scripts reach is read as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ProcessTempDir.h"
#include "parsers/asa/qorASAParser.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "model/base/qorMsg.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {
namespace {

// Runs generated scripts through the parsers at two depths and checks what errors come back. Each
// row of kRecursive holds the text pieces of one nesting construct and the parse function for its
// dialect. Nested repeats the pieces to a depth, ParseScript parses the result from a file into a
// fresh model, and the test inspects the TOutcome. Line and Nested must agree on the newline after
// Head, because the expected error line comes from one and the script from the other.
struct TOutcome {
  int Errors = 0;
  std::string First;  // the first error, with its file, line and column
};

// Every instantiation has the same signature whatever the parser class, so a table row can hold it
// as a plain function pointer.
template <class TParser>
TOutcome ParseScript(TDatabaseType aType, const std::string& aText) {
  // Counted per instantiation, so two parser classes can both arrive at script1.sql; they don't
  // clash because calls run in turn and each removes its file before returning.
  static int counter = 0;
  const std::string file =
      (testutil::ProcessTempDir("sorvane-nesting") / ("script" + std::to_string(++counter) + ".sql")).string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the parser opens it. Binary mode keeps each newline a single byte.
  std::ofstream(file, std::ios::binary) << aText;
  TObjs model;
  model.SetDatabaseType(aType);
  if (aType == TDatabaseType::dbInterBase)
    model.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  auto parser = std::make_unique<TParser>();
  // Does nothing on purpose: the errors are read from the message manager once the parse is over.
  parser->OnErrorMessage = [](TObject*, const std::string&) {};
  parser->SetScriptFileName(file);
  parser->ParseFile(file, &model);
  TOutcome out;
  for (const auto& m : parser->MsgManager()->Messages()) {
    if (m->MsgType != TMsgType::mt_Err) continue;
    if (out.Errors++ == 0)
      out.First = m->Msg + " @" + (m->FileName == file ? "file" : m->FileName) + ":" + std::to_string(m->PosY) + ":" +
                  std::to_string(m->PosX > 0 ? 1 : 0);
  }
  std::filesystem::remove(file);
  return out;
}

struct TCase {
  const char* Name;
  TOutcome (*Parse)(TDatabaseType, const std::string&);
  TDatabaseType Type;
  // The script is Head, then Open and Close each Depth times around Middle,
  // then Tail; the nesting begins on the line after Head.
  const char* Head;
  const char* Open;
  const char* Middle;
  // Empty for constructs that nest without a closing part, such as TYPE OF.
  const char* Close;
  const char* Tail;
};

// The line the nesting begins on.
int Line(const TCase& c) { return 2 + static_cast<int>(std::count(c.Head, c.Head + std::strlen(c.Head), '\n')); }

// FirebirdCheck at depth 2 gives its Head, a newline, then "((A > 0))));" where the last two
// parentheses come from Tail.
std::string Nested(const TCase& c, int aDepth) {
  std::string s = c.Head;
  s += "\n";
  for (int i = 0; i < aDepth; ++i) s += c.Open;
  s += c.Middle;
  for (int i = 0; i < aDepth; ++i) s += c.Close;
  s += c.Tail;
  return s;
}

constexpr auto IB = TDatabaseType::dbInterBase;
constexpr auto PG = TDatabaseType::dbPostgreSQL;
constexpr auto MS = TDatabaseType::dbMSSQL;

// Word pieces start with a space so that repeats don't run together. No Open, Middle or Close
// holds a newline, which keeps the whole nesting on the one line that Line computes.
const TCase kRecursive[] = {
    {"FirebirdCheck", ParseScript<TIbExParser>, IB, "CREATE TABLE T (A INTEGER CHECK (", "(", "A > 0", ")", "));\n"},
    {"FirebirdViewSubquery", ParseScript<TIbExParser>, IB, "CREATE TABLE T (A INTEGER);\nCREATE VIEW V AS",
     " SELECT A FROM (", "SELECT A FROM T", ") X", ";\n"},
    {"FirebirdCase", ParseScript<TIbExParser>, IB, "CREATE TABLE T (A INTEGER);\nCREATE VIEW V AS SELECT",
     " CASE WHEN A = 1 THEN", " 1", " END", " FROM T;\n"},
    {"FirebirdBlocks", ParseScript<TIbExParser>, IB, "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN", " BEGIN", " EXIT;",
     " END", " END^\nSET TERM ; ^\n"},
    {"FirebirdIf", ParseScript<TIbExParser>, IB, "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN", " IF (1 = 1) THEN",
     " EXIT;", "", " END^\nSET TERM ; ^\n"},
    {"FirebirdTypeOf", ParseScript<TIbExParser>, IB, "CREATE DOMAIN D AS", " TYPE OF", " INTEGER", "", ";\n"},
    {"PostgreSQLCheck", ParseScript<TPGSQLParser>, PG, "CREATE TABLE t (a integer CHECK (", "(", "a > 0", ")",
     "));\n"},
    {"PostgreSQLViewSubquery", ParseScript<TPGSQLParser>, PG, "CREATE TABLE t (a integer);\nCREATE VIEW v AS",
     " SELECT a FROM (", "SELECT a FROM t", ") x", ";\n"},
    {"PostgreSQLScalarSubquery", ParseScript<TPGSQLParser>, PG, "CREATE TABLE t (a integer);\nCREATE VIEW v AS SELECT",
     " (SELECT", " a", " FROM t)", " AS b FROM t;\n"},
    {"PostgreSQLCase", ParseScript<TPGSQLParser>, PG, "CREATE TABLE t (a integer);\nCREATE VIEW v AS SELECT",
     " CASE WHEN a = 1 THEN", " 1", " END", " AS b FROM t;\n"},
    {"PostgreSQLBlocks", ParseScript<TPGSQLParser>, PG,
     "CREATE FUNCTION f() RETURNS integer LANGUAGE plpgsql AS $$\nBEGIN", " BEGIN", " RETURN 1;", " END;",
     " END;\n$$;\n"},
    {"PostgreSQLIf", ParseScript<TPGSQLParser>, PG,
     "CREATE FUNCTION f() RETURNS integer LANGUAGE plpgsql AS $$\nBEGIN", " IF true THEN", " RETURN 1;", " END IF;",
     " END;\n$$;\n"},
    {"MSSQLDefault", ParseScript<TMSSQLParser>, MS, "CREATE TABLE t (a int DEFAULT", " (", "1", ")", ")\nGO\n"},
    {"MSSQLViewCondition", ParseScript<TMSSQLParser>, MS, "CREATE TABLE t (a int)\nGO\nCREATE VIEW v AS SELECT a FROM t WHERE",
     " (", "a > 0", ")", "\nGO\n"},
    {"MSSQLViewSubquery", ParseScript<TMSSQLParser>, MS, "CREATE TABLE t (a int)\nGO\nCREATE VIEW v AS",
     " SELECT a FROM (", "SELECT a FROM t", ") x", "\nGO\n"},
    {"MSSQLCase", ParseScript<TMSSQLParser>, MS, "CREATE TABLE t (a int)\nGO\nCREATE VIEW v AS SELECT",
     " CASE WHEN a = 1 THEN", " 1", " END", " AS b FROM t\nGO\n"},
    {"MSSQLBlocks", ParseScript<TMSSQLParser>, MS, "CREATE PROCEDURE p AS BEGIN", " BEGIN", " RETURN", " END",
     " END\nGO\n"},
    {"MSSQLIf", ParseScript<TMSSQLParser>, MS, "CREATE PROCEDURE p AS BEGIN", " IF 1 = 1", " RETURN", "",
     " END\nGO\n"},
    {"ASAUnsigned", ParseScript<TASAParser>, TDatabaseType::dbSybaseASA, "CREATE TABLE t (a", " UNSIGNED", " INT", "",
     ");\n"},
};

// The two depths must stay on opposite sides of every parser's limit: 200 has to parse without
// errors, 100000 has to be refused.
constexpr int kDeep = 100000;
constexpr int kModest = 200;

TEST(Nesting, TooDeepIsAnErrorInTheFile) {
  for (const TCase& c : kRecursive) {
    SCOPED_TRACE(c.Name);
    const TOutcome modest = c.Parse(c.Type, Nested(c, kModest));
    EXPECT_EQ(modest.Errors, 0) << modest.First;
    const TOutcome deep = c.Parse(c.Type, Nested(c, kDeep));
    // On the line where the nesting is, in the file.
    const std::string place = "Nested too deeply @file:" + std::to_string(Line(c)) + ":1";
    // An empty First fails here too, so a deep script read without error is caught. FirebirdBlocks
    // has one newline in Head, so it expects "Nested too deeply @file:3:1".
    EXPECT_NE(deep.First.find(place), std::string::npos) << deep.First;
  }
}

}  // namespace
}  // namespace qor
