// The PostgreSQL live-database extractor: the run, the catalog probe, the
// type mapping and the readers of schemas, conversions, domains, types
// (enum labels from pg_enum), operators and operator classes.
#include "extract/qorPGDatabaseExtract.h"

#include <charconv>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorMsg.h"
#include "model/dialects/qorResWords.h"
#include "extract/qorPGDatabaseExtract_Rows.h"
#include "parsers/pg/qorPGSQLParser.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

namespace {

using TLines = std::vector<std::string>;
using namespace pgrows;

}  // namespace

// The temporary schemas of every session (pg_temp_N, pg_toast_temp_N) come
// and go with the sessions: none holds the user's structure.
std::string PGSystemSchemaFilter(const std::string& aAlias) {
  return aAlias + ".nspname not in ('information_schema', 'pg_catalog', 'pg_toast') and " + aAlias +
         ".nspname !~ '^pg_(toast_)?temp_[0-9]+$'";
}

std::string PGUserTypeWithModifiers(const std::string& aName, const std::string& aFullType) {
  std::string full = aFullType;
  if (const std::size_t arr = full.find("[]"); arr != std::string::npos) full.erase(arr);
  const std::size_t open = full.find('(');
  return open == std::string::npos ? aName : aName + full.substr(open);
}

std::string PGSerialShapeSQL(const std::string& aSeq, const std::string& aType) {
  return "exists (select 1 from pg_catalog.pg_sequence ss where ss.seqrelid = " + aSeq + " and ss.seqtypid = " + aType +
         " and ss.seqstart = 1 and ss.seqincrement = 1 and ss.seqmin = 1 and not ss.seqcycle"
         " and ss.seqmax = case ss.seqtypid when 20 then 9223372036854775807 when 21 then 32767 else 2147483647 end)";
}

std::string PGOwnsSerialSequenceSQL(const std::string& aAttr, bool aTyped) {
  return "exists (select 1 from pg_catalog.pg_depend od"
         " join pg_catalog.pg_class os on os.oid = od.objid and os.relkind = 'S'"
         " join pg_catalog.pg_class orl on orl.oid = od.refobjid"
         " where od.classid = 'pg_catalog.pg_class'::pg_catalog.regclass"
         " and od.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass and od.refobjid = " +
         aAttr + ".attrelid and od.refobjsubid = " + aAttr + ".attnum and od.deptype = 'a'" +
         " and os.relnamespace = orl.relnamespace and os.relname = orl.relname || '_' || " + aAttr +
         ".attname || '_seq'" +
         (aTyped ? " and " + PGSerialShapeSQL("os.oid", aAttr + ".atttypid") : std::string()) + ")";
}

std::string PGNotExtensionMember(const std::string& aCatalog, const std::string& aOid) {
  return "not exists (select 1 from pg_catalog.pg_depend e where e.classid = 'pg_catalog." + aCatalog +
         "'::pg_catalog.regclass and e.objid = " + aOid + " and e.deptype = 'e')";
}

TPGDBExtract::TPGDBExtract() { fDatabaseType = TDatabaseType::dbPostgreSQL; }

TPGDBExtract::~TPGDBExtract() = default;

bool TPGDBExtract::Before9() const {
  return Model()->PGSQLServerOptions().SQLServerVersion < TPGSQLServerVersionType::st_PostgreSQL_9x;
}

bool TPGDBExtract::AtLeast(TPGSQLServerVersionType aVersion) const {
  return Model()->PGSQLServerOptions().SQLServerVersion >= aVersion;
}

void TPGDBExtract::CopyServerOptionsToConnection() {
  if (TCustomObjs* model = Model()) QORConnection()->SetPGSQLServerOptions(model->PGSQLServerOptions());
}

void TPGDBExtract::PrepareServer() {}

void TPGDBExtract::Progress(int aValue) {
  fProgressValue = aValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
}

// ---- the dispatcher ---------------------------------------------------------------------------

void TPGDBExtract::ExtractAll() {
  fParser = std::make_unique<TPGSQLParser>(this);
  fParser->SetObjs(Model());
  fParser->OnErrorMessage = fOnErrorMessage;
  fParser->UpdateProgress = false;

  ProbeCatalog();
  ExtractSchemas();
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) ExtractExtensions();

  using C = TCmpObjType;
  const auto gated = [this](C aGate) { return GetExtractObjects().Contains(aGate); };
  if (gated(C::coDomain)) ExtractConversions();
  if (gated(C::coDomain)) ExtractDomains();
  if (StopRequested()) return;
  if (gated(C::coDomain)) ExtractTypes();
  if (StopRequested()) return;
  if (gated(C::coDomain)) ExtractOperators();
  if (gated(C::coDomain)) ExtractOperatorClasses();
  Progress(1);
  if (StopRequested()) return;
  Progress(2);
  if (StopRequested()) return;
  if (gated(C::coGenerator)) ExtractSequences();
  if (StopRequested()) return;
  const auto step = [&](C aGate, const std::function<void()>& aReader, std::initializer_list<int> aProgress) {
    if (gated(aGate)) aReader();
    for (int value : aProgress) {
      Progress(value);
      if (StopRequested()) return false;
    }
    return true;
  };
  if (!step(C::coTable, [this] { ExtractTables(); }, {3})) return;
  if (!step(C::coView, [this] { ExtractViews(); }, {4})) return;
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x)) WarnPassedOver();
  if (!step(C::coProcedure, [this] { ExtractFunctions(); }, {5})) return;
  if (!step(C::coTrigger, [this] { ExtractTriggers(); }, {6})) return;
  if (!step(C::coRule, [this] { ExtractRules(); }, {6})) return;
  if (!step(C::coIndex, [this] { ExtractIndexes(); }, {7})) return;
  if (!step(C::coPrimaryKey, [this] { ExtractConstraints('p'); }, {8})) return;
  if (!step(C::coUnique, [this] { ExtractConstraints('u'); }, {9})) return;
  if (!step(C::coForeignKey, [this] { ExtractConstraints('f'); }, {10})) return;
  if (!step(C::coCheck, [this] { ExtractConstraints('c'); }, {11, 12})) return;
  if (!step(C::coCheck, [this] { ExtractConstraints('x'); }, {13})) return;
  if (gated(C::coGrant) && AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) ExtractGrants();
  ExtractDependencies();
  ParseBodies();
  Progress(fProgressMaxValue);
  fParser.reset();
}

// ---- the probe --------------------------------------------------------------------------------

std::vector<std::string> TPGDBExtract::ProbeSQL() {
  struct TBranch {
    int Code;
    const char* Relation;
  };
  static const TBranch kOldForm[] = {{1, "pg_class"}, {2, "pg_type"}, {3, "pg_proc"}, {4, "pg_constraint"},
                                     {5, "pg_namespace"}};
  static const TBranch kJoinForm[] = {{6, "pg_authid"},      {7, "pg_shadow"},   {9, "pg_conversion"},
                                      {10, "pg_operator"},   {11, "pg_opclass"}};
  TLines lines;
  const auto unionAll = [&] {
    if (!lines.empty()) lines.push_back("union all");
  };
  const auto select = [](int aCode) { return "select cast(" + std::to_string(aCode) + " as integer) as typ, c.oid"; };
  for (const TBranch& b : kOldForm) {
    unionAll();
    Append(lines, {select(b.Code), "from pg_catalog.pg_class c, pg_catalog.pg_namespace ns",
                   "where c.relname = '" + std::string(b.Relation) + "' and ns.oid = c.relnamespace",
                   "      and ns.nspname = 'pg_catalog' "});
  }
  const auto joinForm = [&](const TBranch& b) {
    unionAll();
    Append(lines, {select(b.Code), "from pg_catalog.pg_class c", "join pg_catalog.pg_namespace ns on ns.oid = c.relnamespace",
                   "where c.relname = '" + std::string(b.Relation) + "' and ns.nspname = 'pg_catalog' "});
  };
  joinForm(kJoinForm[0]);
  joinForm(kJoinForm[1]);
  unionAll();
  Append(lines, {select(8), "from pg_catalog.pg_class c", "join pg_catalog.pg_namespace ns on ns.oid = c.relnamespace",
                 "join pg_catalog.pg_attribute cc on cc.attrelid = c.oid",
                 "where c.relname = 'pg_proc' and ns.nspname = 'pg_catalog' ", "and cc.attname = 'proargmodes' "});
  for (std::size_t i = 2; i < std::size(kJoinForm); ++i) joinForm(kJoinForm[i]);
  return lines;
}

