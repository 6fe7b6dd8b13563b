// The InterBase/Firebird live extractor's readers of indices, of unique,
// primary, foreign and check keys, and of roles and grants.
#include "extract/qorIBDatabaseExtract.h"
#include "extract/qorIBDatabaseExtract_Rows.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace qor {

// ---- indices and constraints ------------------------------------------------------------------

namespace {

// A key's or an index's columns: their names are all the catalog says of
// them there.
void AddColumnNames(TOwnedNamedList<TFldData>& aList, const std::vector<std::string>& aNames) {
  // Entries keep the order of aNames, so a list filled from IndexSegments holds the columns in
  // segment order.
  for (const std::string& name : aNames) aList.Add(name, nullptr);
}

// Turns a stored rule text into the model's action by exact comparison, so the text has to arrive
// trimmed and in capitals. Whatever is not one of the three named rules, RESTRICT and an empty
// text included, comes out as udaNoAction.
TUDAction UpdateDeleteRule(const std::string& aRule) {
  if (aRule == "CASCADE") return TUDAction::udaCascade;
  if (aRule == "SET DEFAULT") return TUDAction::udaDefault;
  if (aRule == "SET NULL") return TUDAction::udaNull;
  return TUDAction::udaNoAction;
}

}  // namespace

// Fills a map from index name to column names with one query, then answers each later call from
// the map. The reference points into that map, which is not changed again once filled, so it holds
// until the cache is emptied; a caller that needs the names for longer has to copy them, as
// AddColumnNames does.
const std::vector<std::string>& TIBDBExtract::IndexSegments(const std::string& aIndexName) {
  if (!fIndexSegments) {
    fIndexSegments.emplace();
    // A query of its own is needed because callers such as ReadPrimaryKeys ask for segments while
    // they are still walking the rows of the shared Query().
    std::unique_ptr<TQORQuery> segments = NewQuery();
    // The order by field position is what makes each list come out in segment order, since the
    // rows are simply appended as they arrive.
    segments->SetSQL(
        "Select S.Rdb$Index_Name, S.Rdb$Field_Name from Rdb$index_segments S\n"
        "Order By S.rdb$index_name, S.rdb$field_position");
    segments->Open();
    // Rows (IX_A, CITY) and (IX_A, STREET) give the entry IX_A with the list CITY, STREET. Names
    // are read with IBRowName here and in the readers, so the keys of the map and the names looked
    // up have the same form.
    for (; !segments->Eof(); segments->Next())
      (*fIndexSegments)[IBRowName(*segments, "RDB$INDEX_NAME")].push_back(IBRowName(*segments, "RDB$FIELD_NAME"));
    segments->Close();
  }
  // An index without segments, or an empty index name, gets this shared empty list. It is static
  // because the function returns a reference, which has to outlive the call.
  static const std::vector<std::string> kNone;
  const auto found = fIndexSegments->find(aIndexName);
  return found == fIndexSegments->end() ? kNone : found->second;
}

// The caller must have set the table name first, because an unnamed key is filtered by it. The
// name is stored before the index is looked at, since the index test compares against ObjName. A
// false result changes nothing in aCtr; it only tells the caller not to file the key.
bool TIBDBExtract::SetKeyNameAndIndex(TCtrData& aCtr, const std::string& aName, const std::string& aIndexName,
                                      std::int32_t aIndexType) {
  // INTEG_ is the prefix the server gives to constraints declared without a name. Such a key keeps
  // an empty ObjName, which the index test and the filter below both rely on.
  if (StartsText("INTEG_", aName))
    aCtr.SetSysName(aName);
  else
    aCtr.SetObjName(aName);
  const bool descending = aIndexType == 1;
  // Key PK_ORD on ascending index PK_ORD records nothing, as the server would choose that name
  // itself. On index IX_ORD, or on a descending PK_ORD, the index is recorded. An unnamed key on
  // IX_ORD records it too, because its ObjName is empty and so differs. An RDB$ index is the
  // server's own choice and is left out whatever its direction.
  if (!StartsText("RDB$", aIndexName) && (aIndexName != aCtr.ObjName() || descending)) {
    aCtr.EditRare().UsingIndex = aIndexName;
    aCtr.UsingDescIndex = descending;
  }
  // With no name of its own to test, the key is accepted or refused along with its table.
  if (aCtr.ObjName().empty()) return AcceptObjName(aCtr.TblName(), TDbObject::dboTable);
  return AcceptObjName(aCtr.ObjName(), aCtr.ObjType());
}

