// The Transact-SQL user types: MS SQL Server's CREATE TYPE, sp_addtype and
// XML schema collections, and Sybase ASE's, shown as their system type with
// its nullability; each server's drop.
#include "model/kinds/qorComp_Dmn.h"

#include <string>
#include <utility>
#include <vector>

#include "model/base/qorUtils.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorCompColumn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

namespace {

// The model whose options the object renders for: the target's while the
// master renders target text.
const TCustomObjs* RenderModel(const TDbObj& aObj) {
  const TCustomObjs* model = aObj.Objs();
  if (model && model->GenTargetDef() && model->LinkedObjs()) return model->LinkedObjs();
  return model;
}

std::string TSQLDmnTypeDef(const TDmnData& d) { return d.SysDataType + (d.fData->Nullable ? " NULL" : " NOT NULL"); }

std::string TSQLDmnDef(const TDmnData& d) {
  const std::string name = d.QuoteIdent(d.ObjName());
  if (d.MSSQLType)
    return "CREATE TYPE " + (d.Schema().empty() ? std::string() : d.QuoteIdent(d.Schema()) + ".") + name +
           (d.fData->FieldType == TDBFieldType::iftTable ? " AS " : " FROM ") + d.fData->TypeDef();
  if (!d.XmlSchemaCollection())
    return "EXEC sp_addtype N" + QuotedStr(d.ObjName()) + ", N" + QuotedStr(d.SysDataType) + ", N" +
           QuotedStr(d.fData->Nullable ? "NULL" : "NOT NULL");
  return "CREATE " + d.SysDataType + " " + d.ObjFullName() + " AS N" + SQLQuotedStr(d.Body(), TDatabaseType::dbMSSQL);
}

std::string ASEDmnDropDef(const TDmnData& d) { return "exec sp_droptype " + QuotedStr(d.ObjName()); }

std::string MSSQLDmnDropDef(const TDmnData& d) {
  const TCustomObjs* model = RenderModel(d);
  if (model && model->MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000)
    return "exec sp_droptype " + QuotedStr(d.ObjName());
  if (d.XmlSchemaCollection()) return "DROP " + d.SysDataType + " " + d.ObjFullName();
  return "DROP TYPE " + d.ObjFullName();
}

// The server alters no user type, and drops none that a column still has:
// a changed type is a comment for the DBA and a warning, never a statement
// that would stop the script.
void TSQLDmnAlter(TSorvane& aSorvane, TDmnData* M, TDmnData* T) {
  if (!M || !T || M->XmlSchemaCollection() || T->XmlSchemaCollection()) return;
  const std::string master = M->fData->FieldTypeDef() + (M->fData->Nullable ? " NULL" : " NOT NULL");
  const std::string target = T->fData->FieldTypeDef() + (T->fData->Nullable ? " NULL" : " NOT NULL");
  if (SameText(master, target)) return;
  const std::string what = "User type " + T->ObjName() + " cannot be altered: " + target + " -> " + master;
  TStatement* st = aSorvane.SQLExec()->AddComment(
      BlockComment("WARNING:\r\n" + what + "\r\nIts columns take the new type once it is made again by hand."));
  aSorvane.WrnScript().Add(what, st);
}

// The column names the type: bare, or with its schema.
bool OfUserType(const TFldData& aFld, const TDmnData& aType) {
  if (aFld.FieldType != TDBFieldType::iftDomain) return false;
  return SameText(aFld.DomainName, aType.ObjName()) ||
         (!aType.Schema().empty() && SameText(aFld.DomainName, aType.Schema() + "." + aType.ObjName()));
}

// MS SQL Server alters no user type and drops none that a column has: each
// column of the type takes the type's base type (with its own nullability),
// the type is dropped and made as the master has it, and the columns take
// it again. A table type, or a type that a routine's parameter names, stays
// a comment for the DBA.
void MSSQLDmnAlter(TSorvane& aSorvane, TDmnData* M, TDmnData* T) {
  if (!M || !T || M->XmlSchemaCollection() || T->XmlSchemaCollection()) return;
  const std::string master = M->fData->FieldTypeDef() + (M->fData->Nullable ? " NULL" : " NOT NULL");
  const std::string target = T->fData->FieldTypeDef() + (T->fData->Nullable ? " NULL" : " NOT NULL");
  if (SameText(master, target)) return;
  bool routine = false;
  ForEachOf<TPrcData>(aSorvane.TObjs()->Prc, [&](TPrcData& prc) {
    for (const TOwnedNamedList<TFldData>* list : {&prc.Params, &prc.Returns})
      for (const auto& entry : *list) routine = routine || (entry.Obj && OfUserType(*entry.Obj, *T));
  });
  if (routine || M->fData->FieldType == TDBFieldType::iftTable || T->fData->FieldType == TDBFieldType::iftTable) {
    TSQLDmnAlter(aSorvane, M, T);
    return;
  }
  std::vector<std::pair<TTblData*, TFldData*>> columns;
  ForEachOf<TTblData>(aSorvane.TObjs()->Tbl, [&](TTblData& tbl) {
    if (!tbl.ObjCreated()) return;
    for (auto& entry : tbl.Flds)
      if (entry.Obj && !entry.Obj->Computed() && OfUserType(*entry.Obj, *T))
        columns.emplace_back(&tbl, entry.Obj.get());
  });
  TCustomSQLExec& exec = *aSorvane.SQLExec();
  auto add = [&](const std::string& aText) {
    return exec.Add(aText, TStatType::stStatement, M->ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
  };
  auto alter = [&](const TTblData& aTable, const TFldData& aFld, const std::string& aType) {
    return add("ALTER TABLE " + aTable.ObjFullName() + " ALTER COLUMN " + aSorvane.QuoteIdent(aFld.ObjName()) + " " +
               aType + (aFld.Nullable ? " NULL" : " NOT NULL"));
  };
  TStatement* first = nullptr;
  for (auto [tbl, fld] : columns) {
    TStatement* st = alter(*tbl, *fld, T->fData->FieldTypeDef());
    if (!first) first = st;
  }
  TStatement* drop = add(MSSQLDmnDropDef(*T));
  if (!first) first = drop;
  add(TSQLDmnDef(*M));
  // Taking the new type may cut what a column holds only where it narrows.
  const bool cuts = TypeChangeCutsValues(*T->fData, *M->fData, TDatabaseType::dbMSSQL);
  for (auto [tbl, fld] : columns) {
    TStatement* st = alter(*tbl, *fld, fld->FieldTypeDef());
    if (cuts)
      exec.MarkDataLoss(st, "Column " + tbl->ObjFullName() + "." + aSorvane.QuoteIdent(fld->ObjName()) +
                                " of user type " + T->ObjName() + " changes from " + target + " to " + master +
                                ": values may be cut or lost");
  }
  aSorvane.WrnScript().Add("User type " + M->ObjName() + ": Drop and create again", first);
}

}  // namespace

constinit const TDmnRender kASEDmnRender{
    .Type = TDatabaseType::dbSybaseASE,
    .TypeDef = &TSQLDmnTypeDef,
    .Def = &TSQLDmnDef,
    .DropDef = &ASEDmnDropDef,
    .Alter = &TSQLDmnAlter,
};

constinit const TDmnRender kMSSQLDmnRender{
    .Type = TDatabaseType::dbMSSQL,
    .TypeDef = &TSQLDmnTypeDef,
    .Def = &TSQLDmnDef,
    .DropDef = &MSSQLDmnDropDef,
    .CreateHeader = "/* Create User datatypes... */",
    .DropHeader = "/* Drop user datatypes... */",
    .Alter = &MSSQLDmnAlter,
};

}  // namespace qor
