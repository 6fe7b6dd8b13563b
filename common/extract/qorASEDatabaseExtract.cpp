// The Sybase ASE live-database extractor: its steps, the database's facts,
// rules, defaults, user types, tables, views, routines, triggers and the
// dependencies between them.
#include "extract/qorASEDatabaseExtract.h"

#include <utility>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

namespace {

// The name a stored "create default name as ..." gives its default: the
// last dotted part, without brackets.
std::string ASEBoundDefaultName(const std::string& aText) {
  std::size_t pos = UpperCase(aText).find("DEFAULT");
  if (pos == std::string::npos) return {};
  pos += 7;
  while (pos < aText.size() && static_cast<unsigned char>(aText[pos]) <= ' ') ++pos;
  std::size_t end = pos;
  while (end < aText.size() && static_cast<unsigned char>(aText[end]) > ' ') ++end;
  std::string name = aText.substr(pos, end - pos);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

TASEDBExtract::TASEDBExtract() : TCatalogDBExtract(TDatabaseType::dbSybaseASE) {}

std::array<TCatalogDBExtract::TCatalogStep, TCatalogDBExtract::kCatalogSteps> TASEDBExtract::CatalogSteps() {
  using C = TCmpObjType;
  return {{
      {C::coDomain,
       [this] {
         ExtractRules();
         ExtractDefaults();
         ExtractUserTypes();
       }},
      {{}, {}},
      {C::coTable, [this] { ExtractTables(); }},
      {C::coView, [this] { ExtractViews(); }},
      {C::coProcedure, [this] { ExtractProcedures(); }},
      {C::coTrigger, [this] { ExtractTriggers(); }},
      {C::coIndex, [this] { ExtractIndexes(); }},
      {C::coPrimaryKey, [this] { ExtractKeys(TConstraintType::ctPKey); }},
      {C::coUnique, [this] { ExtractKeys(TConstraintType::ctUnique); }},
      {C::coForeignKey, [this] { ExtractForeignKeys(); }},
      {C::coCheck, [this] { ExtractChecks(); }},
      {C::coRole, [this] { ExtractRoles(); }},
      {C::coGrant, [this] { ExtractGrants(); }},
  }};
}

std::unique_ptr<TCustomSQLParser> TASEDBExtract::NewBodyParser() { return std::make_unique<TASEParser>(this); }

std::vector<TCustomObjs::TObjList*> TASEDBExtract::ParsedLists() {
  TCustomObjs* m = Model();
  return {&m->Rul, &m->Def, &m->Idx, &m->Ctr, &m->Viw, &m->Prc, &m->Trg};
}

// ---- helpers --------------------------------------------------------------------------------

void TASEDBExtract::ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                int aScale, bool aNullable) const {
  using T = TDBFieldType;
  // ASE's own names beside the shared ones.
  static constexpr TCatalogType kTypes[] = {
      {"money", T::iftMoney},
      {"sql_variant", T::iftSqlVariant},
      {"uniqueidentifier", T::iftUniqueIdent},
  };
  if (!SetCatalogType(aFld, aTypeName, kTypes, aLength, aPrecision, aScale)) {
    // A user type read before, named as ASE names take their case; any other
    // name leaves the type unknown, unreported.
    TObjs* objs = Model() ? Model()->AsObjs() : nullptr;
    if (objs && objs->GetDomain(aTypeName)) {
      aFld.FieldType = T::iftDomain;
      aFld.DomainName = NameCase(aTypeName);
    }
  }
  aFld.Nullable = aNullable;
}

TASEDBOptions TASEDBExtract::DatabaseOptions(std::int64_t aStatus, std::int64_t aStatus2, std::int64_t aStatus3) {
  using O = TASEDBOption;
  struct TBit {
    int Word;
    std::int64_t Bit;
    O Option;
  };
  static constexpr TBit kBits[] = {
      {1, 0x4, O::asedboSelectIntoBulkCopyPllSort}, {1, 0x8, O::asedboTruncLogOnChkpt},
      {1, 0x10, O::asedboNoChkptOnRecovery},        {1, 0x200, O::asedboDdlInTran},
      {1, 0x400, O::asedboReadOnly},                {1, 0x800, O::asedboDboUseOnly},
      {1, 0x1000, O::asedboSingleUser},             {1, 0x2000, O::asedboAllowNullsByDefault},
      {2, 0x1, O::asedboAbortTranOnLogFull},        {2, 0x2, O::asedboNoFreeSpaceAcctg},
      {2, 0x4, O::asedboAutoIdentity},              {2, 0x8, O::asedboIdentityInNonUniqueIndex},
      {2, 0x40, O::asedboUniqueAutoIdentityIndex},  {2, 0x800, O::asedboDisableAliasAccess},
      {3, 0x400, O::asedboAsyncLogService},
  };
  TASEDBOptions options;
  for (const TBit& b : kBits) {
    const std::int64_t word = b.Word == 1 ? aStatus : b.Word == 2 ? aStatus2 : aStatus3;
    if (word & b.Bit) options.Insert(b.Option);
  }
  return options;
}

std::string TASEDBExtract::ObjectText(std::int32_t aID) {
  std::unique_ptr<TQORQuery> q = NewQuery();
  q->AddSQL("Select c.id, c.colid, c.text");
  q->AddSQL("from syscomments c");
  q->AddSQL("where c.id = " + std::to_string(aID));
  q->AddSQL("order by c.colid");
  std::string text;
  try {
    q->Open();
    for (; !q->Eof(); q->Next()) text += Str(*q, "TEXT");
  } catch (...) {
    q->Close();
    q->ClearSQL();
    throw;
  }
  q->Close();
  q->ClearSQL();
  return SourceText(text);
}

std::string TASEDBExtract::NameCase(const std::string& aName) const {
  return Model()->ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers ? aName : AnsiUpperCase(aName);
}

TDbObj* TASEDBExtract::FileWithID(std::unique_ptr<TDbObj> aObj, std::int32_t aID, const std::string* aLogName) {
  TDbObj* filed = nullptr;
  if (aLogName) {
    filed = FileObj(std::move(aObj), *aLogName);
  } else {
    filed = Model()->AddObj(std::move(aObj));
    AppProcessMessages();
  }
  if (filed && aID != 0) fByID.emplace(aID, filed);
  return filed;
}

TDbObj* TASEDBExtract::ObjectByID(std::int32_t aID) const {
  if (aID == 0) return nullptr;
  const auto it = fByID.find(aID);
  return it == fByID.end() ? nullptr : it->second;
}

// ---- the database's facts -------------------------------------------------------------------

void TASEDBExtract::ReadServerFacts() {
  fByID.clear();
  CopyConnectionFacts();
  TASEDatabaseOptions& facts = Model()->ASEServerOptions().ASEDatabaseOptions();
  TQORQuery& version = OpenLines({"select @@version"});
  if (!version.Eof() && version.Fields().Count() > 0) facts.ServerVersion = version.Fields()[0].AsString();
  CloseQuery();
  TQORQuery& help = OpenLines({"exec sp_helpdb " + QORConnection()->ConnectionOptions().DatabaseName});
  if (!help.Eof()) {
    facts.Db_Size = TrimStr(help, "DB_SIZE");
    facts.DbOptions = Str(help, "STATUS");
    facts.DbOwner = Str(help, "OWNER");
    facts.DbCreated = Str(help, "CREATED");
  }
  CloseQuery();
  TQORQuery& db = OpenLines({"select d.crdate, d.status, d.status2, d.status3", "from master.dbo.sysdatabases d",
                             "where d.dbid = db_id()"});
  facts.ASEDBOptions = {};
  if (!db.Eof()) facts.ASEDBOptions = DatabaseOptions(Int(db, "STATUS"), Int(db, "STATUS2"), Int(db, "STATUS3"));
  CloseQuery();
}

// ---- rules, defaults, user types ---------------------------------------------------------------

void TASEDBExtract::ExtractRules() {
  DoLogNextLine("Extracting rules...");
  TQORQuery& q = OpenLines({"select o.id, o.name", "from dbo.sysobjects o",
                            "left join sysconstraints c on c.constrid = o.id",
                            "where o.type = 'R ' and c.constrid is null"});
  for (; !q.Eof(); q.Next()) {
    auto rule = std::make_unique<TRulData>(Model());
    const std::int32_t id = Int(q, "ID");
    rule->SetObjName(NameCase(Str(q, "NAME")));
    rule->SetText(ObjectText(id));
    FileWithID(std::move(rule), id, nullptr);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractDefaults() {
  DoLogNextLine("Extracting defaults...");
  TQORQuery& q = OpenLines({"select o.id, o.name", "from sysobjects o", "where (o.type = 'D')",
                            "and o.id not in (select c.constrid from sysconstraints c)",
                            "and o.name not like ('%' || Convert(varchar(20), o.id))"});
  for (; !q.Eof(); q.Next()) {
    auto def = std::make_unique<TDefData>(Model());
    const std::int32_t id = Int(q, "ID");
    def->SetObjName(NameCase(Str(q, "NAME")));
    def->SetText(ObjectText(id));
    def->SetBody(def->Text());
    FileWithID(std::move(def), id, nullptr);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractUserTypes() {
  DoLogNextLine("Extracting user datatypes...");
  TCustomObjs* model = Model();
  TQORQuery& q = OpenLines({"select u.name, t.name type_name,", "u.length, u.prec, u.scale, u.allownulls nullable",
                            "from dbo.systypes u, dbo.systypes t",
                            "where t.type = u.type and u.usertype > 100 and t.usertype < 100 and",
                            "t.variable = u.variable and", "t.name not in ('sysname', 'intn', 'nvarchar', 'nchar')",
                            "order by u.name"});
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(model);
    dmn->SetObjName(NameCase(Str(q, "NAME")));
    TFldData& data = *dmn->fData;
    const std::string base = Str(q, "TYPE_NAME");
    ResolveType(data, base, Int(q, "LENGTH"), Int(q, "PREC"), Int(q, "SCALE"), Col(q, "NULLABLE").AsBoolean());
    dmn->SysDataType = UpperCase(base);
    if (data.CharLength != 0) dmn->SysDataType += "(" + std::to_string(static_cast<int>(data.CharLength)) + ")";
    if ((data.FieldType == TDBFieldType::iftNumeric || data.FieldType == TDBFieldType::iftDecimal) &&
        data.Precision != 0)
      dmn->SysDataType += "(" + std::to_string(static_cast<int>(data.Precision)) + "," +
                          std::to_string(static_cast<int>(data.Scale)) + ")";
    // User types are the model's whatever the name masks say: columns are typed by them.
    const std::string name = dmn->ObjName();
    model->Dmn.Add(name, std::move(dmn));
    AppProcessMessages();
  }
  CloseQuery();
}

// ---- tables, views, routines, triggers -------------------------------------------------------

void TASEDBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> cols = NewQuery();
  for (const char* line : {"select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, Nulls = convert(int, (c.status & 8)),",
                           "c.length, c.cdefault, def_text = cc.text,", "c.status, t.prec, t.scale,",
                           "c.prec cprec, c.scale cscale", "from syscolumns c",
                           "left join systypes t on t.usertype=c.usertype",
                           "left join sysobjects d on d.id = c.cdefault", "left join syscomments cc on cc.id = d.id",
                           "where c.id = :ID", "order by c.colid"})
    cols->AddSQL(line);
  TQORQuery& q = OpenLines({"Select o.id, o.name, u.name uname", "from dbo.sysobjects o, dbo.sysusers u",
                            "where o.type = 'U ' and u.uid = o.uid", "order by o.name, u.name"});
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(model);
    const std::int32_t id = Int(q, "ID");
    tbl->SetObjName(NameCase(Str(q, "NAME")));
    tbl->SetOwnUser(Str(q, "UNAME"));
    cols->ParamByName("ID").SetAsInteger(id);
    cols->Open();
    for (; !cols->Eof(); cols->Next()) {
      TQORQuery& c = *cols;
      auto fld = std::make_unique<TFldData>(model, tbl.get());
      fld->OwnName = tbl->ObjName();
      fld->SetObjName(NameCase(Str(c, "COLUMN_NAME")));
      ResolveType(*fld, Str(c, "TYPE_NAME"), Int(c, "LENGTH"), Int(c, "CPREC"), Int(c, "CSCALE"), Int(c, "NULLS") != 0);
      const std::string defText = Str(c, "DEF_TEXT");
      const std::string trimmed = Trim(defText);
      const std::string upper = UpperCase(trimmed);
      if (upper.starts_with("DEFAULT")) {
        fld->SetDefValue(Trim(trimmed.substr(7)));
      } else if (upper.starts_with("CREATE")) {
        // A default bound by sp_bindefault: its text is the whole CREATE
        // DEFAULT; the column holds the default's name, as a script binds it.
        fld->EditRare().BoundDefault = NameCase(ASEBoundDefaultName(trimmed));
      } else {
        fld->SetDefValue(defText);
      }
      if (Int(c, "STATUS") & 0x80) fld->Identity = true;
      fld->Position = tbl->Flds.Count();
      const std::string name = fld->ObjName();
      tbl->Flds.Add(name, std::move(fld));
    }
    cols->Close();
    const std::string name = tbl->ObjName();
    FileWithID(std::move(tbl), id, &name);
    if (StopAfterObject()) break;
  }
  CloseQuery();
  cols->ClearSQL();
}

void TASEDBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  TQORQuery& q = OpenLines({"Select o.id, o.name", "from sysobjects o", "where o.type = 'V '", "order by o.name"});
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(Model());
    const std::int32_t id = Int(q, "ID");
    viw->SetObjName(NameCase(Str(q, "NAME")));
    viw->SetText(ObjectText(id));
    const std::string name = viw->ObjName();
    FileWithID(std::move(viw), id, &name);
    if (StopAfterObject()) break;
  }
  CloseQuery();
}

