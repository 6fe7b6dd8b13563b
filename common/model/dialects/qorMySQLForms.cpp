// The MySQL forms of the texts the server rewrites: routine and trigger
// bodies, views and checks as a script writes them and as the server keeps
// them reduce to one form.
#include <charconv>
#include "model/dialects/qorMySQLForms.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorClasses.h"

namespace qor {

namespace {

// The MySQL forms of a text that both a script and the server's copy of it
// reduce to. A body (kSqlBody): the mysql client sends a routine, trigger
// or event without its "--", "#" and "/* */" comments, which leave empty
// lines behind, and the server keeps a versioned comment's content only, so
// comments go, versioned ones leave their content, and each run of blanks
// is one space. A query
// or condition (kSqlQuery): the server writes views and checks back in its
// own spelling, every name back-quoted and qualified, every column given an
// alias, words in lower case and parentheses added; there names lose their
// quotes, case and qualifiers, AS and parentheses go, and a column's alias
// that repeats its name goes with it.
enum class TMySQLForm { kSqlBody, kSqlQuery };

// One item of a query's reduced form: a word, literal or operator, and the
// name that qualified it (a table, or a schema before a table), if any.
struct TMySQLQueryItem {
  std::string Qualifier;
  std::string Text;
};

// A literal in the server's spelling: in single quotes, a quote inside
// escaped by a backslash ('it''s' and "it's" are 'it\'s').
std::string MySQLLiteralForm(std::string_view aToken) {
  if (aToken.size() < 2) return std::string(aToken);
  const char quote = aToken.front();
  std::string value;
  for (std::size_t i = 1; i + 1 < aToken.size(); ++i) {
    const char c = aToken[i];
    if (c == '\\' && i + 2 < aToken.size()) {
      // An escaped quote is the quote; the other escapes stay as written.
      if (aToken[i + 1] == '\'' || aToken[i + 1] == '"') {
        value += aToken[++i];
      } else {
        value += c;
        value += aToken[++i];
      }
    } else if (c == quote && i + 2 < aToken.size() && aToken[i + 1] == quote) {
      value += quote;
      ++i;
    } else {
      value += c;
    }
  }
  std::string s = "'";
  for (const char c : value) {
    if (c == '\'') s += '\\';
    s += c;
  }
  return s + "'";
}

// The words the server spells otherwise in a view it keeps, on the tokens of
// a query (parentheses included; aBare: a word written without quotes): its
// own names of functions, join words and charsets, ASC and the default
// separator of GROUP_CONCAT left out, and an output alias that ORDER BY or
// GROUP BY names replaced by its expression, as the server writes them.
void MySQLServerSpelling(std::vector<std::string>& aTokens, std::vector<bool>& aBare) {
  struct TRename {
    std::string_view From, To;
  };
  static constexpr TRename kFunctions[] = {{"length", "octet_length"},      {"character_length", "char_length"},
                                           {"mid", "substr"},               {"substring", "substr"},
                                           {"now", "current_timestamp"},    {"localtime", "current_timestamp"},
                                           {"localtimestamp", "current_timestamp"}};
  std::vector<std::string> out;
  std::vector<bool> outBare;
  out.reserve(aTokens.size());
  const std::size_t n = aTokens.size();
  auto is = [&](std::size_t k, std::string_view aWord) { return k < n && aBare[k] && aTokens[k] == aWord; };
  for (std::size_t k = 0; k < n; ++k) {
    std::string token = aTokens[k];
    if (aBare[k]) {
      if ((token == "inner" || token == "cross") && is(k + 1, "join")) continue;
      if (token == "outer" && is(k + 1, "join") && !out.empty() && (out.back() == "left" || out.back() == "right"))
        continue;
      if (token == "asc") continue;
      if (token == "separator" && k + 1 < n && aTokens[k + 1] == "','") {
        ++k;
        continue;
      }
      if (token == "_utf8") token = "_utf8mb3";
      const bool call = k + 1 < n && aTokens[k + 1] == "(";
      if (call)
        for (const TRename& rename : kFunctions)
          if (token == rename.From) token = rename.To;
      if (!call && token == "true") token = "1";
      if (!call && token == "false") token = "0";
    }
    // The operators' words: the server writes "!" as it came and reads
    // "&&" and "||" (without PIPES_AS_CONCAT) as AND and OR.
    bool bare = aBare[k];
    if (!bare && (token == "&&" || token == "||" || token == "!")) {
      token = token == "&&" ? "and" : token == "||" ? "or" : "not";
      bare = true;
    }
    out.push_back(std::move(token));
    outBare.push_back(bare);
  }
  aTokens = std::move(out);
  aBare = std::move(outBare);

  // The outermost query's output aliases: "expression AS alias" items of
  // its select list, by alias.
  const std::size_t m = aTokens.size();
  auto keyword = [&](std::size_t k, std::string_view aWord) { return aBare[k] && aTokens[k] == aWord; };
  std::vector<int> depth(m);
  for (std::size_t k = 0, d = 0; k < m; ++k) {
    if (aTokens[k] == ")" && d > 0) --d;
    depth[k] = static_cast<int>(d);
    if (aTokens[k] == "(") ++d;
  }
  std::size_t select = 0;
  while (select < m && !(depth[select] == 0 && keyword(select, "select"))) ++select;
  if (select == m) return;
  std::vector<std::pair<std::string, std::vector<std::size_t>>> aliases;
  std::size_t k = select + 1;
  for (std::size_t from = k; k <= m; ++k) {
    const bool end = k == m || (depth[k] == 0 && (keyword(k, "from") || aTokens[k] == ","));
    if (!end) continue;
    if (k >= from + 3 && keyword(k - 2, "as")) {
      std::vector<std::size_t> expression;
      for (std::size_t e = from; e < k - 2; ++e) expression.push_back(e);
      aliases.emplace_back(aTokens[k - 1], std::move(expression));
    }
    if (k == m || keyword(k, "from")) break;
    from = k + 1;
  }
  if (aliases.empty()) return;
  // ORDER BY and GROUP BY of the outermost query: an item that is an alias
  // alone (with its direction) is the alias's expression.
  static constexpr std::string_view kClauseEnds[] = {"having", "order", "limit", "window", "procedure", "into",
                                                     "for",    "lock",  "union", "with",   "group"};
  std::vector<std::string> result;
  std::vector<bool> resultBare;
  bool inList = false;
  bool itemStart = false;
  for (std::size_t t = 0; t < m; ++t) {
    if (depth[t] == 0 && aBare[t]) {
      for (const std::string_view end : kClauseEnds)
        if (aTokens[t] == end) inList = false;
      if ((aTokens[t] == "order" || aTokens[t] == "group") && t + 1 < m && keyword(t + 1, "by")) {
        result.push_back(aTokens[t]);
        resultBare.push_back(true);
        result.push_back(aTokens[++t]);
        resultBare.push_back(true);
        inList = itemStart = true;
        continue;
      }
    }
    if (inList && depth[t] == 0 && aTokens[t] == ",") {
      itemStart = true;
      result.push_back(aTokens[t]);
      resultBare.push_back(aBare[t]);
      continue;
    }
    const bool alone = t + 1 == m || aTokens[t + 1] == "," || (aBare[t + 1] && aTokens[t + 1] != ".");
    if (inList && itemStart && alone && !(aBare[t] && aTokens[t] == "desc")) {
      const auto found = std::find_if(aliases.begin(), aliases.end(),
                                      [&](const auto& aAlias) { return aAlias.first == aTokens[t]; });
      if (found != aliases.end()) {
        for (const std::size_t e : found->second) {
          result.push_back(aTokens[e]);
          resultBare.push_back(aBare[e]);
        }
        itemStart = false;
        continue;
      }
    }
    itemStart = false;
    result.push_back(aTokens[t]);
    resultBare.push_back(aBare[t]);
  }
  aTokens = std::move(result);
  aBare = std::move(resultBare);
}

// The server's forms of conditions, on the tokens of a query (aBare: a
// word written without quotes), while its parentheses still stand: NOT of a
// column is "column = 0", NOT of a comparison its opposite, NOT of
// comparisons joined by AND and OR each one's opposite joined by the other,
// NOT before BETWEEN, IN, LIKE and IS NULL goes into them, a column alone
// as a condition is "column <> 0", and EXISTS loses the LIMIT 1 the server
// gives its query.
void MySQLConditionForms(std::vector<std::string>& aTokens, std::vector<bool>& aBare) {
  const std::size_t n = aTokens.size();
  auto is = [&](std::size_t k, std::string_view aWord) { return k < n && aBare[k] && aTokens[k] == aWord; };
  std::vector<std::size_t> match(n, n), open;
  std::vector<int> depth(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (aTokens[k] == ")" && !open.empty()) {
      match[k] = open.back();
      match[open.back()] = k;
      open.pop_back();
    }
    depth[k] = static_cast<int>(open.size());
    if (aTokens[k] == "(") open.push_back(k);
  }
  // The AND of BETWEEN ... AND joins no conditions.
  std::vector<bool> rangeAnd(n, false);
  for (std::size_t k = 0; k < n; ++k)
    if (is(k, "between"))
      for (std::size_t j = k + 1; j < n; ++j)
        if (depth[j] == depth[k] && is(j, "and")) {
          rangeAnd[j] = true;
          break;
        }
  static constexpr std::string_view kNotNames[] = {
      "null", "true", "false", "not", "exists", "select", "case", "interval", "binary", "default", "row",
      "distinct", "all", "any", "some", "and", "or", "xor", "is", "in", "like", "between", "when", "then",
      "else", "end", "where", "from", "group", "order", "having", "limit", "on", "as", "union", "regexp"};
  auto nameAt = [&](std::size_t k) {
    if (k >= n || aTokens[k].empty()) return false;
    const char c = aTokens[k][0];
    const bool letter = (c >= 'a' && c <= 'z') || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
    // A name in back-quotes (its quotes gone) may begin with a digit; a
    // literal or an operator is no name.
    if (!aBare[k]) return letter || (c >= '0' && c <= '9');
    if (!letter) return false;
    for (const std::string_view w : kNotNames)
      if (aTokens[k] == w) return false;
    return true;
  };
  // The end of a column's name (qualified or not) from k; k where none starts.
  auto operand = [&](std::size_t k, bool aLiteral) {
    if (aLiteral && k < n && !aTokens[k].empty() &&
        (aTokens[k][0] == '\'' || (aBare[k] && aTokens[k][0] >= '0' && aTokens[k][0] <= '9')))
      return k + 1;
    if (!nameAt(k)) return k;
    std::size_t e = k + 1;
    while (e + 1 < n && aTokens[e] == "." && nameAt(e + 1)) e += 2;
    return e;
  };
  static constexpr std::string_view kTermEnds[] = {
      "and",   "or",   "xor",  "then",  "else",    "end",     "when",  "group",        "order", "having", "limit",
      "union", "window", "as", "from", "where", "join", "left", "right", "inner", "cross", "natural", "straight_join"};
  auto termEnd = [&](std::size_t k) {
    if (k >= n || aTokens[k] == ")" || aTokens[k] == ",") return true;
    if (!aBare[k]) return false;
    for (const std::string_view w : kTermEnds)
      if (aTokens[k] == w) return !rangeAnd[k];
    return false;
  };
  auto opposite = [](const std::string& aOp) -> std::string {
    if (aOp == "=") return "<>";
    if (aOp == "<>") return "=";
    if (aOp == "<") return ">=";
    if (aOp == ">=") return "<";
    if (aOp == ">") return "<=";
    if (aOp == "<=") return ">";
    return {};
  };
  // A condition position: after WHERE, HAVING, ON, AND or OR, or in
  // parentheses that stand there (XOR keeps its operands as they are).
  auto joiner = [&](std::size_t k) { return (is(k, "and") && !rangeAnd[k]) || is(k, "or"); };
  std::vector<bool> condition(n + 1, false);
  for (std::size_t k = 0; k < n; ++k)
    condition[k + 1] = joiner(k) || is(k, "where") || is(k, "having") || is(k, "on") ||
                       (aTokens[k] == "(" && condition[k]);
  // Where an item of its own begins: a column there that AND or OR joins,
  // or that stands where a condition does, is a condition.
  auto itemStart = [&](std::size_t k) {
    if (k == 0) return true;
    const std::size_t p = k - 1;
    return condition[k] || is(p, "select") || is(p, "when") || is(p, "then") || is(p, "else") ||
           is(p, "distinct") || aTokens[p] == "," || aTokens[p] == "(";
  };
  // A simple condition from k to its end: its opposite written into aOut.
  // The end, or k where it is none.
  auto negated = [&](std::size_t k, std::vector<std::string>& aOut, std::vector<bool>& aOutBare) {
    const std::size_t e = operand(k, false);
    if (e == k) return k;
    auto name = [&] {
      for (std::size_t t = k; t < e; ++t) {
        aOut.push_back(aTokens[t]);
        aOutBare.push_back(aBare[t]);
      }
    };
    if (termEnd(e)) {
      name();
      aOut.insert(aOut.end(), {"=", "0"});
      aOutBare.insert(aOutBare.end(), {false, true});
      return e;
    }
    if (const std::string op = opposite(aTokens[e]); !op.empty() && !aBare[e]) {
      const std::size_t f = operand(e + 1, true);
      if (f == e + 1 || !termEnd(f)) return k;
      name();
      aOut.push_back(op);
      aOutBare.push_back(false);
      for (std::size_t t = e + 1; t < f; ++t) {
        aOut.push_back(aTokens[t]);
        aOutBare.push_back(aBare[t]);
      }
      return f;
    }
    if ((is(e, "like") || is(e, "regexp")) && operand(e + 1, true) == e + 2 && termEnd(e + 2)) {
      name();
      aOut.insert(aOut.end(), {"not", aTokens[e], aTokens[e + 1]});
      aOutBare.insert(aOutBare.end(), {true, true, aBare[e + 1]});
      return e + 2;
    }
    if (is(e, "in") && e + 1 < n && aTokens[e + 1] == "(" && match[e + 1] < n && termEnd(match[e + 1] + 1)) {
      name();
      aOut.push_back("not");
      aOutBare.push_back(true);
      for (std::size_t t = e; t <= match[e + 1]; ++t) {
        aOut.push_back(aTokens[t]);
        aOutBare.push_back(aBare[t]);
      }
      return match[e + 1] + 1;
    }
    if (is(e, "is")) {
      const bool not_ = is(e + 1, "not");
      const std::size_t after = e + (not_ ? 3 : 2);
      if (!is(after - 1, "null") || !termEnd(after)) return k;
      name();
      aOut.push_back("is");
      aOutBare.push_back(true);
      if (!not_) {
        aOut.push_back("not");
        aOutBare.push_back(true);
      }
      aOut.push_back("null");
      aOutBare.push_back(true);
      return after;
    }
    return k;
  };
  std::vector<std::string> out;
  std::vector<bool> outBare;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (is(k, "not")) {
      // NOT of one condition, NOT before a predicate, NOT of a group of them.
      if (const std::size_t e = negated(k + 1, out, outBare); e != k + 1) {
        k = e - 1;
        continue;
      }
      const std::size_t e = operand(k + 1, false);
      if (e != k + 1 && (is(e, "between") || is(e, "in") || is(e, "like") || is(e, "regexp"))) {
        for (std::size_t t = k + 1; t < e; ++t) {
          out.push_back(aTokens[t]);
          outBare.push_back(aBare[t]);
        }
        out.push_back("not");
        outBare.push_back(true);
        k = e - 1;
        continue;
      }
      if (k + 1 < n && aTokens[k + 1] == "(" && match[k + 1] < n && termEnd(match[k + 1] + 1)) {
        std::vector<std::string> group;
        std::vector<bool> groupBare;
        std::size_t t = k + 2;
        const std::size_t close = match[k + 1];
        bool whole = true;
        while (whole) {
          const std::size_t e2 = negated(t, group, groupBare);
          if (e2 == t) whole = false;
          t = e2;
          if (!whole || t == close) break;
          if (is(t, "and") || is(t, "or")) {
            group.push_back(is(t, "and") ? "or" : "and");
            groupBare.push_back(true);
            ++t;
          } else {
            whole = false;
          }
        }
        if (whole && t == close) {
          out.push_back("(");
          outBare.push_back(false);
          out.insert(out.end(), group.begin(), group.end());
          outBare.insert(outBare.end(), groupBare.begin(), groupBare.end());
          out.push_back(")");
          outBare.push_back(false);
          k = close;
          continue;
        }
      }
    } else if (itemStart(k)) {
      // A column alone as a condition.
      if (const std::size_t e = operand(k, false);
          e != k && termEnd(e) && (condition[k] || joiner(e)) && !(e < n && aTokens[e] == ",")) {
        for (std::size_t t = k; t < e; ++t) {
          out.push_back(aTokens[t]);
          outBare.push_back(aBare[t]);
        }
        out.insert(out.end(), {"<>", "0"});
        outBare.insert(outBare.end(), {false, true});
        k = e - 1;
        continue;
      }
    }
    if (is(k, "limit") && k + 2 < n && aTokens[k + 1] == "1" && aTokens[k + 2] == ")" && match[k + 2] < n &&
        match[k + 2] > 0 && is(match[k + 2] - 1, "exists"))
      k += 1;
    else {
      out.push_back(aTokens[k]);
      outBare.push_back(aBare[k]);
    }
  }
  aTokens = std::move(out);
  aBare = std::move(outBare);
}

std::string MySQLComparedForm(std::string_view aText, TMySQLForm aForm,
                              std::vector<TMySQLQueryItem>* aItems = nullptr) {
  const bool query = aForm == TMySQLForm::kSqlQuery;
  std::vector<std::string> tokens;
  std::string body;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '@' || static_cast<unsigned char>(c) >= 0x80;
  };
  // A blank stood since the last token; the last token was punctuation.
  bool space = false, punctuation = true;
  // Of each token of a query: whether it is a word written bare (no name in
  // quotes), which alone can be a keyword or a function.
  std::vector<bool> bare;
  auto emit = [&](std::string aToken, bool aBare = false) {
    if (query) {
      tokens.push_back(std::move(aToken));
      bare.push_back(aBare);
    } else {
      if (space && !punctuation) body += ' ';
      body += aToken;
    }
    space = punctuation = false;
  };
  const std::size_t n = aText.size();
  std::size_t i = 0;
  int versioned = 0;  // versioned comments open
  while (i < n) {
    const char c = aText[i];
    if (blank(c)) {
      space = true;
      ++i;
    } else if (c == '#' || (c == '-' && i + 1 < n && aText[i + 1] == '-' && (i + 2 == n || blank(aText[i + 2])))) {
      while (i < n && aText[i] != '\n') ++i;
      space = true;
    } else if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
      // A versioned comment is its content to the server, which keeps it so.
      const std::size_t mark = i + 2 < n && aText[i + 2] == 'M' ? i + 3 : i + 2;
      if (mark < n && aText[mark] == '!') {
        i = mark + 1;
        while (i < n && aText[i] >= '0' && aText[i] <= '9') ++i;
        ++versioned;
      } else {
        const std::size_t end = aText.find("*/", i + 2);
        i = end == std::string_view::npos ? n : end + 2;
      }
      space = true;
    } else if (c == '*' && versioned > 0 && i + 1 < n && aText[i + 1] == '/') {
      --versioned;
      i += 2;
      space = true;
    } else if (c == '\'' || c == '"' || c == '`') {
      std::size_t j = i + 1;
      while (j < n) {
        if (aText[j] == '\\' && c != '`' && j + 1 < n) {
          j += 2;
        } else if (aText[j] == c) {
          if (j + 1 < n && aText[j + 1] == c) {
            j += 2;
          } else {
            break;
          }
        } else {
          ++j;
        }
      }
      std::string token(aText.substr(i, std::min(j + 1, n) - i));
      i = std::min(j + 1, n);
      if (query && c == '`') token = AnsiLowerCase(token.substr(1, token.size() - (token.size() > 1 ? 2 : 1)));
      else if (query) token = MySQLLiteralForm(token);
      emit(std::move(token));
    } else if (word(c)) {
      std::size_t j = i;
      while (j < n && word(aText[j])) ++j;
      emit(query ? AnsiLowerCase(std::string(aText.substr(i, j - i))) : std::string(aText.substr(i, j - i)), query);
      i = j;
    } else {
      std::size_t j = i + 1;
      // The operators of two characters stay one token.
      if (j < n && ((c == '<' && (aText[j] == '=' || aText[j] == '>')) || (c == '>' && aText[j] == '=') ||
                    (c == '!' && aText[j] == '=') || (c == ':' && aText[j] == '=') || (c == '|' && aText[j] == '|') ||
                    (c == '&' && aText[j] == '&')))
        ++j;
      std::string token(aText.substr(i, j - i));
      if (token == "!=") token = "<>";
      i = j;
      if (!query) {
        // Blanks around punctuation are the writer's own.
        body += token;
        space = false;
        punctuation = true;
      } else {
        emit(std::move(token));
      }
    }
  }
  if (!query) return body;
  MySQLServerSpelling(tokens, bare);
  MySQLConditionForms(tokens, bare);
  // The parentheses the server adds or leaves out go.
  std::erase_if(tokens, [](const std::string& t) { return t == "(" || t == ")"; });
  // AS and an alias equal to its column go; a qualifier stays with its name,
  // to be compared only where both sides write one.
  std::vector<TMySQLQueryItem> reduced;
  auto isName = [&word](const std::string& t) { return !t.empty() && word(t[0]) && !(t[0] >= '0' && t[0] <= '9'); };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    std::string qualifier;
    // Of db.t.c the name nearest to the column qualifies it.
    while (k + 2 < tokens.size() && tokens[k + 1] == "." && isName(tokens[k]) && isName(tokens[k + 2])) {
      qualifier = tokens[k];
      k += 2;
    }
    if (qualifier.empty() && tokens[k] == "as") continue;
    if (tokens[k] == "*" && !reduced.empty() && reduced.back().Text == "count") {
      reduced.push_back({"", "0"});
      continue;
    }
    if (qualifier.empty() && !reduced.empty() && reduced.back().Text == tokens[k] && word(tokens[k][0])) continue;
    reduced.push_back({std::move(qualifier), tokens[k]});
  }
  std::string form;
  for (const TMySQLQueryItem& item : reduced) {
    if (!form.empty()) form += ' ';
    form += item.Text;
  }
  if (aItems) *aItems = std::move(reduced);
  return form;
}