// The Not Exists test leaves out an index that backs a constraint, because the key readers bring
// those in with their keys; listing them here would describe the same index twice. The last
// condition leaves out indices that carry the server's RDB$ prefix.
std::vector<std::string> TIBDBExtract::IndicesSQL() const {
  std::vector<std::string> sql = {"Select I.* from RDB$Indices I ",
                                  "where Not Exists ",
                                  "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                                  "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ",
                                  "and I.rdb$index_name not like 'RDB$%' "};
  // Each filter line opens with "and", so it has to follow the where clause and stand before Order
  // By.
  AddToolObjectFilter(sql, " and I.rdb$index_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and I.rdb$relation_name not like 'RUZ$%' ");
  sql.push_back("Order By I.rdb$index_name ");
  return sql;
}

// Builds one index object for each row, and calls IndexSegments for the columns while the list
// query is still open. The name filter is applied at the end of the row, so a refused index is
// logged but not filed.
void TIBDBExtract::ReadIndices() {
  DoLogNextLine("Extracting indices...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(JoinLines(IndicesSQL()));
  TQORQuery& q = *list;
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto idx = std::make_unique<TIdxData>(Model());
    const std::string name = IBRowName(q, "RDB$INDEX_NAME");
    idx->SetObjName(name);
    idx->Unique = IBRowInt(q, "RDB$UNIQUE_FLAG") != 0;
    idx->TblName = IBRowName(q, "RDB$RELATION_NAME");
    idx->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    // The catalog marks inactive indices, so the sense is turned round here: a stored 1 makes
    // Active false.
    idx->Active = IBRowInt(q, "RDB$INDEX_INACTIVE") == 0;
    idx->Desc = IBRowInt(q, "RDB$INDEX_TYPE") == 1;
    // Filled for an index on an expression. Line breaks inside quoted literals are left alone
    // because they are part of the value.
    idx->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$EXPRESSION_SOURCE"))));
    idx->SegmentCount = IBRowInt(q, "RDB$SEGMENT_COUNT");
    if (idx->SegmentCount > 0) AddColumnNames(idx->Flds, IndexSegments(name));
    LogObject(name);
    // A refused index is freed when the pointer leaves scope; an accepted one passes to the model.
    if (AcceptObjName(name, TDbObject::dboIndex)) Model()->AddObj(std::move(idx));
  });
  q.Close();
}

// The join to Rdb$Relations drops keys of system tables. The index is joined with a left join, so
// a key without a matching index row still appears in the list.
std::vector<std::string> TIBDBExtract::UniquesSQL() const {
  std::vector<std::string> sql = {
      "Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ", "I.Rdb$Index_Type ",
      "from Rdb$Relation_Constraints C ",
      "JOIN Rdb$Relations R ON R.RDB$RELATION_NAME=C.RDB$RELATION_NAME AND R.RDB$SYSTEM_FLAG <> 1 ",
      "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ", "where C.Rdb$Constraint_Type = 'UNIQUE' "};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and C.rdb$Relation_Name not like 'RUZ$%' ");
  sql.push_back("order by C.Rdb$Constraint_Name");
  return sql;
}

// Files each unique key and links it to its table. The table is looked up in the model, so tables
// have to be read before this runs; for a table that is not there the link is skipped and the key
// stays filed.
void TIBDBExtract::ReadUniques() {
  DoLogNextLine("Extracting unique constraints...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(JoinLines(UniquesSQL()));
  TQORQuery& q = *list;
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctUnique);
    ctr->SetTblName(IBRowName(q, "RDB$RELATION_NAME"));
    const std::string index = IBRowName(q, "RDB$INDEX_NAME");
    // The result is kept rather than acted on at once, so that the columns can be added and the
    // full log can show the complete definition of a refused key as well.
    const bool accepted = SetKeyNameAndIndex(*ctr, IBRowName(q, "RDB$CONSTRAINT_NAME"), index, IBRowInt(q, "RDB$INDEX_TYPE"));
    AddColumnNames(ctr->Flds, IndexSegments(index));
    if (ShowFullLog()) DoLogNextLine(ctr->Def());
    // Leaves this row's body only; the key is freed with its pointer.
    if (!accepted) return;
    // After the move ctr is empty, so everything from here on goes through the pointer AddObj
    // returns, which is tested for null before it is used.
    if (auto* filed = Model()->AddObj(std::move(ctr)))
      if (auto* tbl = Model()->Tbl.FindObject(static_cast<TCtrData*>(filed)->TblName()))
        Model()->LinkDepend(filed, tbl);
  });
  q.Close();
}

