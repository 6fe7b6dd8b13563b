// The IBM DB2 live-database extractor: its steps and its catalog readers.
#include "extract/qorDB2DatabaseExtract.h"

#include <utility>

#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/db2/qorDB2Parser.h"

namespace qor {

namespace {

// A LOB column's LOGGED or COMPACT flag: 1 for "Y", 0 for "N", else unset.
int DB2YesNo(const std::string& aFlag, int aUnset) {
  if (aFlag == "Y") return 1;
  if (aFlag == "N") return 0;
  // The caller passes the field's own present value as aUnset, so a blank or null flag, as a
  // column that is no LOB has, leaves that value as it was.
  return aUnset;
}

}  // namespace

TDB2DBExtract::TDB2DBExtract() : TCatalogDBExtract(TDatabaseType::dbDB2) {}

// The fragment is a condition in parentheses with a leading blank, so a caller can set it behind
// "where" or "and" and append more conditions to it. aColumn is pasted in as SQL text and must be
// a column reference with the alias of that query, such as "o.tabschema". The LIKE pattern leaves
// out every schema whose name begins with SYSCAT; the others are matched by their full names.
std::string TDB2DBExtract::SchemaFilter(const std::string& aColumn) {
  return " (" + aColumn + " not like 'SYSCAT%' and " + " " + aColumn + " not in ('QSYS2', 'SYSFUN', 'SYSIBM'," +
         " 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))";
}

// The base fixes the length of the array, so kinds without a reader here are held by empty entries
// and the readers keep their places. Primary keys and unique constraints are two steps over one
// method, told apart by the constraint type. The lambdas capture this, so the array must not be
// used after the extractor is gone.
std::array<TCatalogDBExtract::TCatalogStep, TCatalogDBExtract::kCatalogSteps> TDB2DBExtract::CatalogSteps() {
  using C = TCmpObjType;
  return {{
      {{}, {}},
      {{}, {}},
      {C::coTable, [this] { ExtractTables(); }},
      {C::coView, [this] { ExtractViews(); }},
      {C::coProcedure, [this] { ExtractProcedures(); }},
      {C::coTrigger, [this] { ExtractTriggers(); }},
      {C::coIndex, [this] { ExtractIndexes(); }},
      {C::coPrimaryKey, [this] { ExtractKeys(TConstraintType::ctPKey); }},
      {C::coUnique, [this] { ExtractKeys(TConstraintType::ctUnique); }},
      {C::coForeignKey, [this] { ExtractForeignKeys(); }},
      // Checks, roles and privileges are not read from DB2's catalog.
      {C::coCheck, {}},
      {C::coRole, [] {}},
      {{}, {}},
  }};
}

std::unique_ptr<TCustomSQLParser> TDB2DBExtract::NewBodyParser() { return std::make_unique<TDB2Parser>(this); }

// The pointers lead into the model's own lists, so they hold no longer than the model does, and a
// model must be attached before the call. Tables are not among them: ExtractTables builds those
// column by column from the catalog, without any statement text.
std::vector<TCustomObjs::TObjList*> TDB2DBExtract::ParsedLists() {
  TCustomObjs* m = Model();
  return {&m->Idx, &m->Ctr, &m->Viw, &m->Prc, &m->Trg};
}

// The path is one setting for the whole model, so it is written anew for each object; otherwise
// the path of the object before would still stand. Of the readers here, only ExtractViews gives
// its objects a path.
void TDB2DBExtract::BeforeParse(TDbObj& aObj) { Model()->CurrentSchemaPath = aObj.SchemaPath(); }

void TDB2DBExtract::ReadServerFacts() { CopyConnectionFacts(); }

void TDB2DBExtract::ResolveType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                int aScale, bool aNullable) {
  using T = TDBFieldType;
  using S = TCatalogSize;
  // DB2's own names beside the shared ones; the catalog spells them in
  // upper case.
  static constexpr TCatalogType kTypes[] = {
      {"integer", T::iftInteger},          {"character", T::iftChar, S::Length},
      {"double", T::iftDouble},            {"clob", T::iftClob, S::Length},
      {"long varchar", T::iftLongVarchar}, {"date", T::iftDate},
      {"time", T::iftTime},                {"blob", T::iftBlob, S::Length},
  };
  // The names in kTypes are in lower case, so the catalog's name is lowered before the lookup:
  // CHARACTER with length 10 becomes "character" and meets the iftChar entry, whose size is marked
  // as a length. An entry added with capitals would never match.
  SetTypeByName(aFld, LowerCase(aTypeName), kTypes, aLength, aPrecision, aScale);
  aFld.Nullable = aNullable;
}

