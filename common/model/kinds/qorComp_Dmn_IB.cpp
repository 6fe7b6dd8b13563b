// InterBase/Firebird domains: CREATE DOMAIN ... AS, and their alteration:
// ALTER DOMAIN where the server takes the change, direct updates of
// RDB$FIELDS on the servers that allow them.
#include "model/kinds/qorCompColumn.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

using V = TIBSQLServerVersionType;
using FT = TDBFieldType;

const char* const kTempDomain = "IBC$TEMP";

// The three groups of server versions whose generated text differs.
bool OldServer(V aVersion) { return aVersion == V::st_InterBase_4x || aVersion == V::st_InterBase_5x; }
// Firebird 3.0 and later and InterBase 2020 refuse direct system-table updates.
bool NewServer(V aVersion) {
  return aVersion == V::st_Firebird_30 || aVersion == V::st_Firebird_40 || aVersion == V::st_InterBase_2020;
}

bool DateTimeType(FT aType) { return aType == FT::iftDate || aType == FT::iftTime || aType == FT::iftTimeStamp; }
bool ExactNumericType(FT aType) { return aType == FT::iftNumeric || aType == FT::iftDecimal; }

// One alteration of a master domain against its target counterpart.
class TIBDomainAlteration {
 public:
  TIBDomainAlteration(TSorvane& aSorvane, TDmnData& aM, TDmnData& aT)
      : s(aSorvane),
        exec(*aSorvane.SQLExec()),
        fM(aM),
        fT(aT),
        m(*aM.fData),
        t(*aT.fData),
        name(aT.ObjName()),
        q(aSorvane.QuoteIdent(aT.ObjName())),
        literal(SQLQuotedStr(aT.ObjName(), TDatabaseType::dbInterBase)) {
    const TIBServerOptions& ib = aSorvane.TObjs()->IBServerOptions();
    version = ib.SQLServerVersion;
    dialect3 = ib.SQLDialect == 3;
    charsetCompare = ib.IBCompareOptions().FldCharsetCompare;
    targetDBCharSet = ib.DBCharSet();
    allowConversion = ib.IBCompareOptions().AllowDataTypeConversion;
  }

  void Run() {
    const bool old = OldServer(version);
    // 1. Type and length.
    const bool lengthType = m.FieldType == FT::iftVarchar || m.FieldType == FT::iftChar || m.FieldType == FT::iftCstring;
    if (m.CharLength != t.CharLength && lengthType && t.FieldType == m.FieldType) {
      fT.DoBeforeDrop();
      if (old)
        LengthUpdate();
      else if (m.CharLength >= t.CharLength)
        TypeChange();
      else if (allowConversion && !NewServer(version))
        LengthUpdate();
      else
        TypeChange();
    } else if (TypeDiffers()) {
      fT.DoBeforeDrop();
      if (old)
        SystemTableTypeUpdate();
      else
        TypeChange();
    }
    // 2. Character set and collation.
    if (charsetCompare && NewServer(version)) {
      if (!charSetWritten && (!m.SameCharSet(t) || m.Collation() != t.Collation())) CharSetTypeChange();
    } else if (charsetCompare) {
      if (!m.SameCharSet(t)) CharSetUpdate();
      if (m.Collation() != t.Collation()) CollationUpdate();
    }
    // 3. BLOB sub-type and segment size.
    if (m.FieldType == FT::iftBlob && t.FieldType == FT::iftBlob) BlobUpdate();
    // 4. Check.
    if (m.CheckDef() != t.CheckDef()) {
      if (old)
        TempDomainCheckChange();
      else
        CheckChange();
    }
    // 5. Default.
    if (m.DefValue() != t.DefValue()) {
      if (old)
        TempDomainDefaultChange();
      else
        DefaultChange();
    }
    // 6. Nullability.
    if (m.Nullable != t.Nullable) NullabilityChange();
  }

 private:
  TStatement* Add(const std::string& aText) {
    return exec.Add(aText, TStatType::stStatement, name, TDbObject::dboDomain, TDbOperation::odbAlter);
  }
  void Warn(const std::string& aText, TStatement* aStatement) { s.WrnScript().Add("Domain " + q + ": " + aText, aStatement); }
  void Comment(const std::string& aText) { exec.AddComment(fM.GenComment("Alter Domain: " + q + " - " + aText)); }

  // The type proper: default, nullability, check and collation have steps
  // of their own, so a change of those alone converts no data type.
  bool TypeDiffers() const { return m.FieldTypeDef() != t.FieldTypeDef(); }

