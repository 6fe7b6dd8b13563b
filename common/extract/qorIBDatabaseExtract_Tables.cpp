// The InterBase/Firebird live extractor's readers of tables with their
// columns and array bounds, of views with their columns, and of generators.
#include "extract/qorIBDatabaseExtract.h"
#include "extract/qorIBDatabaseExtract_Rows.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace qor {

// ---- tables -----------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::TablesSQL() const {
  // A null view BLR is what tells a table from a view here, as both are stored in the same catalog
  // table.
  std::vector<std::string> sql = {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,"};
  if (fFeatures.fRdbRelationType) sql.push_back(" rdb$Relation_Type, ");
  sql.insert(sql.end(), {" rdb$System_Flag, rdb$View_BLR", " from rdb$relations ",
                         " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ", " and Rdb$View_BLR is null "});
  AddToolObjectFilter(sql, " and rdb$relation_name not like 'RUZ$%' ");
  // TableColumnsSQL sorts by the same name first; ReadTables depends on the two orders matching.
  sql.push_back(" order by rdb$relation_name ");
  return sql;
}

namespace {
// The collation of a table column: its own, else (for a column of no domain)
// that of the field the server made for it.
const std::string kColumnCollationID =
    "CASE WHEN R.Rdb$Collation_ID IS NULL AND R.Rdb$Field_Source STARTING WITH 'RDB$' "
    "THEN F.Rdb$Collation_ID ELSE R.Rdb$Collation_ID END";
}  // namespace

// Joins the relation T, its column R and the field F that holds the column's type. R and F share
// column names, so the F_ aliases keep them apart, as with RDB$DEFAULT_SOURCE and
// F_DEFAULT_SOURCE.
std::vector<std::string> TIBDBExtract::TableColumnsSQL() const {
  std::vector<std::string> sql = {"Select T.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name, R.rdb$field_position,",
                                  "R.Rdb$default_Value,R.Rdb$default_source,",
                                  " R.Rdb$null_flag,",
                                  // A column that names no COLLATE has no collation of its
                                  // own: its character set is that of its field's collation.
                                  // A domain's column takes its set from the domain.
                                  kColumnCollationID + " Rdb$Collation_ID,",
                                  "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                                  "R.Rdb$DESCRIPTION,",
                                  "F.Rdb$field_name F_Fld_Name,",
                                  "F.Rdb$field_type,",
                                  "F.Rdb$field_length F_Fld_length,",
                                  "F.Rdb$character_length F_chr_length,",
                                  "F.Rdb$field_sub_type F_Fld_sub_type,",
                                  "F.Rdb$Segment_Length F_Segment_Length,",
                                  "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
                                  "F.Rdb$default_Value F_DEFAULT_VALUE,",
                                  "F.Rdb$default_Source F_DEFAULT_SOURCE,",
                                  "F.Rdb$COMPUTED_Source,"};
  if (fFeatures.fRdbFldPrecision) sql.push_back("F.RDB$FIELD_PRECISION,");
  sql.insert(sql.end(), {"F.Rdb$Field_Scale F_Field_Scale,", "F.Rdb$Dimensions,"});
  // ReadTables repeats these feature tests before it reads the identity columns. A condition
  // changed here has to be changed there, or it would ask for a column the result does not have.
  if (fFeatures.fRdbRelFldGeneratorName) sql.push_back("R.Rdb$GENERATOR_NAME,");
  if (fFeatures.fRdbRelFldIdentityType) sql.push_back("R.Rdb$IDENTITY_TYPE,");
  // The start and step of an identity column live with its sequence; the
  // round trip would lose them otherwise.
  if (fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbGeneratorIncrement)
    sql.insert(sql.end(), {"(Select G.Rdb$Initial_Value from Rdb$Generators G",
                           "where G.Rdb$Generator_Name=R.Rdb$Generator_Name) IDENTITY_START,",
                           "(Select G.Rdb$Generator_Increment from Rdb$Generators G",
                           "where G.Rdb$Generator_Name=R.Rdb$Generator_Name) IDENTITY_INCREMENT,"});
  // The name is looked up with the same CASE expression that yields the collation id, so the two
  // agree. Being a subquery, it gives null when nothing matches and does not drop the column's
  // row.
  sql.insert(sql.end(), {"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                         "where C1.Rdb$Collation_ID=" + kColumnCollationID,
                         "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                         "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                         "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                         "from rdb$relations T",
                         "join rdb$Relation_Fields R on R.Rdb$Relation_Name = T.Rdb$Relation_Name",
                         "join RDB$FIELDS F on F.rdb$field_name=R.Rdb$field_source",
                         // The tables of the list, in its order.
                         "where (T.rdb$system_flag <> 1 or T.Rdb$System_Flag is null) and T.Rdb$View_BLR is null"});
  AddToolObjectFilter(sql, " and T.rdb$relation_name not like 'RUZ$%' ");
  // Position decides the order within a table, and the column name settles equal or null
  // positions, so the result is the same on each run.
  sql.push_back("order by T.rdb$relation_name, R.rdb$field_position, R.rdb$field_name");
  return sql;
}