// A number as a decimal column of aScale digits keeps it: the sign, the
// integer digits without leading zeros and aScale digits after the point,
// rounded half away from zero as the server rounds. Empty for a text that
// is no plain number.
std::string MySQLDecimalValue(std::string_view aText, int aScale) {
  bool negative = false;
  if (!aText.empty() && (aText.front() == '-' || aText.front() == '+')) {
    negative = aText.front() == '-';
    aText.remove_prefix(1);
  }
  const std::size_t point = aText.find('.');
  std::string whole(aText.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view() : aText.substr(point + 1));
  if (whole.empty() && fraction.empty()) return {};
  for (const std::string* part : {&whole, &fraction})
    for (const char c : *part)
      if (c < '0' || c > '9') return {};
  if (aScale < 0) aScale = 0;
  const bool up = static_cast<int>(fraction.size()) > aScale && fraction[static_cast<std::size_t>(aScale)] >= '5';
  fraction.resize(static_cast<std::size_t>(aScale), '0');
  std::string digits = whole + fraction;
  if (up) {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[k - 1];
  }
  const std::size_t intLength = digits.size() - static_cast<std::size_t>(aScale);
  std::string integer = digits.substr(0, intLength);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  std::string value = integer;
  if (aScale > 0) value += "." + digits.substr(intLength);
  if (negative && value.find_first_not_of("0.") != std::string::npos) value.insert(value.begin(), '-');
  return value;
}

