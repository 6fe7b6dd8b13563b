// Oracle routines: the routine's text, whose parameters, RETURN clause and
// options stand in its body, and the empty body that keeps that header.
#include "model/kinds/qorComp_Prc.h"

#include <string_view>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

bool IsOracleWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// An Oracle routine keeps its parameter list, RETURN clause and options in
// its body: the header is the text before the AS or IS that opens the
// declarations, outside parentheses, strings and comments; empty when the
// text has no such word.
std::string OracleRoutineHeader(std::string_view aBody) {
  int depth = 0;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view aEnd) {
    const std::size_t at = aBody.find(aEnd, i);
    i = at == std::string_view::npos ? aBody.size() : at + aEnd.size();
  };
  while (i < aBody.size()) {
    const char c = aBody[i];
    const char next = i + 1 < aBody.size() ? aBody[i + 1] : '\0';
    if (c == '\'' || c == '"') {
      ++i;
      skipPast(std::string_view(&c, 1));
    } else if (c == '-' && next == '-') {
      skipPast("\n");
    } else if (c == '/' && next == '*') {
      i += 2;
      skipPast("*/");
    } else if (IsOracleWordChar(c)) {
      const std::size_t start = i;
      while (i < aBody.size() && IsOracleWordChar(aBody[i])) ++i;
      const std::string_view word = aBody.substr(start, i - start);
      if (depth == 0 && (SameText(word, "AS") || SameText(word, "IS"))) return TrimRight(aBody.substr(0, start));
    } else {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      ++i;
    }
  }
  return {};
}

std::string OracleRoutineText(const TPrcData& aPrc, const std::string& aBody) {
  return std::string(aPrc.Func ? "FUNCTION " : "PROCEDURE ") + aPrc.StoredIdent(aPrc.ObjName()) + "\r\n" + aBody;
}

// PL/SQL knows no EXIT outside a loop: an empty procedure does nothing.
// The header stays, since the server refuses a function without its
// RETURN clause and callers compile against the parameters.
std::string OracleEmptyBody(const TPrcData& aPrc) {
  const std::string header = OracleRoutineHeader(aPrc.Body());
  return (header.empty() ? std::string() : header + " ") + "AS\r\n" +
         (aPrc.Func ? "BEGIN RETURN NULL; END;" : "BEGIN NULL; END;");
}

}  // namespace

// The signature stays (the passes drop and create a routine whose
// parameters change): OR REPLACE keeps the grants and the dependent objects.
extern const TPrcRender kOraclePrcRender{.Type = TDatabaseType::dbOracle,
                                         .ParamDef = [](const TPrcData& aPrc, bool) { return IBRoutineParamDef(aPrc); },
                                         .RoutineText = OracleRoutineText,
                                         .CreateWords = "CREATE OR REPLACE ",
                                         .AlterWords = "CREATE OR REPLACE ",
                                         .DropQualifier = TNameQualifier::Schema,
                                         .EmptyBody = OracleEmptyBody,
                                         .EmptyDefIsDef = true};

}  // namespace qor