// Bounds are stored under the name of the field, not of the table column. The first call loads
// them all into fArrayBounds, and later calls just look them up.
void TIBDBExtract::ReadArrayBounds(const std::string& aFieldName, TFldData& aFld) {
  if (!fArrayBounds) {
    // Array columns are few: the bounds of all of them come in one query.
    fArrayBounds.emplace();
    std::unique_ptr<TQORQuery> bounds = NewQuery();
    // Sorting by dimension matters: the pairs are appended in row order, so the first pair is the
    // first dimension's.
    bounds->SetSQL(
        "Select dm.Rdb$Field_Name, dm.Rdb$Lower_Bound, dm.Rdb$Upper_Bound\nfrom rdb$field_dimensions dm\n"
        "order by dm.rdb$field_name, dm.rdb$dimension");
    bounds->Open();
    for (; !bounds->Eof(); bounds->Next())
      (*fArrayBounds)[IBRowName(*bounds, "RDB$FIELD_NAME")].emplace_back(IBRowInt(*bounds, "RDB$LOWER_BOUND"),
                                                                        IBRowInt(*bounds, "RDB$UPPER_BOUND"));
    bounds->Close();
  }
  // Cleared first, so a repeated call does not append the bounds twice. A field without entries
  // ends up with an empty list, and find() avoids adding an empty entry to the map.
  aFld.EditRare().ArrayBounds.clear();
  if (const auto found = fArrayBounds->find(aFieldName); found != fArrayBounds->end())
    for (const auto& [lower, upper] : found->second) aFld.EditRare().ArrayBounds.push_back({lower, upper});
}

