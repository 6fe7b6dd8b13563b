// Conversion of the master model to PostgreSQL: plain names lower-cased,
// objects in schema public, types and current-moment defaults mapped.
#include <functional>
#include <string_view>
#include <unordered_set>

#include "model/dialects/qorDialect.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/convert/qorSorvane_Convert.h"

namespace qor {

using namespace conv;
using enum TDatabaseType;
using enum TCmpObjType;
using T = TDBFieldType;

namespace {

void MapToPG(TFldData& aFld) {
  aFld.CharSet.clear();
  aFld.SetCollation({});
  aFld.SetBody("");
  switch (aFld.FieldType) {
    case T::iftVarChar2: aFld.FieldType = T::iftVarchar; break;
    // MS SQL Server's types: VARCHAR(MAX) is a text without length, BIT a
    // boolean, the moments timestamps, a GUID a uuid.
    case T::iftVarchar:
      if (aFld.CharLength < 0) aFld.FieldType = T::iftText;
      break;
    case T::iftNText:
    case T::iftSqlVariant: aFld.FieldType = T::iftText; break;
    case T::iftSysName:
      aFld.FieldType = T::iftVarchar;
      aFld.CharLength = 128;
      break;
    case T::iftImage: aFld.FieldType = T::iftByteA; break;
    case T::iftBit: aFld.FieldType = T::iftBoolean; break;
    case T::iftSmallMoney: aFld.FieldType = T::iftMoney; break;
    case T::iftDateTime:
    case T::iftDateTime2:
    case T::iftSmallDateTime:
      aFld.FieldType = T::iftTimeStamp;
      aFld.Precision = 0;
      break;
    case T::iftDateTimeOffset:
      aFld.FieldType = T::iftTimeStampTZ;
      aFld.Precision = 0;
      break;
    case T::iftTime:
      // PostgreSQL keeps six digits of a second at most.
      if (aFld.Precision > 6) aFld.Precision = 0;
      break;
    case T::iftUniqueIdent:
    case T::iftGuid:
      aFld.FieldType = T::iftDomain;
      aFld.DomainName = "uuid";
      break;
    case T::iftLongText: aFld.FieldType = T::iftText; break;
    // The types an OLE DB catalog (or MS SQL Server) reports: national
    // characters are PostgreSQL's characters, a text without length its text.
    case T::iftNVarChar: aFld.FieldType = aFld.CharLength > 0 ? T::iftVarchar : T::iftText; break;
    case T::iftNChar: aFld.FieldType = T::iftChar; break;
    case T::iftLongVarchar: aFld.FieldType = T::iftText; break;
    case T::iftBinary:
    case T::iftVarBinary:
      aFld.FieldType = T::iftByteA;
      aFld.CharLength = 0;
      break;
    case T::iftTinyInt: aFld.FieldType = T::iftSmallInt; break;
    case T::iftDouble: aFld.FieldType = T::iftDoublePrecision; break;
    case T::iftBlob: aFld.FieldType = aFld.BlobSubType == 1 ? T::iftText : T::iftByteA; break;
    case T::iftNumber:
      // A whole NUMBER goes to the smallest integer type that holds all its
      // digits; one of more digits, or of unknown precision, stays exact.
      if (aFld.Scale != 0 || aFld.Precision <= 0 || aFld.Precision > 18)
        aFld.FieldType = T::iftNumeric;
      else
        aFld.FieldType = aFld.Precision <= 9 ? T::iftInteger : T::iftBigInt;
      break;
    default: break;
  }
  KeepPrecisionOfDecimalsOnly(aFld);
  // PostgreSQL reads no storage length.
  aFld.FieldLength = 0;
}

void PGDefault(TFldData& aFld, TDatabaseType aMasterType) {
  NormalizeColumnDefault(aFld, aMasterType, false);
  const std::string upper = UpperCase(aFld.DefValue());
  if (upper == "CURRENT_TIMESTAMP" || upper == "'NOW'")
    aFld.SetDefValue("current_timestamp");
  else if (upper == "CURRENT_DATE" || upper == "'TODAY'")
    aFld.SetDefValue("current_date");
  else if (aFld.FieldType == T::iftBoolean && (upper == "1" || upper == "'1'"))
    aFld.SetDefValue("true");
  else if (aFld.FieldType == T::iftBoolean && (upper == "0" || upper == "'0'"))
    aFld.SetDefValue("false");
}

// The master's default schema (MS SQL Server's dbo) is PostgreSQL's public;
// every other schema is named as PostgreSQL folds it and created.
std::string PGSchemaName(const std::string& aSchema, std::string_view aMasterDefault,
                         const std::function<std::string(const std::string&)>& aName) {
  if (aSchema.empty() || (!aMasterDefault.empty() && SameText(aSchema, aMasterDefault))) return "public";
  return aName(aSchema);
}

}  // namespace

void TSorvane::ConvertMasterToPG() {
  BeginConversion("Convert master-database to PostgreSQL-database...",
                  {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
                   coUserGrant, coObjGrant});
  qor::TObjs* m = MObjs();
  if (!m) return;
  const TDatabaseType masterType = m->DatabaseType();
  // Sybase ASA's case-insensitive lists and its quoting rule serve while the
  // names change; the model is PostgreSQL's at the end.
  m->SetDatabaseType(dbSybaseASA);
  const TIBSQLServerVersionType version = m->IBServerOptions().SQLServerVersion;
  // A name that needs no quotes is written in lower case, as PostgreSQL
  // folds it; one that does keeps its letters.
  auto pgName = [version](const std::string& aName) {
    return QuoteIdentFor(aName, dbSybaseASA, version, 3) == aName ? LowerCase(aName) : aName;
  };
  MoveDefaultsIntoColumns(*m, TransactSQLMaster(masterType), false);
  const std::string_view masterDefault = DialectTraits(masterType).DefaultSchema;
  auto schemaOf = [&](TDbObj& aObj) { aObj.SetSchema(PGSchemaName(aObj.Schema(), masterDefault, pgName)); };

  // The master's own schemas, as PostgreSQL creates them; its default one
  // and its system schemas are none of PostgreSQL's.
  for (int i = m->Sch.Count() - 1; i >= 0; --i) {
    TDbObj* sch = m->Sch[i];
    if (!sch) continue;
    const std::string name = PGSchemaName(sch->ObjName(), masterDefault, pgName);
    if (IsBuiltInSchema(masterType, sch->ObjName(), sch->SysName()) || name == "public") {
      m->Sch.Delete(i);
      continue;
    }
    sch->SetObjName(name);
  }

  for (auto& entry : m->Dmn) {
    auto* dmn = entry.Obj.get();
    if (!dmn) continue;
    dmn->SetObjName(pgName(dmn->ObjName()));
    schemaOf(*dmn);
    MapToPG(*dmn->fData);
    PGDefault(*dmn->fData, masterType);
  }

  for (auto& entry : m->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    tbl->SetObjName(pgName(tbl->ObjName()));
    schemaOf(*tbl);
    // A MySQL partitioning names its partitions in a form PostgreSQL lacks.
    if (masterType == TDatabaseType::dbMySQL && !tbl->Rare().Partition1.empty()) tbl->EditRare().Partition1 = "";
    for (auto& col : tbl->Flds) {
      TFldData& fld = *col.Obj;
      fld.SetObjName(pgName(fld.ObjName()));
      col.Name = fld.ObjName();
      fld.OwnName = pgName(fld.OwnName);
      if (!fld.DomainName.empty()) fld.DomainName = pgName(fld.DomainName);
      if (!fld.Rare().DomainSchema.empty())
        fld.EditRare().DomainSchema = PGSchemaName(fld.Rare().DomainSchema, masterDefault, pgName);
      MapToPG(fld);
      PGDefault(fld, masterType);
    }
  }

  // A PostgreSQL index is a relation named once in its schema, beside the
  // tables; where the master names indexes per table (MySQL, an Access
  // file), a name taken already is prefixed with its table's.
  std::unordered_set<std::string> relations;
  for (const auto& entry : m->Tbl)
    if (entry.Obj) relations.insert(entry.Obj->Schema() + "." + entry.Obj->ObjName());
  for (auto& entry : m->Idx) {
    auto* idx = entry.Obj.get();
    if (!idx) continue;
    idx->SetObjName(pgName(idx->ObjName()));
    schemaOf(*idx);
    idx->TblName = pgName(idx->TblName);
    if (!idx->ObjName().empty() && !relations.insert(idx->Schema() + "." + idx->ObjName()).second) {
      std::string name = pgName(idx->TblName + "_" + idx->ObjName());
      for (int n = 2; !relations.insert(idx->Schema() + "." + name).second; ++n)
        name = pgName(idx->TblName + "_" + idx->ObjName() + std::to_string(n));
      idx->SetObjName(name);
    }
    RenameEntries(idx->Flds, pgName);
    DescToColumnOrder(*idx);
  }

  for (auto& entry : m->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr) continue;
    schemaOf(*ctr);
    if (!ctr->RefSchema().empty()) ctr->SetRefSchema(PGSchemaName(ctr->RefSchema(), masterDefault, pgName));
    ctr->SetObjName(pgName(ctr->ObjName()));
    ctr->SetTblName(pgName(ctr->TblName()));
    if (!ctr->RefTblName().empty()) ctr->SetRefTblName(pgName(ctr->RefTblName()));
    RenameEntries(ctr->Flds, pgName);
    RenameEntries(ctr->RefFlds, pgName);
  }

  // Another dialect's owner (a schema's user) names no PostgreSQL role: an
  // object the update makes is given none of them.
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&m->Tbl, &m->Viw, &m->Gnr, &m->Prc, &m->Dmn})
    for (auto& entry : *list)
      if (entry.Obj) entry.Obj->SetOwnUser("");
  m->SetDatabaseType(dbPostgreSQL);
  // An OLE DB catalog gives a key's name as the server made it up
  // (item_pkey): named so, it is the server's own name, as the native
  // reader takes it, and pairs with the target's key by its columns.
  if (masterType == dbCustomOLEDB)
    for (auto& entry : m->Ctr)
      if (entry.Obj) entry.Obj->CheckSysName();
  // Filed as the model files objects of its type: schema and name.
  RefileByKey(m->Sch);
  RefileByKey(m->Dmn);
  RefileByKey(m->Tbl);
  RefileByKey(m->Idx);
  RefileByKey(m->Ctr);
}

}  // namespace qor
