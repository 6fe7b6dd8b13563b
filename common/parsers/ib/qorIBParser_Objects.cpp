// InterBase/Firebird domains, generators and sequences, exceptions, indexes,
// views and collations.
#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBParser.h"

namespace qor {

namespace {

// Quoted names and literals of a query.
constexpr TSqlQuotes kIBQuotes{"'\"", ""};

// The columns of a relation a query names, by its name as written (upper
// case unless quoted); empty when it is not known.
using TIBRelationColumns = std::function<std::vector<std::string>(const std::string&)>;

// The names of a query's columns: its select list names each of them (a
// column, or an expression with its alias), or takes them through "*" and
// "T.*" from the tables, views, derived tables and common table expressions
// (WITH [RECURSIVE]) it selects from: the server names a view's columns so
// when the view lists none. Empty where a name cannot be told (a relation
// not known, a query that is no SELECT).
std::vector<std::string> SelectListNames(const std::string& aQuery, const TIBRelationColumns& aRelation,
                                         int aDepth = 0) {
  struct TToken {
    std::string Text;
    char Kind;  // 'w' word, 'q' quoted name, 'p' parenthesized (Text its inside), 'o' anything else
  };
  if (aDepth > 32) return {};
  std::vector<TToken> tokens;
  int depth = 0;
  std::size_t open = 0;
  const std::size_t n = aQuery.size();
  for (std::size_t i = 0; i < n;) {
    const char c = aQuery[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && aQuery[i + 1] == '-') {
      i = aQuery.find('\n', i);
      if (i == std::string::npos) i = n;
    } else if (c == '/' && i + 1 < n && aQuery[i + 1] == '*') {
      i = aQuery.find("*/", i + 2);
      i = i == std::string::npos ? n : i + 2;
    } else if (c == '\'' || c == '"') {
      std::size_t end = i + 1;
      for (; end < n; ++end)
        if (aQuery[end] == c) {
          if (end + 1 < n && aQuery[end + 1] == c) ++end;
          else break;
        }
      if (depth == 0) tokens.push_back({aQuery.substr(i, end + 1 - i), c == '"' ? 'q' : 'o'});
      i = end + 1;
    } else if (c == '(' || c == ')') {
      if (c == '(' && depth++ == 0) open = i + 1;
      if (c == ')') {
        if (--depth < 0) return {};
        if (depth == 0) tokens.push_back({aQuery.substr(open, i - open), 'p'});
      }
      ++i;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' ||
               (c == '*' && i > 0 && aQuery[i - 1] == '.')) {
      std::size_t end = i;
      while (end < n && (std::isalnum(static_cast<unsigned char>(aQuery[end])) || aQuery[end] == '_' ||
                         aQuery[end] == '$' || aQuery[end] == '.' || aQuery[end] == '*' || aQuery[end] == '"'))
        ++end;
      if (depth == 0) tokens.push_back({aQuery.substr(i, end - i), 'w'});
      i = end;
    } else {
      if (depth == 0) tokens.push_back({std::string(1, c), 'o'});
      ++i;
    }
  }
  auto isWord = [&](std::size_t k, std::string_view w) {
    return k < tokens.size() && tokens[k].Kind == 'w' && SameText(tokens[k].Text, w);
  };
  // A name as the model files it: upper case unless quoted.
  auto plainName = [](const TToken& t) -> std::string {
    if (t.Kind == 'q') return ReplaceAll(t.Text.substr(1, t.Text.size() - 2), "\"\"", "\"");
    if (t.Kind != 'w' || t.Text.find('*') != std::string::npos || t.Text.find('"') != std::string::npos ||
        std::isdigit(static_cast<unsigned char>(t.Text[0])))
      return {};
    return UpperCase(t.Text.substr(t.Text.rfind('.') + 1));
  };
  std::size_t k = 0;
  // WITH [RECURSIVE] name [(columns)] AS (query), ...: relations the query may name.
  std::vector<std::pair<std::string, std::vector<std::string>>> ctes;
  if (isWord(k, "WITH")) {
    ++k;
    if (isWord(k, "RECURSIVE")) ++k;
    for (;;) {
      const std::string name = k < tokens.size() ? plainName(tokens[k]) : std::string();
      if (name.empty()) return {};
      ++k;
      std::vector<std::string> columns;
      if (k < tokens.size() && tokens[k].Kind == 'p') {
        for (const std::string& trimmed : SplitOutsideParens(tokens[k].Text, ',', kIBQuotes)) {
          if (trimmed.empty()) return {};
          columns.push_back(trimmed.front() == '"' ? ReplaceAll(trimmed.substr(1, trimmed.size() - 2), "\"\"", "\"")
                                                   : UpperCase(trimmed));
        }
        ++k;
      }
      if (!isWord(k, "AS") || k + 1 >= tokens.size() || tokens[k + 1].Kind != 'p') return {};
      if (columns.empty()) {
        // A recursive one takes its columns from its first part, which
        // cannot name itself.
        const auto known = ctes;
        columns = SelectListNames(
            tokens[k + 1].Text,
            [&](const std::string& aName) {
              for (const auto& cte : known)
                if (cte.first == aName) return cte.second;
              return aRelation(aName);
            },
            aDepth + 1);
        if (columns.empty()) return {};
      }
      ctes.emplace_back(name, std::move(columns));
      k += 2;
      if (k < tokens.size() && tokens[k].Text == ",") {
        ++k;
        continue;
      }
      break;
    }
  }
  auto relation = [&](const std::string& aName) -> std::vector<std::string> {
    for (const auto& cte : ctes)
      if (cte.first == aName) return cte.second;
    return aRelation(aName);
  };
  if (!isWord(k++, "SELECT")) return {};
  for (;;) {
    if (isWord(k, "FIRST") || isWord(k, "SKIP")) k += 2;
    else if (isWord(k, "DISTINCT") || isWord(k, "ALL")) ++k;
    else break;
  }
  // The select list's items, each as its first token and its count.
  std::vector<std::pair<std::size_t, std::size_t>> items;
  while (k < tokens.size()) {
    const std::size_t first = k;
    while (k < tokens.size() && tokens[k].Text != "," && !isWord(k, "FROM")) ++k;
    items.emplace_back(first, k - first);
    if (k >= tokens.size() || isWord(k, "FROM")) break;
    ++k;
  }
  if (!isWord(k, "FROM")) return {};
  // The relations after FROM in their order, with their aliases: the word
  // after FROM, a comma or JOIN, and a derived table's parentheses.
  struct TRelation {
    std::string Alias;
    std::vector<std::string> Columns;
    bool Known;
  };
  std::vector<TRelation> from;
  static constexpr std::string_view kNoAlias[] = {"ON",    "JOIN",  "LEFT",   "RIGHT", "INNER",  "OUTER",
                                                  "FULL",  "CROSS", "NATURAL", "WHERE", "GROUP", "ORDER",
                                                  "HAVING", "UNION", "PLAN",  "ROWS",  "FETCH", "OFFSET",
                                                  "WINDOW", "USING", "FOR",   "WITH",  "LATERAL"};
  bool expectRelation = true;
  for (std::size_t r = k + 1; r < tokens.size(); ++r) {
    const TToken& t = tokens[r];
    if (t.Text == "," || isWord(r, "JOIN")) {
      expectRelation = true;
      continue;
    }
    if (isWord(r, "UNION") || isWord(r, "WHERE") || isWord(r, "GROUP") || isWord(r, "ORDER")) break;
    if (!expectRelation) continue;
    if (isWord(r, "LATERAL")) continue;
    TRelation rel;
    std::string name;
    if (t.Kind == 'p') {
      rel.Columns = SelectListNames(t.Text, relation, aDepth + 1);
    } else {
      name = plainName(t);
      if (name.empty()) return {};
      rel.Columns = relation(name);
    }
    rel.Known = !rel.Columns.empty();
    rel.Alias = name;
    std::size_t a = r + 1;
    if (isWord(a, "AS")) ++a;
    if (a < tokens.size() && (tokens[a].Kind == 'w' || tokens[a].Kind == 'q')) {
      bool keyword = false;
      for (std::string_view w : kNoAlias) keyword = keyword || isWord(a, w);
      if (!keyword) {
        rel.Alias = plainName(tokens[a]);
        r = a;
      }
    }
    from.push_back(std::move(rel));
    expectRelation = false;
  }
  std::vector<std::string> names;
  for (const auto& [first, count] : items) {
    const TToken& head = tokens[first];
    if (count == 1 && head.Text == "*") {
      for (const TRelation& rel : from) {
        if (!rel.Known) return {};
        names.insert(names.end(), rel.Columns.begin(), rel.Columns.end());
      }
      continue;
    }
    if (count == 1 && head.Kind == 'w' && head.Text.size() > 2 && head.Text.ends_with(".*")) {
      std::string qualifier = head.Text.substr(0, head.Text.size() - 2);
      qualifier = qualifier.find('"') != std::string::npos
                      ? ReplaceAll(Trim(qualifier).substr(1, qualifier.size() - 2), "\"\"", "\"")
                      : UpperCase(qualifier);
      const auto rel = std::find_if(from.begin(), from.end(), [&](const TRelation& r) { return r.Alias == qualifier; });
      if (rel == from.end() || !rel->Known) return {};
      names.insert(names.end(), rel->Columns.begin(), rel->Columns.end());
      continue;
    }
    std::string name;
    if (count == 1) {
      name = plainName(head);
    } else if (count >= 2) {
      // An alias, after AS or after the end of an operand.
      const TToken& prior = tokens[first + count - 2];
      if (prior.Kind != 'o' || prior.Text[0] == '\'') name = plainName(tokens[first + count - 1]);
    }
    if (name.empty()) return {};
    names.push_back(name);
  }
  return names;
}

}  // namespace

// ---- domains --------------------------------------------------------------------------

void TIbParser::ParseCreateDomain() {
  NextCheck(syIdent);
  const std::string name = Ident;
  auto domain = std::make_unique<TDmnData>(Objs);
  domain->SetObjName(name);
  NextSym();
  if (Sy == syAs) NextSym();
  try {
    ReadDataType(domain->fData.get(), domain.get());
  } catch (const std::exception& e) {
    ErrMsg(e.what());
  }
  DoLogNextLine("Domain: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboDomain, TDbOperation::odbCreate);
  AddObj(domain);
  Accept(syTerminator);
}

// ALTER DOMAIN name {TO new | SET DEFAULT v | DROP DEFAULT | {SET | DROP} NOT NULL
// | ADD [CONSTRAINT] CHECK (...) | DROP CONSTRAINT | TYPE type}...: isql -x adds
// the domains' checks this way, after the routines that use the domains.
// The changes go into the domain of the model; a renamed domain is reported
// only (the statements that use it name it by its new name anyway).
void TIbParser::ParseAlterDomain() {
  NextCheck(syIdent);
  const std::string name = Ident;
  TDmnData* domain = Objs ? Objs->GetDomain(name) : nullptr;
  TFldData* fld = domain ? domain->fData.get() : nullptr;
  NextSym();
  while (Sy != syTerminator && Sy != syEOF) {
    if (Sy == syTo) {
      NextSym();
      NextSym();
    } else if (Sy == sySet || Sy == syDrop) {
      const bool set = Sy == sySet;
      NextSym();
      if (Sy == syDefault) {
        NextSym();
        const std::string value = set ? ReadDefault(fld) : std::string();
        if (fld) fld->SetDefValue(value);
      } else if (Sy == syNot) {
        NextCheck(syNull);
        NextSym();
        if (fld) fld->Nullable = !set;
      } else if (Sy == syConstraint) {
        NextSym();
        if (fld) fld->SetCheckDef({});
      } else {
        ErrMsg("Must be: DEFAULT / NOT NULL / CONSTRAINT");
        SkipToTerminator();
      }
    } else if (Sy == syAdd) {
      NextSym();
      if (Sy == syConstraint) NextSym();
      Check(syCheck);
      std::string check = ReadParenthesized();
      NextSym();
      if (fld) fld->SetCheckDef(std::move(check));
    } else if (Sy == syType || IsWord("TYPE")) {
      NextSym();
      // The new type replaces the old one; default, NOT NULL and check stay.
      TFldData type(Objs, nullptr);
      ReadDataType(&type, domain);
      if (fld) {
        fld->AssignDataType(type);
        fld->EditRare().ArrayBounds = type.Rare().ArrayBounds;
      }
    } else {
      ErrMsg("Unknown ALTER DOMAIN action");
      SkipToTerminator();
    }
  }
  Report(TStatType::stStatement, name, TDbObject::dboDomain, TDbOperation::odbAlter);
  SkipTerminator();
}

// ---- generators and sequences ----------------------------------------------------------------

void TIbParser::ParseCreateGenerator() {
  NextCheck(syIdent);
  const std::string name = Ident;
  auto generator = std::make_unique<TGnrData>(Objs, nullptr);
  generator->SetObjName(name);
  NextSym();
  if (IsFB3or4()) {
    // The values are the number as written (a sign included); the defaults
    // 0 and 1 stay empty.
    auto number = [this]() {
      long long v = 0;
      return TryParseInt(StrVal, v) ? v : static_cast<long long>(IntVal);
    };
    if (IsWord("RESTART")) NextSym();
    if (IsWord("START")) {
      NextCheck(syWith);
      NextCheck(syIntegerValue);
      if (number() != 0) generator->StartWith = StrVal;
      NextSym();
    }
    if (IsWord("INCREMENT")) {
      // isql -x writes the step without BY ("INCREMENT 5").
      NextSym();
      if (Sy == syBy) NextSym();
      Check(syIntegerValue);
      if (number() != 1) generator->IncrementBy = StrVal;
      NextSym();
    }
  }
  DoLogNextLine("Generator: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboGenerator, TDbOperation::odbCreate);
  AddObj(generator);
}

void TIbParser::ParseAlterSequence() {
  MustBe("SEQUENCE");
  NextCheck(syIdent);
  const std::string name = Ident;
  // A new step is the sequence's; RESTART sets its value, which is data.
  TGnrData* generator = Objs ? Objs->GetGenerator(name) : nullptr;
  while (Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
    if (IsWord("INCREMENT")) {
      NextSym();
      if (Sy == syBy) NextSym();
      if (Sy == syIntegerValue || Sy == syMinus) {
        const std::string step = ReadSignedNumber();
        NextSym();
        if (generator) generator->IncrementBy = step == "1" ? std::string() : step;
        continue;
      }
    }
    NextSym();
  }
  Report(TStatType::stStatement, name, TDbObject::dboGenerator, TDbOperation::odbAlter);
  SkipTerminator();
}

// ---- exceptions --------------------------------------------------------------------------------

void TIbParser::ParseCreateException(TExcData* aExc) {
  Check(syIdent);
  const std::string name = Ident;
  std::unique_ptr<TExcData> created;
  TExcData* exc = aExc;
  if (!exc) {
    created = std::make_unique<TExcData>(Objs);
    exc = created.get();
  }
  exc->SetObjName(name);
  NextCheck(syStringValue);
  exc->Msg = StrVal;
  NextSym();
  DoLogNextLine("Exception: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboException, TDbOperation::odbCreate);
  if (created) AddObj(created);
  Accept(syTerminator);
}

void TIbParser::ParseAlterException() {
  NextCheck(syIdent);
  ParseCreateException(Objs && Sy == syIdent ? Objs->GetException(Ident) : nullptr);
}

// ---- indexes -----------------------------------------------------------------------------------

void TIbParser::ParseCreateIndex() {
  auto index = std::make_unique<TIdxData>(Objs);
  if (Sy != syUnique && Sy != syAsc && Sy != syDesc && Sy != syIndex && !IsWord("ASC") && !IsWord("ASCENDING") &&
      !IsWord("DESC") && !IsWord("DESCENDING"))
    ErrMsg("Bad INDEX definition");
  if (Sy == syUnique) {
    index->Unique = true;
    NextSym();
  }
  if (Sy == syAsc || IsWord("ASC") || IsWord("ASCENDING")) {
    NextSym();
  } else if (Sy == syDesc || IsWord("DESC") || IsWord("DESCENDING")) {
    index->Desc = true;
    NextSym();
  }
  Check(syIndex);
  NextCheck(syIdent);
  const std::string name = Ident;
  index->SetObjName(name);
  NextCheck(syOn);
  NextCheck(syIdent);
  index->TblName = Ident;
  NextSym();
  if (IsSymOrWord(syComputed, "COMPUTED")) {
    NextCheck(syBy);
    index->SetBody(ReadParenthesized());
    NextSym();
  } else {
    ReadColumnNames(index->Flds);
  }
  if (LogListened()) DoLogNextLine("Index: " + index->Def());
  Report(TStatType::stStatement, name, TDbObject::dboIndex, TDbOperation::odbCreate);
  AddObj(index);
  Accept(syTerminator);
}

void TIbParser::ParseAlterIndex() {
  Accept(syIndex);
  Check(syIdent);
  const std::string name = Ident;
  TIdxData* index = Objs && Sy == syIdent ? Objs->GetIndex(Ident) : nullptr;
  NextSym();
  if (IsSymOrWord(syActive, "ACTIVE")) {
    if (index) index->Active = true;
  } else if (IsSymOrWord(syInactive, "INACTIVE")) {
    if (index) index->Active = false;
  } else {
    ErrMsg("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)");
  }
  if (index && LogListened()) DoLogNextLine("Alter index: " + index->Def());
  NextCheck(syTerminator);
  // Reported like every statement, so that an executor loading the script runs it.
  Report(TStatType::stStatement, name, TDbObject::dboIndex, TDbOperation::odbAlter);
  NextSym();
}

// ---- views ---------------------------------------------------------------------------------------

void TIbParser::ParseCreateView() {
  Accept(syView);
  const std::string name = Ident;
  // ALTER VIEW, CREATE OR ALTER and RECREATE VIEW of a view the script
  // already made give that view its new columns and query.
  TViwData* existing = Objs ? Objs->GetView(name) : nullptr;
  std::unique_ptr<TViwData> created;
  TViwData* view = existing;
  if (!view) {
    created = std::make_unique<TViwData>(Objs);
    created->SetObjName(name);
    view = created.get();
  }
  view->Flds.Clear();
  Accept(syIdent);
  if (Sy == syLParen) ReadColumnList(view->Flds);
  DoLogNextLine("View: " + name);
  // The body starts after AS.
  Check(syAs);
  ReadBody(view, -1);
  if (view->Flds.Empty())
    for (const std::string& column : SelectListNames(view->Body(), [this](const std::string& aName) {
           std::vector<std::string> columns;
           const TOwnedNamedList<TFldData>* flds = nullptr;
           if (!Objs) return columns;
           if (const TTblData* table = Objs->GetTable(aName)) flds = &table->Flds;
           else if (const TViwData* other = Objs->GetView(aName)) flds = &other->Flds;
           if (flds)
             for (int i = 0; i < flds->Count(); ++i) columns.push_back(flds->Names(i));
           return columns;
         })) {
      auto fld = std::make_unique<TFldData>(Objs, nullptr);
      fld->SetObjName(column);
      view->Flds.Add(column, std::move(fld));
    }
  Report(TStatType::stStatement, name, TDbObject::dboView, TDbOperation::odbCreate);
  Accept(syTerminator);
  if (created) AddObj(created);
}

// ---- collations ----------------------------------------------------------------------------------

void TIbParser::ParseCreateCollation() {
  MustBe("COLLATION");
  NextCheck(syIdent);
  const std::string name = Ident;
  auto collation = std::make_unique<TCltData>(Objs);
  collation->SetObjName(name);
  // A collation pads with spaces unless it says NO PAD, as the server makes it.
  collation->PadSpace = true;
  NextCheck(syFor);
  NextCheck(syIdent);
  collation->Charset = Ident;
  NextSym();
  if (Sy == syFrom) {
    NextSym();
    if (Sy == syIdent) {
      collation->BaseCollation = Ident;
      NextSym();
    } else if (Sy == syExternal) {
      NextSym();
      Accept(syLParen);
      collation->ExtCollation = StrVal;
      // isql -x names the base collation so; the database holds it as the
      // base collation's name.
      collation->BaseCollation = StrVal;
      Accept(syStringValue);
      Accept(syRParen);
    } else {
      ErrMsg("Must be: FROM basecoll | FROM EXTERNAL ('extname')");
      NextSym();
    }
    if (Sy == syNo) {
      NextSym();
      MustBe("PAD");
      collation->PadSpace = false;
      NextSym();
    } else if (IsWord("PAD")) {
      NextSym();
      MustBe("SPACE");
      collation->PadSpace = true;
      NextSym();
    }
    auto readSensitivity = [this](bool& aFlag) {
      NextSym();
      if (IsWord("SENSITIVE"))
        aFlag = true;
      else if (IsWord("INSENSITIVE"))
        aFlag = false;
      else
        ErrMsg("Must be: SENSITIVE / INSENSITIVE");
      NextSym();
    };
    if (IsSymOrWord(syCase, "CASE")) readSensitivity(collation->CaseSensitive);
    if (IsWord("ACCENT")) readSensitivity(collation->AccentSensitive);
    if (Sy == syStringValue) {
      // isql -x shows the ICU version the server added; it is left out.
      collation->Attributes = TCltData::OwnAttributes(StrVal);
      NextSym();
    }
  }
  // Reported after its terminator, so the text takes the terminator in.
  SkipTerminator();
  DoLogNextLine("Collation: " + name);
  Report(TStatType::stStatement, name, TDbObject::dboCollation, TDbOperation::odbCreate);
  AddObj(collation);
}

}  // namespace qor
