// The Oracle type: an object type with its attributes and member routines,
// a subtype, a VARRAY or a table type; the attributes added after it was
// made follow in a statement of their own.
#include "model/kinds/qorComp_Dmn.h"

#include <string>

#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// "  (" and the attributes, the second and later ones indented, one a line.
// An object type's list stays open when member routines follow.
std::string AttributeList(const TOwnedNamedList<TFldData>& aList, bool aLeaveOpen) {
  if (aList.Empty()) return {};
  std::string s = "  (";
  for (int i = 0; i < aList.Count(); ++i) {
    if (i > 0) s += ",\r\n   ";
    s += aList[i]->Def();
  }
  return s + (aLeaveOpen ? ",\r\n" : ")");
}

std::string MemberList(const TOwnedNamedList<TMemberPrcData>& aList) {
  if (aList.Empty()) return {};
  std::string s;
  for (int i = 0; i < aList.Count(); ++i) {
    if (i > 0) s += ",\r\n";
    s += aList[i]->Def();
  }
  return s + ")";
}

std::string OracleDmnDef(const TDmnData& d) {
  std::string s = "CREATE OR REPLACE TYPE " + d.StoredIdent(d.ObjName());
  if (!d.TimeStamp.empty() || !d.OID.empty()) {
    s += "\r\n";
    if (!d.TimeStamp.empty()) s += "   TIMESTAMP " + QuotedStr(d.TimeStamp);
    if (!d.OID.empty()) s += " OID " + QuotedStr(d.OID);
    s += "\r\n";
  }
  if (!d.UnderType.empty()) {
    // A subtype takes its kind from the supertype: only its own
    // attributes and members follow.
    s += " UNDER " + d.UnderType + "\r\n" + AttributeList(d.OracleObjFlds, !d.MemberPrcs.Empty()) +
         MemberList(d.MemberPrcs);
  } else {
    s += d.OracleType == TOracleDataType::odIsTable ? " IS " : " AS ";
    switch (d.OracleType) {
      case TOracleDataType::odObject:
        s += "OBJECT\r\n" + AttributeList(d.OracleObjFlds, !d.MemberPrcs.Empty()) + MemberList(d.MemberPrcs);
        break;
      case TOracleDataType::odVArray: s += "VARRAY(" + IntToStr(d.OracleVArray) + ") OF " + d.fData->Def(); break;
      case TOracleDataType::odAsTable:
      case TOracleDataType::odIsTable: s += "TABLE OF " + d.fData->Def(); break;
      default: break;
    }
  }
  if (const std::string directive = d.TypeDirective.Def(); !directive.empty()) s += "\r\n   " + directive;
  if (!d.Attribute.Empty()) s += ";\r\n\r\n" + d.AddAttributeDef();
  return s;
}

std::string OracleDmnDropDef(const TDmnData& d) { return "DROP TYPE " + d.StoredIdent(d.ObjName()); }

}  // namespace

std::string TDmnData::AddAttributeDef() const {
  if (Attribute.Empty()) return {};
  std::string s = "ALTER TYPE " + ObjName() + " ADD ATTRIBUTE\r\n" + AttributeList(Attribute, false);
  if (AttrCascade) s += "\r\n   CASCADE";
  return s;
}

constinit const TDmnRender kOracleDmnRender{
    .Type = TDatabaseType::dbOracle,
    .Def = &OracleDmnDef,
    .DropDef = &OracleDmnDropDef,
    .AttributesApart = true,
    .CreateHeader = "/* Create types... */",
    .DropHeader = "/* Drop types... */",
};

}  // namespace qor
