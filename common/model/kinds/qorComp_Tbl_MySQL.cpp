// The MySQL column type text.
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

}  // namespace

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