// Two numeric defaults the column keeps as one value: a decimal or integer
// column at its scale, a FLOAT as a single-precision number, a DOUBLE as a
// double (the server writes 0 back as 0.00, '1.50' as 1.5).
bool SameMySQLNumericDefault(const TFldData& aFld, const std::string& a, const std::string& b) {
  auto unquoted = [](const std::string& aText) {
    if (aText.size() >= 2 && aText.front() == '\'' && aText.back() == '\'')
      return std::string_view(aText).substr(1, aText.size() - 2);
    return std::string_view(aText);
  };
  const std::string_view x = unquoted(a), y = unquoted(b);
  switch (aFld.FieldType) {
    case TDBFieldType::iftFloat:
    case TDBFieldType::iftReal:
    case TDBFieldType::iftDouble: {
      // A plain number only: the exactly rounded values compare.
      if (MySQLDecimalValue(x, 0).empty() && x.find_first_of("eE") == std::string_view::npos) return false;
      const std::string xs(x), ys(y);
      char *xEnd = nullptr, *yEnd = nullptr;
      if (aFld.FieldType == TDBFieldType::iftFloat) {
        const float xv = std::strtof(xs.c_str(), &xEnd), yv = std::strtof(ys.c_str(), &yEnd);
        return xEnd && *xEnd == 0 && yEnd && *yEnd == 0 && xEnd != xs.c_str() && yEnd != ys.c_str() && xv == yv;
      }
      const double xv = std::strtod(xs.c_str(), &xEnd), yv = std::strtod(ys.c_str(), &yEnd);
      return xEnd && *xEnd == 0 && yEnd && *yEnd == 0 && xEnd != xs.c_str() && yEnd != ys.c_str() && xv == yv;
    }
    case TDBFieldType::iftDecimal:
    case TDBFieldType::iftNumeric: {
      const std::string value = MySQLDecimalValue(x, aFld.Scale);
      return !value.empty() && value == MySQLDecimalValue(y, aFld.Scale);
    }
    case TDBFieldType::iftInteger:
    case TDBFieldType::iftTinyInt:
    case TDBFieldType::iftSmallInt:
    case TDBFieldType::iftMediumInt:
    case TDBFieldType::iftBigInt: {
      const std::string value = MySQLDecimalValue(x, 0);
      return !value.empty() && value == MySQLDecimalValue(y, 0);
    }
    default: return false;
  }
}

