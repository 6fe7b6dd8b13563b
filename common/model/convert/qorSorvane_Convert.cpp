// Conversion of the master model to the target's dialect before matching,
// so that types, defaults and name lengths compare alike.
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/convert/qorSorvane_Convert.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Viw.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>


namespace qor {

namespace conv {

using enum TDatabaseType;
using T = TDBFieldType;

// ---- finding objects of the master model ------------------------------------------

TTblData* FindTable(const TObjs& aModel, const std::string& aSchema, const std::string& aName) {
  if (aName.empty()) return nullptr;
  if (!aSchema.empty())
    if (TTblData* t = aModel.GetTable(QualifiedName(aSchema, aName))) return t;
  if (TTblData* t = aModel.GetTable(aName)) return t;
  // The keys may carry a schema the reference lacks, or an object-name
  // prefix: the table is then found by its name, and a name that several
  // tables share only within the schema asked for.
  TTblData* caseless = nullptr;
  int caselessCount = 0;
  for (const auto& entry : aModel.Tbl) {
    auto* t = entry.Obj.get();
    if (!t) continue;
    if (t->ObjName() == aName && (aSchema.empty() || t->Schema() == aSchema)) return t;
    if (SameText(t->ObjName(), aName) && (aSchema.empty() || SameText(t->Schema(), aSchema))) {
      caseless = t;
      ++caselessCount;
    }
  }
  return caselessCount == 1 ? caseless : nullptr;
}

TFldData* FindColumn(const TTblData* aTable, const std::string& aName) {
  if (!aTable) return nullptr;
  if (TFldData* f = aTable->Flds.FindObject(aName)) return f;
  for (const auto& entry : aTable->Flds)
    if (SameText(entry.Name, aName)) return entry.Obj.get();
  return nullptr;
}

TDmnData* FindDomain(const TObjs& aModel, const std::string& aSchema, const std::string& aName) {
  if (aName.empty()) return nullptr;
  if (!aSchema.empty())
    if (TDmnData* d = aModel.GetDomain(QualifiedName(aSchema, aName))) return d;
  if (TDmnData* d = aModel.GetDomain(aName)) return d;
  for (const auto& entry : aModel.Dmn)
    if (auto* d = entry.Obj.get(); d && d->ObjName() == aName) return d;
  return nullptr;
}

void RefileByKey(TCustomObjs::TObjList& aList) {
  aList.SetSorted(false);
  for (auto& entry : aList) entry.Name = entry.Obj->ObjKeyDef();
  aList.SetSorted(true);
}

void RefileByName(TCustomObjs::TObjList& aList) {
  aList.SetSorted(false);
  for (auto& entry : aList) entry.Name = entry.Obj->ObjName();
  aList.SetSorted(true);
}

void RenameEntries(TOwnedNamedList<TFldData>& aList, const std::function<std::string(const std::string&)>& aNewName) {
  for (auto& entry : aList) {
    const std::string name = aNewName(entry.Name);
    if (name == entry.Name) continue;
    entry.Name = name;
    if (entry.Obj) entry.Obj->SetObjName(name);
  }
}

// ---- default values -----------------------------------------------------------------

std::string WithoutParens(std::string_view aDefault) {
  const std::string s = Trim(aDefault);
  // What Trim takes off.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // The leading "(", blanks between them passed over.
  std::size_t lead = 0;
  for (std::size_t i = 0; i < s.size() && s[i] == '('; ++lead)
    for (++i; i < s.size() && blank(s[i]);) ++i;
  const std::vector<std::size_t> ends = LeadingPairEnds(s, lead);
  // Only a pair that encloses the whole rest may go: "(1)+(2)" stays.
  std::size_t begin = 0, end = s.size();
  for (std::size_t k = 0; k < lead && ends[k] == end - 1; ++k) {
    for (++begin; begin < end && blank(s[begin]);) ++begin;
    for (--end; end > begin && blank(s[end - 1]);) --end;
  }
  return s.substr(begin, end - begin);
}

bool IsIntegerText(std::string_view aText) {
  std::int32_t value;
  return TryStrToInteger(aText, value);
}

std::string PlainDefault(std::string_view aDefault, bool aKeepNewId) {
  std::string s = WithoutParens(aDefault);
  // N'...' is a Unicode literal of MS SQL Server; elsewhere the quotes say it all.
  if (s.size() >= 3 && (s[0] == 'N' || s[0] == 'n') && s[1] == '\'') s.erase(0, 1);
  const std::string upper = UpperCase(s);
  if (upper == "GETDATE()") return "CURRENT_TIMESTAMP";
  if (upper == "NEWID()" && !aKeepNewId) return {};
  return s;
}

bool TransactSQLMaster(TDatabaseType aMasterType) { return DialectTraits(aMasterType).TransactSQL; }

void MoveDefaultsIntoColumns(TObjs& aModel, bool aPlain, bool aKeepNewId) {
  for (auto& entry : aModel.Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctDefault || ctr->Flds.Empty()) continue;
    TTblData* table = FindTable(aModel, ctr->Schema(), ctr->TblName());
    if (TFldData* fld = FindColumn(table, ctr->Flds.Names(0)))
      fld->SetDefValue(aPlain ? PlainDefault(ctr->Body(), aKeepNewId) : ctr->Body());
    // The target writes defaults into the column: a default constraint has
    // no text in its dialect and must not reach the script.
    ctr->CompExclude = true;
    ctr->SetObjCreated(true);
  }
}

void NormalizeColumnDefault(TFldData& aFld, TDatabaseType aMasterType, bool aKeepNewId) {
  if (!TransactSQLMaster(aMasterType) || aFld.DefValue().empty()) return;
  aFld.SetDefValue(PlainDefault(aFld.DefValue(), aKeepNewId));
}

namespace {

// The position of aWhat in aText outside single-quoted literals, at the
// depth of no parentheses; the last one with aLast; npos when none.
std::size_t FindOutsideLiterals(std::string_view aText, std::string_view aWhat, bool aLast) {
  std::size_t found = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\'') {
      for (++i; i < aText.size(); ++i)
        if (aText[i] == '\'') {
          if (i + 1 < aText.size() && aText[i + 1] == '\'')
            ++i;
          else
            break;
        }
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && aText.substr(i, aWhat.size()) == aWhat) {
      found = i;
      if (!aLast) return found;
    }
  }
  return found;
}