// Both users put their own Select line in front, so the count and the list work on the same
// conditions. An index name is unique in the catalog, so the left join adds no rows and the count
// equals the number of keys listed.
std::vector<std::string> TIBDBExtract::PrimaryKeysFromSQL() const {
  std::vector<std::string> sql = {"from Rdb$Relation_Constraints C",
                                  "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
                                  "where C.Rdb$Constraint_Type='PRIMARY KEY'"};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and C.rdb$Relation_Name not like 'RUZ$%' ");
  return sql;
}

// Works like ReadUniques but on the shared query, with progress reports and with links to the
// single columns as well as to the table.
void TIBDBExtract::ReadPrimaryKeys() {
  DoLogNextLine("Extracting primary keys...");
  std::vector<std::string> count = PrimaryKeysFromSQL();
  count.insert(count.begin(), "Select Count(*)");
  // The count has to come before the list is loaded, because CountForProgress uses the same main
  // query.
  const std::int32_t total = CountForProgress("Primary keys", count);
  std::vector<std::string> sql = PrimaryKeysFromSQL();
  sql.insert(sql.begin(), "Select C.*, I.Rdb$Index_Type");
  sql.push_back("Order by C.rdb$relation_name");
  TQORQuery& q = Query();
  SetQueryLines(sql);
  q.Open();
  std::int32_t done = 0;
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctPKey);
    ctr->SetTblName(IBRowName(q, "RDB$RELATION_NAME"));
    const std::string index = IBRowName(q, "RDB$INDEX_NAME");
    AddColumnNames(ctr->Flds, IndexSegments(index));
    const bool accepted = SetKeyNameAndIndex(*ctr, IBRowName(q, "RDB$CONSTRAINT_NAME"), index, IBRowInt(q, "RDB$INDEX_TYPE"));
    // Refused keys are counted too, because total comes from the catalog and knows nothing of the
    // name filter. With 10 rows and 2 refused, progress still ends at 10 of 10.
    ++done;
    // The test spares the building of a caption when no one listens; in that case total is 0 as
    // well.
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, ctr->GetCaption(), done, total);
    if (ShowFullLog()) DoLogNextLine("---" + ctr->Def());
    if (!accepted) return;
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr))))
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName())) {
        Model()->LinkDepend(filed, tbl);
        // One more link for each key column, so that the model knows the key depends on that
        // column and not just on the table.
        for (int i = 0; i < filed->Flds.Count(); ++i) Model()->LinkDepend(filed, tbl, filed->Flds.Names(i));
      }
  });
  CloseQuery();
}

// I1 is the index of the foreign key itself and I2 the index it refers to, found through
// I1.Rdb$foreign_key. For a key from ORDERS to CUSTOMER, I1 belongs to ORDERS and I2 names
// CUSTOMER as the referenced table. The FK_ and PK_ aliases keep apart columns that have the same
// name in both. ReadForeignKeys also cuts its count query out of this text.
std::string TIBDBExtract::ForeignKeysSQL() const {
  std::string sql =
      "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
      "FK_INDEX_NAME, ";
  // A column the server lacks would make the whole query fail, so each rule is selected only when
  // the probe found it. ReadForeignKeys tests the same flags before reading it.
  if (fFeatures.fRdbUpdateRule) sql += "R.rdb$UPDATE_RULE, ";
  if (fFeatures.fRdbDeleteRule) sql += "R.rdb$DELETE_RULE, ";
  sql += "I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type FK_INDEX_TYPE, "
         "I2.RDB$Index_Type PK_INDEX_TYPE ";
  sql += "from Rdb$Relation_Constraints C, rdb$ref_constraints R, rdb$indices I1, rdb$indices I2 "
         "where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = C.Rdb$index_name "
         "and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name ";
  // Has to be added before the ordering, as it continues the where clause.
  if (IgnoreIBEObjects())
    sql += " and C.rdb$constraint_name not like 'RUZ$%'  and C.rdb$Relation_Name not like 'RUZ$%' ";
  sql += "Order by C.rdb$relation_name, C.rdb$constraint_name ";
  return sql;
}