// The elements of a key with functional parts as the server keeps them:
// words in lower case, names without their back-quotes, blanks only
// between words (MySQL 8 writes ((lower(`code`))) for ((LOWER(code)))).
std::string MySQLKeyPartsForm(std::string_view aText) {
  std::string form;
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  bool blank = false;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\'' || c == '"') {
      // A literal stays as written.
      std::size_t j = i + 1;
      while (j < aText.size() && aText[j] != c) j += aText[j] == '\\' ? 2 : 1;
      if (blank && !form.empty() && word(form.back())) form += ' ';
      form.append(aText.substr(i, std::min(j + 1, aText.size()) - i));
      i = j;
      blank = false;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
    } else if (c != '`') {
      if (blank && !form.empty() && word(form.back()) && word(c)) form += ' ';
      form += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      blank = false;
    }
  }
  // A pair of parentheses right around another says nothing more: MySQL 8
  // writes (id + 1) as ((`id` + 1)).
  std::vector<std::size_t> match(form.size(), std::string::npos), open;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '\'' || form[i] == '"') {
      const char quote = form[i];
      for (++i; i < form.size() && form[i] != quote; i += form[i] == '\\' ? 2 : 1) {
      }
    } else if (form[i] == '(') {
      open.push_back(i);
    } else if (form[i] == ')' && !open.empty()) {
      match[open.back()] = i;
      match[i] = open.back();
      open.pop_back();
    }
  }
  std::string reduced;
  std::vector<bool> gone(form.size(), false);
  for (std::size_t i = 0; i + 1 < form.size(); ++i)
    if (form[i] == '(' && form[i + 1] == '(' && match[i] != std::string::npos && match[i + 1] != std::string::npos &&
        match[i + 1] + 1 == match[i])
      gone[i] = gone[match[i]] = true;
  for (std::size_t i = 0; i < form.size(); ++i)
    if (!gone[i]) reduced += form[i];
  return reduced;
}

}  // namespace

