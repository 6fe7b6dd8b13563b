// The MySQL column type text, and the forms by which generated columns and
// partitionings compare with the server's rewrite of them.
#include <cctype>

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
  const std::string& generated = MySQLGeneratedExpr(aFld);
  if (generated.empty()) return s;
  if (const std::size_t at = s.find(" GENERATED ALWAYS AS " + generated); at != std::string::npos)
    s.replace(at + 21, generated.size(), MySQLExprKey(generated));
  return s;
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
  if (!CharSet.empty()) s += " CHARACTER SET " + CharSet;
  if (!Collation().empty()) s += " COLLATE " + Collation();
  if (Unsigned) s += " UNSIGNED";
  if (ZeroFill) s += " ZEROFILL";
  if (Binary) s += " BINARY";
  // A generated column has no default and no counter of its own.
  if (const std::string& generated = MySQLGeneratedExpr(*this); !generated.empty()) {
    s += " GENERATED ALWAYS AS " + generated + (Persisted ? " STORED" : " VIRTUAL");
    if (!Nullable) s += " NOT NULL";
    return s;
  }
  if (!Nullable) s += " NOT NULL";
  if (std::string def = DefValue(); !def.empty()) {
    // A string default is re-quoted with MySQL's backslash escapes.
    if (def.front() == '\'') def = SQLQuotedStr(UnquoteLiteral(def), TDatabaseType::dbMySQL);
    s += " DEFAULT " + def;
  }
  if (AutoInc) s += " AUTO_INCREMENT";
  return s;
}

}  // namespace qor
