// The PostgreSQL column type text.
#include "qorComp_Tbl.h"
#include "qorComp_Tbl_Text.h"

namespace qor {

std::string TFldData::PgTypeDef() const {
  using T = TDBFieldType;
  std::string s;
  if (FieldType == T::iftDomain) {
    // The catalog gives the name unquoted, possibly with its schema; each
    // part is quoted on its own so that mixed case survives.
    std::string schema = DomainSchema, name = DomainName;
    if (schema.empty())
      if (std::size_t dot = name.find('.'); dot != std::string::npos) {
        schema = name.substr(0, dot);
        name.erase(0, dot + 1);
      }
    s = (schema.empty() ? std::string() : QuoteIdent(schema) + ".") + QuoteIdent(name);
  } else {
    s = LowerCase(FieldTypeName(FieldType));
    switch (FieldType) {
      case T::iftVarchar:
      case T::iftChar:
        if (CharLength != 0) s += Parens(CharLength);
        break;
      case T::iftNumeric:
      case T::iftDecimal:
        if (Precision != 0) s += PrecisionScale(Precision, Scale);
        break;
      case T::iftTimeTZ:
      case T::iftTimeStampTZ: s += " with time zone"; break;
      default: break;
    }
    if (!CharSet.empty()) s += " character set " + CharSet;
    if (!Collation.empty()) s += " collate " + Collation;
  }
  for (const TDbArrayBound& bound : ArrayBounds) {
    s += '[';
    if (bound.UpperBound != 0) s += IntToStr(bound.UpperBound);
    s += ']';
  }
  if (!Nullable) s += " not null";
  if (const std::string def = DefValue(); !def.empty()) s += " default " + def;
  if (!CheckDef.empty()) {
    if (!CtrName.empty()) s += " CONSTRAINT " + CtrName;
    s += " CHECK" + CheckDef;
  }
  return s;
}

}  // namespace qor