// The text upper-cased outside literals, double quotes around names left
// out and blanks run together: the form the words of a default are told by.
std::string DefaultKey(std::string_view aText) {
  std::string key;
  bool blank = false;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\'') {
      const std::size_t from = i;
      for (++i; i < aText.size(); ++i)
        if (aText[i] == '\'') {
          if (i + 1 < aText.size() && aText[i + 1] == '\'')
            ++i;
          else
            break;
        }
      if (blank && !key.empty()) key += ' ';
      blank = false;
      key.append(aText.substr(from, i + 1 - from));
      continue;
    }
    if (c == '"') continue;
    if (static_cast<unsigned char>(c) <= ' ') {
      blank = true;
      continue;
    }
    // No blank beside punctuation: "nextval ( 's' )" is "NEXTVAL('s')".
    const bool punct = std::string_view("(),.").find(c) != std::string_view::npos;
    if (blank && !key.empty() && !punct && std::string_view("(,.").find(key.back()) == std::string_view::npos)
      key += ' ';
    blank = false;
    key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return key;
}

// True when the whole text is one single-quoted literal.
bool WholeLiteral(std::string_view aText) {
  if (aText.size() < 2 || aText.front() != '\'' || aText.back() != '\'') return false;
  for (std::size_t i = 1; i + 1 < aText.size(); ++i)
    if (aText[i] == '\'') {
      if (aText[i + 1] != '\'') return false;
      ++i;
    }
  return true;
}

}  // namespace

bool NumberText(std::string_view aText) {
  std::size_t i = 0;
  if (i < aText.size() && (aText[i] == '-' || aText[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == 'e' || c == 'E') && digits) {
      ++i;
      if (i < aText.size() && (aText[i] == '-' || aText[i] == '+')) ++i;
      if (i >= aText.size()) return false;
      for (; i < aText.size(); ++i)
        if (aText[i] < '0' || aText[i] > '9') return false;
      return true;
    } else {
      return false;
    }
  }
  return digits;
}

namespace {

// A key without the fractional digits a function of the current moment
// takes ("CURRENT_TIMESTAMP(6)").
std::string WithoutDigitsArgument(const std::string& aKey) {
  if (aKey.size() < 3 || aKey.back() != ')') return aKey;
  const std::size_t open = aKey.rfind('(');
  if (open == std::string::npos) return aKey;
  for (std::size_t i = open + 1; i + 1 < aKey.size(); ++i)
    if (aKey[i] < '0' || aKey[i] > '9') return aKey;
  return aKey.substr(0, open);
}

// The value of a whole single-quoted literal.
std::string LiteralValue(std::string_view aText) {
  std::string value;
  for (std::size_t i = 1; i + 1 < aText.size(); ++i) {
    value += aText[i];
    if (aText[i] == '\'' && aText[i + 1] == '\'') ++i;
  }
  return value;
}

// A sequence's name as a default names it: 'public.s'::regclass, "public"."s".
std::string SequenceName(std::string aText) {
  if (const std::size_t cast = FindOutsideLiterals(aText, "::", false); cast != std::string::npos)
    aText.resize(cast);
  aText = Trim(aText);
  if (WholeLiteral(aText)) aText = LiteralValue(aText);
  std::string name;
  for (char c : aText)
    if (c != '"') name += c;
  return Trim(name);
}

}  // namespace

TDefaultMeaning DefaultMeaning(std::string_view aDefault) {
  using enum TDefaultKind;
  TDefaultMeaning m;
  std::string s = WithoutParens(aDefault);
  // MySQL keeps ON UPDATE with the default.
  if (const std::size_t on = FindOutsideLiterals(DefaultKey(s), " ON UPDATE ", false); on != std::string::npos) {
    // The key is no longer than the text; find the words in the text itself.
    const std::string upper = UpperCase(s);
    if (const std::size_t at = upper.find("ON UPDATE"); at != std::string::npos) {
      m.OnUpdateNow = true;
      s = WithoutParens(s.substr(0, at));
    }
  }
  if (s.empty()) return m;
  // N'...' is a Unicode literal of MS SQL Server.
  if (s.size() >= 3 && (s[0] == 'N' || s[0] == 'n') && s[1] == '\'') s.erase(0, 1);
  // PostgreSQL's casts ('x'::character varying, ('now'::text)::timestamp):
  // the value is what is cast.
  for (std::size_t cast; (cast = FindOutsideLiterals(s, "::", true)) != std::string::npos && cast > 0;) {
    if (DefaultKey(s).starts_with("NEXTVAL(")) break;
    s = WithoutParens(s.substr(0, cast));
  }
  const std::string key = DefaultKey(s);
  const std::string bare = WithoutDigitsArgument(key);
  auto is = [&](std::initializer_list<std::string_view> aWords) {
    return std::find(aWords.begin(), aWords.end(), bare) != aWords.end();
  };
  if (key == "NULL") {
    m.Kind = dkNull;
  } else if (WholeLiteral(s)) {
    const std::string value = UpperCase(LiteralValue(s));
    m.Kind = value == "NOW" ? dkCurrentTimestamp : value == "TODAY" ? dkCurrentDate : dkString;
    if (m.Kind == dkString) m.Text = s;
  } else if (NumberText(s)) {
    m.Kind = dkNumber;
    m.Text = s;
  } else if (key == "TRUE" || key == "FALSE") {
    m.Kind = dkBoolean;
    m.Text = key == "TRUE" ? "1" : "0";
  } else if (is({"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP()", "CURRENT TIMESTAMP", "NOW()", "LOCALTIMESTAMP",
                 "LOCALTIMESTAMP()", "GETDATE()", "SYSDATETIME()", "SYSDATE", "SYSTIMESTAMP", "SYSDATE()",
                 "STATEMENT_TIMESTAMP()", "TRANSACTION_TIMESTAMP()", "CURRENT_DATETIME"})) {
    m.Kind = dkCurrentTimestamp;
  } else if (is({"CURRENT_DATE", "CURRENT DATE", "CURDATE()", "CURRENT_DATE()"})) {
    m.Kind = dkCurrentDate;
  } else if (is({"CURRENT_TIME", "CURRENT TIME", "CURTIME()", "LOCALTIME", "CURRENT_TIME()", "LOCALTIME()"})) {
    m.Kind = dkCurrentTime;
  } else if (is({"CURRENT_USER", "CURRENT_USER()", "CURRENT USER", "USER", "SESSION_USER", "SUSER_SNAME()",
                 "USER_NAME()", "CURRENT_ROLE"})) {
    m.Kind = dkCurrentUser;
  } else if (key.starts_with("NEXTVAL(") && key.back() == ')') {
    m.Kind = dkNextValue;
    const std::size_t open = s.find('(');
    m.Text = SequenceName(s.substr(open + 1, s.rfind(')') - open - 1));
  } else if (key.starts_with("NEXT VALUE FOR ")) {
    m.Kind = dkNextValue;
    m.Text = SequenceName(Trim(s.substr(UpperCase(s).find("FOR") + 3)));
  } else if (key.ends_with(".NEXTVAL")) {
    m.Kind = dkNextValue;
    m.Text = SequenceName(s.substr(0, s.size() - 8));
  } else if (key.starts_with("GEN_ID(") && key.back() == ')') {
    m.Kind = dkNextValue;
    const std::size_t open = s.find('(');
    m.Text = SequenceName(s.substr(open + 1, s.find(',', open) - open - 1));
  } else {
    m.Kind = dkExpression;
    m.Text = s;
  }
  return m;
}