void TPGDBExtract::ProbeCatalog() {
  Model()->ConnectionOptions().Assign(QORConnection()->ConnectionOptions());
  TQORQuery& q = Query();
  SetQueryLines(ProbeSQL());
  PGAuthidOID = 0;
  IsPgAuthid = IsPgShadow = IsPgProArgModes = false;
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::uint32_t oid = RowOid(q, "OID");
    switch (RowInt(q, "TYP")) {
      case 1: PGClassOID = oid; break;
      case 2: PGTypeOID = oid; break;
      case 3: PGProcOID = oid; break;
      case 4: PGConstraintOID = oid; break;
      case 5: PGNamespaceOID = oid; break;
      case 6: PGAuthidOID = oid; break;
      case 7: IsPgShadow = oid != 0; break;
      case 8: IsPgProArgModes = true; break;
      case 9: PGConversionOID = oid; break;
      case 10: PGOperatorOID = oid; break;
      case 11: PGOpClassOID = oid; break;
      default: break;
    }
  }
  CloseQuery();
  IsPgAuthid = PGAuthidOID != 0;
  if (IsPgAuthid) IsPgShadow = false;
  // The database's owner: an object it owns names no owner of its own, as
  // an object a script makes without OWNER TO.
  SetQueryLines({"select pg_catalog.pg_get_userbyid(d.datdba) as dbowner from pg_catalog.pg_database d",
                 "where d.datname = pg_catalog.current_database()"});
  q.Open();
  Model()->DatabaseOwner = q.Eof() ? std::string() : RowText(q, "DBOWNER");
  CloseQuery();
}

// ---- shared pieces of the queries --------------------------------------------------------------

// The probe tells which generation of owner catalog the server has; the
// owner names themselves come from the views every role may read
// (pg_roles, pg_user), since pg_authid and pg_shadow are for superusers.
void TPGDBExtract::AddOwner(TLines& aSelect, TLines& aFrom, const std::string& aOwnerColumn, const std::string& aIndent,
                            const std::string& aColumnAlias) const {
  if (IsPgAuthid) {
    aSelect.push_back(", a.rolname" + (aColumnAlias.empty() ? std::string() : " " + aColumnAlias));
    aFrom.push_back(aIndent + "LEFT JOIN pg_catalog.pg_roles a on a.oid = " + aOwnerColumn);
  } else if (IsPgShadow) {
    aSelect.push_back(", a.usename as " + (aColumnAlias.empty() ? std::string("rolname") : aColumnAlias));
    aFrom.push_back(aIndent + "LEFT JOIN pg_catalog.pg_user a on a.usesysid = " + aOwnerColumn);
  }
}

namespace {

TLines Join(TLines aSelect, const TLines& aFrom) {
  Append(aSelect, aFrom);
  return aSelect;
}

std::string DescriptionJoin(const std::string& aAlias, std::uint32_t aClassOID) {
  return "left join pg_catalog.pg_description d on d.objoid = " + aAlias + ".oid and d.classoid = " +
         std::to_string(aClassOID);
}

}  // namespace

// ---- schemas, conversions, domains, types ------------------------------------------------------

TLines TPGDBExtract::SchemasSQL() const {
  TLines select{"select ns.nspname, ns.oid, ns.nspowner, d.description"};
  TLines from{"from pg_catalog.pg_namespace ns", DescriptionJoin("ns", PGNamespaceOID)};
  AddOwner(select, from, "ns.nspowner", "   ");
  // A schema an extension made (postgis_topology's) is the extension's.
  from.push_back("where " + PGSystemSchemaFilter("ns") + " and " + PGNotExtensionMember("pg_namespace", "ns.oid"));
  return Join(select, from);
}

void TPGDBExtract::ExtractSchemas() {
  TQORQuery& q = Query();
  SetQueryLines(SchemasSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto sch = std::make_unique<TSchData>(Model());
    sch->SetObjName(RowText(q, "NSPNAME"));
    sch->SetDescription(Description(q));
    if (HasOwnerSource()) sch->SetOwnUser(RowText(q, "ROLNAME"));
    AddObj(std::move(sch));
  }
  CloseQuery();
}

TLines TPGDBExtract::ConversionsSQL() const {
  TLines select{"select t.conname, s.nspname, t.condefault,", "t.conproc, d.description, p.proname as conproname,",
                "ps.nspname as conproschema,",
                "pg_encoding_to_char(t.conforencoding) as forencoding,",
                "pg_encoding_to_char(t.contoencoding) as toencoding"};
  TLines from{"from pg_catalog.pg_conversion t", "join pg_catalog.pg_namespace s on s.oid = t.connamespace",
              "join pg_catalog.pg_proc p on p.oid = t.conproc",
              "join pg_catalog.pg_namespace ps on ps.oid = p.pronamespace", DescriptionJoin("t", PGConversionOID)};
  AddOwner(select, from, "t.conowner");
  from.push_back("where " + PGSystemSchemaFilter("s"));
  from.push_back("and " + PGNotExtensionMember("pg_conversion", "t.oid"));
  return Join(select, from);
}

void TPGDBExtract::ExtractConversions() {
  DoLogNextLine("Extracting conversions...");
  TQORQuery& q = Query();
  SetQueryLines(ConversionsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto cnv = std::make_unique<TCnvData>(Model());
    cnv->SetObjName(RowText(q, "CONNAME"));
    if (HasOwnerSource()) cnv->SetOwnUser(RowText(q, "ROLNAME"));
    cnv->SetSchema(RowText(q, "NSPNAME"));
    cnv->SetDescription(Description(q));
    cnv->DefConv = RowBool(q, "CONDEFAULT");
    cnv->ConvFunc = RowText(q, "CONPRONAME");
    // The function in its own schema, named only when it is not the conversion's.
    if (const std::string schema = RowText(q, "CONPROSCHEMA"); schema != cnv->Schema()) cnv->ConvFuncSchema = schema;
    cnv->ForSource = RowText(q, "FORENCODING");
    cnv->ToDest = RowText(q, "TOENCODING");
    AddObj(std::move(cnv));
    AppProcessMessages();
  }
  CloseQuery();
}

// The extensions, each with the schema of its objects and its version.
TLines TPGDBExtract::ExtensionsSQL() {
  return {"select x.extname, ns.nspname, x.extversion", "from pg_catalog.pg_extension x",
          "join pg_catalog.pg_namespace ns on ns.oid = x.extnamespace", "where x.extname <> 'plpgsql'",
          "order by x.extname"};
}

