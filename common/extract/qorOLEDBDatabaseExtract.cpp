// The OLE DB extractor: the catalog of the connection's source into the model.
#include "extract/qorOLEDBDatabaseExtract.h"

#include "model/base/qorMsg.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"

namespace qor {

TDBFieldType OLEDBFieldType(int aTypeCode, bool& aKnown) {
  using enum TDBFieldType;
  aKnown = true;
  switch (aTypeCode) {
    case 2: return iftSmallInt;
    case 3: return iftInteger;
    case 4: return iftReal;
    case 5: return iftDouble;
    case 6: return iftMoney;
    case 7: return iftDate;
    case 8: return iftNVarChar;  // BSTR
    case 11: return iftBoolean;
    case 14: return iftDecimal;
    case 16: return iftTinyInt;
    // The unsigned integers take the next wider signed type, which holds
    // every value; an unsigned 64-bit one only a numeric does.
    case 17: return iftSmallInt;
    case 18: return iftInteger;
    case 19:
    case 20: return iftBigInt;
    case 21: return iftNumeric;
    case 64: return iftTimeStamp;  // FILETIME
    case 72: return iftGuid;
    case 128: return iftBinary;
    case 129: return iftChar;
    case 130: return iftNChar;
    case 131: return iftNumeric;
    case 133: return iftDate;
    case 134: return iftTime;
    case 135: return iftTimeStamp;
    case 200: return iftVarchar;
    case 201: return iftLongVarchar;
    case 202:
    case 203: return iftNVarChar;
    case 204:
    case 205: return iftVarBinary;
    default: aKnown = false; return iftUnknown;
  }
}

TOLEDBExtract::TOLEDBExtract() { fDatabaseType = TDatabaseType::dbCustomOLEDB; }

bool TOLEDBExtract::ExtractDatabase() {
  TQORCustomConnection* c = QORConnection();
  if (c && c->ConnectionType() != TconnectionType::cnAbstract && DBStructure() && Model() &&
      c->ConnectionType() != TconnectionType::cnADO) {
    TCustomExtract::ExtractDatabase();
    DoErrorMessage(ClassName() + ".ExtractDatabase(): Connection.ConnectionType must be: cnADO.");
    return false;
  }
  return TCustomDBExtract::ExtractDatabase();
}

void TOLEDBExtract::ExtractAll() {
  TQORCustomConnection& c = *QORConnection();
  if (!HasOLEDBSource(c)) {
    DoErrorMessage("ADOConnection not assigned.");
    return;
  }
  std::unique_ptr<TOLEDBCatalog> catalog = OLEDBCatalogOf(c);
  if (!catalog) {
    DoErrorMessage("ADOConnection not assigned.");
    return;
  }
  TConnectionOptions& mine = Model()->ConnectionOptions();
  const TConnectionOptions& theirs = c.ConnectionOptions();
  mine.DatabaseName = theirs.DatabaseName;
  mine.HostName = theirs.HostName;
  mine.Port = theirs.Port;
  mine.UserName = theirs.UserName;
  mine.Password = theirs.Password;
  auto step = [this](int aProgress) {
    fProgressValue = aProgress;
    DoProgressUpdate(fProgressValue, fProgressMaxValue);
    return !StopRequested();
  };
  if (GetExtractObjects().Contains(TCmpObjType::coTable)) ReadTables(*catalog);
  if (!step(1)) return;
  if (GetExtractObjects().Contains(TCmpObjType::coView)) ReadViews(*catalog);
  if (!step(2)) return;
  for (int p = 3; p <= 6; ++p)
    if (!step(p)) return;
}

void TOLEDBExtract::ReadTables(TOLEDBCatalog& aCatalog) {
  for (TOLEDBTable& t : aCatalog.Tables()) {
    // Views, system tables and links are other kinds of the catalog.
    if (t.Type != "TABLE") continue;
    try {
      aCatalog.ReadTable(t);
    } catch (const EDatabaseError& e) {
      // The driver's words alone name no object: the table is said.
      throw EDatabaseError("Table " + t.Name + ": " + e.what());
    }
    auto tbl = std::make_unique<TTblData>(Model());
    tbl->SetObjName(t.Name);
    for (const TOLEDBColumn& col : t.Columns) {
      auto fld = std::make_unique<TFldData>(Model(), nullptr);
      fld->SetObjName(col.Name);
      fld->OwnName = tbl->ObjName();
      fld->OwnObj = tbl.get();
      bool known = false;
      fld->FieldType = OLEDBFieldType(col.TypeCode, known);
      if (!known)
        DoLogNextLine("Unknown datatype: " + t.Name + " / " + col.Name + ": " + std::to_string(col.TypeCode));
      if (col.DefinedSize != 0) fld->CharLength = static_cast<std::int32_t>(col.DefinedSize);
      if (col.Precision != 0) {
        fld->Precision = col.Precision;
        fld->Scale = col.NumericScale;
      }
      if (col.Required) fld->Nullable = false;
      tbl->Flds.Add(col.Name, std::move(fld));
    }
    // A key's columns hold no NULL, whatever the catalog says of them.
    for (const TOLEDBIndex& x : t.Indexes)
      if (x.PrimaryKey)
        for (const std::string& name : x.Columns)
          if (TFldData* fld = tbl->Flds.FindObject(name)) fld->Nullable = false;
    LogObject(t.Name);
    ReadIndexes(t);
    AddObj(std::move(tbl));
    AppProcessMessages();
    if (StopRequested()) return;
  }
}

void TOLEDBExtract::ReadIndexes(const TOLEDBTable& aTable) {
  for (const TOLEDBIndex& x : aTable.Indexes) {
    if (StopRequested()) return;
    auto addColumns = [this](TOwnedNamedList<TFldData>& aList, const std::vector<std::string>& aNames) {
      for (const std::string& name : aNames) {
        auto fld = std::make_unique<TFldData>(Model(), nullptr);
        fld->SetObjName(name);
        aList.Add(name, std::move(fld));
      }
    };
    if (x.PrimaryKey) {
      auto ctr = std::make_unique<TCtrData>(Model());
      ctr->SetctType(TConstraintType::ctPKey);
      // Access names every key it makes PrimaryKey: such a key pairs by its
      // columns, as a server-named one does.
      if (x.Name == "PrimaryKey")
        ctr->SetSysName(x.Name);
      else
        ctr->SetObjName(x.Name);
      ctr->SetTblName(aTable.Name);
      addColumns(ctr->Flds, x.Columns);
      ctr->Clustered = x.Clustered;
      if (ShowFullLog()) DoLogNextLine("--- " + aTable.Name + ": " + ctr->Def());
      AddObj(std::move(ctr));
    } else {
      auto idx = std::make_unique<TIdxData>(Model());
      idx->SetObjName(x.Name);
      idx->TblName = aTable.Name;
      addColumns(idx->Flds, x.Columns);
      idx->Unique = x.Unique;
      idx->Clustered = x.Clustered;
      if (ShowFullLog()) DoLogNextLine("--- " + aTable.Name + ": " + idx->Def());
      AddObj(std::move(idx));
    }
    AppProcessMessages();
  }
}

void TOLEDBExtract::ReadViews(TOLEDBCatalog& aCatalog) {
  for (const TOLEDBView& v : aCatalog.Views()) {
    auto viw = std::make_unique<TViwData>(Model());
    viw->SetObjName(v.Name);
    LogObject(v.Name);
    if (!v.Text.empty()) {
      viw->SetBody(v.Text);
    } else {
      // The catalog names a view without its query: the view is compared by
      // name and never written from here.
      MsgManager()->AddMsg("View " + v.Name + ": the catalog gives no text; it is compared by name only",
                           TMsgType::mt_Wrn);
    }
    AddObj(std::move(viw));
    AppProcessMessages();
    if (StopRequested()) return;
  }
}

}  // namespace qor