  void TypeChange() {
    if (m.FieldType == FT::iftBlob && t.FieldType == FT::iftBlob) return;
    fT.DoBeforeDrop();
    if (!TypeDiffers()) return;
    // The server converts no type to one that may not hold every value.
    if (IBConversionSafety(m, t) < 0) {
      Warning("the type is narrowed (" + t.FieldTypeDef() + " -> " + m.FieldTypeDef() +
              "); the server converts only to a type that holds every value");
      return;
    }
    std::string text = "ALTER DOMAIN " + q + " TYPE " + m.FieldTypeDef();
    // A type without a character set takes the database's default: the
    // domain's own set is written wherever it may not be that default.
    const std::string charSet = m.DefaultCharSet();
    if (charsetCompare && !charSet.empty() &&
        (!m.SameCharSet(t) || m.Collation() != t.Collation() || !SameText(charSet, targetDBCharSet))) {
      text += " CHARACTER SET " + charSet;
      charSetWritten = NewServer(version) && m.Collation().empty();
    }
    Warn("DataType conversion " + t.TypeDef() + " -> " + m.FieldTypeDef(), Add(text));
    // The character set and collation follow once, in their own step.
  }

  // Servers that refuse system-table updates take a new character set in
  // ALTER DOMAIN ... TYPE, which also gives the domain that set's default
  // collation; they take no COLLATE there, so another collation is a warning
  // for the user to act on.
  void CharSetTypeChange() {
    if (m.FieldType == FT::iftBlob || t.FieldType == FT::iftBlob) {
      if (!m.SameCharSet(t)) Warning("the BLOB character set differs (" + t.DefaultCharSet() + " -> " +
                                     m.DefaultCharSet() + "); the server changes no BLOB domain's type");
      return;
    }
    const std::string charSet = m.DefaultCharSet();
    if (!m.Collation().empty()) {
      Warning("the collation differs (" + (t.Collation().empty() ? std::string("default") : t.Collation()) + " -> " +
              m.Collation() + "); the server sets no collation in ALTER DOMAIN: recreate the domain");
      if (m.SameCharSet(t)) return;
    }
    if (charSet.empty()) {
      Warning("the character set differs, and the master names none to change to");
      return;
    }
    fT.DoBeforeDrop();
    Warn("CharSet difference", Add("ALTER DOMAIN " + q + " TYPE " + m.FieldTypeDef() + " CHARACTER SET " + charSet));
  }

  // A change the server cannot make: a comment in the script and an entry
  // in the warnings, never a statement it refuses.
  void Warning(const std::string& aText) {
    Warn(aText, exec.AddComment(fM.GenComment("WARNING: domain " + q + ": " + aText)));
  }