void TIBDBExtract::ReadForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  std::string count = ForeignKeysSQL();
  // Replaces the select list with a count by cutting at the first "from Rdb$Relation_Constraints".
  // The search is case-sensitive: if the spelling in ForeignKeysSQL changes, find returns npos and
  // substr throws std::out_of_range.
  count = "Select Count(*) " + count.substr(count.find("from Rdb$Relation_Constraints"));
  // The ordering is cut off because a bare count has no such columns to sort by. This search also
  // depends on the exact spelling "Order by" in ForeignKeysSQL.
  count.erase(count.find("Order by"));
  const std::int32_t total = CountForProgress("Foreign keys", {count});
  std::unique_ptr<TQORQuery> list = NewQuery();
  list->SetSQL(ForeignKeysSQL());
  TQORQuery& q = *list;
  q.Open();
  std::int32_t done = 0;
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctFKey);
    ctr->SetTblName(IBRowName(q, "FK_RELATION_NAME"));
    ctr->SetRefTblName(IBRowName(q, "PK_RELATION_NAME"));
    const std::string index = IBRowName(q, "FK_INDEX_NAME");
    const bool accepted =
        SetKeyNameAndIndex(*ctr, IBRowName(q, "RDB$CONSTRAINT_NAME"), index, IBRowInt(q, "FK_INDEX_TYPE"));
    // Both column lists come in segment order, so entry i of Flds refers to entry i of RefFlds.
    AddColumnNames(ctr->Flds, IndexSegments(index));
    // The referenced columns are those of the index the key's own refers to.
    AddColumnNames(ctr->RefFlds, IndexSegments(IBRowName(q, "PK_INDEX_NAME")));
    // Without the column in the catalog the action keeps the value a new TCtrData starts with.
    if (fFeatures.fRdbUpdateRule) ctr->OnUpdate = UpdateDeleteRule(IBRowName(q, "RDB$UPDATE_RULE"));
    if (fFeatures.fRdbDeleteRule) ctr->OnDelete = UpdateDeleteRule(IBRowName(q, "RDB$DELETE_RULE"));
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, ctr->GetCaption(), done, total);
    if (ShowFullLog()) DoLogNextLine("---" + ctr->Def());
    if (!accepted) return;
    // The key is linked to both ends, its own table and the referenced one, each with its columns.
    // The two lookups are independent, so a table left out of the model costs only its own links.
    // For a key that refers to its own table both find the same object.
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr)))) {
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName())) {
        Model()->LinkDepend(filed, tbl);
        for (int i = 0; i < filed->Flds.Count(); ++i) Model()->LinkDepend(filed, tbl, filed->Flds.Names(i));
      }
      if (auto* ref = Model()->Tbl.FindObject(filed->RefTblName())) {
        Model()->LinkDepend(filed, ref);
        for (int i = 0; i < filed->RefFlds.Count(); ++i) Model()->LinkDepend(filed, ref, filed->RefFlds.Names(i));
      }
    }
  });
  q.Close();
}

// The server carries out a check with one trigger for insert and one for update, both holding the
// same source. Keeping type 1, before insert, gives one row for each check. The join to
// Rdb$Triggers also drops the NOT NULL entries of Rdb$Check_Constraints, which name a column where
// a check names its trigger.
std::vector<std::string> TIBDBExtract::ChecksSQL() const {
  std::vector<std::string> sql = {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ",
                                  "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
                                  "from Rdb$Check_Constraints C, ",
                                  "Rdb$Triggers T ",
                                  "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
                                  "and T.Rdb$Trigger_Type = 1 ",
                                  "and T.Rdb$Trigger_Name like 'CHECK_%' "};
  AddToolObjectFilter(sql, " and C.rdb$constraint_name not like 'RUZ$%' ");
  AddToolObjectFilter(sql, " and T.rdb$Relation_name not like 'RUZ$%' ");
  sql.push_back("Order by C.Rdb$Constraint_Name ");
  return sql;
}