// Two queries work together: the outer one walks the tables, and cols is opened again for each
// table with its schema and name as parameters. cols has to be a query of its own because the
// outer cursor stays open meanwhile.
void TDB2DBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> cols = NewQuery();
  cols->AddSQL("select c.colno, c.colname, c.typename, c.nulls, c.length,");
  cols->AddSQL("c.scale, c.default, c.logged, c.compact, c.identity, c.generated, c.text,");
  cols->AddSQL("a.seqid, a.start, a.increment, a.minvalue, a.maxvalue, a.cycle, a.cache");
  cols->AddSQL("from syscat.columns c");
  // A left join, since most columns have no identity row: they must still come back, with nulls in
  // the sequence attributes.
  cols->AddSQL("left join syscat.colidentattributes a on a.tabschema = c.tabschema and");
  cols->AddSQL("                                         a.tabname = c.tabname and");
  cols->AddSQL("                                         a.colname = c.colname");
  cols->AddSQL("where c.tabschema = :SCH and c.tabname = :TBL");
  cols->AddSQL("order by c.colno");
  // Type 'T' keeps ordinary tables only; syscat.tables lists views and aliases as well.
  TQORQuery& q = OpenLines({"select o.tabschema, o.tabname", " from syscat.tables o",
                            " where " + SchemaFilter("o.tabschema"), "and o.type = 'T' "});
  for (; !q.Eof(); q.Next()) {
    auto tbl = std::make_unique<TTblData>(model);
    tbl->SetObjName(Str(q, "TABNAME"));
    tbl->SetSchema(Str(q, "TABSCHEMA"));
    cols->ParamByName("SCH").SetAsString(Str(q, "TABSCHEMA"));
    cols->ParamByName("TBL").SetAsString(Str(q, "TABNAME"));
    cols->Open();
    for (; !cols->Eof(); cols->Next()) {
      TQORQuery& c = *cols;
      auto fld = std::make_unique<TFldData>(model, tbl.get());
      fld->OwnName = tbl->ObjName();
      fld->SetObjName(Str(c, "COLNAME"));
      fld->Logged = static_cast<std::int8_t>(DB2YesNo(Str(c, "LOGGED"), fld->Logged));
      fld->Compact = static_cast<std::int8_t>(DB2YesNo(Str(c, "COMPACT"), fld->Compact));
      fld->SetDefValue(Str(c, "DEFAULT"));
      // The catalog has a single LENGTH column, which holds the precision of a decimal type, so it
      // is passed both as length and as precision: DECIMAL(9,2) arrives as 9, 9 and 2.
      ResolveType(*fld, Str(c, "TYPENAME"), Int(c, "LENGTH"), Int(c, "LENGTH"), Int(c, "SCALE"),
                  Str(c, "NULLS") == "Y");
      fld->Identity = Str(c, "IDENTITY") == "Y";
      // Only the first letter is kept: 'A' for ALWAYS, 'D' for BY DEFAULT. A column that is not
      // generated has a blank here, or an empty text that leaves the field's initial value, which
      // is why the next test excludes both a blank and '\0'.
      if (const std::string generated = Str(c, "GENERATED"); !generated.empty()) fld->Generated = generated[0];
      if (fld->Generated != '\0' && fld->Generated != ' ') {
        if (fld->Identity) {
          TGnrData& seq = fld->IdentitySeq();
          seq.StartWith = Str(c, "START");
          seq.IncrementBy = Str(c, "INCREMENT");
          seq.MinValue = Str(c, "MINVALUE");
          // Derived from MinValue, so it must follow that assignment: an empty MINVALUE means that
          // no minimum is given.
          seq.NoMinValue = seq.MinValue.empty();
          seq.SetMaxValue(Str(c, "MAXVALUE"));
          seq.SetCache(Str(c, "CACHE"));
          seq.Cycle = Str(c, "CYCLE") == "Y";
        } else {
          // The catalog keeps "AS (expression)"; the model keeps the
          // expression without the parentheses its definition writes.
          std::string as = Str(c, "TEXT");
          // "AS (PRICE * QTY)" first becomes "(PRICE * QTY)" and then "PRICE * QTY". The trim
          // after the cut matters, because the blank behind AS would otherwise hide the opening
          // parenthesis from the next test.
          if (as.starts_with("AS")) as = Trim(as.substr(2));
          // The size is tested first because front() and back() must not be called on an empty
          // string.
          if (as.size() >= 2 && as.front() == '(' && as.back() == ')') as = Trim(as.substr(1, as.size() - 2));
          fld->EditRare().GeneratedAs = as;
        }
      }
      // Counted before the field is added, so positions run 0, 1, 2 in COLNO order, whatever
      // numbers the catalog itself uses.
      fld->Position = tbl->Flds.Count();
      // The name is copied out first: in a single call the pointer could be moved from before
      // ObjName() is read through it. The same holds for every name or definition taken ahead of a
      // move below.
      const std::string name = fld->ObjName();
      tbl->Flds.Add(name, std::move(fld));
    }
    // Closed before the next table sets its parameters and opens the query again.
    cols->Close();
    const std::string name = tbl->ObjName();
    FileObj(std::move(tbl), name);
    // Leaves by break and not by return, so that CloseQuery below still runs.
    if (StopAfterObject()) break;
  }
  CloseQuery();
}