TNamedType NamedBuiltInType(std::string_view aName) {
  std::string name = LowerCase(std::string(aName));
  // A modifier (varchar-like lengths of a user type) and a schema say nothing of the kind.
  if (const std::size_t paren = name.find('('); paren != std::string::npos) name.resize(paren);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  std::erase(name, '"');
  using enum TNamedType;
  static const std::pair<std::string_view, TNamedType> kNames[] = {
      {"uuid", ntUuid},           {"json", ntJson},          {"jsonb", ntJson},           {"inet", ntNetAddress},
      {"cidr", ntNetAddress},     {"macaddr", ntMacAddress}, {"macaddr8", ntMacAddress},  {"xml", ntXml},
      {"xmltype", ntXml},         {"citext", ntText},        {"tsvector", ntText},        {"tsquery", ntText},
      {"hstore", ntText},         {"binary_double", ntBinaryDouble}, {"binary_float", ntBinaryFloat},
      {"point", ntPoint},         {"name", ntText}};
  for (const auto& [word, kind] : kNames)
    if (name == word) return kind;
  return ntNone;
}

TDmnData* EnumDomain(const TObjs& aModel, const TFldData& aFld) {
  if (aFld.FieldType != T::iftDomain || aFld.DomainName.empty()) return nullptr;
  TDmnData* dmn = FindDomain(aModel, aFld.Rare().DomainSchema, aFld.DomainName);
  if (!dmn) {
    // "public.mood": the schema written with the name.
    const std::string name = aFld.DomainName.str();
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
      dmn = FindDomain(aModel, name.substr(0, dot), name.substr(dot + 1));
  }
  return dmn && dmn->PGOptions && !dmn->PGOptions->EnumLabels.empty() ? dmn : nullptr;
}

void FitIndexes(TObjs& aModel, const TIndexAbilities& aAbilities, bool aSameFilters, const std::string& aTarget,
                const TWarn& aWarn, const TCarryFilter& aCarryFilter) {
  for (auto& entry : aModel.Idx) {
    TIdxData* idx = entry.Obj.get();
    if (!idx || idx->CompExclude) continue;
    const std::string name = "Index " + QualifiedName(idx->Schema(), idx->ObjName()) + " of " + idx->TblName.str();
    auto leaveOut = [&](const std::string& aWhy) {
      idx->CompExclude = true;
      aWarn(name + " is left out of the conversion to " + aTarget + ": " + aWhy);
    };
    if (idx->FullText && !aAbilities.FullText) {
      leaveOut("it is a full-text index, which the target makes otherwise");
      continue;
    }
    const TTblData* table = FindTable(aModel, idx->Schema(), idx->TblName);
    // PostgreSQL keeps a list of elements with an expression as its text.
    bool expression = !idx->Body().empty();
    for (int i = 0; i < idx->Flds.Count() && table; ++i)
      if (!FindColumn(table, idx->Flds.Names(i))) expression = true;
    if (expression && !aAbilities.Expressions) {
      leaveOut("it indexes an expression");
      continue;
    }
    bool carried = false;
    if (!idx->Rare().WhereCond.empty() && aAbilities.Filters && !aSameFilters && aCarryFilter)
      if (std::optional<std::string> where = aCarryFilter(*idx)) {
        idx->EditRare().WhereCond = *where;
        carried = true;
      }
    if (!carried && !idx->Rare().WhereCond.empty() && (!aAbilities.Filters || !aSameFilters)) {
      if (idx->Unique) {
        leaveOut("its condition WHERE " + idx->Rare().WhereCond.str() +
                 " is not carried, and unique over every row it would refuse rows the master takes");
        continue;
      }
      aWarn(name + ": its condition WHERE " + idx->Rare().WhereCond.str() + " is not carried; it covers every row");
      idx->EditRare().WhereCond = "";
    }
    if (!idx->Rare().IncludeCols.Empty() && !aAbilities.Include) {
      aWarn(name + ": its INCLUDE columns are not carried");
      idx->EditRare().IncludeCols.Clear();
    }
    CoverNullKeys(*idx, aTarget, aWarn);
  }
}

void CoverNullKeys(TIdxData& aIdx, const std::string& aTarget, const TWarn& aWarn) {
  if (!aIdx.ExcludeNullKeys) return;
  aWarn("Index " + QualifiedName(aIdx.Schema(), aIdx.ObjName()) + " of " + aIdx.TblName.str() +
        ": its EXCLUDE NULL KEYS is not carried into " + aTarget + "; it has an entry for every row");
  aIdx.ExcludeNullKeys = false;
}

void LeaveOutComputedColumns(TObjs& aModel, const std::string& aTarget, const TWarn& aWarn) {
  for (auto& entry : aModel.Tbl) {
    TTblData* tbl = entry.Obj.get();
    if (!tbl) continue;
    for (int i = tbl->Flds.Count() - 1; i >= 0; --i) {
      TFldData* fld = tbl->Flds[i];
      if (!fld) continue;
      const std::string expr = fld->Computed() ? fld->Body() : fld->Rare().GeneratedAs.str();
      if (expr.empty()) continue;
      if (fld->FieldType == T::iftUnknown) {
        aWarn("Column " + ColumnLabel(*fld) + " is left out of the conversion to " + aTarget + ": it is computed as " +
              expr + ", an expression of the master's dialect, and has no type of its own");
        tbl->Flds.Delete(i);
        continue;
      }
      aWarn("Column " + ColumnLabel(*fld) + ": its computation " + expr + " is not carried into " + aTarget +
            ": the column holds plain values");
      fld->SetBody("");
      if (!fld->Rare().GeneratedAs.empty()) fld->EditRare().GeneratedAs = "";
      fld->Persisted = false;
    }
  }
}

std::string ColumnLabel(const TFldData& aFld) {
  return aFld.OwnName.empty() ? aFld.ObjName() : aFld.OwnName.str() + "." + aFld.ObjName();
}

// ---- types ----------------------------------------------------------------------------

std::string SysDataTypeOf(const TFldData& aFld) {
  std::string s = aFld.FieldType == T::iftInteger ? std::string("INT") : FieldTypeName(aFld.FieldType);
  switch (aFld.FieldType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftNChar:
    case T::iftNVarChar:
    case T::iftBinary:
    case T::iftVarBinary:
      if (aFld.CharLength == -1)
        s += "(MAX)";
      else if (aFld.CharLength > 0)
        s.append("(").append(IntToStr(aFld.CharLength)).append(")");
      break;
    case T::iftNumeric:
    case T::iftDecimal:
      if (aFld.Precision > 0)
        s.append("(").append(IntToStr(aFld.Precision)).append(",").append(IntToStr(aFld.Scale)).append(")");
      break;
    default: break;
  }
  return s;
}