// Rebuilds each check from the source of its trigger, walking the shared query, and links it to
// its table when the model holds that table.
void TIBDBExtract::ReadChecks() {
  DoLogNextLine("Extracting check constraints...");
  TQORQuery& q = Query();
  SetQueryLines(ChecksSQL());
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctCheck);
    ctr->SetTblName(IBRowName(q, "RDB$RELATION_NAME"));
    // Trimmed before the cut below, so that leading blanks do not shift the five characters that
    // are removed.
    std::string body = Trim(IBRowText(q, "RDB$TRIGGER_SOURCE"));
    // Drops the leading word CHECK by its length: "CHECK (QTY > 0)" becomes "(QTY > 0)" after the
    // second trim. The word itself is not compared. A source of five characters or fewer gives an
    // empty body, which also keeps substr within range.
    ctr->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(body.size() > 5 ? body.substr(5) : std::string())));
    const std::string name = IBRowName(q, "RDB$CONSTRAINT_NAME");
    // The same naming rule as in SetKeyNameAndIndex, repeated here because a check has no index to
    // settle; a change to the prefix has to be made in both places.
    if (StartsText("INTEG_", name))
      ctr->SetSysName(name);
    else
      ctr->SetObjName(name);
    if (ShowFullLog()) DoLogNextLine(ctr->Def());
    if (auto* filed = static_cast<TCtrData*>(Model()->AddObj(std::move(ctr))))
      if (auto* tbl = Model()->Tbl.FindObject(filed->TblName()))
        Model()->LinkDepend(filed, tbl);
  });
  CloseQuery();
}

// ---- roles and grants -------------------------------------------------------------------------

namespace {

// An RDB$USER_TYPE or RDB$OBJECT_TYPE code as the model's object kind.
TDbObject DbObjectFromIbType(std::int32_t aType) {
  using O = TDbObject;
  // Serves both the grantee's code and the granted object's. Codes without a case, such as 16 and
  // 17, become dboUnknown.
  switch (aType) {
    case 0: return O::dboTable;
    case 1: return O::dboView;
    case 2: return O::dboTrigger;
    case 3: return O::dboComputed;
    case 4: return O::dboValidation;
    case 5: return O::dboProcedure;
    case 6: return O::dboExprIndex;
    case 7: return O::dboException;
    case 8: return O::dboUser;
    case 9: return O::dboField;
    case 10: return O::dboIndex;
    case 11: return O::dboCount;
    case 12: return O::dboUserGroup;
    case 13: return O::dboRole;
    case 14: return O::dboGenerator;
    case 15: return O::dboFunction;
    case 18: return O::dboPackage;
    default: return O::dboUnknown;
  }
}

// The privilege of an RDB$PRIVILEGE letter; none for a role membership (M).
TGrantPrivilegeSet PrivilegeFromChar(char aChar) {
  // A letter without a case gives the empty set, and ReadGrantQuery still builds a grant for the
  // row. A role membership is therefore recognised by its object kind, dboRole, and not by a
  // privilege.
  switch (aChar) {
    case 'S': return {TGrantPrivilege::gntSelect};
    case 'I': return {TGrantPrivilege::gntInsert};
    case 'U': return {TGrantPrivilege::gntUpdate};
    case 'D': return {TGrantPrivilege::gntDelete};
    case 'R': return {TGrantPrivilege::gntReferences};
    case 'X': return {TGrantPrivilege::gntExecute};
    case 'G': return {TGrantPrivilege::gntUsageOn};
    default: return {};
  }
}

// Sorts a grant by who receives it, not by what is granted. The codes are those of
// DbObjectFromIbType: 8 is a user and 13 a role, while the rest, such as trigger 2 or procedure 5,
// count as objects.
TCmpObjType GrantClassOf(std::int32_t aUserType) {
  if (aUserType == 8) return TCmpObjType::coUserGrant;
  if (aUserType == 13) return TCmpObjType::coRoleGrant;
  return TCmpObjType::coObjGrant;
}

}  // namespace

std::vector<std::string> TIBDBExtract::RolesSQL() const {
  std::vector<std::string> sql = {"Select R.* from RDB$Roles R"};
  // Whichever condition comes first has to open with "where". With the system flag present the
  // RDB$ADMIN test continues with "and"; without it that test opens the clause itself. A null flag
  // counts as a user's role.
  if (fFeatures.fRdbRolSysFlag) sql.push_back("where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)");
  // RDB$ADMIN, the server's own role, is no object of the user's.
  sql.push_back(std::string(fFeatures.fRdbRolSysFlag ? "and" : "where") + " R.Rdb$Role_Name <> 'RDB$ADMIN'");
  // Can open with "and" in either case, because the RDB$ADMIN condition is always there.
  if (IgnoreIBEObjects()) sql.push_back("and R.Rdb$Role_Name not like 'RUZ$%'");
  sql.push_back("Order By R.Rdb$Role_Name");
  return sql;
}