void TPGDBExtract::ExtractExtensions() {
  DoLogNextLine("Extracting extensions...");
  TQORQuery& q = Query();
  SetQueryLines(ExtensionsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto ext = std::make_unique<TExtData>(Model());
    ext->SetObjName(RowText(q, "EXTNAME"));
    ext->InSchema = RowText(q, "NSPNAME");
    ext->Version = RowText(q, "EXTVERSION");
    LogObject(ext->ObjName());
    AddObj(std::move(ext));
  }
  CloseQuery();
}

TLines TPGDBExtract::DomainsSQL() const {
  TLines select{"select t.oid OID, t.typname TYPNAME, t.typbasetype,",
                "t.typnotnull TYPNOTNULL, t.typdefault TYPDEFAULT,",
                "pg_catalog.format_type(t.typbasetype, null) as DATA_TYPE,",
                "information_schema._pg_char_max_length(t.typbasetype, t.typtypmod) as CHAR_LENGTH,",
                "information_schema._pg_numeric_precision(t.typbasetype, t.typtypmod) as PREC,",
                "information_schema._pg_numeric_scale(t.typbasetype, t.typtypmod) as SCALE,",
                "d.description, s.nspname SCHNAME"};
  TLines from{"from pg_catalog.pg_type t", "join pg_catalog.pg_namespace s on s.oid = t.typnamespace",
              "join pg_catalog.pg_type t1 on t1.oid = t.typbasetype", DescriptionJoin("t", PGTypeOID)};
  AddOwner(select, from, "t.typowner", "", "ROLNAME");
  Append(from, {"where t.typtype = 'd' ", "and " + PGSystemSchemaFilter("s"),
                "and " + PGNotExtensionMember("pg_type", "t.oid")});
  return Join(select, from);
}

TLines TPGDBExtract::DomainChecksSQL() const {
  const bool v12 = Model()->PGSQLServerOptions().SQLServerVersion >= TPGSQLServerVersionType::st_PostgreSQL_12x;
  // Ordered by OID: the order in which the checks were added.
  return {"select c.oid OID, c.contypid, c.conname CONNAME, c.connamespace,",
          v12 ? "pg_get_expr(c.conbin, c.conrelid) AS CONSRC," : "c.consrc CONSRC,",
          "c.contype",
          "from pg_catalog.pg_constraint c",
          "where c.contypid=:CONTYPID and c.contype='c' ",
          "order by c.oid"};
}

void TPGDBExtract::ExtractDomains() {
  DoLogNextLine("Extracting domains...");
  std::unique_ptr<TQORQuery> checks = NewQuery();
  TQORQuery& q = Query();
  SetQueryLines(DomainsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(Model());
    dmn->SetObjName(RowText(q, "TYPNAME"));
    dmn->SetSchema(RowText(q, "SCHNAME"));
    if (HasOwnerSource()) dmn->SetOwnUser(RowText(q, "ROLNAME"));
    TFldData& f = *dmn->fData;
    f.Nullable = !RowBool(q, "TYPNOTNULL");
    dmn->SetDescription(Description(q));
    ApplyTypeName(f, RowText(q, "DATA_TYPE"), RowInt(q, "CHAR_LENGTH"), RowInt(q, "PREC"), RowInt(q, "SCALE"));
    // In the form a script writes, as a column's default is read.
    f.SetDefValue(NormalizePGDefault(RemoveDoubleParens(Trim(RowText(q, "TYPDEFAULT")))));
    if (!f.DefValue().empty()) f.SetDefValue(NormalizePGColumnDefault(f.DefValue(), f));
    ReadDomainChecks(*checks, RowOid(q, "OID"), *dmn);
    AddObj(std::move(dmn));
    AppProcessMessages();
  }
  CloseQuery();
}

// A domain may carry several checks, each its own constraint; the check
// text of the base field holds them all, the later ones following the first
// as further constraint clauses ("(a) CONSTRAINT n2 CHECK (b)"), which
// CREATE DOMAIN takes as they stand.
void TPGDBExtract::ReadDomainChecks(TQORQuery& aQuery, std::uint32_t aTypeOID, TDmnData& aDmn) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : DomainChecksSQL()) aQuery.AddSQL(line);
  aQuery.ParamByName("CONTYPID").SetAsInt64(aTypeOID);
  aQuery.Open();
  TFldData& f = *aDmn.fData;
  bool first = true;
  for (; !aQuery.Eof(); aQuery.Next()) {
    const std::string name = RowText(aQuery, "CONNAME");
    const std::string expr = CheckExpression(RowText(aQuery, "CONSRC"));
    aDmn.AddPGCheck(name, expr);
    if (first) {
      f.EditRare().CtrName = name;
      f.SetCheckDef(expr);
      if (!name.empty()) aDmn.CheckSysName();
      first = false;
    } else {
      f.EditRare().CheckDef +=
          aDmn.IsGeneratedCheckName(name) ? " CHECK " : " CONSTRAINT " + name + " CHECK ";
      f.EditRare().CheckDef += expr;
    }
  }
  aQuery.Close();
  aQuery.ClearSQL();
}

TLines TPGDBExtract::TypesSQL() const {
  TLines select{"select t.oid as typoid, t.typname, ns.nspname as schemaname, t.typrelid, t.typtype,",
                "t.typinput, t.typoutput, t.typreceive, t.typsend, t.typanalyze,",
                "t.typalign, t.typstorage, t.typdefault, t.typlen, t.typbyval, t.typdelim,",
                "pi.proname as typ_input, po.proname as typ_output, pa.proname as typ_analyze,",
                "pr.proname as typ_receive, ps.proname as typ_send,",
                "pg_catalog.obj_description(t.oid, 'pg_type') as description"};
  TLines from{"from pg_catalog.pg_type t",
              "join pg_catalog.pg_namespace ns on ns.oid = t.typnamespace",
              "left join pg_catalog.pg_class c on c.oid = t.typrelid",
              "left join pg_catalog.pg_proc pi on pi.oid = t.typinput",
              "left join pg_catalog.pg_proc po on po.oid = t.typoutput",
              "left join pg_catalog.pg_proc pr on pr.oid = t.typreceive",
              "left join pg_catalog.pg_proc ps on ps.oid = t.typsend",
              "left join pg_catalog.pg_proc pa on pa.oid = t.typanalyze"};
  AddOwner(select, from, "t.typowner");
  Append(from, {"where " + PGSystemSchemaFilter("ns"),
                "and ((t.typrelid = 0 and t.typtype = 'b' and t.typelem = 0) or (c.relkind = 'c') or t.typtype = 'e')",
                "and " + PGNotExtensionMember("pg_type", "t.oid")});
  return Join(select, from);
}

TLines TPGDBExtract::EnumLabelsSQL() const {
  // The sort order is its own column from 9.1 on; before, the labels were
  // only ever appended, so their OIDs give the order.
  return {"select e.enumlabel ENUMLABEL",
          "from pg_catalog.pg_enum e",
          "where e.enumtypid=:ENUMTYPID",
          Before9() ? "order by e.oid" : "order by e.enumsortorder"};
}