  void LengthUpdate() {
    if (NewServer(version) || !allowConversion) return;
    Warn("character length alter", Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + IntToStr(m.FieldLength) +
                                       ", RDB$CHARACTER_LENGTH=" + IntToStr(m.CharLength) +
                                       "\r\n  WHERE RDB$FIELD_NAME=" + literal));
  }

  // Old servers know no ALTER DOMAIN ... TYPE: date and time types and the
  // scale and precision of exact numerics are changed in RDB$FIELDS.
  void SystemTableTypeUpdate() {
    if (DateTimeType(m.FieldType) && DateTimeType(t.FieldType) && dialect3) {
      const char* code = m.FieldType == FT::iftDate ? "12" : m.FieldType == FT::iftTime ? "13" : "35";
      Warn("Date/Time/TimeStamp conversion",
           Add(std::string("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=") + code + "\r\n  WHERE RDB$FIELD_NAME = " + literal));
    }
    if (ExactNumericType(m.FieldType) && ExactNumericType(t.FieldType)) {
      if (m.Scale != t.Scale) {
        Comment("scale conversion");
        Warn("Scale conversion", Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + IntToStr(-m.Scale) +
                                     "\r\n  WHERE RDB$FIELD_NAME = " + literal));
      }
      if (m.Precision != t.Precision) {
        Comment("precision conversion");
        Warn("Precision conversion", Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + IntToStr(m.Precision) +
                                         "\r\n  WHERE RDB$FIELD_NAME = " + literal));
      }
    }
  }

  void CharSetUpdate() {
    if (NewServer(version)) return;
    TStatement* st = nullptr;
    if (m.CharSet.empty() && t.CharSet != "NONE")
      st = Add("Update Rdb$Fields set Rdb$Character_Set_ID = NULL\r\nwhere Rdb$Field_Name=" + literal);
    else if (!m.CharSet.empty() && m.CharSet != "NONE")
      st = Add(
          "Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets "
          "C\r\nwhere C.Rdb$Character_Set_Name=" +
          SQLQuotedStr(m.CharSet, TDatabaseType::dbInterBase) + ")\r\nwhere Rdb$Field_Name=" + literal);
    Warn("CharSet difference", st);
  }

  void CollationUpdate() {
    if (NewServer(version)) return;
    TStatement* st;
    if (!m.Collation().empty())
      st = Add(
          "Update Rdb$Fields set Rdb$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations C\r\nwhere "
          "C.Rdb$Collation_Name=" +
          SQLQuotedStr(m.Collation(), TDatabaseType::dbInterBase) + ")\r\nwhere Rdb$Field_Name=" + literal);
    else
      st = Add("Update Rdb$Fields set Rdb$Collation_ID = NULL\r\nwhere Rdb$Field_Name = " + literal);
    Warn("Collation difference", st);
  }

  void BlobUpdate() {
    const bool subType = m.BlobSubType != t.BlobSubType;
    const bool segment = m.BlobSegSize != t.BlobSegSize;
    if (NewServer(version)) {
      // These servers change no BLOB domain's type, and refuse system-table
      // updates: the difference is left to the user.
      if (subType)
        Warning("the BLOB SUB_TYPE differs (" + IntToStr(t.BlobSubType) + " -> " + IntToStr(m.BlobSubType) +
                "); the server changes no BLOB domain's type");
      if (segment)
        Warning("the BLOB SEGMENT SIZE differs (" + IntToStr(t.BlobSegSize) + " -> " + IntToStr(m.BlobSegSize) +
                "); the server changes no BLOB domain's type");
      return;
    }
    if (subType)
      Warn("Blob SUB_TYPE difference", Add("Update Rdb$Fields set RDB$FIELD_SUB_TYPE = " + IntToStr(m.BlobSubType) +
                                           "\r\nwhere Rdb$Field_Name=" + literal));
    if (segment)
      Warn("Blob SEGMENT SIZE difference", Add("Update Rdb$Fields set RDB$SEGMENT_LENGTH = " +
                                               IntToStr(m.BlobSegSize) + "\r\nwhere Rdb$Field_Name=" + literal));
  }

  void CheckChange() {
    Comment("Check(...)");
    if (!t.CheckDef().empty()) Add("ALTER DOMAIN " + q + " DROP CONSTRAINT");
    if (!m.CheckDef().empty()) Add("ALTER DOMAIN " + q + " ADD CHECK" + m.CheckDef());
  }

  // The master definition created under the temporary name carries the new
  // check or default; the server compiles it, and its stored source and BLR
  // are copied over the target domain's.
  void TempDomainChange(const std::string& aSourceField, const std::string& aBLRField, const std::string& aWarning) {
    const std::string ownName = fM.ObjName();
    fM.SetObjName(kTempDomain);
    const std::string create = fM.Def();
    fM.SetObjName(ownName);
    Add(create);
    const std::string from = " from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')";
    TStatement* update = Add("Update RDB$Fields set " + aSourceField + " =\r\n(Select " + aSourceField + from +
                             ",\r\n" + aBLRField + " =\r\n(Select " + aBLRField + from +
                             "\r\nwhere RDB$FIELD_NAME=" + literal);
    Add(std::string("DROP DOMAIN ") + kTempDomain);
    Warn(aWarning, update);
  }

  void TempDomainCheckChange() {
    Comment("Check(...)");
    TempDomainChange("Rdb$Validation_Source", "Rdb$Validation_BLR", "check expression alter");
  }

  void TempDomainDefaultChange() { TempDomainChange("Rdb$Default_Source", "Rdb$Default_Value", "Default-value alter"); }

  void DefaultChange() {
    if (const std::string def = m.DefValue(); !def.empty())
      Add("ALTER DOMAIN " + q + " SET DEFAULT " + def);
    else
      Add("ALTER DOMAIN " + q + " DROP DEFAULT");
  }

  void NullabilityChange() {
    if (NewServer(version)) {
      Add("ALTER DOMAIN " + q + (m.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
      return;
    }
    if (!allowConversion) {
      Warning(m.Nullable ? std::string("NOT NULL is dropped in the master; the server version cannot drop it")
                         : std::string("NOT NULL is added in the master; the server version cannot add it"));
      return;
    }
    TStatement* st = Add(std::string("Update Rdb$Fields set Rdb$Null_Flag = ") + (m.Nullable ? "NULL" : "1") +
                         "\r\nwhere Rdb$Field_Name=" + literal);
    s.WrnScript().Add("Convert: Domain " + q + ": Nullable difference", st);
  }

  TSorvane& s;
  TCustomSQLExec& exec;
  TDmnData& fM;
  TDmnData& fT;
  const TFldData& m;
  const TFldData& t;
  const std::string name;
  const std::string q;
  const std::string literal;
  V version = V::st_Firebird_25;
  bool dialect3 = true;
  bool charsetCompare = false;
  std::string targetDBCharSet;
  bool allowConversion = false;
  // The type change already gave the domain the master's character set.
  bool charSetWritten = false;
};

}  // namespace

void AlterIBDomain(TSorvane& aSorvane, TDmnData* M, TDmnData* T) {
  if (!M || !T || !M->fData || !T->fData) return;
  TIBDomainAlteration(aSorvane, *M, *T).Run();
}

namespace {

std::string IBDmnDef(const TDmnData& d) { return "CREATE DOMAIN " + d.QuoteIdent(d.ObjName()) + " AS " + d.fData->Def(); }

}  // namespace

constinit const TDmnRender kIBDmnRender{
    .Type = TDatabaseType::dbInterBase,
    .Def = &IBDmnDef,
    .Alter = &AlterIBDomain,
};

}  // namespace qor