void TIBDBExtract::ReadRoles() {
  // On a server without RDB$ROLES the query itself would fail, so the step ends before anything is
  // logged.
  if (!fFeatures.fRdbRoles) return;
  DoLogNextLine("Extracting roles...");
  TQORQuery& q = Query();
  SetQueryLines(RolesSQL());
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto rol = std::make_unique<TRolData>(Model());
    const std::string name = IBRowName(q, "RDB$ROLE_NAME");
    rol->SetObjName(name);
    rol->OwnName = IBRowName(q, "RDB$OWNER_NAME");
    // The list selects R.*, so the description is among the columns only when the catalog has it.
    if (fFeatures.fRdbRolDescription) rol->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    if (ShowFullLog()) DoLogNextLine("--- " + name);
    Model()->AddObj(std::move(rol));
  });
  CloseQuery();
}

// All queries share one select list, so ReadGrantQuery can read and order them alike. Each ends
// inside its where clause, ready for a further "and" condition. Comparisons of RDB$OWNER_NAME with
// RDB$USER leave out the rights an owner holds on his own object, which need no grant statement.
std::vector<std::string> TIBDBExtract::GrantQueries() const {
  const std::string select =
      " SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE, PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, "
      "PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT FROM RDB$USER_PRIVILEGES PRV";
  std::vector<std::string> sql = {
      select + " WHERE   PRV.RDB$OBJECT_TYPE = 13   AND PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE = 'M'   AND "
               "PRV.RDB$RELATION_NAME <> 'RDB$ADMIN' ",
      select + " JOIN RDB$RELATIONS REL ON PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME WHERE  PRV.RDB$PRIVILEGE <> "
               "'M'   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER  AND REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$'   AND "
               "(REL.RDB$SYSTEM_FLAG IS NULL OR REL.RDB$SYSTEM_FLAG = 0) ",
      select + " JOIN RDB$PROCEDURES PRC ON PRC.RDB$PROCEDURE_NAME = PRV.RDB$RELATION_NAME WHERE  "
               "PRV.RDB$OBJECT_TYPE = 5  AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PRC.RDB$OWNER_NAME <> PRV.RDB$USER "};
  // The query compares the function's owner, so it can run only where RDB$FUNCTIONS has that
  // column.
  if (fFeatures.fRdbFuncOwnerName)
    sql.push_back(select +
                  "  JOIN RDB$FUNCTIONS FNC ON FNC.RDB$FUNCTION_NAME = PRV.RDB$RELATION_NAME WHERE  "
                  "PRV.RDB$OBJECT_TYPE = 15   AND PRV.RDB$PRIVILEGE IN ('X', 'G')   AND FNC.RDB$OWNER_NAME <> "
                  "PRV.RDB$USER ");
  if (fFeatures.fRdbPackages)
    sql.push_back(select +
                  " JOIN RDB$PACKAGES PKG ON PKG.RDB$PACKAGE_NAME=PRV.RDB$RELATION_NAME WHERE  PRV.RDB$OBJECT_TYPE = "
                  "18   AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PKG.RDB$OWNER_NAME <> PRV.RDB$USER ");
  // From here on the queries start from the grantee: triggers, then views, roles and users. A
  // trigger is judged by the owner of its table.
  sql.push_back(select +
                " JOIN RDB$TRIGGERS TRG ON TRG.RDB$TRIGGER_NAME = PRV.RDB$USER JOIN RDB$RELATIONS REL ON "
                "REL.RDB$RELATION_NAME = TRG.RDB$RELATION_NAME WHERE  PRV.RDB$USER_TYPE = 2   AND PRV.RDB$PRIVILEGE IN "
                "('X', 'G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " JOIN RDB$RELATIONS REL ON REL.RDB$RELATION_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 1  AND "
                "PRV.RDB$PRIVILEGE IN ('G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  sql.push_back(select +
                " JOIN RDB$ROLES ROL ON ROL.RDB$ROLE_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 13  AND "
                "PRV.RDB$PRIVILEGE IN ('G')   AND ROL.RDB$OWNER_NAME <> PRV.RDB$USER ");
  // Can return rows an earlier query has given already: a 'G' on a procedure for a user who does
  // not own it also meets the procedure query. The model's merging of equal grants takes care of
  // the repeat.
  sql.push_back(select +
                " WHERE  PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE IN ('G') AND PRV.RDB$USER NOT IN "
                "('SYSDBA','PUBLIC')  ");
  return sql;
}