void TPGDBExtract::ExtractTypes() {
  DoLogNextLine("Extracting types...");
  std::unique_ptr<TQORQuery> attributes = NewQuery();
  TQORQuery& q = Query();
  SetQueryLines(TypesSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto dmn = std::make_unique<TDmnData>(Model());
    dmn->PGOptions->PGType = true;
    dmn->SetObjName(RowText(q, "TYPNAME"));
    dmn->SetSchema(RowText(q, "SCHEMANAME"));
    dmn->SetDescription(Description(q));
    if (HasOwnerSource()) dmn->SetOwnUser(RowText(q, "ROLNAME"));
    const std::string kind = RowText(q, "TYPTYPE");
    if (kind == "b")
      ReadTypeOptions(*dmn);
    else if (kind == "c")
      ExtractColumns(*attributes, RowOid(q, "TYPRELID"), *dmn, dmn->PGOptions->Flds);
    else if (kind == "e")
      ReadEnumLabels(*attributes, RowOid(q, "TYPOID"), *dmn);
    LogObject(dmn->ObjName());
    AddObj(std::move(dmn));
    if (StopRequested()) break;
  }
  CloseQuery();
}

void TPGDBExtract::ReadEnumLabels(TQORQuery& aQuery, std::uint32_t aTypeOID, TDmnData& aDmn) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : EnumLabelsSQL()) aQuery.AddSQL(line);
  aQuery.ParamByName("ENUMTYPID").SetAsInt64(aTypeOID);
  aQuery.Open();
  std::vector<std::string>& labels = aDmn.PGOptions->EnumLabels;
  labels.clear();
  for (; !aQuery.Eof(); aQuery.Next()) labels.push_back(RowText(aQuery, "ENUMLABEL"));
  aQuery.Close();
  aQuery.ClearSQL();
}

void TPGDBExtract::ReadTypeOptions(TDmnData& aDmn) {
  TQORQuery& q = Query();
  TPGTypeOptions& o = *aDmn.PGOptions;
  const auto proc = [&](std::string_view aColumn, std::string& aField) {
    const std::string name = RowText(q, aColumn);
    if (name != "-") aField = name;
  };
  proc("TYP_INPUT", o.Input);
  proc("TYP_OUTPUT", o.Output);
  proc("TYP_RECEIVE", o.Receive);
  proc("TYP_SEND", o.Send);
  proc("TYP_ANALYZE", o.Analyze);
  const std::string align = RowText(q, "TYPALIGN");
  if (align == "c") o.Alignment = TDBFieldType::iftChar;
  else if (align == "s") o.Alignment = TDBFieldType::iftInt2;
  else if (align == "i") o.Alignment = TDBFieldType::iftInt4;
  else if (align == "d") o.Alignment = TDBFieldType::iftDouble;
  o.Default = RowText(q, "TYPDEFAULT");
  o.InternalLength = RowInt(q, "TYPLEN");
  o.PassedByValue = RowBool(q, "TYPBYVAL");
  const std::string delimiter = RowText(q, "TYPDELIM");
  if (delimiter != ",") o.Delimiter = delimiter;
  const std::string storage = RowText(q, "TYPSTORAGE");
  o.Storage = storage == "p" ? "plain" : storage == "x" ? "extended" : "";
}

// ---- type mapping and columns ------------------------------------------------------------------

void TPGDBExtract::ApplyTypeName(TFldData& aFld, std::string aTypeName, std::int32_t aCharLength,
                                 std::int32_t aPrecision, std::int32_t aScale) {
  using T = TDBFieldType;
  if (const std::size_t arr = aTypeName.find("[]"); arr != std::string::npos) {
    aFld.EditRare().ArrayBounds.clear();
    for (std::size_t i = arr; i + 1 < aTypeName.size(); i += 2) aFld.EditRare().ArrayBounds.push_back({1, 0});
    aTypeName.erase(arr);
  }
  // Compared exactly: the catalog spells its names in lower case.
  static const std::unordered_map<std::string_view, T> kTypes = {
        {"bigint", T::iftBigInt},
        {"char", T::iftChar},
        {"bpchar", T::iftChar},
        {"cstring", T::iftCstring},
        {"decimal", T::iftDecimal},
        {"double", T::iftDouble},
        {"float", T::iftFloat},
        {"float4", T::iftReal},
        {"float8", T::iftDoublePrecision},
        {"int", T::iftInteger},
        {"int2", T::iftSmallInt},
        {"int4", T::iftInteger},
        {"int8", T::iftBigInt},
        {"integer", T::iftInteger},
        {"bit", T::iftBit},
        {"money", T::iftMoney},
        {"numeric", T::iftNumeric},
        {"real", T::iftReal},
        {"smallint", T::iftSmallInt},
        {"time", T::iftTime},
        {"timestamp", T::iftTimeStamp},
        {"varbit", T::iftVarBit},
        {"bit varying", T::iftVarBit},
        {"clob", T::iftClob},
        {"dbclob", T::iftDbClob},
        {"blob", T::iftBlob},
        {"vargraphic", T::iftVarGraphic},
        {"graphic", T::iftGraphic},
        {"date", T::iftDate},
        {"bytea", T::iftByteA},
        {"text", T::iftText},
        {"double precision", T::iftDoublePrecision},
        {"character varying", T::iftVarchar},
        {"character", T::iftChar},
        {"bool", T::iftBoolean},
        {"boolean", T::iftBoolean},
        {"timestamp without time zone", T::iftTimeStamp},
        {"time without time zone", T::iftTime},
        {"timestamptz", T::iftTimeStampTZ},
        {"timestamp with time zone", T::iftTimeStampTZ},
        {"time with time zone", T::iftTimeTZ},
        {"oid", T::iftOID},
        {"varchar", T::iftVarchar},
  };
  const auto known = kTypes.find(aTypeName);
  aFld.FieldType = known == kTypes.end() ? T::iftDomain : known->second;
  if (aFld.FieldType == T::iftDomain) {
    if (aTypeName.size() >= 2 && aTypeName.front() == '"' && aTypeName.back() == '"')
      aTypeName = aTypeName.substr(1, aTypeName.size() - 2);
    aFld.DomainName = aTypeName;
  }
  switch (aFld.FieldType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftGraphic:
    case T::iftVarGraphic:
    case T::iftBlob:
    case T::iftClob:
    case T::iftDbClob:
    case T::iftBit:
    case T::iftVarBit: aFld.CharLength = aCharLength; break;
    case T::iftNumeric:
    case T::iftDecimal:
      aFld.Precision = aPrecision;
      aFld.Scale = aScale;
      break;
    default: break;
  }
}

void TPGDBExtract::DetectSerial(TFldData& aFld, bool aOwnsSerialSequence) {
  using T = TDBFieldType;
  if (!aOwnsSerialSequence ||
      (aFld.FieldType != T::iftSmallInt && aFld.FieldType != T::iftInteger && aFld.FieldType != T::iftBigInt))
    return;
  if (UpperCase(aFld.DefValue().substr(0, 7)) != "NEXTVAL") return;
  // Only the sequence serial makes (<table>_<column>_seq), as a script's
  // integer column, sequence and default are folded: one of another name
  // stays a sequence of its own.
  const std::string implicitName = LowerCase(aFld.OwnName.str() + "_" + aFld.ObjName() + "_seq");
  if (!aFld.OwnName.empty() && LowerCase(aFld.DefValue()).find(implicitName) == std::string::npos) return;
  aFld.FieldType = aFld.FieldType == T::iftSmallInt  ? T::iftSmallSerial
                  : aFld.FieldType == T::iftInteger ? T::iftSerial
                                                    : T::iftBigSerial;
  aFld.SetDefValue("");
}

std::string TPGDBExtract::NextWord(std::string& aText) {
  const std::size_t blank = aText.find(' ');
  std::string word = aText.substr(0, blank);
  aText = blank == std::string::npos ? std::string() : aText.substr(blank + 1);
  return word;
}