// Works like ExtractTables, with a column query opened again for each view, but of a column only
// its name and order are kept. The inner join to syscat.views supplies the text, so a view without
// a row there is not filed.
void TDB2DBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> cols = NewQuery();
  cols->AddSQL("select c.colno, c.colname, c.typename, c.nulls, c.length,");
  cols->AddSQL("c.scale, c.default");
  cols->AddSQL("from syscat.columns c");
  cols->AddSQL("where c.tabschema = :SCH and c.tabname = :TBL");
  cols->AddSQL("order by c.colno");
  TQORQuery& q = OpenLines({"select o.tabschema, o.tabname, v.text, v.func_path", " from syscat.tables o",
                            " join syscat.views v on v.viewschema = o.tabschema and v.viewname = o.tabname",
                            " where " + SchemaFilter("o.tabschema"), "and o.type = 'V'  "});
  for (; !q.Eof(); q.Next()) {
    auto viw = std::make_unique<TViwData>(model);
    viw->SetObjName(Str(q, "TABNAME"));
    viw->SetSchema(Str(q, "TABSCHEMA"));
    viw->SetText(TrimStr(q, "TEXT"));
    // BeforeParse hands this path to the model when the view's text is about to be parsed.
    viw->SetSchemaPath(TrimStr(q, "FUNC_PATH"));
    cols->ParamByName("SCH").SetAsString(Str(q, "TABSCHEMA"));
    cols->ParamByName("TBL").SetAsString(Str(q, "TABNAME"));
    cols->Open();
    for (; !cols->Eof(); cols->Next()) {
      auto fld = std::make_unique<TFldData>(model, viw.get());
      fld->OwnName = viw->ObjName();
      fld->SetObjName(Str(*cols, "COLNAME"));
      const std::string name = fld->ObjName();
      viw->Flds.Add(name, std::move(fld));
    }
    cols->Close();
    const std::string name = viw->ObjName();
    FileObj(std::move(viw), name);
    if (StopAfterObject()) break;
  }
  CloseQuery();
}

void TDB2DBExtract::ExtractProcedures() {
  DoLogNextLine("Extracting procedures...");
  TQORQuery& q = OpenLines({"Select o.procschema, o.procname", "from syscat.procedures o",
                            "where  " + SchemaFilter("o.procschema")});
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(Model());
    prc->SetObjName(Str(q, "PROCNAME"));
    prc->SetSchema(Str(q, "PROCSCHEMA"));
    const std::string name = prc->ObjName();
    FileObj(std::move(prc), name);
  }
  CloseQuery();
}

// The time and event columns are not copied into the object. The statement text is stored, and
// triggers are among the ParsedLists.
void TDB2DBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  TQORQuery& q = OpenLines({"select o.trigschema, o.trigname, o.tabschema, o.tabname, o.text,",
                            "o.trigtime, o.trigevent, o.remarks", "from syscat.triggers o",
                            "where " + SchemaFilter("o.trigschema")});
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(Model());
    trg->SetObjName(Str(q, "TRIGNAME"));
    trg->SetSchema(Str(q, "TRIGSCHEMA"));
    trg->SetOwnName(Str(q, "TABNAME"));
    trg->SetText(Str(q, "TEXT"));
    trg->SetDescription(Str(q, "REMARKS"));
    const std::string name = trg->ObjName();
    FileObj(std::move(trg), name);
  }
  CloseQuery();
}