bool UnicodeCharSet(std::string_view aCharSet) {
  const std::string cs = UpperCase(Trim(aCharSet));
  return cs == "UNICODE_FSS" || cs == "UTF8";
}

void KeepPrecisionOfDecimalsOnly(TFldData& aFld) {
  if (aFld.FieldType == T::iftNumeric || aFld.FieldType == T::iftDecimal) return;
  aFld.Precision = 0;
  aFld.Scale = 0;
}

void DescToColumnOrder(TIdxData& aIdx) {
  if (!aIdx.Desc) return;
  for (auto& entry : aIdx.Flds) {
    if (!entry.Obj) {
      entry.Obj = std::make_unique<TFldData>(aIdx.Objs(), nullptr);
      entry.Obj->SetObjName(entry.Name);
    }
    entry.Obj->IndexSortType = entry.Obj->IndexSortType == 2 ? 1 : 2;
  }
  aIdx.Desc = false;
}

// ---- foreign-key actions ------------------------------------------------------------------

TUDAction MSSQLAction(TUDAction aAction, TMSSQLServerVersionType aVersion) {
  switch (aAction) {
    // MS SQL Server has no RESTRICT; NO ACTION refuses the change the same way.
    case TUDAction::udaRestrict: return TUDAction::udaNoAction;
    // SET NULL and SET DEFAULT arrived with MS SQL Server 2005.
    case TUDAction::udaNull:
    case TUDAction::udaDefault:
      return aVersion == TMSSQLServerVersionType::st_MSSQL2000 ? TUDAction::udaNoAction : aAction;
    default: return aAction;
  }
}

// ---- texts carried into another dialect ---------------------------------------------