namespace {

// The column query of one relation or of every relation of a kind: aHead
// before the columns read, aFrom after pg_attribute a, aWhere and aOrder at
// the end.
TLines PGColumnRowsSQL(bool v9, bool v10, bool v12, std::uint32_t aClassOID, const std::string& aHead,
                       const TLines& aFrom, const TLines& aWhere, const std::string& aOrder) {
  // An array's length, precision and scale are its elements'; a time's
  // precision is its type modifier; a collation (which came with 9.1) is
  // read where it is not the type's own.
  const std::string element = v9 ? "(case when t.typcategory = 'A' then t.typelem else a.atttypid end)" : "a.atttypid";
  TLines lines{"select " + aHead + "a.attname AS column_name, a.atttypid, a.atttypmod,",
               "pg_catalog.format_type(a.atttypid, null) as data_type,",
               "pg_catalog.format_type(a.atttypid, a.atttypmod) as full_type,",
               "information_schema._pg_char_max_length(" + element + ", a.atttypmod) as char_length,",
               "information_schema._pg_numeric_precision(" + element + ", a.atttypmod) as prec,",
               "information_schema._pg_numeric_scale(" + element + ", a.atttypmod) as scale,",
               "case when a.atttypmod >= 0 and " + element +
                   " in (1083, 1114, 1184, 1266) then a.atttypmod end as time_prec,"};
  if (v9)
    lines.push_back("case when a.attcollation <> t.typcollation then (select co.collname from pg_catalog.pg_collation co"
                    " where co.oid = a.attcollation) end as collname,");
  lines.push_back(v10 ? "pg_get_expr(ad.adbin, ad.adrelid) AS adsrc," : "ad.adsrc,");
  // Identity columns came with 10, stored generated columns with 12.
  if (v10) {
    lines.push_back("a.attidentity,");
    lines.push_back("sq.seqstart, sq.seqincrement, sq.seqmax, sq.seqmin, sq.seqcache, sq.seqcycle,");
  }
  if (v12) lines.push_back("a.attgenerated,");
  lines.push_back(PGOwnsSerialSequenceSQL("a", v10) + " as owns_serial,");
  Append(lines, {"a.attnotnull as is_notnull, a.attstattarget, d.description", "from pg_attribute a"});
  Append(lines, aFrom);
  Append(lines, {"join pg_type t on t.oid = a.atttypid",
                 "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum"});
  // The sequence of an identity column depends on the column internally.
  if (v10)
    Append(lines, {"left join (pg_catalog.pg_depend sd join pg_catalog.pg_sequence sq on sq.seqrelid = sd.objid)",
                   "  on sd.classid = 'pg_catalog.pg_class'::pg_catalog.regclass and sd.refobjid = a.attrelid",
                   "  and sd.refobjsubid = a.attnum and sd.deptype = 'i' and a.attidentity <> ''"});
  Append(lines, {"left join pg_description d on d.objoid = a.attrelid and d.objsubid = a.attnum",
                 "                              and d.classoid = " + std::to_string(aClassOID)});
  Append(lines, aWhere);
  lines.push_back(aOrder);
  return lines;
}

}  // namespace

TLines TPGDBExtract::ColumnsSQL(std::uint32_t aRelOID, bool aOwnOnly) const {
  TLines where{"where a.attrelid = " + std::to_string(aRelOID) + " and a.attnum >= 1", "and not a.attisdropped"};
  if (aOwnOnly) where.push_back("and a.attinhcount = 0");
  return PGColumnRowsSQL(AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x),
                         AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x),
                         AtLeast(TPGSQLServerVersionType::st_PostgreSQL_12x), PGClassOID, "", {}, where,
                         "order by a.attnum");
}

TLines TPGDBExtract::RelationColumnsSQL(const std::string& aKinds) const {
  // The relations the relation query reads (RelationsSQL), all at once:
  // a query per relation would cost a round trip each.
  return PGColumnRowsSQL(AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x),
                         AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x),
                         AtLeast(TPGSQLServerVersionType::st_PostgreSQL_12x), PGClassOID, "a.attrelid, a.attinhcount, ",
                         {"join pg_catalog.pg_class c on c.oid = a.attrelid",
                          "left join pg_catalog.pg_namespace n on n.oid = c.relnamespace"},
                         {"where c.relkind " + aKinds, "and " + PGSystemSchemaFilter("n"),
                          "and " + PGNotExtensionMember("pg_class", "c.oid"), "and a.attnum >= 1",
                          "and not a.attisdropped"},
                         "order by a.attrelid, a.attnum");
}

std::unique_ptr<TFldData> TPGDBExtract::ReadColumnRow(TQORQuery& aQuery) {
  const bool v10 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_10x);
  const bool v12 = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_12x);
  auto fld = std::make_unique<TFldData>(Model(), nullptr);
  fld->SetObjName(RowText(aQuery, "COLUMN_NAME"));
  fld->SetDescription(Description(aQuery));
  fld->Nullable = !RowBool(aQuery, "IS_NOTNULL");
  fld->SetDefValue(Trim(RowText(aQuery, "ADSRC")));
  fld->SetDefValue(NormalizePGDefault(fld->DefValue()));
  ApplyTypeName(*fld, RowText(aQuery, "DATA_TYPE"), RowInt(aQuery, "CHAR_LENGTH"), RowInt(aQuery, "PREC"),
                RowInt(aQuery, "SCALE"));
  // A user type's modifiers are its own words (geometry(Polygon,4326)): the
  // type is kept with them as the server prints it.
  if (fld->FieldType == TDBFieldType::iftDomain && RowInt(aQuery, "ATTTYPMOD") >= 0)
    fld->DomainName = PGUserTypeWithModifiers(fld->DomainName, RowText(aQuery, "FULL_TYPE"));
  // A time type's precision 0 is a precision: no precision reads as NULL.
  if (!RowText(aQuery, "TIME_PREC").empty()) {
    fld->Precision = RowInt(aQuery, "TIME_PREC");
    fld->ZeroPrecision = fld->Precision == 0;
  }
  if (AtLeast(TPGSQLServerVersionType::st_PostgreSQL_9x)) fld->SetCollation(RowText(aQuery, "COLLNAME"));
  if (const std::int32_t statistics = RowInt(aQuery, "ATTSTATTARGET"); statistics >= 0)
    fld->EditRare().Statistics = statistics;
  if (!fld->DefValue().empty()) fld->SetDefValue(NormalizePGColumnDefault(fld->DefValue(), *fld));
  DetectSerial(*fld, RowBool(aQuery, "OWNS_SERIAL"));
  // An identity column's sequence is its own; a stored generated
  // column's expression is no default.
  const std::string identity = v10 ? RowText(aQuery, "ATTIDENTITY") : std::string();
  if (identity == "a" || identity == "d") {
    fld->Identity = true;
    fld->Generated = identity == "a" ? 'A' : 'D';
    ReadSequenceValues(aQuery, fld->IdentitySeq(), fld->PgIdentityType());
  }
  if (v12 && RowText(aQuery, "ATTGENERATED") == "s") {
    // In one pair of parentheses, as a script's reader keeps it.
    fld->EditRare().GeneratedAs = RemoveDoubleParens("(" + Trim(RowText(aQuery, "ADSRC")) + ")");
    fld->SetDefValue("");
  }
  return fld;
}

