// The MySQL forms of the texts the server rewrites: routine and trigger
// bodies, views and checks as a script writes them and as the server keeps
// them reduce to one form.
#include "model/dialects/qorMySQLForms.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Ctr.h"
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
    out.push_back(std::move(token));
    outBare.push_back(aBare[k]);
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
    if (a.SqlMode != b.SqlMode || a.Definer != b.Definer) {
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
  // Likewise a view's definer: a script's view without DEFINER keeps the
  // target's.
  for (const auto& entry : master.Viw)
    if (auto* ref = entry.Obj ? ObjAs<TViwData>(entry.Obj->RefObj()) : nullptr)
      if (auto* m = ObjAs<TViwData>(entry.Obj.get()); m && m->Definer != ref->Definer) {
        if (!m->Definer.empty() && !ref->Definer.empty()) continue;
        if (m->Definer.empty()) m->Definer = ref->Definer;
        if (ref->Definer.empty()) ref->Definer = m->Definer;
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
  for (const auto& entry : master.Ctr)
    if (auto* ref = entry.Obj ? ObjAs<TCtrData>(entry.Obj->RefObj()) : nullptr;
        ref && ref->ctType() == TConstraintType::ctCheck)
      align(*entry.Obj, *ref, TMySQLForm::kSqlQuery);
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

}  // namespace qor
