// The MySQL column type text, and the forms by which generated columns and
// partitionings compare with the server's rewrite of them.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "model/dialects/qorMySQLForms.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Tbl_Text.h"

namespace qor {

namespace {

// The text of a single-quoted SQL literal: outer quotes off, doubled quotes undone.
std::string UnquoteLiteral(std::string_view s) {
  s.remove_prefix(1);
  if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
  return ReplaceAll(std::string(s), "''", "'");
}

// The expression of a generated column, with its parentheses; empty for
// other columns (an identity's options, read from another dialect, are none).
const std::string& MySQLGeneratedExpr(const TFldData& aFld) {
  static const std::string kNone;
  const std::string& text = aFld.Rare().GeneratedAs;
  return !aFld.Identity && text.starts_with('(') ? text : kNone;
}

// A column's default as MySQL writes it: a string re-quoted with MySQL's
// backslash escapes.
std::string MySQLDefault(const TFldData& aFld) {
  std::string def = aFld.DefValue();
  if (!def.empty() && def.front() == '\'') def = SQLQuotedStr(UnquoteLiteral(def), TDatabaseType::dbMySQL);
  return def;
}

// The key of an expression of a column's text (its default or check) in
// aText, its last one when it stands more than once: the expression as
// MySQLExprKey reduces it, without the parentheses around the whole, which
// MariaDB adds or leaves out (DEFAULT (uuid()) is DEFAULT uuid()).
std::string BareExprKey(std::string_view aExpr) {
  std::string key = MySQLExprKey(aExpr);
  const std::size_t pairs = EnclosingParens(key, TSqlQuotes{"'\"", "'\""});
  return key.substr(pairs, key.size() - 2 * pairs);
}

void KeyColumnExpression(std::string& aText, const std::string& aLead, const std::string& aExpr) {
  if (aExpr.empty()) return;
  const std::size_t at = aText.rfind(aLead + aExpr);
  if (at == std::string::npos) return;
  aText.replace(at + aLead.size(), aExpr.size(), BareExprKey(aExpr));
}

// The unpaired unnamed checks of a model read from MySQL 8, by their table
// and condition: MySQL 8 keeps a check written in a column as a check of
// its table.
std::map<std::pair<std::string, std::string>, TCtrData*> TableChecksOfMySQL8(TCustomObjs& aObjs) {
  std::map<std::pair<std::string, std::string>, TCtrData*> checks;
  for (const auto& entry : aObjs.Ctr) {
    TCtrData* ctr = entry.Obj.get();
    if (ctr && ctr->ctType() == TConstraintType::ctCheck && ctr->ObjName().empty() && !ctr->RefObj() &&
        !ctr->CompExclude)
      checks.emplace(std::pair(UpperCase(ctr->TblName()), BareExprKey(ctr->Body())), ctr);
  }
  return checks;
}

}  // namespace

std::string MySQLExprKey(std::string_view aText) {
  std::string key;
  key.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\'' || c == '"') {
      // A literal stays as written, its escapes and doubled quotes included.
      key += c;
      for (++i; i < aText.size(); ++i) {
        key += aText[i];
        if (aText[i] == '\\' && i + 1 < aText.size()) {
          key += aText[++i];
        } else if (aText[i] == c) {
          if (i + 1 < aText.size() && aText[i + 1] == c)
            key += aText[++i];
          else
            break;
        }
      }
    } else if (c == '`' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      continue;
    } else {
      key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return key;
}

void FoldMySQL8ColumnChecks(TCustomObjs& aMaster) {
  std::map<TCustomObjs*, std::map<std::pair<std::string, std::string>, TCtrData*>> checksOf;
  for (const auto& entry : aMaster.Tbl) {
    TTblData* tbl = entry.Obj.get();
    TTblData* ref = tbl ? ObjAs<TTblData>(tbl->RefObj()) : nullptr;
    if (!ref) continue;
    for (auto [side, other] : {std::pair(tbl, ref), std::pair(ref, tbl)}) {
      TCustomObjs* otherObjs = other->Objs();
      if (!otherObjs || !otherObjs->MySQLServerOptions().MySQL8) continue;
      for (const auto& column : side->Flds) {
        TFldData* fld = column.Obj.get();
        TFldData* counterpart = fld ? ObjAs<TFldData>(fld->RefObj()) : nullptr;
        if (!counterpart || fld->CheckDef().empty() || !counterpart->CheckDef().empty()) continue;
        auto [found, isNew] = checksOf.try_emplace(otherObjs);
        if (isNew) found->second = TableChecksOfMySQL8(*otherObjs);
        const auto check = found->second.find(std::pair(UpperCase(other->ObjName()), BareExprKey(fld->CheckDef())));
        if (check == found->second.end()) continue;
        // The table's check is the column's: compared with it, and neither
        // dropped nor made apart.
        counterpart->SetCheckDef(fld->CheckDef());
        check->second->CompExclude = true;
        found->second.erase(check);
      }
    }
  }
}

bool SameMySQLPartitioning(const TTblData& a, const TTblData& b) {
  const std::string& x = a.Rare().Partition1;
  const std::string& y = b.Rare().Partition1;
  if (x == y) return true;
  if (x.empty() || y.empty()) return false;
  // The server names the engine in each partition: ENGINE = InnoDB.
  auto key = [](const std::string& aText) {
    std::string k = MySQLExprKey(aText);
    for (std::size_t at = k.find("engine="); at != std::string::npos; at = k.find("engine=", at)) {
      std::size_t end = at + 7;
      while (end < k.size() && (std::isalnum(static_cast<unsigned char>(k[end])) || k[end] == '_')) ++end;
      std::size_t begin = at;
      if (begin >= 7 && k.compare(begin - 7, 7, "storage") == 0) begin -= 7;
      k.erase(begin, end - begin);
      at = begin;
    }
    return k;
  };
  return key(x) == key(y);
}

std::string MySQLColumnKey(const TFldData& aFld) {
  std::string s = aFld.TypeDef();
  KeyColumnExpression(s, " CHECK ", aFld.CheckDef());
  if (const std::string def = MySQLDefault(aFld); !def.empty() && def.front() != '\'')
    KeyColumnExpression(s, " DEFAULT ", def);
  const std::string& generated = MySQLGeneratedExpr(aFld);
  if (generated.empty()) return s;
  if (const std::size_t at = s.find(" GENERATED ALWAYS AS " + generated); at != std::string::npos)
    s.replace(at + 21, generated.size(), MySQLExprKey(generated));
  return s;
}

std::string MySQLCommentClause(const std::string& aComment) {
  return aComment.empty() ? std::string() : " COMMENT " + SQLQuotedStr(aComment, TDatabaseType::dbMySQL);
}

std::string MySQLSqlMode(std::string_view aModes) {
  // The order of the server's list of modes; one it does not list follows them.
  static constexpr std::string_view kOrder[] = {
      "REAL_AS_FLOAT", "PIPES_AS_CONCAT", "ANSI_QUOTES", "IGNORE_SPACE", "IGNORE_BAD_TABLE_OPTIONS",
      "ONLY_FULL_GROUP_BY", "NO_UNSIGNED_SUBTRACTION", "NO_DIR_IN_CREATE", "POSTGRESQL", "ORACLE", "MSSQL", "DB2",
      "MAXDB", "NO_KEY_OPTIONS", "NO_TABLE_OPTIONS", "NO_FIELD_OPTIONS", "MYSQL323", "MYSQL40", "ANSI",
      "NO_AUTO_VALUE_ON_ZERO", "NO_BACKSLASH_ESCAPES", "STRICT_TRANS_TABLES", "STRICT_ALL_TABLES",
      "NO_ZERO_IN_DATE", "NO_ZERO_DATE", "ALLOW_INVALID_DATES", "ERROR_FOR_DIVISION_BY_ZERO", "TRADITIONAL",
      "NO_AUTO_CREATE_USER", "HIGH_NOT_PRECEDENCE", "NO_ENGINE_SUBSTITUTION", "PAD_CHAR_TO_FULL_LENGTH",
      "EMPTY_STRING_IS_NULL", "SIMULTANEOUS_ASSIGNMENT", "TIME_ROUND_FRACTIONAL"};
  std::vector<std::pair<std::size_t, std::string>> modes;
  for (std::size_t at = 0; at <= aModes.size();) {
    std::size_t end = aModes.find(',', at);
    if (end == std::string_view::npos) end = aModes.size();
    std::string mode = UpperCase(Trim(std::string(aModes.substr(at, end - at))));
    at = end + 1;
    if (mode.empty()) continue;
    std::size_t rank = std::size(kOrder);
    for (std::size_t i = 0; i < std::size(kOrder); ++i)
      if (kOrder[i] == mode) rank = i;
    modes.emplace_back(rank, std::move(mode));
  }
  std::sort(modes.begin(), modes.end());
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  std::string s;
  for (const auto& [rank, mode] : modes) s += (s.empty() ? "" : ",") + mode;
  return s;
}

TMySQLModeServer MySQLModeServerOf(const TCustomObjs* a, const TCustomObjs* b) {
  for (const TCustomObjs* side : {a, b})
    if (side && side->MySQLServerOptions().MySQL8) return TMySQLModeServer::MySQL80;
  for (const TCustomObjs* side : {a, b})
    if (side && side->MySQLServerOptions().MariaDB) return TMySQLModeServer::MariaDB;
  return TMySQLModeServer::MySQL57;
}

std::string MySQLStoredSqlMode(std::string_view aModes, TMySQLModeServer aServer) {
  // The members of each combination mode, by server: MariaDB's as 10.11
  // stores them, MySQL's from its reference manuals of 5.7 and 8.0 (8.0
  // dropped NO_AUTO_CREATE_USER and the modes named after other servers).
  struct TCombination {
    std::string_view Mode;
    std::string_view MariaDB, MySQL57, MySQL80;
  };
  static constexpr std::string_view kOthers = "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
                                              "NO_FIELD_OPTIONS";
  static constexpr TCombination kCombinations[] = {
      {"ANSI", "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE",
       "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ONLY_FULL_GROUP_BY",
       "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ONLY_FULL_GROUP_BY"},
      {"TRADITIONAL",
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION",
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION",
       "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
       "NO_ENGINE_SUBSTITUTION"},
      {"ORACLE", "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
                 "NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT",
       "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER",
       ""},
      {"MAXDB", "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
                "NO_AUTO_CREATE_USER",
       "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER",
       ""},
      {"POSTGRESQL", kOthers, kOthers, ""},
      {"MSSQL", kOthers, kOthers, ""},
      {"DB2", kOthers, kOthers, ""},
      {"MYSQL323", "HIGH_NOT_PRECEDENCE", "HIGH_NOT_PRECEDENCE", ""},
      {"MYSQL40", "HIGH_NOT_PRECEDENCE", "HIGH_NOT_PRECEDENCE", ""},
  };
  std::string modes = MySQLSqlMode(aModes);
  std::string all = modes;
  for (std::size_t at = 0; at <= modes.size();) {
    std::size_t end = modes.find(',', at);
    if (end == std::string::npos) end = modes.size();
    const std::string_view mode = std::string_view(modes).substr(at, end - at);
    at = end + 1;
    for (const TCombination& c : kCombinations) {
      if (c.Mode != mode) continue;
      const std::string_view members = aServer == TMySQLModeServer::MariaDB   ? c.MariaDB
                                       : aServer == TMySQLModeServer::MySQL57 ? c.MySQL57
                                                                              : c.MySQL80;
      if (!members.empty()) all += "," + std::string(members);
    }
  }
  return all == modes ? modes : MySQLSqlMode(all);
}

std::string TMySQLStoredContext::CreateWords(const TDbObj& aObj, bool aReplace) const {
  std::string set = Charset.Assignments(aObj.Body());
  const TCustomObjs* model = RenderingModel(aObj);
  if (SqlMode && !(model && model->MySQLServerOptions().MySQL8))
    set += (set.empty() ? "" : ", ") + std::string("sql_mode = ") + SQLQuotedStr(*SqlMode, TDatabaseType::dbMySQL);
  std::string s = aReplace ? "CREATE OR REPLACE" : "CREATE";
  if (!Definer.empty()) s += " DEFINER=" + Definer;
  return MySQLSetStatement(set, std::move(s));
}

std::string MySQLSetStatement(std::string_view aAssignments, std::string aCreate) {
  if (aAssignments.empty()) return aCreate;
  return "SET STATEMENT " + std::string(aAssignments) + " FOR " + aCreate;
}

std::string TMySQLClientCharset::Assignments(std::string_view aText) const {
  if (Client.empty()) return {};
  // The names go into the script bare: a name of anything but letters,
  // digits and _ is none the server gave.
  for (const std::string* name : {&Client, &Collation})
    for (const char c : *name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
  const std::string client = LowerCase(Client);
  if (!client.starts_with("utf8")) {
    // The script's text is UTF-8: read under another set, a byte past ASCII
    // would be another character, so such a text keeps the session's set.
    static constexpr std::string_view kAsciiSets[] = {
        "ascii",  "latin1", "latin2", "latin5",   "latin7", "cp1250", "cp1251", "cp1256", "cp1257", "cp850",
        "cp852",  "cp866",  "dec8",   "hp8",      "koi8r",  "koi8u",  "greek",  "hebrew", "armscii8", "geostd8",
        "keybcs2", "macce", "macroman", "swe7", "tis620"};
    if (std::find(std::begin(kAsciiSets), std::end(kAsciiSets), client) == std::end(kAsciiSets)) return {};
    for (const char c : aText)
      if (static_cast<unsigned char>(c) >= 0x80) return {};
  }
  // A script's SET NAMES without COLLATE: the set's default collation,
  // which the server sets with character_set_connection.
  if (Collation.empty()) return "character_set_client = " + Client + ", character_set_connection = " + Client;
  return "character_set_client = " + Client + ", collation_connection = " + Collation;
}

bool TMySQLClientCharset::SameAs(const TMySQLClientCharset& b) const {
  return MySQLCharSetForm(Client) == MySQLCharSetForm(b.Client) &&
         MySQLCharSetForm(Collation) == MySQLCharSetForm(b.Collation);
}

void TMySQLClientCharset::FillEither(TMySQLClientCharset& a, TMySQLClientCharset& b) {
  if (a.Client.empty()) a = b;
  if (b.Client.empty()) b = a;
  // A script that named the set alone: the collation the server gave it.
  if (MySQLCharSetForm(a.Client) == MySQLCharSetForm(b.Client)) {
    if (a.Collation.empty()) a.Collation = b.Collation;
    if (b.Collation.empty()) b.Collation = a.Collation;
  }
  // One set in two spellings (utf8 of a dump, utf8mb3 of the server that
  // read it): the first side takes the second's.
  if (a.SameAs(b)) a = b;
}

std::optional<TMySQLModeApart> MySQLModeApart(std::string_view aDef) {
  constexpr std::string_view kHead = "SET STATEMENT ", kFor = " FOR ";
  if (!aDef.starts_with(kHead)) return std::nullopt;
  TMySQLModeApart apart;
  std::string_view modeLiteral;
  std::string client, collation, collationName;
  std::size_t at = kHead.size();
  for (;;) {
    const std::size_t eq = aDef.find(" = ", at);
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = aDef.substr(at, eq - at);
    std::size_t from = eq + 3, to = from;
    if (to < aDef.size() && aDef[to] == '\'') {
      // The literal as SQLQuotedStr wrote it: escaped and doubled quotes inside.
      ++to;
      while (to < aDef.size()) {
        if (aDef[to] == '\\' || (aDef[to] == '\'' && to + 1 < aDef.size() && aDef[to + 1] == '\'')) {
          to += 2;
        } else if (aDef[to] == '\'') {
          break;
        } else {
          ++to;
        }
      }
      if (to >= aDef.size()) return std::nullopt;
      ++to;
    } else {
      while (to < aDef.size() && aDef[to] != ',' && aDef[to] != ' ') ++to;
    }
    const std::string_view value = aDef.substr(from, to - from);
    if (name == "sql_mode" && value.starts_with('\''))
      modeLiteral = value;
    else if (name == "character_set_client")
      client = value;
    else if (name == "collation_connection" || name == "character_set_connection")
      collation = value, collationName = name;
    else
      return std::nullopt;
    if (aDef.substr(to, 2) == ", ") {
      at = to + 2;
      continue;
    }
    if (aDef.substr(to, kFor.size()) != kFor) return std::nullopt;
    apart.Create = std::string(aDef.substr(to + kFor.size()));
    break;
  }
  if (!client.empty() && !collation.empty()) {
    apart.On.push_back("SET @saved_cs_client = @@character_set_client, @saved_col_connection = @@collation_connection, "
                       "character_set_client = " +
                       client + ", " + collationName + " = " + collation);
  }
  if (!modeLiteral.empty()) {
    apart.On.push_back("SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = " + std::string(modeLiteral));
    apart.Off.emplace_back(kMySQLModeOff);
  }
  if (!client.empty() && !collation.empty()) apart.Off.emplace_back(kMySQLCharsetOff);
  if (apart.On.empty()) return std::nullopt;
  return apart;
}

void TMySQLStoredContext::FillEither(TMySQLStoredContext& a, TMySQLStoredContext& b) {
  if (!a.SqlMode && b.SqlMode) a.SqlMode = b.SqlMode;
  if (a.SqlMode && !b.SqlMode) b.SqlMode = a.SqlMode;
  if (a.Definer.empty()) a.Definer = b.Definer;
  if (b.Definer.empty()) b.Definer = a.Definer;
  TMySQLClientCharset::FillEither(a.Charset, b.Charset);
}

std::string MySQLDefiner(std::string_view aUser, std::string_view aHost) {
  if (aUser.empty() || SameText(std::string(aUser), "CURRENT_USER")) return {};
  auto quoted = [](std::string_view aPart) { return "`" + ReplaceAll(std::string(aPart), "`", "``") + "`"; };
  // A user without a host is the user at any host.
  return quoted(aUser) + "@" + quoted(aHost.empty() ? std::string_view("%") : aHost);
}

std::string MySQLDefinerOf(std::string_view aUserAtHost) {
  const std::size_t at = aUserAtHost.rfind('@');
  if (at == std::string_view::npos) return MySQLDefiner(aUserAtHost, {});
  return MySQLDefiner(aUserAtHost.substr(0, at), aUserAtHost.substr(at + 1));
}

std::string TFldData::MySQLTypeDef() const {
  using T = TDBFieldType;
  std::string s = FieldTypeName(FieldType);
  // JSON is kept as a LONGTEXT of that subtype (as MariaDB keeps it) and
  // written as JSON where the server has the type (MySQL 5.7, MariaDB 10.2).
  if (FieldType == T::iftLongText && BlobSubTypeIdent() == "JSON") {
    const TCustomObjs* model = RenderingModel(*this);
    if (!model || model->MySQLServerOptions().SQLServerVersion >= TMySQLServerVersionType::st_MySQL_5x) s = "JSON";
  }
  const bool precision = Precision != 0;
  switch (FieldType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftBinary:
    case T::iftNationalChar:
    case T::iftVarBinary:
      if (CharLength != 0)
        s += Parens(CharLength);
      else if (precision)
        s += Parens(Precision);
      break;
    case T::iftEnum:
    case T::iftSet:
      s += '(';
      s += JoinLines(Rare().EnumValues, ", ");
      s += ')';
      break;
    case T::iftFloat:
    case T::iftDouble:
    case T::iftNumeric:
    case T::iftDecimal:
      if (precision) s += PrecisionScale(Precision, Scale);
      break;
    default:
      if (precision) s += Parens(Precision);
      break;
  }
  // Where the server writes it, right after the type.
  if (Rare().Compressed) s += " COMPRESSED";
  if (!CharSet.empty()) s += " CHARACTER SET " + CharSet;
  if (!Collation().empty()) s += " COLLATE " + Collation();
  if (Unsigned) s += " UNSIGNED";
  if (ZeroFill) s += " ZEROFILL";
  if (Binary) s += " BINARY";
  // A parameter or a function's result is its data type alone.
  if (ProcedureOwner()) return s;
  // A generated column has no default and no counter of its own.
  if (const std::string& generated = MySQLGeneratedExpr(*this); !generated.empty()) {
    s += " GENERATED ALWAYS AS " + generated + (Persisted ? " STORED" : " VIRTUAL");
    if (!Nullable) s += " NOT NULL";
    if (Rare().Invisible) s += " INVISIBLE";
    return s;
  }
  if (!Nullable) s += " NOT NULL";
  if (std::string def = MySQLDefault(*this); !def.empty()) s += " DEFAULT " + def;
  if (AutoInc) s += " AUTO_INCREMENT";
  if (Rare().Invisible) s += " INVISIBLE";
  // MariaDB's check of the column alone stands in the column.
  if (!CheckDef().empty()) s += " CHECK " + CheckDef();
  return s;
}

namespace {

bool MySQLSameTableOptions(const TTblData& aMaster, const TTblData& aTarget) {
  return SameText(aMaster.MySQLOptions().Engine, aTarget.MySQLOptions().Engine) &&
         SameMySQLPartitioning(aMaster, aTarget);
}

}  // namespace

// A table's keys and indexes are written inside its CREATE TABLE.
constinit const TTblRender kMySQLTblRender{
    .Type = TDatabaseType::dbMySQL,
    .TypeDef = &TFldData::MySQLTypeDef,
    .CreateDef = &TTblData::MySQLCreateDef,
    .SameOptions = &MySQLSameTableOptions,
};

}  // namespace qor