void TPGDBExtract::ExtractColumns(TQORQuery& aQuery, std::uint32_t aRelOID, TDbObj& aOwner,
                                  TOwnedNamedList<TFldData>& aList, bool aOwnOnly) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : ColumnsSQL(aRelOID, aOwnOnly)) aQuery.AddSQL(line);
  aQuery.Open();
  for (; !aQuery.Eof(); aQuery.Next()) {
    std::unique_ptr<TFldData> fld = ReadColumnRow(aQuery);
    fld->OwnName = aOwner.ObjName();
    fld->OwnObj = &aOwner;
    const std::string name = fld->ObjName();
    aList.Add(name, std::move(fld));
  }
  aQuery.Close();
  aQuery.ClearSQL();
}

TPGDBExtract::TRelationColumns TPGDBExtract::ReadRelationColumns(TQORQuery& aQuery, const std::string& aKinds) {
  TRelationColumns columns;
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : RelationColumnsSQL(aKinds)) aQuery.AddSQL(line);
  aQuery.Open();
  std::uint32_t lastOid = 0;
  std::vector<TRelationColumn>* last = nullptr;
  for (; !aQuery.Eof(); aQuery.Next()) {
    const std::uint32_t oid = RowOid(aQuery, "ATTRELID");
    if (!last || oid != lastOid) {
      last = &columns[oid];
      lastOid = oid;
    }
    last->push_back({ReadColumnRow(aQuery), RowInt(aQuery, "ATTINHCOUNT") > 0});
  }
  aQuery.Close();
  aQuery.ClearSQL();
  return columns;
}

TLines TPGDBExtract::TypeFieldSQL() {
  return {"select t.oid, t.typtypmod, t.typname,",
          "pg_catalog.format_type(t.oid, null) as data_type,",
          "information_schema._pg_char_max_length(t.oid, t.typtypmod) as char_length,",
          "information_schema._pg_numeric_precision(t.oid, t.typtypmod) as prec,",
          "information_schema._pg_numeric_scale(t.oid, t.typtypmod) as scale,",
          "t.typnotnull as is_notnull, t.typdefault",
          "from pg_catalog.pg_type t",
          "where t.oid = :OID"};
}

std::unique_ptr<TFldData> TPGDBExtract::ReadTypeField(TQORQuery& aQuery, TDbObj* aOwner, std::uint32_t aTypeOID) {
  auto fld = std::make_unique<TFldData>(Model(), nullptr);
  if (aOwner) {
    fld->OwnObj = aOwner;
    fld->OwnName = aOwner->ObjName();
  }
  aQuery.Close();
  if (aQuery.SQLText().empty())
    for (const std::string& line : TypeFieldSQL()) aQuery.AddSQL(line);
  aQuery.ParamByName("OID").SetAsInt64(aTypeOID);
  aQuery.Open();
  ApplyTypeName(*fld, RowText(aQuery, "TYPNAME"), RowInt(aQuery, "CHAR_LENGTH"), RowInt(aQuery, "PREC"),
                RowInt(aQuery, "SCALE"));
  return fld;
}

// One parameter per argument type: support functions of operator classes
// rarely name their arguments, and their types are what the class needs.
void TPGDBExtract::ReadArgList(TQORQuery& aQuery, TDbObj* aOwner, std::string aTypes, std::string aNames,
                               std::string aModes, TOwnedNamedList<TFldData>& aList) {
  aTypes = Trim(aTypes);
  while (!aTypes.empty()) {
    const std::string typeWord = NextWord(aTypes);
    const std::string name = NextWord(aNames);
    const std::string mode = NextWord(aModes);
    std::uint32_t oid = 0;
    if (!typeWord.empty() &&
        std::from_chars(typeWord.data(), typeWord.data() + typeWord.size(), oid).ec != std::errc())
      throw EDatabaseError("Not a type OID in an argument list: '" + typeWord + "'");
    std::unique_ptr<TFldData> fld = ReadTypeField(aQuery, aOwner, oid);
    fld->SetObjName(name);
    if (mode == "i") fld->InOut = TParamInOutType::ioIn;
    else if (mode == "o") fld->InOut = TParamInOutType::ioOut;
    else if (mode == "b") fld->InOut = TParamInOutType::ioInout;
    aList.Add(name, std::move(fld));
    aQuery.Close();
  }
}

// ---- operators and operator classes -------------------------------------------------------------

TLines TPGDBExtract::OperatorsSQL() const {
  const bool old = Before9();
  TLines select{"select o.oprname, s.nspname, d.description, o.oprkind, o.oprcanhash,",
                "o.oprleft, o.oprright, o.oprresult, o.oprcode, o.oprrest, o.oprjoin,",
                "p1.proname as opr_code, p2.proname as opr_rest, p3.proname as opr_join,",
                "t1.typname as opr_left, t2.typname as opr_right, t3.typname as opr_result,",
                "o1.oprname as opr_com, o2.oprname as opr_negate"};
  if (old) Append(select, {", o3.oprname as opr_lsortop, o4.oprname as opr_rsortop,", "o5.oprname as opr_ltcmpop, o6.oprname as opr_gtcmpop"});
  TLines from{"from pg_catalog.pg_operator o",
              "join pg_catalog.pg_namespace s on s.oid = o.oprnamespace",
              DescriptionJoin("o", PGOperatorOID),
              "left join pg_catalog.pg_proc p1 on p1.oid = o.oprcode",
              "left join pg_catalog.pg_proc p2 on p2.oid = o.oprrest",
              "left join pg_catalog.pg_proc p3 on p3.oid = o.oprjoin",
              "left join pg_catalog.pg_type t1 on t1.oid = o.oprleft",
              "left join pg_catalog.pg_type t2 on t2.oid = o.oprright",
              "left join pg_catalog.pg_type t3 on t3.oid = o.oprresult",
              "left join pg_catalog.pg_operator o1 on o1.oid = o.oprcom",
              "left join pg_catalog.pg_operator o2 on o2.oid = o.oprnegate"};
  if (old)
    Append(from, {"left join pg_catalog.pg_operator o3 on o3.oid = o.oprlsortop",
                  "left join pg_catalog.pg_operator o4 on o4.oid = o.oprrsortop",
                  "left join pg_catalog.pg_operator o5 on o5.oid = o.oprltcmpop",
                  "left join pg_catalog.pg_operator o6 on o6.oid = o.oprgtcmpop"});
  AddOwner(select, from, "o.oprowner");
  from.push_back("where " + PGSystemSchemaFilter("s"));
  from.push_back("and " + PGNotExtensionMember("pg_operator", "o.oid"));
  return Join(select, from);
}

void TPGDBExtract::ExtractOperators() {
  DoLogNextLine("Extracting operators...");
  const bool old = Before9();
  TQORQuery& q = Query();
  SetQueryLines(OperatorsSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto opr = std::make_unique<TOprData>(Model());
    opr->SetObjName(RowText(q, "OPRNAME"));
    if (HasOwnerSource()) opr->SetOwnUser(RowText(q, "ROLNAME"));
    opr->SetSchema(RowText(q, "NSPNAME"));
    opr->SetDescription(Description(q));
    opr->LeftArg = RowText(q, "OPR_LEFT");
    opr->RightArg = RowText(q, "OPR_RIGHT");
    opr->Commutator = RowText(q, "OPR_COM");
    opr->Negator = RowText(q, "OPR_NEGATE");
    opr->Proc = RowText(q, "OPR_CODE");
    opr->Restrict = RowText(q, "OPR_REST");
    opr->Join = RowText(q, "OPR_JOIN");
    if (old) {
      opr->Sort1 = RowText(q, "OPR_LSORTOP");
      opr->Sort2 = RowText(q, "OPR_RSORTOP");
      opr->LtCmp = RowText(q, "OPR_LTCMPOP");
      opr->GtCmp = RowText(q, "OPR_GTCMPOP");
    }
    AddObj(std::move(opr));
    AppProcessMessages();
  }
  CloseQuery();
}