namespace {

// What one dialect's text rules mean to the reader and the writer below.
struct TTextRules {
  bool Backslash = false;       // '...' and "..." (a string) take backslash escapes (MySQL)
  bool Backquote = false;       // `name`
  bool Brackets = false;        // [name]
  bool Nested = false;          // block comments nest
  bool Hash = false;            // # to the line's end
  bool DashNeedsBlank = false;  // "--" opens a comment only before a blank or control character
  bool EStrings = false;        // E'...' with escapes, $tag$...$tag$ (PostgreSQL)
  bool QQuotes = false;         // q'[...]' (Oracle)
  bool Percent = false;         // % and // to the line's end (Sybase ASA)
};

TTextRules RulesOf(TDatabaseType aType) {
  TTextRules r;
  switch (DialectTraits(aType).TextRules) {
    case TSqlTextRules::MySQL:
      r.Backslash = r.Backquote = r.Hash = r.DashNeedsBlank = true;
      break;
    case TSqlTextRules::PostgreSQL: r.EStrings = r.Nested = true; break;
    case TSqlTextRules::TransactSQL: r.Brackets = r.Nested = true; break;
    case TSqlTextRules::Oracle: r.QQuotes = true; break;
    case TSqlTextRules::SybaseASA: r.Percent = true; break;
    case TSqlTextRules::Standard: break;
  }
  return r;
}

bool NameChar(char c) {
  return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TRequoter {
 public:
  TRequoter(std::string_view aText, TDatabaseType aFrom, TDatabaseType aTo)
      : s(aText), n(aText.size()), from(RulesOf(aFrom)), to(RulesOf(aTo)) {
    out.reserve(n + 8);
  }

  std::string Run() {
    while (i < n) Step();
    return std::move(out);
  }

 private:
  char At(std::size_t k) const { return k < n ? s[k] : '\0'; }
  bool Prefix() const { return i == 0 || !NameChar(s[i - 1]); }

  void Step() {
    const char c = s[i];
    if (c == '/' && At(i + 1) == '*') return BlockCommentFrom();
    if (c == '-' && At(i + 1) == '-' &&
        (!from.DashNeedsBlank || i + 2 >= n || static_cast<unsigned char>(s[i + 2]) <= ' '))
      return LineCommentFrom(2);
    if ((c == '#' && from.Hash) || (c == '%' && from.Percent) || (c == '/' && At(i + 1) == '/' && from.Percent))
      return LineCommentFrom(c == '/' ? 2 : 1);
    if (c == '\'') return Literal(ReadQuoted('\'', from.Backslash, false));
    if (c == '"') {
      const std::string value = ReadQuoted('"', from.Backslash, false);
      return from.Backslash ? Literal(value) : Name(value);
    }
    if (c == '`' && from.Backquote) return Name(ReadQuoted('`', false, false));
    if (c == '[' && from.Brackets) return Name(ReadBracketed());
    if ((c == 'E' || c == 'e') && from.EStrings && At(i + 1) == '\'' && Prefix()) {
      ++i;
      return Literal(ReadQuoted('\'', true, true));
    }
    if (c == '$' && from.EStrings && Prefix())
      if (std::size_t tagEnd = DollarTagEnd(); tagEnd != std::string_view::npos) return DollarString(tagEnd);
    if ((c == 'q' || c == 'Q') && from.QQuotes && At(i + 1) == '\'' && i + 2 < n &&
        (Prefix() || ((s[i - 1] == 'n' || s[i - 1] == 'N') && (i < 2 || !NameChar(s[i - 2])))))
      return QuoteString();
    Code(c);
    ++i;
  }

  // One character of code. A pair that opens a comment in the target but
  // did not in the source ("--" of MySQL's arithmetic, Oracle's # in a
  // name read by MySQL, a modulo read by Sybase ASA) is kept apart.
  void Code(char c) {
    const char last = out.empty() ? '\0' : out.back();
    if ((c == '-' && last == '-') || (c == '/' && last == '/' && to.Percent) || (c == '*' && last == '/'))
      out += ' ';
    out += c;
    if ((c == '#' && to.Hash) || (c == '%' && to.Percent)) out += "\r\n";
  }

  // A quoted text from its opening quote: the value, the quote doubled
  // inside read as one; with aEscapes a backslash escapes what follows (as
  // PostgreSQL's E'...' with aPG, else as MySQL).
  std::string ReadQuoted(char aQuote, bool aEscapes, bool aPG) {
    std::string value;
    for (++i; i < n;) {
      const char c = s[i];
      if (c == aQuote) {
        if (At(i + 1) == aQuote) {
          value += aQuote;
          i += 2;
          continue;
        }
        ++i;
        return value;
      }
      if (c == '\\' && aEscapes) {
        if (i + 1 >= n) {
          ++i;
          break;
        }
        if (aPG)
          PGEscape(value);
        else
          MySQLEscape(value);
        continue;
      }
      value += c;
      ++i;
    }
    return value;
  }

  // MySQL's escapes; \% and \_ keep their backslash (for LIKE), any other
  // character stands for itself.
  void MySQLEscape(std::string& aValue) {
    const char e = s[i + 1];
    switch (e) {
      case '0': aValue += '\0'; break;
      case 'b': aValue += '\b'; break;
      case 'n': aValue += '\n'; break;
      case 'r': aValue += '\r'; break;
      case 't': aValue += '\t'; break;
      case 'Z': aValue += '\x1A'; break;
      case '%':
      case '_': aValue += '\\'; aValue += e; break;
      default: aValue += e; break;
    }
    i += 2;
  }

  // PostgreSQL's escapes in E'...': octal, hexadecimal and Unicode ones too.
  void PGEscape(std::string& aValue) {
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'b': aValue += '\b'; return;
      case 'f': aValue += '\f'; return;
      case 'n': aValue += '\n'; return;
      case 'r': aValue += '\r'; return;
      case 't': aValue += '\t'; return;
      case 'x': {
        int v = 0, digits = 0;
        for (int d; digits < 2 && (d = HexDigit(At(i))) >= 0; ++digits, ++i) v = v * 16 + d;
        if (digits == 0) aValue += 'x';
        else aValue += static_cast<char>(v);
        return;
      }
      case 'u':
      case 'U': {
        const int want = e == 'u' ? 4 : 8;
        std::uint32_t v = 0;
        int digits = 0;
        for (int d; digits < want && (d = HexDigit(At(i))) >= 0; ++digits, ++i) v = v * 16 + static_cast<std::uint32_t>(d);
        if (digits == want && v <= 0x10FFFF)
          AppendUtf8(aValue, static_cast<char32_t>(v));
        else
          aValue += e;
        return;
      }
      default: break;
    }
    if (e >= '0' && e <= '7') {
      int v = e - '0';
      for (int digits = 1; digits < 3 && At(i) >= '0' && At(i) <= '7'; ++digits, ++i) v = v * 8 + (s[i] - '0');
      aValue += static_cast<char>(v & 0xFF);
      return;
    }
    aValue += e;
  }

  std::string ReadBracketed() {
    std::string value;
    for (++i; i < n;) {
      if (s[i] == ']') {
        if (At(i + 1) == ']') {
          value += ']';
          i += 2;
          continue;
        }
        ++i;
        return value;
      }
      value += s[i++];
    }
    return value;
  }

  // The end of a dollar quote's opening tag ($$ or $name$) at i; npos when
  // none stands there ($1 is a parameter).
  std::size_t DollarTagEnd() const {
    std::size_t k = i + 1;
    if (k < n && s[k] != '$' && ((s[k] >= '0' && s[k] <= '9') || !NameChar(s[k]))) return std::string_view::npos;
    while (k < n && s[k] != '$' && NameChar(s[k])) ++k;
    return k < n && s[k] == '$' ? k + 1 : std::string_view::npos;
  }

  void DollarString(std::size_t aTagEnd) {
    const std::string_view tag = s.substr(i, aTagEnd - i);
    const std::size_t close = s.find(tag, aTagEnd);
    const std::size_t stop = close == std::string_view::npos ? n : close;
    Literal(s.substr(aTagEnd, stop - aTagEnd));
    i = close == std::string_view::npos ? n : close + tag.size();
  }

  // Oracle's q'X...X', the closing mark the partner of an opening bracket.
  void QuoteString() {
    const char open = s[i + 2];
    const char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
    std::size_t k = i + 3;
    while (k < n && !(s[k] == close && At(k + 1) == '\'')) ++k;
    Literal(s.substr(std::min(i + 3, n), k - std::min(i + 3, n)));
    i = k < n ? k + 2 : n;
  }

  void BlockCommentFrom() {
    std::size_t k = i + 2;
    int depth = 1;
    while (k < n && depth > 0) {
      if (s[k] == '*' && At(k + 1) == '/') {
        --depth;
        k += 2;
      } else if (from.Nested && s[k] == '/' && At(k + 1) == '*') {
        ++depth;
        k += 2;
      } else {
        ++k;
      }
    }
    const std::size_t end = depth == 0 ? k - 2 : n;
    // After a "/" of code the comment's own "/" would make "//" (Sybase ASA's line comment).
    if (!out.empty() && out.back() == '/') out += ' ';
    out += BlockComment(s.substr(i + 2, end - (i + 2)));
    i = k;
  }

  // A line comment whose mark is aMark characters long, up to its line
  // break, which stays; one that ends the text gets a line break, so that
  // what follows the text stays code.
  void LineCommentFrom(std::size_t aMark) {
    const std::size_t begin = i + aMark;
    std::size_t end = s.find('\n', begin);
    if (end == std::string_view::npos) end = n;
    std::string_view body = s.substr(begin, end - begin);
    const bool cr = !body.empty() && body.back() == '\r';
    if (cr) body.remove_suffix(1);
    out += LineComment(body);
    out += end < n ? (cr ? "\r\n" : "\n") : "\r\n";
    i = end < n ? end + 1 : n;
  }

  // A string literal of the value as the target reads it. A NUL, which no
  // script can hold, is written as the two characters \0.
  void Literal(std::string_view aValue) {
    out += '\'';
    for (char c : aValue) {
      if (c == '\'')
        out += "''";
      else if (c == '\\' && to.Backslash)
        out += "\\\\";
      else if (c == '\0')
        out += "\\0";
      else
        out += c;
    }
    out += '\'';
  }

  void Name(std::string_view aValue) {
    const char q = to.Backquote ? '`' : '"';
    out += q;
    for (char c : aValue) {
      if (c == q) out += q;
      out += c;
    }
    out += q;
  }

  std::string_view s;
  std::size_t n;
  std::size_t i = 0;
  TTextRules from, to;
  std::string out;
};

}  // namespace

bool SameTextRules(TDatabaseType aFrom, TDatabaseType aTo) {
  return DialectTraits(aFrom).TextRules == DialectTraits(aTo).TextRules;
}

std::string RequoteLiterals(std::string_view aText, TDatabaseType aFrom, TDatabaseType aTo) {
  if (aText.empty()) return {};
  return TRequoter(aText, aFrom, aTo).Run();
}

namespace {

void RequoteField(TFldData& aFld, TDatabaseType aFrom, TDatabaseType aTo) {
  auto requote = [&](const std::string& aText) { return RequoteLiterals(aText, aFrom, aTo); };
  if (!aFld.Body().empty()) aFld.SetBody(requote(aFld.Body()));
  if (!aFld.CheckDef().empty()) aFld.SetCheckDef(requote(aFld.CheckDef()));
  if (!aFld.Rare().GeneratedAs.empty()) aFld.EditRare().GeneratedAs = requote(aFld.Rare().GeneratedAs);
  // A plain literal is kept alike in every model ('' for a quote) and
  // written by each dialect as it reads literals; an expression is text of
  // the master's dialect.
  if (const std::string& def = aFld.DefValue(); !def.empty() && def.front() != '\'') aFld.SetDefValue(requote(def));
}

void RequoteFields(TOwnedNamedList<TFldData>& aFlds, TDatabaseType aFrom, TDatabaseType aTo) {
  for (auto& entry : aFlds)
    if (entry.Obj) RequoteField(*entry.Obj, aFrom, aTo);
}

}  // namespace

