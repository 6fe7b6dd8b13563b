// IBM DB2 routines: the parameter list with its RETURNS clause, and the
// routine's text (header, options as read, body).
#include "model/kinds/qorComp_Prc.h"

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

std::string TPrcData::DB2ParamDef(bool ReturnsDef) const {
  // name type, the direction before it and the default after it.
  auto items = [this](const TOwnedNamedList<TFldData>& aList, bool aParams) {
    std::string s;
    for (auto& e : aList) {
      if (!e.Obj) continue;
      if (!s.empty()) s += ", ";
      if (aParams) {
        switch (e.Obj->InOut) {
          case TParamInOutType::ioIn: s += "IN "; break;
          case TParamInOutType::ioOut: s += "OUT "; break;
          case TParamInOutType::ioInout: s += "INOUT "; break;
          default: break;
        }
      }
      if (!e.Obj->ObjName().empty()) s += QuoteIdent(e.Obj->ObjName()) + " ";
      s += e.Obj->DB2DataType();
      if (aParams && !e.Obj->DefValue().empty()) s += " DEFAULT " + e.Obj->DefValue();
    }
    return s;
  };
  std::string s = "(" + items(Params, true) + ")";
  if (!ReturnsDef || !Func || Returns.Empty()) return s;
  // A scalar result has no name; a row or a table names its columns.
  if (!ReturnsTable && Returns.Count() == 1 && Returns[0] && Returns[0]->ObjName().empty())
    return s + "\r\nRETURNS " + Returns[0]->DB2DataType();
  return s + "\r\nRETURNS " + (ReturnsTable ? "TABLE (" : "ROW (") + items(Returns, false) + ")";
}

std::string TPrcData::DB2RoutineText(const std::string& aBody) const {
  std::string s = (Func ? "FUNCTION " : "PROCEDURE ") + ObjFullName() + ParamDef(true) + "\r\n";
  if (!ProcOption.empty()) s += ProcOption + "\r\n";
  return s + aBody;
}

std::string TPrcData::DB2Signature() const {
  std::string s;
  for (auto& e : Params)
    if (e.Obj) s += (s.empty() ? "" : ", ") + e.Obj->DB2DataType();
  return "(" + s + ")";
}

void TPrcData::DB2SetSchemaAndPath() const {
  TCustomSQLExec* exec = SQLExec();
  TCustomObjs* objs = Objs();
  if (!exec || !objs) return;
  if (!Schema().empty() && Schema() != objs->CurrentSchema) {
    objs->CurrentSchema = Schema();
    exec->Add("SET CURRENT SCHEMA = " + QuoteIdent(Schema()), TStatType::stStatement, "", TDbObject::dboSchema,
              TDbOperation::odbSet);
  }
  if (!SchemaPath().empty() && SchemaPath() != objs->CurrentSchemaPath) {
    objs->CurrentSchemaPath = SchemaPath();
    exec->Add("SET CURRENT PATH = " + SchemaPath(), TStatType::stStatement, "", TDbObject::dboSchema,
              TDbOperation::odbSet);
  }
}

// CREATE OR REPLACE came with DB2 9.7 (the version options name 10.x as the
// first that surely has it), and it replaces only a routine of the same
// signature: with other parameters it creates a second routine beside the
// first.
bool TPrcData::ReplacesInPlace(const TPrcData& aTarget) const {
  if (Func != aTarget.Func) return false;
  if (const TCustomObjs* target = aTarget.Objs();
      target && target->DB2ServerOptions().SQLServerVersion < TDB2ServerVersionType::st_DB2_10x)
    return false;
  return ParamDef(false) == aTarget.ParamDef(false);
}

// Routines of one name differ by their parameters' types, in the key and in
// DROP. The signature stays (the passes drop and create a routine whose
// parameters change): OR REPLACE keeps the grants and the dependent objects.
extern const TPrcRender kDB2PrcRender{
    .Type = TDatabaseType::dbDB2,
    .ObjKeyDef = [](const TPrcData& aPrc) {
      return (aPrc.Schema().empty() ? std::string() : aPrc.Schema() + ".") + aPrc.ObjName() + aPrc.DB2Signature();
    },
    .ParamDef = [](const TPrcData& aPrc, bool aReturnsDef) { return aPrc.DB2ParamDef(aReturnsDef); },
    .RoutineText = [](const TPrcData& aPrc, const std::string& aBody) { return aPrc.DB2RoutineText(aBody); },
    .CreateWords = "CREATE ",
    .AlterWords = "CREATE OR REPLACE ",
    .DropQualifier = TNameQualifier::Schema,
    .DropSignature = [](const TPrcData& aPrc) { return aPrc.DB2Signature(); },
    .EmptyBody = IBRoutineEmptyBody,
    .BeforeCreate = [](const TPrcData& aPrc) { aPrc.DB2SetSchemaAndPath(); }};

}  // namespace qor