// Splits the catalog's "+" list, using up its own copy of the text. "+ID+NAME" loses its first
// plus, gives "ID" and leaves "+NAME", which gives "NAME" and leaves nothing, so the loop ends.
// Names come out in key order. An empty text, or one that does not begin with a plus, gives an
// empty list.
std::vector<std::string> TDB2DBExtract::IndexColumns(std::string aColNames) {
  std::vector<std::string> out;
  while (aColNames.starts_with('+')) {
    aColNames.erase(0, 1);
    const std::size_t next = aColNames.find('+');
    out.push_back(aColNames.substr(0, next));
    aColNames.erase(0, next == std::string::npos ? aColNames.size() : next);
  }
  return out;
}

void TDB2DBExtract::ExtractIndexes() {
  DoLogNextLine("Extracting indexes...");
  TCustomObjs* model = Model();
  // NULLKEYS came with DB2 10.5: an older catalog has no such column, and
  // every index of it keeps an entry for a row of null keys.
  TQORQuery& probe = OpenLines({"select c.colname", "from syscat.columns c",
                                "where c.tabschema = 'SYSCAT' and c.tabname = 'INDEXES' and c.colname = 'NULLKEYS'"});
  // Whether a row came back is the whole answer. It has to be read before CloseQuery, and the
  // probe has to be closed before OpenLines is used for the real query.
  const bool nullKeys = !probe.Eof();
  CloseQuery();
  // The left join with "c.constname is null" drops each index that bears the name of a constraint
  // on the same table. Such an index belongs to a primary key or unique constraint, which
  // ExtractKeys files; without the condition it would appear in the model a second time as a plain
  // index.
  TQORQuery& q = OpenLines({"select i.indschema, i.indname, i.tabschema, i.tabname, i.colnames,",
                            std::string("i.colcount, i.unique_colcount, i.remarks, i.reverse_scans") +
                                (nullKeys ? ", i.nullkeys" : ""),
                            "from syscat.indexes i",
                            "left join syscat.tabconst c on c.constname = i.indname and",
                            "                               c.tabschema = i.tabschema and",
                            "                               c.tabname = i.tabname",
                            "where " + SchemaFilter("i.indschema"), " and c.constname is null"});
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(model);
    idx->SetObjName(Str(q, "INDNAME"));
    idx->TblName = Str(q, "TABNAME");
    idx->SetSchema(Str(q, "INDSCHEMA"));
    for (const std::string& column : IndexColumns(Str(q, "COLNAMES"))) {
      // A column already in the list is passed over, so a repeated name keeps its first place.
      if (idx->Flds.IndexOf(column) >= 0) continue;
      auto fld = std::make_unique<TFldData>(model, nullptr);
      fld->SetObjName(column);
      idx->Flds.Add(column, std::move(fld));
    }
    // UNIQUE_COLCOUNT is -1 for an index that permits duplicates: counts of 2 and 2 give true, 2
    // and -1 give false. Comparing the texts is enough, as both are plain integers.
    idx->Unique = Str(q, "COLCOUNT") == Str(q, "UNIQUE_COLCOUNT");
    idx->AllowReverseScans = Str(q, "REVERSE_SCANS") == "Y";
    // 'N' excludes the null keys; 'Y', and a row without the column, keeps them.
    const TField* nulls = q.FindField("NULLKEYS");
    // The pointer is null when the column was left out of the select for an older catalog, so it
    // must be tested before the value is read.
    idx->ExcludeNullKeys = nulls && nulls->AsString() == "N";
    const std::string name = idx->ObjName();
    FileObj(std::move(idx), name);
  }
  CloseQuery();
}