void RequoteModelLiterals(TObjs& aModel, TDatabaseType aFrom, TDatabaseType aTo) {
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&aModel.Dmn, &aModel.Tbl, &aModel.Viw, &aModel.Prc,
                                                            &aModel.Trg, &aModel.Ctr, &aModel.Idx, &aModel.Udf,
                                                            &aModel.Pkg}) {
    for (auto& entry : *list) {
      TDbObj* obj = entry.Obj.get();
      if (!obj) continue;
      if (!obj->Body().empty()) obj->SetBody(RequoteLiterals(obj->Body(), aFrom, aTo));
      if (auto* tbl = ObjAs<TTblData>(obj)) {
        RequoteFields(tbl->Flds, aFrom, aTo);
      } else if (auto* viw = ObjAs<TViwData>(obj)) {
        RequoteFields(viw->Flds, aFrom, aTo);
      } else if (auto* dmn = ObjAs<TDmnData>(obj); dmn && dmn->fData) {
        RequoteField(*dmn->fData, aFrom, aTo);
      } else if (auto* prc = ObjAs<TPrcData>(obj)) {
        RequoteFields(prc->Params, aFrom, aTo);
        RequoteFields(prc->Returns, aFrom, aTo);
        if (!prc->SourceBody.empty()) prc->SourceBody = RequoteLiterals(prc->SourceBody, aFrom, aTo);
      }
    }
  }
}

// ---- names the master's dialect reads in any letter case -------------------------------

TCaselessNames CaselessNames(TObjs& aModel) {
  TCaselessNames out;
  const TDatabaseType type = aModel.DatabaseType();
  const TDialectTraits& traits = DialectTraits(type);
  if (!traits.NamesIgnoreCase && !traits.BareNamesFold && !traits.NamesAnyCase) return out;
  const TIBSQLServerVersionType version = aModel.IBServerOptions().SQLServerVersion;
  const TIBSQLDialectType dialect = aModel.IBServerOptions().SQLDialect;
  // A name the dialect writes bare is one it folds, so any letter case names it.
  auto caseless = [&](const std::string& aName) {
    return traits.NamesIgnoreCase || traits.NamesAnyCase || QuoteIdentFor(aName, type, version, dialect) == aName;
  };
  for (auto& entry : aModel.Tbl) {
    auto* tbl = ObjAs<TTblData>(entry.Obj.get());
    if (!tbl) continue;
    if (caseless(tbl->ObjName())) out.Tables.push_back(tbl);
    for (auto& col : tbl->Flds)
      if (col.Obj && caseless(col.Obj->ObjName())) out.Columns.emplace_back(tbl, col.Obj.get());
  }
  for (auto& entry : aModel.Idx)
    if (entry.Obj && !entry.Obj->ObjName().empty() && caseless(entry.Obj->ObjName())) out.Indexes.push_back(entry.Obj.get());
  for (auto& entry : aModel.Ctr)
    if (entry.Obj && !entry.Obj->ObjName().empty() && caseless(entry.Obj->ObjName()))
      out.Constraints.push_back(entry.Obj.get());
  return out;
}

namespace {

// The entries of a list of names, upper-cased, to their names as they stand.
template <class List>
std::unordered_map<std::string, std::vector<std::string>> ByUpperName(const List& aList) {
  std::unordered_map<std::string, std::vector<std::string>> out;
  out.reserve(static_cast<std::size_t>(aList.Count()));
  for (const auto& entry : aList) out[AnsiUpperCase(entry.Name)].push_back(entry.Name);
  return out;
}

// The one name of aNames that aName equals but for letter case; empty when
// none or several.
std::string OnlyOtherCase(const std::unordered_map<std::string, std::vector<std::string>>& aNames,
                          const std::string& aName, bool& aSeveral) {
  auto it = aNames.find(AnsiUpperCase(aName));
  if (it == aNames.end()) return {};
  if (it->second.size() > 1) {
    aSeveral = true;
    return {};
  }
  return it->second.front() == aName ? std::string() : it->second.front();
}

}  // namespace

// The names taken before the conversion, less the objects the conversion
// left out of the model since (a computed column, an index whose condition
// the target cannot carry): their pointers are no longer the model's.
static TCaselessNames StillInModel(const TObjs& aModel, const TCaselessNames& aNames) {
  std::unordered_set<const void*> live;
  for (const auto& entry : aModel.Tbl) {
    if (!entry.Obj) continue;
    live.insert(entry.Obj.get());
    for (const auto& col : entry.Obj->Flds)
      if (col.Obj) live.insert(col.Obj.get());
  }
  for (const auto& entry : aModel.Idx)
    if (entry.Obj) live.insert(entry.Obj.get());
  for (const auto& entry : aModel.Ctr)
    if (entry.Obj) live.insert(entry.Obj.get());
  TCaselessNames out;
  for (TTblData* tbl : aNames.Tables)
    if (live.count(tbl)) out.Tables.push_back(tbl);
  for (const auto& [tbl, fld] : aNames.Columns)
    if (live.count(tbl) && live.count(fld)) out.Columns.emplace_back(tbl, fld);
  for (TDbObj* idx : aNames.Indexes)
    if (live.count(idx)) out.Indexes.push_back(idx);
  for (TDbObj* ctr : aNames.Constraints)
    if (live.count(ctr)) out.Constraints.push_back(ctr);
  return out;
}