// Two queries or conditions the server would keep as one: equal reduced
// forms, and where both sides qualify a name, the same qualifier (so that a
// column moved from one joined table to the other is a change).
bool SameMySQLQuery(std::string_view a, std::string_view b) {
  std::vector<TMySQLQueryItem> x, y;
  if (MySQLComparedForm(a, TMySQLForm::kSqlQuery, &x) != MySQLComparedForm(b, TMySQLForm::kSqlQuery, &y)) return false;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (!x[i].Qualifier.empty() && !y[i].Qualifier.empty() && x[i].Qualifier != y[i].Qualifier) return false;
  return x.size() == y.size();
}

namespace {

// A string default of a BINARY(n) column as the server keeps it: padded
// with zero bytes to its n bytes ('' is n zero bytes), a hexadecimal one
// of a byte column as its bytes; another default as it is.
std::string MySQLPaddedBinaryDefault(const TFldData& aFld, std::string aDef) {
  const bool bytes_type = aFld.FieldType == TDBFieldType::iftBinary || aFld.FieldType == TDBFieldType::iftVarBinary;
  // x'4142' (a script's or MySQL 8's 0x4142) is the bytes the server prints
  // as 'AB'.
  if (bytes_type && aDef.size() >= 3 && (aDef[0] == 'x' || aDef[0] == 'X') && aDef[1] == '\'' && aDef.back() == '\'' &&
      aDef.size() % 2 != 0) {
    std::string value;
    bool ok = true;
    for (std::size_t i = 2; ok && i + 1 < aDef.size(); i += 2) {
      unsigned v = 0;
      const auto r = std::from_chars(aDef.data() + i, aDef.data() + i + 2, v, 16);
      ok = r.ec == std::errc() && r.ptr == aDef.data() + i + 2;
      value += static_cast<char>(v);
    }
    if (ok) aDef = "'" + ReplaceAll(value, "'", "''") + "'";
  }
  if (aFld.FieldType != TDBFieldType::iftBinary || aDef.size() < 2 || aDef.front() != '\'' || aDef.back() != '\'')
    return aDef;
  const std::size_t bytes = aFld.CharLength > 0 ? static_cast<std::size_t>(aFld.CharLength)
                            : aFld.Precision > 0 ? static_cast<std::size_t>(aFld.Precision)
                                                 : 1;
  std::string value = ReplaceAll(aDef.substr(1, aDef.size() - 2), "''", "'");
  if (value.size() >= bytes) return aDef;
  value.append(bytes - value.size(), '\0');
  return "'" + ReplaceAll(value, "'", "''") + "'";
}

}  // namespace