void TIBDBExtract::ReadTables() {
  // Uses the conditions of TablesSQL. The two must change together, or the progress would not end
  // at its total.
  std::vector<std::string> count = {" select Count(*)", " from rdb$relations ",
                                    " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                                    " and Rdb$View_BLR is null "};
  AddToolObjectFilter(count, " and rdb$relation_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Tables", count);
  DoLogNextLine("Extracting tables...");

  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  list->SetSQL(JoinLines(TablesSQL()));
  // The columns of every table come in one query, in the list's order.
  columns->SetSQL(JoinLines(TableColumnsSQL()));
  TIBOwnedRows tableColumns(*columns, "KEY_NAME");
  // Both flags mirror the conditions under which TableColumnsSQL selects these columns.
  const bool identities = fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbRelFldIdentityType;
  const bool identityOptions = fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbGeneratorIncrement;
  std::int32_t done = 0;

  TQORQuery& q = *list;
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto tbl = std::make_unique<TTblData>(Model());
    const std::string name = IBRowName(q, "RDB$RELATION_NAME");
    tbl->SetObjName(name);
    if (const std::string description = IBRowText(q, "RDB$DESCRIPTION"); !description.empty())
      tbl->SetDescription(description);
    tbl->EditRare().ExternalFile = IBRowText(q, "RDB$EXTERNAL_FILE");
    if (fFeatures.fRdbRelationType) {
      // The type is compared as text, so servers that store words and servers that store numbers
      // share the same tests: 5 deletes the rows on commit, 4 preserves them. Other values leave
      // an ordinary table.
      const std::string type = IBRowName(q, "RDB$RELATION_TYPE");
      if (type == "GLOBAL TEMPORARY") {
        tbl->GlobalTemporary = true;
      } else if (type == "GLOBAL TEMPORARY DELETE" || type == "5") {
        tbl->GlobalTemporary = true;
        tbl->TblOnCommit = TTblOnCommit::tocDelete;
      } else if (type == "GLOBAL TEMPORARY PRESERVE" || type == "4") {
        tbl->GlobalTemporary = true;
        tbl->TblOnCommit = TTblOnCommit::tocPreserve;
      }
    }

    TQORQuery& c = *columns;
    std::int32_t position = 0;
    // Uses up the column rows of this table and stops at the first row of the next one, so the
    // tables must be visited in the order of the column query.
    for (; tableColumns.Of(name); tableColumns.Next()) {
      auto fld = std::make_unique<TFldData>(Model(), tbl.get());
      const std::string column = IBRowName(c, "RDB$FIELD_NAME");
      const std::string source = IBRowName(c, "F_FLD_NAME");
      fld->SetObjName(column);
      fld->SetSysName(source);
      fld->OwnName = name;
      // The column points back to the table by raw pointer, which survives the later move of the
      // unique_ptr into the model.
      fld->OwnObj = tbl.get();
      fld->DBPosition = static_cast<std::int16_t>(IBRowInt(c, "RDB$FIELD_POSITION"));
      // DBPosition keeps the catalog's number, which may have gaps, while Position counts the
      // rows: catalog positions 0, 2 and 5 become 0, 1 and 2.
      fld->Position = position++;
      const std::int32_t type = IBRowInt(c, "RDB$FIELD_TYPE");
      const std::int32_t subType = IBRowInt(c, "F_FLD_SUB_TYPE");
      fld->FldType = static_cast<std::int16_t>(type);
      fld->FieldType = fld->FldTypeFromIbType(type, subType);
      fld->SetDescription(IBRowText(c, "RDB$DESCRIPTION"));
      // The column's own default is used when it has a compiled value, else the field's. For a
      // domain column this brings in the domain's default, which is compared further down.
      fld->SetDefValue(NormalizeDefaultSource(c.FieldByName("RDB$DEFAULT_VALUE").IsNull()
                                                  ? IBRowText(c, "F_DEFAULT_SOURCE")
                                                  : IBRowText(c, "RDB$DEFAULT_SOURCE")));
      // Just the column's own flag is looked at; a NOT NULL that stands on the domain is not part
      // of this query.
      fld->Nullable = IBRowInt(c, "RDB$NULL_FLAG") == 0;
      const std::optional<std::int32_t> precision =
          fFeatures.fRdbFldPrecision ? IBRowOptInt(c, "RDB$FIELD_PRECISION") : std::nullopt;
      SetNumericType(type, subType, precision, IBRowOptInt(c, "F_FIELD_SCALE"), *fld, fFeatures.fRdbFldPrecision);
      fld->SetCheckDef(Trim(IBRowText(c, "F_VALIDATION_SOURCE")));
      fld->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(c, "RDB$COMPUTED_SOURCE"))));
      fld->BlobSubType = subType;
      fld->SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
      fld->BlobSegSize = IBRowInt(c, "F_SEGMENT_LENGTH");
      fld->FieldLength = IBRowInt(c, "F_FLD_LENGTH");
      const std::int32_t charLength = IBRowInt(c, "F_CHR_LENGTH");
      const bool text = fld->FieldType == TDBFieldType::iftVarchar || fld->FieldType == TDBFieldType::iftChar ||
                        fld->FieldType == TDBFieldType::iftCstring;
      // For text types a character length of zero is replaced by the length in bytes, so 0 with a
      // field length of 20 gives 20. This needs the base type and so must come before the field
      // type is changed to a domain.
      fld->CharLength = text && charLength == 0 ? fld->FieldLength : charLength;
      // Cuts the leading keyword, which is five characters long: "CHECK (VALUE > 0)" becomes
      // "(VALUE > 0)".
      if (fld->CheckDef().size() > 5) fld->SetCheckDef(Trim(fld->CheckDef().substr(5)));

      // A field name without the RDB$ prefix is a domain. From here on the column refers to it by
      // name and drops what it would merely repeat.
      if (!StartsText("RDB$", source)) {
        fld->DomainName = source;
        // The domains must already be in the model. If one is not found, the error is reported and
        // the column still refers to it by name, but its default cannot be compared and stays. A
        // default equal to the domain's is cleared, as the column inherits it.
        auto* dmn = Model()->Dmn.FindObject(source);
        if (!dmn)
          DoErrorMessage("Domain: " + source + " not found for: " + name + "(" + column + ").");
        else if (dmn->fData && !fld->DefValue().empty() && fld->DefValue() == dmn->fData->DefValue())
          fld->SetDefValue("");
        fld->FieldType = TDBFieldType::iftDomain;
        // The check text was read from the field, so here it is the domain's own and does not
        // belong to the column.
        fld->SetCheckDef({});
      }
      // Both ids are needed. A domain column without a collation of its own has a null one, so
      // this is skipped and no character set is set on the column.
      if (!c.FieldByName("F_CHARACTER_SET_ID").IsNull() && !c.FieldByName("RDB$COLLATION_ID").IsNull())
        fld->GetCharsetCollation(IBRowInt(c, "F_CHARACTER_SET_ID"), IBRowName(c, "RDB$CHARACTER_SET_NAME"),
                                 IBRowInt(c, "RDB$COLLATION_ID"), IBRowName(c, "RDB$COLLATION_NAME"));
      // A null dimension count means the column is no array. The lookup takes the field's name,
      // under which the catalog stores the bounds.
      if (!c.FieldByName("RDB$DIMENSIONS").IsNull()) ReadArrayBounds(source, *fld);
      // Firebird 4 tells ALWAYS (0) from BY DEFAULT (1); either is an identity
      // column, and one read as a plain column would lose its sequence.
      if (identities && !c.FieldByName("RDB$GENERATOR_NAME").IsNull() && !c.FieldByName("RDB$IDENTITY_TYPE").IsNull()) {
        fld->Identity = true;
        // Type 0 is stored as 'A', other values as 'D'.
        fld->Generated = IBRowInt(c, "RDB$IDENTITY_TYPE") == 0 ? 'A' : 'D';
        if (identityOptions) {
          fld->EditRare().IdentitySeed = IBRowInt(c, "IDENTITY_START");
          const std::int32_t step = IBRowInt(c, "IDENTITY_INCREMENT");
          // The default step of 1 is stored as 0, so that just a differing step stands out: 1
          // becomes 0, and 10 stays 10.
          fld->EditRare().IdentityIncrement = step == 1 ? 0 : step;
        }
      }
      tbl->Flds.Add(column, std::move(fld));
    }
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    // Judged after the columns were read, so a refused table has used up its rows and the next
    // table still finds its own.
    if (AcceptObjName(name, TDbObject::dboTable)) Model()->AddObj(std::move(tbl));
  });
  q.Close();
  columns->Close();
}