TLines TPGDBExtract::OperatorClassesSQL() const {
  const bool old = Before9();
  TLines select{"select o.oid, o.opcname, s.nspname, d.description,",
                old ? "o.opcamid opcmethod," : "o.opcmethod opcmethod,", "am.amname,",
                "o.opcintype, o.opckeytype, t1.typname as opc_intype, t2.typname as opc_keytype,", "o.opcdefault"};
  TLines from{"from pg_catalog.pg_opclass o", "join pg_catalog.pg_namespace s on s.oid = o.opcnamespace",
              old ? "join pg_catalog.pg_am am on am.oid = o.opcamid" : "join pg_catalog.pg_am am on am.oid = o.opcmethod",
              DescriptionJoin("o", PGOpClassOID), "left join pg_catalog.pg_type t1 on t1.oid = o.opcintype",
              "left join pg_catalog.pg_type t2 on t2.oid = o.opckeytype"};
  AddOwner(select, from, "o.opcowner");
  from.push_back("where " + PGSystemSchemaFilter("s"));
  from.push_back("and " + PGNotExtensionMember("pg_opclass", "o.oid"));
  return Join(select, from);
}

// Servers since 8.3 file the items of a class in its operator family; the
// class's own items are those that depend on it (a family may hold items
// of several classes, and items added to the family alone).
TLines TPGDBExtract::OpClassOperatorsSQL(std::uint32_t aClassOID) const {
  const std::string oid = std::to_string(aClassOID);
  if (Before9())
    return {"select o.amopstrategy, o.amopopr, op.oprname, o.amopreqcheck,",
            "t1.typname as opr_left, t2.typname as opr_right",
            "from pg_catalog.pg_amop o",
            "left join pg_catalog.pg_operator op on op.oid = o.amopopr",
            "left join pg_catalog.pg_type t1 on t1.oid = op.oprleft",
            "left join pg_catalog.pg_type t2 on t2.oid = op.oprright",
            "where o.amopclaid = " + oid,
            "order by o.amopstrategy"};
  return {"select o.amopstrategy, o.amopopr, op.oprname, false as amopreqcheck,",
          "t1.typname as opr_left, t2.typname as opr_right",
          "from pg_catalog.pg_opclass c",
          "join pg_catalog.pg_amop o on o.amopfamily = c.opcfamily",
          "join pg_catalog.pg_depend dep on dep.objid = o.oid and dep.refobjid = c.oid",
          "     and dep.classid = 'pg_catalog.pg_amop'::pg_catalog.regclass",
          "     and dep.refclassid = 'pg_catalog.pg_opclass'::pg_catalog.regclass",
          "left join pg_catalog.pg_operator op on op.oid = o.amopopr",
          "left join pg_catalog.pg_type t1 on t1.oid = op.oprleft",
          "left join pg_catalog.pg_type t2 on t2.oid = op.oprright",
          "where c.oid = " + oid,
          "order by o.amopstrategy"};
}

TLines TPGDBExtract::OpClassFunctionsSQL(std::uint32_t aClassOID) const {
  const std::string oid = std::to_string(aClassOID);
  const bool old = Before9();
  TLines lines{old ? "select o.amprocnum, o.amproc, p.proname, o.amprocsubtype,"
                   : "select o.amprocnum, o.amproc, p.proname, o.amprocrighttype as amprocsubtype,",
               "t1.typname as proc_subtype,", "array_to_string(p.proargnames, cast(' ' as text)) as argnames,"};
  if (IsPgProArgModes) lines.push_back("array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,");
  lines.push_back("p.proargtypes as argtypes");
  if (old)
    Append(lines, {"from pg_catalog.pg_amproc o", "left join pg_catalog.pg_proc p on p.oid = o.amproc",
                   "left join pg_catalog.pg_type t1 on t1.oid = o.amprocsubtype", "where o.amopclaid = " + oid});
  else
    Append(lines, {"from pg_catalog.pg_opclass c", "join pg_catalog.pg_amproc o on o.amprocfamily = c.opcfamily",
                   "join pg_catalog.pg_depend dep on dep.objid = o.oid and dep.refobjid = c.oid",
                   "     and dep.classid = 'pg_catalog.pg_amproc'::pg_catalog.regclass",
                   "     and dep.refclassid = 'pg_catalog.pg_opclass'::pg_catalog.regclass",
                   "left join pg_catalog.pg_proc p on p.oid = o.amproc",
                   "left join pg_catalog.pg_type t1 on t1.oid = o.amprocrighttype", "where c.oid = " + oid});
  lines.push_back("order by o.amprocnum");
  return lines;
}

void TPGDBExtract::ExtractOperatorClasses() {
  DoLogNextLine("Extracting operator classes...");
  std::unique_ptr<TQORQuery> items = NewQuery();
  std::unique_ptr<TQORQuery> types = NewQuery();
  TQORQuery& q = Query();
  SetQueryLines(OperatorClassesSQL());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto opc = std::make_unique<TOpcData>(Model());
    opc->SetObjName(RowText(q, "OPCNAME"));
    if (HasOwnerSource()) opc->SetOwnUser(RowText(q, "ROLNAME"));
    opc->SetSchema(RowText(q, "NSPNAME"));
    opc->SetDescription(Description(q));
    opc->DefOpClass = RowBool(q, "OPCDEFAULT");
    opc->IdxMethod = RowText(q, "AMNAME");
    opc->ForType = RowText(q, "OPC_INTYPE");
    opc->Storage = RowText(q, "OPC_KEYTYPE");
    const std::uint32_t oid = RowOid(q, "OID");
    ReadOpClassOperators(*items, oid, *opc);
    ReadOpClassFunctions(*items, *types, oid, *opc);
    AddObj(std::move(opc));
    AppProcessMessages();
  }
  CloseQuery();
}

void TPGDBExtract::ReadOpClassOperators(TQORQuery& aQuery, std::uint32_t aClassOID, TOpcData& aOpc) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : OpClassOperatorsSQL(aClassOID)) aQuery.AddSQL(line);
  aQuery.Open();
  for (; !aQuery.Eof(); aQuery.Next()) {
    auto item = std::make_unique<TOpcOprData>(&aOpc);
    item->ObjName = RowText(aQuery, "OPRNAME");
    item->Number = RowInt(aQuery, "AMOPSTRATEGY");
    item->ReCheck = RowBool(aQuery, "AMOPREQCHECK");
    item->lArg = RowText(aQuery, "OPR_LEFT");
    item->rArg = RowText(aQuery, "OPR_RIGHT");
    const std::string name = item->ObjName;
    aOpc.Opr.Add(name, std::move(item));
  }
  aQuery.Close();
  aQuery.ClearSQL();
}

void TPGDBExtract::ReadOpClassFunctions(TQORQuery& aItems, TQORQuery& aTypes, std::uint32_t aClassOID,
                                        TOpcData& aOpc) {
  aItems.Close();
  aItems.ClearSQL();
  for (const std::string& line : OpClassFunctionsSQL(aClassOID)) aItems.AddSQL(line);
  aItems.Open();
  for (; !aItems.Eof(); aItems.Next()) {
    auto item = std::make_unique<TOpcFncData>(&aOpc);
    item->ObjName = RowText(aItems, "PRONAME");
    item->Number = RowInt(aItems, "AMPROCNUM");
    TOwnedNamedList<TFldData> params;
    ReadArgList(aTypes, nullptr, RowText(aItems, "ARGTYPES"), RowText(aItems, "ARGNAMES"),
                IsPgProArgModes ? RowText(aItems, "ARGMODES") : std::string(), params);
    for (auto& entry : params) {
      const std::string type = entry.Obj->TypeDef();
      item->Params.Add(type, std::move(entry.Obj));
    }
    const std::string name = item->ObjName;
    aOpc.Fnc.Add(name, std::move(item));
  }
  aItems.Close();
  aItems.ClearSQL();
}