// When the master's text and the target's reduce to one form, the target
// takes the master's: the server's spelling of the same object is no change.
void AlignMySQLTexts(TCustomObjs& master) {
  // A side that does not say a routine's or trigger's sql_mode or definer
  // (a script without them) takes the other's.
  // Each mode is compared as the server stores it, its combination modes
  // with their members.
  const TMySQLModeServer server = MySQLModeServerOf(&master, master.ObjsTarget());
  auto fill = [server](TDbObj& aMaster, TDbObj& aTarget, TMySQLStoredContext& a, TMySQLStoredContext& b) {
    bool changed = false;
    for (TMySQLStoredContext* context : {&a, &b}) {
      if (!context->SqlMode) continue;
      std::string stored = MySQLStoredSqlMode(*context->SqlMode, server);
      if (stored == *context->SqlMode) continue;
      context->SqlMode = std::move(stored);
      changed = true;
    }
    if (a.SqlMode != b.SqlMode || a.Definer != b.Definer || a.Charset != b.Charset) {
      TMySQLStoredContext::FillEither(a, b);
      changed = true;
    }
    if (!changed) return;
    aMaster.KeepDefinition(aMaster.Def());
    aTarget.KeepDefinition(aTarget.Def());
  };
  for (const auto& entry : master.Prc)
    if (auto* ref = entry.Obj ? ObjAs<TPrcData>(entry.Obj->RefObj()) : nullptr)
      if (auto* m = ObjAs<TPrcData>(entry.Obj.get())) fill(*m, *ref, m->MySQLContext, ref->MySQLContext);
  for (const auto& entry : master.Trg)
    if (auto* ref = entry.Obj ? ObjAs<TTrgData>(entry.Obj->RefObj()) : nullptr)
      if (auto* m = ObjAs<TTrgData>(entry.Obj.get())) fill(*m, *ref, m->MySQLContext, ref->MySQLContext);
  // Likewise a view's definer and session character set: a script's view
  // without DEFINER keeps the target's.
  for (const auto& entry : master.Viw)
    if (auto* ref = entry.Obj ? ObjAs<TViwData>(entry.Obj->RefObj()) : nullptr)
      if (auto* m = ObjAs<TViwData>(entry.Obj.get()); m && (m->Definer != ref->Definer || m->Charset != ref->Charset)) {
        const bool definers = m->Definer.empty() || ref->Definer.empty();
        const bool charsets = m->Charset.Client.empty() || ref->Charset.Client.empty() ||
                              m->Charset.Collation.empty() || ref->Charset.Collation.empty() ||
                              m->Charset.SameAs(ref->Charset);
        if (!definers && !charsets) continue;
        if (m->Definer.empty()) m->Definer = ref->Definer;
        if (ref->Definer.empty()) ref->Definer = m->Definer;
        TMySQLClientCharset::FillEither(m->Charset, ref->Charset);
        m->KeepDefinition(m->Def());
        ref->KeepDefinition(ref->Def());
      }
  auto align = [](TDbObj& aMaster, TDbObj& aTarget, TMySQLForm aForm) {
    if (aMaster.Body() == aTarget.Body()) return;
    if (aForm == TMySQLForm::kSqlQuery ? !SameMySQLQuery(aMaster.Body(), aTarget.Body())
                                       : MySQLComparedForm(aMaster.Body(), aForm) != MySQLComparedForm(aTarget.Body(), aForm))
      return;
    aTarget.SetBody(aMaster.Body());
    aTarget.KeepDefinition(aTarget.Def());
  };
  for (const auto& entry : master.Prc)
    if (auto* ref = entry.Obj ? ObjAs<TPrcData>(entry.Obj->RefObj()) : nullptr)
      align(*entry.Obj, *ref, TMySQLForm::kSqlBody);
  for (const auto& entry : master.Trg)
    if (auto* ref = entry.Obj ? ObjAs<TTrgData>(entry.Obj->RefObj()) : nullptr)
      align(*entry.Obj, *ref, TMySQLForm::kSqlBody);
  for (const auto& entry : master.Viw)
    if (auto* ref = entry.Obj ? ObjAs<TViwData>(entry.Obj->RefObj()) : nullptr)
      align(*entry.Obj, *ref, TMySQLForm::kSqlQuery);
  // A key's functional parts in the server's spelling.
  for (const auto& entry : master.Idx)
    if (auto* ref = entry.Obj ? ObjAs<TIdxData>(entry.Obj->RefObj()) : nullptr)
      if (entry.Obj->Body() != ref->Body() && !ref->Body().empty() &&
          MySQLKeyPartsForm(entry.Obj->Body()) == MySQLKeyPartsForm(ref->Body())) {
        ref->SetBody(entry.Obj->Body());
        ref->KeepDefinition(ref->Def());
      }
  // A numeric default is its value at the column's type; a BINARY(n)
  // column's string default its bytes padded to n.
  for (const auto& entry : master.Tbl)
    if (auto* tbl = entry.Obj && entry.Obj->RefObj() ? ObjAs<TTblData>(entry.Obj.get()) : nullptr)
      for (const auto& fld : tbl->Flds)
        if (auto* other = fld.Obj ? ObjAs<TFldData>(fld.Obj->RefObj()) : nullptr) {
          const std::string m = fld.Obj->DefValue(), t = other->DefValue();
          if (m != t && !m.empty() && !t.empty() && fld.Obj->FieldType == other->FieldType &&
              (SameMySQLNumericDefault(*fld.Obj, m, t) ||
               MySQLPaddedBinaryDefault(*fld.Obj, m) == MySQLPaddedBinaryDefault(*other, t)))
            other->SetDefValue(m);
        }
  for (const auto& entry : master.Ctr)
    if (auto* ref = entry.Obj ? ObjAs<TCtrData>(entry.Obj->RefObj()) : nullptr;
        ref && ref->ctType() == TConstraintType::ctCheck)
      align(*entry.Obj, *ref, TMySQLForm::kSqlQuery);
  // A session character set in which the script's UTF-8 text would read
  // otherwise is not set around the statement that makes the object: where
  // the update makes it, the object takes the session's set, and the DBA is
  // told so.
  auto warnCharset = [&master](const char* aKind, TDbObj& aObj, const TMySQLClientCharset& aCharset) {
    if (aCharset.Client.empty() || !aCharset.Assignments(aObj.Body()).empty()) return;
    if (aObj.RefObj() && aObj.Def() == aObj.RefObj()->Def()) return;
    master.DoLogNextLine("Warning: " + std::string(aKind) + " " + aObj.ObjName() + " was made in character set " +
                         aCharset.Client +
                         ", which reads the script's UTF-8 text otherwise: the update makes it in the session's");
  };
  for (const auto& entry : master.Prc)
    if (auto* m = ObjAs<TPrcData>(entry.Obj.get())) warnCharset("Routine", *m, m->MySQLContext.Charset);
  for (const auto& entry : master.Trg)
    if (auto* m = ObjAs<TTrgData>(entry.Obj.get())) warnCharset("Trigger", *m, m->MySQLContext.Charset);
  for (const auto& entry : master.Viw)
    if (auto* m = ObjAs<TViwData>(entry.Obj.get())) warnCharset("View", *m, m->Charset);
}