void TIBDBExtract::ReadGrants() {
  DoLogNextLine("Extracting grants...");
  for (const std::string& sql : GrantQueries()) {
    ReadGrantQuery(sql);
    // ReadGrantQuery has closed the shared query by now, so leaving here keeps nothing open; the
    // grants read so far stay in the model unsorted.
    if (Terminated()) return;
  }
  CloseQuery();
  // Sorting waits until all queries have run, since each of them can add grants.
  Model()->SortGrants();
}

void TIBDBExtract::FlushGrant(std::unique_ptr<TGntData> aGrant) {
  // Null is a normal case: there is no grant yet at the first row, nor after a query without rows.
  if (aGrant && !aGrant->User.empty()) Model()->AddGrant(std::move(aGrant));
}

// Keeps one grant open while rows arrive and either extends it or hands it on and starts another.
// Only neighbouring rows are folded here; equal grants that lie further apart, or come from
// different queries, are left to the model to merge.
void TIBDBExtract::ReadGrantQuery(const std::string& aSQL) {
  std::unique_ptr<TGntData> current;
  TQORQuery& q = Query();
  std::vector<std::string> sql = {aSQL};
  AddToolObjectFilter(sql, " and PRV.RDB$RELATION_NAME not like 'RUZ$%' ");
  // The numbers are positions in the select list of GrantQueries: SRT, user, field name and grant
  // option. Moving a column there changes the order here.
  sql.push_back(" ORDER BY  9, 1, 6, 4");
  SetQueryLines(sql);
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    const std::string user = IBRowName(q, "RDB$USER");
    const std::string object = IBRowName(q, "RDB$RELATION_NAME");
    const std::string privilegeText = IBRowName(q, "RDB$PRIVILEGE");
    const TGrantPrivilegeSet privileges = privilegeText.empty() ? TGrantPrivilegeSet{} : PrivilegeFromChar(privilegeText[0]);
    const std::int32_t userType = IBRowInt(q, "RDB$USER_TYPE");
    const std::int32_t objectType = IBRowInt(q, "RDB$OBJECT_TYPE");
    const std::string column = IBRowName(q, "RDB$FIELD_NAME");
    // The model keeps one mark for WITH GRANT OPTION and WITH ADMIN OPTION;
    // the catalog stores 2 for the admin option of a role membership.
    const std::int32_t option = IBRowInt(q, "RDB$GRANT_OPTION") != 0 ? 1 : 0;

    const bool same = current && current->User == user && current->GntObjName == object && current->Option == option;
    // Rows for the whole object add up their privileges: 'S' followed by 'I' for the same user,
    // table and option gives one grant with select and insert.
    if (same && column.empty() && current->Flds.empty()) {
      current->Privilege = current->Privilege + privileges;
    } else if (same && !column.empty() && current->Privilege == privileges) {
      // 'U' on column A followed by 'U' on column B gives one update grant with the columns A and
      // B. The search keeps a column from being listed twice, for instance when two grantors gave
      // the same right.
      if (std::find(current->Flds.begin(), current->Flds.end(), column) == current->Flds.end())
        current->Flds.push_back(column);
    } else {
      // The finished grant moves to the model before current is refilled.
      FlushGrant(std::move(current));
      current = std::make_unique<TGntData>(Model());
      current->User = user;
      current->GntObjName = object;
      current->GntUserType = DbObjectFromIbType(userType);
      current->GntObjType = DbObjectFromIbType(objectType);
      current->Option = option;
      current->CmpGrantType = GrantClassOf(userType);
      if (!column.empty()) current->Flds.push_back(column);
      current->Privilege = privileges;
    }
  });
  // The last grant has no following row to push it out, so without this call it would be lost.
  FlushGrant(std::move(current));
  CloseQuery();
}

}  // namespace qor
