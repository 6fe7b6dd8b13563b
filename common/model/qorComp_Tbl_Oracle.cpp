// The Oracle column type text.
#include "qorComp_Tbl.h"
#include "qorComp_Tbl_Text.h"

namespace qor {

std::string TFldData::OracleTypeDef() const {
  using T = TDBFieldType;
  const std::string ref = RefToType ? "REF " : "";
  std::string s = ref;
  if (!DomainName.empty())
    s += DomainName;
  else if (FieldType != T::iftUnknown)
    s += FieldTypeName(FieldType);
  switch (FieldType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftVarChar2:
    case T::iftNChar:
    case T::iftNVarChar:
    case T::iftNVarChar2:
    case T::iftRaw:
      // A length of 0 is no length at all (routine parameters have none);
      // VARCHAR2(0) would be refused.
      if (CharLength != 0) s += Parens(CharLength);
      break;
    case T::iftIntervalYearToMonth:
      if (Precision != 0) s = ref + "INTERVAL YEAR(" + IntToStr(Precision) + ") TO MONTH";
      break;
    case T::iftIntervalDayToSecond:
      if (Precision != 0 || Scale != 0) {
        s = ref + "INTERVAL DAY";
        if (Precision != 0) s += Parens(Precision);
        s += " TO SECOND";
        if (Scale != 0) s += Parens(Scale);
      }
      break;
    case T::iftFloat:
    case T::iftNumber:
    case T::iftNumeric:
    case T::iftDecimal:
    case T::iftURowID:
      if (Precision != 0) s += PrecisionScale(Precision, Scale);
      break;
    case T::iftTimeStamp:
      if (Precision != 0) s += Parens(Precision);
      if (WithTimeZone)
        s += " WITH TIME ZONE";
      else if (WithLocalTimeZone)
        s += " WITH LOCAL TIME ZONE";
      break;
    default: break;
  }
  if (const std::string def = DefValue(); !def.empty()) {
    if (!s.empty()) s += ' ';
    s += "DEFAULT " + def;
  }
  if (!Nullable) s += " NOT NULL";
  return s;
}

}  // namespace qor