void MySQLBinaryAsCollation(TFldData& aFld, const std::string& aTableCharSet, const std::string& aTableCollation) {
  if (!aFld.Binary) return;
  std::string charSet = aFld.CharSet;
  if (charSet.empty() && !aFld.Collation().empty()) charSet = aFld.Collation().substr(0, aFld.Collation().find('_'));
  if (charSet.empty()) charSet = aTableCharSet;
  if (charSet.empty()) return;
  aFld.Binary = false;
  const std::string collation = charSet == "binary" ? charSet : charSet + "_bin";
  const bool tables = charSet == aTableCharSet && collation == aTableCollation;
  aFld.CharSet = tables ? std::string() : charSet;
  aFld.SetCollation(tables ? std::string() : collation);
}

std::string MySQLCharSetForm(std::string_view aName) {
  std::string name = LowerCase(std::string(aName));
  if (name == "utf8") return "utf8mb3";
  if (name.starts_with("utf8_")) return "utf8mb3" + name.substr(4);
  return name;
}

void MySQLDatabaseDefaultAsNone(TFldData& aFld, const std::string& aDbCharSet, const std::string& aDbCollation) {
  if (aDbCharSet.empty()) return;
  const std::string dbSet = MySQLCharSetForm(aDbCharSet), dbCollation = MySQLCharSetForm(aDbCollation);
  const std::string set = MySQLCharSetForm(aFld.CharSet.str()), collation = MySQLCharSetForm(aFld.Collation());
  // A collation alone belongs to the set its name begins with.
  const std::string collationSet = collation.substr(0, collation.find('_'));
  if (!set.empty() && set != dbSet) return;
  if (!collation.empty() && collation != dbCollation) return;
  if (set.empty() && !collation.empty() && collationSet != dbSet) return;
  aFld.CharSet = std::string();
  aFld.SetCollation("");
}

}  // namespace qor