// ---- views ------------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::ViewsSQL() const {
  // ViewColumnsSQL repeats these conditions under the alias V. The two have to select the same
  // views in the same order.
  std::vector<std::string> sql = {"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ",
                                  "from Rdb$Relations R ",
                                  "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
                                  "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 "};
  AddToolObjectFilter(sql, " and R.Rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("Order by R.Rdb$Relation_Name ");
  return sql;
}

// A view column may yield several rows, one for each user table column with the same field source.
// The parentheses join S and T first, so system tables drop out without losing the view column. A
// column based on a domain fails the LIKE test and gives one row with null source names.
std::vector<std::string> TIBDBExtract::ViewColumnsSQL() const {
  std::vector<std::string> sql = {
      "Select V.Rdb$Relation_Name KEY_NAME, R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source,",
      "R.Rdb$Description, S.Rdb$Relation_Name SOURCE_RELATION, S.Rdb$Field_Name SOURCE_FIELD",
      "from Rdb$Relations V",
      "join Rdb$Relation_Fields R on R.Rdb$Relation_Name = V.Rdb$Relation_Name",
      // A column whose source is a table's column shares that column's
      // source; the user's tables are the only ones it can link to.
      "left join (Rdb$Relation_Fields S join Rdb$Relations T on T.Rdb$Relation_Name = S.Rdb$Relation_Name",
      "and (T.Rdb$System_Flag <> 1 or T.Rdb$System_Flag is Null) and T.Rdb$View_BLR is null)",
      "on S.Rdb$Field_Source = R.Rdb$Field_Source and R.Rdb$Field_Source like '%RDB$%'",
      // The views of the list, in its order.
      "where (V.Rdb$System_Flag <> 1 or V.Rdb$System_Flag is Null) ",
      "and not V.Rdb$View_BLR is null and V.Rdb$Flags = 1 "};
  AddToolObjectFilter(sql, " and V.Rdb$relation_name not like 'RUZ$%' ");
  // Keeps the rows of one view column next to each other, which the inner loop of ReadViews relies
  // on.
  sql.push_back("order by V.Rdb$Relation_Name, R.Rdb$Field_Position, R.Rdb$Field_Name");
  return sql;
}