void AdoptTargetNames(TObjs& aMaster, const TObjs& aTarget, const TCaselessNames& aTaken,
                      const std::function<void(const std::string&)>& aWarn) {
  if (aTaken.Tables.empty() && aTaken.Columns.empty() && aTaken.Indexes.empty() && aTaken.Constraints.empty()) return;
  const TCaselessNames names = StillInModel(aMaster, aTaken);
  std::unordered_map<std::string, std::vector<std::string>> targetTables;
  for (const auto& entry : aTarget.Tbl)
    if (entry.Obj) targetTables[AnsiUpperCase(entry.Obj->ObjKeyDef())].push_back(entry.Obj->ObjName());
  // The tables renamed, by schema and old name.
  std::unordered_map<std::string, std::string> tables;
  for (TTblData* tbl : names.Tables) {
    if (aTarget.Tbl.FindObject(tbl->ObjKeyDef())) continue;
    auto it = targetTables.find(AnsiUpperCase(tbl->ObjKeyDef()));
    if (it == targetTables.end()) continue;
    if (it->second.size() > 1) {
      aWarn("Table " + tbl->ObjName() + " is compared as it is: the target has it in several letter cases");
      continue;
    }
    tables[QualifiedName(tbl->Schema(), tbl->ObjName())] = it->second.front();
    tbl->SetObjName(it->second.front());
    for (auto& col : tbl->Flds)
      if (col.Obj) col.Obj->OwnName = tbl->ObjName();
  }
  // The columns renamed, by their table's schema and (new) name, then old name.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> columns;
  std::unordered_map<const TTblData*, std::unordered_map<std::string, std::vector<std::string>>> targetColumns;
  for (auto [tbl, fld] : names.Columns) {
    auto* other = tbl ? ObjAs<TTblData>(aTarget.Tbl.FindObject(tbl->ObjKeyDef())) : nullptr;
    if (!other) continue;
    std::string name;
    if (const TFldData* same = other->Flds.FindObject(fld->ObjName())) {
      // Found under the target list's own rule (MySQL's columns ignore case).
      if (same->ObjName() == fld->ObjName()) continue;
      name = same->ObjName();
    } else {
      auto found = targetColumns.find(other);
      if (found == targetColumns.end()) found = targetColumns.emplace(other, ByUpperName(other->Flds)).first;
      bool several = false;
      name = OnlyOtherCase(found->second, fld->ObjName(), several);
      if (several)
        aWarn("Column " + tbl->ObjName() + "." + fld->ObjName() +
              " is compared as it is: the target has it in several letter cases");
    }
    if (name.empty()) continue;
    columns[QualifiedName(tbl->Schema(), tbl->ObjName())][fld->ObjName()] = name;
  }
  for (auto [tbl, fld] : names.Columns) {
    auto it = tbl ? columns.find(QualifiedName(tbl->Schema(), tbl->ObjName())) : columns.end();
    if (it == columns.end()) continue;
    if (auto c = it->second.find(fld->ObjName()); c != it->second.end()) {
      // The list's entry is found by the column's name before it changes.
      for (auto& entry : tbl->Flds)
        if (entry.Obj.get() == fld) entry.Name = c->second;
      fld->SetObjName(c->second);
    }
  }
  // Indexes and named constraints: the one of the target's list under
  // another letter case only (their tables' names follow below).
  bool named = false;
  auto adoptNames = [&](const std::vector<TDbObj*>& aObjs, const TCustomObjs::TObjList& aList) {
    if (aObjs.empty()) return;
    std::unordered_map<std::string, std::vector<std::string>> names;
    for (const auto& entry : aList)
      if (entry.Obj) names[AnsiUpperCase(QualifiedName(entry.Obj->Schema(), entry.Obj->ObjName()))].push_back(entry.Obj->ObjName());
    for (TDbObj* obj : aObjs) {
      auto it = names.find(AnsiUpperCase(QualifiedName(obj->Schema(), obj->ObjName())));
      if (it == names.end() || it->second.size() != 1 || it->second.front() == obj->ObjName()) continue;
      obj->SetObjName(it->second.front());
      named = true;
    }
  };
  adoptNames(names.Indexes, aTarget.Idx);
  adoptNames(names.Constraints, aTarget.Ctr);
  if (tables.empty() && columns.empty() && !named) return;

  auto tableName = [&tables](const std::string& aSchema, const std::string& aName) {
    auto it = tables.find(QualifiedName(aSchema, aName));
    return it == tables.end() ? aName : it->second;
  };
  auto renameColumns = [&columns](TOwnedNamedList<TFldData>& aList, const std::string& aSchema,
                                  const std::string& aTable) {
    auto it = columns.find(QualifiedName(aSchema, aTable));
    if (it == columns.end()) return;
    RenameEntries(aList, [&it](const std::string& aName) {
      auto c = it->second.find(aName);
      return c == it->second.end() ? aName : c->second;
    });
  };
  for (auto& entry : aMaster.Ctr) {
    auto* ctr = ObjAs<TCtrData>(entry.Obj.get());
    if (!ctr) continue;
    ctr->SetTblName(tableName(ctr->Schema(), ctr->TblName()));
    renameColumns(ctr->Flds, ctr->Schema(), ctr->TblName());
    if (ctr->RefTblName().empty()) continue;
    const std::string refSchema = ctr->RefSchema().empty() ? ctr->Schema() : ctr->RefSchema();
    ctr->SetRefTblName(tableName(refSchema, ctr->RefTblName()));
    renameColumns(ctr->RefFlds, refSchema, ctr->RefTblName());
  }
  for (auto& entry : aMaster.Idx) {
    auto* idx = ObjAs<TIdxData>(entry.Obj.get());
    if (!idx) continue;
    idx->TblName = tableName(idx->Schema(), idx->TblName);
    renameColumns(idx->Flds, idx->Schema(), idx->TblName);
  }
  RefileByKey(aMaster.Tbl);
  RefileByKey(aMaster.Ctr);
  RefileByKey(aMaster.Idx);
}

// ---- names that must fit the target ---------------------------------------------------

namespace {

// The first characters of aName that fit aLimit characters, or aLimit bytes
// with aBytes (a character is never split).
std::string CutName(const std::string& aName, std::size_t aLimit, bool aBytes) {
  if (!aBytes) return Utf8Substr(aName, 0, aLimit);
  if (aName.size() <= aLimit) return aName;
  std::size_t end = aLimit;
  // Back to the start of the character the limit falls into.
  while (end > 0 && (static_cast<unsigned char>(aName[end]) & 0xC0) == 0x80) --end;
  return aName.substr(0, end);
}

}  // namespace

std::vector<std::string> FitNames(const std::vector<TNameSlot>& aSlots, std::size_t aLimit,
                                  const std::function<void(const std::string&)>& aWarn, bool aBytes) {
  std::vector<std::string> result(aSlots.size());
  std::set<std::string> used;
  std::vector<std::size_t> pending;
  auto fits = [&](const std::string& aName) { return (aBytes ? aName.size() : Utf8Length(aName)) <= aLimit; };
  // Names that fit keep them, the first holder of a name first; the others
  // are cut and made unique afterwards, so that no fitting name is taken
  // away by a cut one.
  for (std::size_t i = 0; i < aSlots.size(); ++i) {
    const std::string& name = aSlots[i].Name;
    if (name.empty()) continue;
    if (fits(name) && used.insert(name).second)
      result[i] = name;
    else
      pending.push_back(i);
  }
  for (std::size_t i : pending) {
    const TNameSlot& slot = aSlots[i];
    const std::string cut = CutName(slot.Name, aLimit, aBytes);
    std::string name = cut;
    for (int n = 1; used.count(name); ++n) {
      const std::string suffix = std::string("_").append(IntToStr(n));
      name = CutName(slot.Name, aLimit - suffix.size(), aBytes) + suffix;
    }
    if (name != cut)
      aWarn(std::string(slot.Kind) + " " + QualifiedName(slot.Schema, slot.Name) + " is named " + name +
            " in the target: " + cut + " is already in use");
    else if (name != slot.Name)
      aWarn(std::string(slot.Kind) + " " + QualifiedName(slot.Schema, slot.Name) + " is named " + name +
            " in the target: its names hold " + std::to_string(aLimit) + (aBytes ? " bytes" : " characters") +
            " at most");
    used.insert(name);
    result[i] = name;
  }
  return result;
}