void TASEDBExtract::ExtractProcedures() {
  DoLogNextLine("Extracting procedures...");
  TQORQuery& q = OpenLines({"Select o.id, o.name, o.type", "from sysobjects o", "where o.type in ('P ','FN')",
                            "order by o.name"});
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    const std::int32_t id = Int(q, "ID");
    prc->SetObjName(NameCase(Str(q, "NAME")));
    prc->Func = Str(q, "TYPE") == "FN";
    prc->SetText(ObjectText(id));
    const std::string name = prc->ObjName();
    FileWithID(std::move(prc), id, &name);
  }
  CloseQuery();
}

void TASEDBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  TQORQuery& q = OpenLines({"select o.id, o.name TRG_NAME, u.name USR_NAME", "from dbo.sysobjects o, dbo.sysusers u",
                            "where o.type = 'TR' and u.uid = o.uid", "order by o.name"});
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    const std::int32_t id = Int(q, "ID");
    trg->SetObjName(NameCase(Str(q, "TRG_NAME")));
    trg->SetOwnUser(Str(q, "USR_NAME"));
    trg->SetText(ObjectText(id));
    const std::string name = trg->ObjName();
    FileWithID(std::move(trg), id, &name);
  }
  CloseQuery();
}

// ---- dependencies ------------------------------------------------------------------------------

void TASEDBExtract::ReadDependencies() {
  DoLogNextLine("Extracting dependencies...");
  TQORQuery& q = OpenLines({"select d.id, d.depid, o1.type, o2.type, o1.name o1name, o2.name o2name",
                            "from sysdepends d",
                            "join sysobjects o1 on o1.id = d.id and o1.type in('U ', 'V ','TR', 'P ')",
                            "join sysobjects o2 on o2.id = d.depid and o2.type in('U ', 'V ','TR', 'P ')"});
  TCustomObjs* model = Model();
  for (; !q.Eof(); q.Next()) {
    TDbObj* user = ObjectByID(Int(q, "ID"));
    TDbObj* used = ObjectByID(Int(q, "DEPID"));
    if (user && used) model->LinkDepend(user, used, "", 0, 0);
  }
  CloseQuery();
}

}  // namespace qor