// ---- dependencies and the body pass ---------------------------------------------------------

// The catalog's dependency rows are read for the log; the links the rest of
// the system sees come from the body pass, as for a script.
void TPGDBExtract::ExtractDependencies() {
  DoLogNextLine("Extracting dependencies...");
  TQORQuery& q = Query();
  SetQueryLines({"select d.classid, d.objid, d.objsubid, d.refclassid, d.refobjid, d.refobjsubid, d.deptype,",
                 "c1.relname relname1, c2.relname relname2, t1.typname typname1, t2.typname typname2",
                 "from pg_catalog.pg_depend d", "left join pg_catalog.pg_class c1 on c1.oid = d.classid",
                 "left join pg_catalog.pg_class c2 on c2.oid = d.refclassid",
                 "left join pg_catalog.pg_type t1 on t1.oid = c1.reltype",
                 "left join pg_catalog.pg_type t2 on t2.oid = c2.reltype"});
  q.Open();
  while (!q.Eof()) q.Next();
  CloseQuery();
}

void TPGDBExtract::ExtractGrants() {
  DoLogNextLine("Extracting grants...");
  // A routine is a procedure from version 11 on where prokind says so.
  const std::string routineKind = AtLeast(TPGSQLServerVersionType::st_PostgreSQL_11x)
                                      ? "case when p.prokind = 'p' then 'PROCEDURE' else 'FUNCTION' end"
                                      : "'FUNCTION'";
  // What the server gives without a GRANT (the owner's privileges, EXECUTE
  // of a routine to PUBLIC) is no grant of the script either; a routine's
  // EXECUTE that PUBLIC lost is read as the REVOKE that took it. What an
  // extension made is the extension's, its privileges too.
  TQORQuery& q = Query();
  SetQueryLines(
      {"select case when c.relkind = 'S' then 'SEQUENCE' else 'TABLE' end kind, n.nspname schname,",
       "  c.relname objname, '' args, a.privilege_type priv, a.is_grantable grantable,",
       "  coalesce(r.rolname, 'PUBLIC') grantee, false revoked",
       "from pg_catalog.pg_class c",
       "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
       "cross join lateral pg_catalog.aclexplode(c.relacl) a",
       "left join pg_catalog.pg_roles r on r.oid = a.grantee",
       "where c.relacl is not null and c.relkind in ('r', 'p', 'v', 'm', 'f', 'S')",
       "  and (a.grantee, a.privilege_type) not in",
       "    (select d.grantee, d.privilege_type from pg_catalog.aclexplode(pg_catalog.acldefault(",
       "       case when c.relkind = 'S' then 's'::\"char\" else 'r'::\"char\" end, c.relowner)) d)",
       "  and " + PGSystemSchemaFilter("n") + " and " + PGNotExtensionMember("pg_class", "c.oid"),
       "union all",
       // A column's privileges: its name goes where a routine's arguments go.
       "select 'COLUMN', n.nspname, c.relname, a2.attname, a.privilege_type, a.is_grantable,",
       "  coalesce(r.rolname, 'PUBLIC'), false",
       "from pg_catalog.pg_attribute a2",
       "join pg_catalog.pg_class c on c.oid = a2.attrelid",
       "join pg_catalog.pg_namespace n on n.oid = c.relnamespace",
       "cross join lateral pg_catalog.aclexplode(a2.attacl) a",
       "left join pg_catalog.pg_roles r on r.oid = a.grantee",
       "where a2.attacl is not null and a2.attnum > 0 and not a2.attisdropped",
       "  and " + PGSystemSchemaFilter("n") + " and " + PGNotExtensionMember("pg_class", "c.oid"),
       "union all",
       "select " + routineKind + ", n.nspname, p.proname,",
       "  pg_catalog.pg_get_function_identity_arguments(p.oid), a.privilege_type, a.is_grantable,",
       "  coalesce(r.rolname, 'PUBLIC'), false",
       "from pg_catalog.pg_proc p",
       "join pg_catalog.pg_namespace n on n.oid = p.pronamespace",
       "cross join lateral pg_catalog.aclexplode(p.proacl) a",
       "left join pg_catalog.pg_roles r on r.oid = a.grantee",
       "where p.proacl is not null",
       "  and (a.grantee, a.privilege_type) not in",
       "    (select d.grantee, d.privilege_type from pg_catalog.aclexplode(",
       "       pg_catalog.acldefault('f'::\"char\", p.proowner)) d)",
       "  and " + PGSystemSchemaFilter("n") + " and " + PGNotExtensionMember("pg_proc", "p.oid"),
       "union all",
       "select " + routineKind + ", n.nspname, p.proname,",
       "  pg_catalog.pg_get_function_identity_arguments(p.oid), 'EXECUTE', false, 'PUBLIC', true",
       "from pg_catalog.pg_proc p",
       "join pg_catalog.pg_namespace n on n.oid = p.pronamespace",
       "where p.proacl is not null",
       "  and not exists (select 1 from pg_catalog.aclexplode(p.proacl) a",
       "                  where a.grantee = 0 and a.privilege_type = 'EXECUTE')",
       "  and " + PGSystemSchemaFilter("n") + " and " + PGNotExtensionMember("pg_proc", "p.oid"),
       "order by 2, 3, 4, 7, 5"});
  q.Open();
  std::vector<std::string> grants;
  for (; !q.Eof(); q.Next()) {
    const std::string grantee = RowText(q, "GRANTEE");
    const std::string kind = RowText(q, "KIND");
    const bool column = kind == "COLUMN";
    const bool revoked = RowBool(q, "REVOKED");
    std::string text = (revoked ? "REVOKE " : "GRANT ") + RowText(q, "PRIV");
    if (column) text += " (" + PGQuoteIdent(RowText(q, "ARGS")) + ")";
    text += " ON " + (column ? std::string("TABLE") : kind) + " " + PGQuoteIdent(RowText(q, "SCHNAME")) + "." +
            PGQuoteIdent(RowText(q, "OBJNAME"));
    if (kind == "FUNCTION" || kind == "PROCEDURE") text += "(" + RowText(q, "ARGS") + ")";
    text += (revoked ? " FROM " : " TO ") + (grantee == "PUBLIC" ? grantee : PGQuoteIdent(grantee));
    if (RowBool(q, "GRANTABLE")) text += " WITH GRANT OPTION";
    grants.push_back(text + ";");
  }
  CloseQuery();
  fParser->ParseGrants(grants);
}

void TPGDBExtract::ParseBodies() {
  DoLogNextLine("Parsing bodies...");
  TCustomObjs* model = Model();
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&model->Prc, &model->Trg, &model->Rul, &model->Viw})
    for (const auto& entry : *list) {
      fParser->ParseObjText(entry.Obj.get());
      AppProcessMessages();
    }
  DoLogNextLine("Linking dependencies...");
  fParser->Link_Depend();
  MsgManager()->CopyFrom(fParser->MsgManager());
}

}  // namespace qor