void TRenames::Add(const std::string& aSchema, const std::string& aOld, const std::string& aNew) {
  const std::size_t ix = fNew.size();
  fNew.push_back(aNew);
  fExact[QualifiedName(aSchema, aOld)].push_back(ix);
  fByName[aOld].push_back(ix);
  fCaseless[UpperCase(QualifiedName(aSchema, aOld))].push_back(ix);
  fCaselessByName[UpperCase(aOld)].push_back(ix);
}

std::optional<std::string> TRenames::Find(const std::string& aSchema, const std::string& aName) const {
  auto unique = [this](const std::map<std::string, std::vector<std::size_t>>& aMap,
                       const std::string& aKey) -> std::optional<std::string> {
    auto it = aMap.find(aKey);
    if (it == aMap.end() || it->second.size() != 1) return std::nullopt;
    return fNew[it->second.front()];
  };
  if (!aSchema.empty())
    if (auto n = unique(fExact, QualifiedName(aSchema, aName))) return n;
  if (auto n = unique(fByName, aName)) return n;
  if (!aSchema.empty())
    if (auto n = unique(fCaseless, UpperCase(QualifiedName(aSchema, aName)))) return n;
  return unique(fCaselessByName, UpperCase(aName));
}

}  // namespace conv

// ---- the comparer's part ------------------------------------------------------------------

void TSorvane::ConvertMasterModel() {
  if (!fDBMaster || !fDBTarget || fDBMaster->DatabaseType() == fDBTarget->DatabaseType()) return;
  // An OLE DB source's catalog (ODBC's, an Access file's) gives its tables,
  // columns, primary keys, indexes and views only: what else the target
  // holds was never read from the master, and is no difference of theirs.
  // Those kinds are left alone, never dropped, and a warning says so.
  if (fDBMaster->DatabaseType() == TDatabaseType::dbCustomOLEDB) {
    using enum TCmpObjType;
    const TCmpObjSetType read{coTable, coView, coIndex, coPrimaryKey};
    const TCmpObjSetType unread = TCmpObjSetType::All() - read;
    if (!(fCompareObjects - read).Empty()) {
      fNotCarriedKinds += unread;
      ExcludeNotCarriedKinds();
      AddConversionWarning("The master's OLE DB source gives no foreign keys, unique or check constraints, triggers, "
                           "routines, sequences, domains, grants or descriptions: the target's are left as they are.");
    }
    // Its columns' defaults stay the target's (TSorvane::AlignTargetSpecifics).
    fKeepTargetDefaults = true;
    AddConversionWarning("The master's OLE DB source gives no column defaults: the target's are left as they are.");
  }
  // The master's texts first, while they are still of its dialect: a
  // literal that is safe in one dialect can end early in another (a
  // Firebird 'x\' read by MySQL) and put what follows it into the script.
  if (qor::TObjs* m = MObjs(); m && !conv::SameTextRules(m->DatabaseType(), fDBTarget->DatabaseType()))
    conv::RequoteModelLiterals(*m, m->DatabaseType(), fDBTarget->DatabaseType());
  // The names the master's dialect reads in any letter case, before the
  // conversion gives them the target's usual case: a target that has one
  // under another case has the same object, which must not be made anew
  // and its rows dropped with the old one.
  const conv::TCaselessNames caseless = MObjs() ? conv::CaselessNames(*MObjs()) : conv::TCaselessNames{};
  // Each conversion is a step of the comparer's own (virtual, as a test
  // watches which runs), in its target's qorSorvane_Convert_<dialect>.cpp:
  // the switch only picks the target's.
  switch (fDBTarget->DatabaseType()) {
    case TDatabaseType::dbInterBase: ConvertMasterToIB(); break;
    case TDatabaseType::dbSybaseASA: ConvertMasterToASA(); break;
    case TDatabaseType::dbMySQL: ConvertMasterToMySQL(); break;
    case TDatabaseType::dbMSSQL: ConvertMasterToMSSQL(); break;
    case TDatabaseType::dbPostgreSQL: ConvertMasterToPG(); break;
    // Every other target type compares the master model as extracted.
    default: break;
  }
  if (MObjs() && TObjs())
    conv::AdoptTargetNames(*MObjs(), *TObjs(), caseless, [this](const std::string& aText) { AddConversionWarning(aText); });
}

void TSorvane::BeginConversion(const std::string& aLogLine, TCmpObjSetType aNotCarried) {
  DoLogNextLine(aLogLine);
  fNotCarriedKinds += aNotCarried;
  ExcludeNotCarriedKinds();
}

void TSorvane::WarnNotCarried(const qor::TObjs& aMaster, const std::string& aTarget, TCmpObjSetType aKinds) {
  using enum TCmpObjType;
  const TCmpObjSetType chosen = fCompareObjectsBeforeConversion.value_or(fCompareObjects);
  auto warnList = [&](TCmpObjType aKind, const TCustomObjs::TObjList& aList, const char* aWhat, const char* aWhy) {
    if (!aKinds.Contains(aKind) || !chosen.Contains(aKind)) return;
    for (const auto& entry : aList)
      if (const TDbObj* obj = entry.Obj.get(); obj && !obj->CompExclude)
        AddConversionWarning(std::string(aWhat) + " " + QualifiedName(obj->Schema(), obj->ObjName()) +
                             " is left out of the conversion to " + aTarget + ": " + aWhy);
  };
  const char* body = "its text is in the master's dialect and is not translated";
  warnList(coView, aMaster.Viw, "View", body);
  warnList(coProcedure, aMaster.Prc, "Routine", body);
  warnList(coTrigger, aMaster.Trg, "Trigger", body);
  warnList(coGenerator, aMaster.Gnr, "Sequence", "the target's counters are its columns' own");
  warnList(coException, aMaster.Exc, "Exception", "the target has no such kind");
  warnList(coFunction, aMaster.Udf, "External function", "its library is the master server's");
}

void TSorvane::ExcludeNotCarriedKinds() {
  if (fNotCarriedKinds.Empty()) return;
  const TCmpObjSetType chosen = fCompareObjectsBeforeConversion.value_or(fCompareObjects);
  SetCompareObjects(chosen - fNotCarriedKinds);
  fCompareObjectsBeforeConversion = chosen;
}

void TSorvane::RestoreCompareObjects() {
  if (!fCompareObjectsBeforeConversion) return;
  fCompareObjects = *fCompareObjectsBeforeConversion;
  fCompareObjectsBeforeConversion.reset();
}

void TSorvane::AddConversionWarning(const std::string& aText) {
  fConversionWarnings.push_back(aText);
  fWrnScript.Add(aText, nullptr);
  DoLogNextLine(aText);
}

}  // namespace qor