// Domains and tables should be in the model before this runs, because dependencies are linked to
// objects found there by name, and a name that is not found gives no link.
void TIBDBExtract::ReadViews() {
  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> columns = NewQuery();
  DoLogNextLine("Extracting views...");
  list->SetSQL(JoinLines(ViewsSQL()));
  // The columns of every view come in one query, in the list's order.
  columns->SetSQL(JoinLines(ViewColumnsSQL()));
  TIBOwnedRows viewColumns(*columns, "KEY_NAME");

  TQORQuery& q = *list;
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto viw = std::make_unique<TViwData>(Model());
    const std::string name = IBRowName(q, "RDB$RELATION_NAME");
    viw->SetObjName(name);
    viw->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    std::string body = Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$VIEW_SOURCE")));
    // Completes a source that was cut off after "WITH CHECK". A full clause ends in "ECK OPTION"
    // and is left alone. The size test keeps the subtraction from wrapping around on a short body.
    if (body.size() >= 10 && UpperCase(body.substr(body.size() - 10)) == "WITH CHECK")
      body.replace(body.size() - 10, 10, "WITH CHECK OPTION");
    viw->SetBody(body);
    LogObject(name);

    TQORQuery& c = *columns;
    // There is no step in this loop itself: the inner loop moves past all rows of the current
    // column, so each pass starts on the first row of a new one.
    while (viewColumns.Of(name)) {
      auto fld = std::make_unique<TFldData>(Model(), viw.get());
      const std::string column = IBRowName(c, "RDB$FIELD_NAME");
      fld->SetObjName(column);
      fld->OwnName = name;
      fld->OwnObj = viw.get();
      fld->SetDescription(IBRowText(c, "RDB$DESCRIPTION"));
      viw->Flds.Add(column, std::move(fld));
      const std::string source = IBRowName(c, "RDB$FIELD_SOURCE");
      // Searches the whole name, matching the '%RDB$%' pattern in ViewColumnsSQL. If the two
      // differed, a column could be taken for table-based while its row has no source table.
      const bool tableSource = source.find("RDB$") != std::string::npos;
      if (!tableSource)
        if (auto* dmn = Model()->Dmn.FindObject(source)) Model()->LinkDepend(viw.get(), dmn);
      // The column's rows, one for each table column that shares its
      // source: the first of the model's tables is the one used.
      bool linked = !tableSource;
      // Runs at least once, so the outer loop gets ahead even for a column with a single row. If
      // the rows name tables A, B and C and A is not in the model, B is linked and C is passed
      // over.
      do {
        if (!linked)
          if (auto* tbl = Model()->Tbl.FindObject(IBRowName(c, "SOURCE_RELATION"))) {
            Model()->LinkDepend(viw.get(), tbl, IBRowName(c, "SOURCE_FIELD"));
            linked = true;
          }
        // Steps before testing. The view name is checked first, since the next view may begin with
        // a column of the same name.
        viewColumns.Next();
      } while (viewColumns.Of(name) && IBRowName(c, "RDB$FIELD_NAME") == column);
    }
    if (AcceptObjName(name, TDbObject::dboView)) Model()->AddObj(std::move(viw));
  });
  q.Close();
  columns->Close();
}

// ---- generators -------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::GeneratorsSQL() const {
  // Selecting all columns avoids naming those that some servers lack; ReadGenerators tests the
  // feature flags before it reads them.
  std::vector<std::string> sql = {"select * from rdb$generators ",
                                  "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "};
  AddToolObjectFilter(sql, " and rdb$generator_name not like 'RUZ$%' ");
  sql.push_back("order by rdb$generator_name ");
  return sql;
}

void TIBDBExtract::ReadGenerators() {
  DoLogNextLine("Extracting generators...");
  // Same conditions as GeneratorsSQL, so that the total fits the rows walked below.
  std::vector<std::string> count = {"select Count(*)", "from rdb$generators",
                                    "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "};
  AddToolObjectFilter(count, " and rdb$generator_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Generators", count);
  TQORQuery& q = Query();
  SetQueryLines(GeneratorsSQL());
  q.Open();
  std::int32_t done = 0;
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto gnr = std::make_unique<TGnrData>(Model(), nullptr);
    const std::string name = IBRowName(q, "RDB$GENERATOR_NAME");
    gnr->SetObjName(name);
    if (fFeatures.fRdbGnrDescription) gnr->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    // Just values that differ from the defaults are stored. A step of 1 and a start of 0 are left
    // out, so a start of 100 with step 1 sets StartWith to 100 and leaves IncrementBy as it was.
    // The start stays text, so a value beyond 32 bits is not cut.
    if (fFeatures.fRdbGeneratorIncrement) {
      if (const std::int32_t step = IBRowInt(q, "RDB$GENERATOR_INCREMENT"); step != 1)
        gnr->IncrementBy = std::to_string(step);
      // Firebird 3 keeps the start beside the step: a sequence made from
      // this one starts where it did.
      if (const std::string start = Trim(IBRowText(q, "RDB$INITIAL_VALUE")); !start.empty() && start != "0")
        gnr->StartWith = start;
    }
    // Refused generators are counted too, as they are part of the total.
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboGenerator)) Model()->AddObj(std::move(gnr));
  });
  CloseQuery();
}

}  // namespace qor