// Serves both kinds of key; only the log text, the type letter in the query and the type set on
// the object differ. Any type other than ctPKey is read as unique.
void TDB2DBExtract::ExtractKeys(TConstraintType aType) {
  const bool primary = aType == TConstraintType::ctPKey;
  DoLogNextLine(primary ? "Extracting primary keys..." : "Extracting unique constraints...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> cols = NewQuery();
  for (const char* line : {"select c.colname, c.colseq", "from syscat.keycoluse c",
                           "where c.constname = :CON and c.tabschema = :SCH and c.tabname = :TBL",
                           "order by c.colseq"})
    cols->AddSQL(line);
  TQORQuery& q = OpenLines({"select o.constname, o.tabschema, o.tabname,", "o.remarks", "from syscat.tabconst o",
                            primary ? "where o.type = 'P' " : "where o.type = 'U' ",
                            "and " + SchemaFilter("o.tabschema")});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(model);
    ctr->SetctType(aType);
    ctr->SetObjName(Str(q, "CONSTNAME"));
    ctr->SetTblName(Str(q, "TABNAME"));
    ctr->SetSchema(Str(q, "TABSCHEMA"));
    ctr->SetDescription(Str(q, "REMARKS"));
    // A DB2 constraint name is unique only within its table, so schema and table are bound too; by
    // name alone, the columns of like-named keys would run together.
    cols->ParamByName("CON").SetAsString(Str(q, "CONSTNAME"));
    cols->ParamByName("SCH").SetAsString(Str(q, "TABSCHEMA"));
    cols->ParamByName("TBL").SetAsString(Str(q, "TABNAME"));
    cols->Open();
    // Only the names matter here, in COLSEQ order, so each is added without a field object.
    for (; !cols->Eof(); cols->Next()) ctr->Flds.Add(Str(*cols, "COLNAME"), nullptr);
    cols->Close();
    ctr->CheckSysName();
    // Constraints are filed under their definition and not their name. It is taken only now, when
    // the columns are complete and CheckSysName has run.
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

void TDB2DBExtract::ExtractForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  TCustomObjs* model = Model();
  std::unique_ptr<TQORQuery> cols = NewQuery();
  // Pairs each referencing column with the referenced one at the same COLSEQ. For a key (A, B)
  // that references (X, Y) the rows are A-X and B-Y; without the condition on colseq all four
  // combinations would come back.
  for (const char* line : {"select c1.colname col1, c2.colname col2, c1.colseq", "from syscat.references r",
                           "join syscat.tabconst p on p.constname = r.refkeyname and",
                           "                          p.tabschema = r.reftabschema and",
                           "                          p.tabname = r.reftabname",
                           "join syscat.keycoluse c1 on c1.constname = r.constname and",
                           "                            c1.tabschema = r.tabschema and",
                           "                            c1.tabname = r.tabname",
                           "join syscat.keycoluse c2 on c2.constname = r.refkeyname and",
                           "                            c2.tabschema = r.reftabschema and",
                           "                            c2.tabname = r.reftabname and",
                           "                            c2.colseq = c1.colseq",
                           "where r.constname = :CON and r.tabname = :TBL and r.tabschema = :SCH",
                           "order by c1.colseq"})
    cols->AddSQL(line);
  TQORQuery& q = OpenLines({"select r.constname, r.tabschema, r.tabname,", "r.refkeyname, r.reftabschema, r.reftabname,",
                            "r.deleterule, r.updaterule", "from syscat.references r",
                            "where " + SchemaFilter("r.tabschema")});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(model);
    ctr->SetctType(TConstraintType::ctFKey);
    ctr->SetObjName(Str(q, "CONSTNAME"));
    ctr->SetTblName(Str(q, "TABNAME"));
    ctr->SetSchema(Str(q, "TABSCHEMA"));
    ctr->SetRefTblName(Str(q, "REFTABNAME"));
    const std::string update = Str(q, "UPDATERULE"), del = Str(q, "DELETERULE");
    // Only RESTRICT is taken over. Any other rule, such as 'A' for NO ACTION, leaves OnUpdate as
    // the constructor set it, and a delete rule that meets no branch below does the same for
    // OnDelete.
    if (update == "R") ctr->OnUpdate = TUDAction::udaRestrict;
    if (del == "R")
      ctr->OnDelete = TUDAction::udaRestrict;
    else if (del == "C")
      ctr->OnDelete = TUDAction::udaCascade;
    else if (del == "N")
      ctr->OnDelete = TUDAction::udaNull;
    cols->ParamByName("CON").SetAsString(Str(q, "CONSTNAME"));
    cols->ParamByName("SCH").SetAsString(Str(q, "TABSCHEMA"));
    cols->ParamByName("TBL").SetAsString(Str(q, "TABNAME"));
    cols->Open();
    for (; !cols->Eof(); cols->Next()) {
      // Both lists are filled from the same row, so entries at equal positions belong together;
      // adding to one without the other would shift the pairs.
      ctr->Flds.Add(Str(*cols, "COL1"), nullptr);
      ctr->RefFlds.Add(Str(*cols, "COL2"), nullptr);
    }
    cols->Close();
    ctr->CheckSysName();
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

}  // namespace qor
