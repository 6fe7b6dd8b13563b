// The Sybase ASA live-database extractor's indexes, keys and checks: before
// ASA 9 from the table, column, index and foreign-key tables, unnamed; from
// ASA 9 on from SYS.SYSCONSTRAINT with their names.
#include "extract/qorASADatabaseExtract.h"

#include <utility>

#include "model/base/qorUtils.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

constexpr const char* kASAUserFilter = "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')";

// The referential action of an ASA action trigger's code.
TUDAction ASAAction(const std::string& aCode) {
  if (aCode == "C") return TUDAction::udaCascade;
  if (aCode == "D") return TUDAction::udaDefault;
  if (aCode == "N") return TUDAction::udaNull;
  if (aCode == "R") return TUDAction::udaRestrict;
  return TUDAction::udaNoAction;
}

void SetASAKeyOwner(TCtrData& aCtr, const std::string& aUser, const std::string& aTable) {
  aCtr.SetOwnUser(aUser);
  aCtr.SetSchema(aUser);
  aCtr.SetTblName(aTable);
}

}  // namespace

void SetASAConstraintName(TCtrData& aCtr, const std::string& aName) {
  if (aName.starts_with("ASA"))
    aCtr.SetSysName(aName);
  else
    aCtr.SetObjName(aName);
}

void TASADBExtract::ReadIndexColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aFlds, const std::string& aTableId,
                                     const std::string& aIndexId) {
  OpenLines(aQuery, {"select ic.sequence, ic.column_id, ic.index_id,", "c.column_name, ic.\"order\"",
                     "from SYS.SYSIXCOL ic", "join SYS.SYSCOLUMN c on c.column_id = ic.column_id",
                     "where ic.table_id = " + aTableId, "and ic.index_id = " + aIndexId,
                     "and c.table_id = ic.table_id", "order by ic.sequence"});
  for (; !aQuery.Eof(); aQuery.Next()) {
    const std::string name = Str(aQuery, "COLUMN_NAME");
    if (aFlds.IndexOf(name) >= 0) continue;
    auto fld = std::make_unique<TFldData>(Model(), nullptr);
    fld->SetObjName(name);
    const std::string order = Str(aQuery, "ORDER");
    fld->IndexSortType = order == "A" ? 1 : order == "D" ? 2 : 0;
    aFlds.Add(name, std::move(fld));
  }
  aQuery.Close();
  aQuery.ClearSQL();
}

void TASADBExtract::ExtractIndexes() {
  DoLogNextLine("Extracting indexes...");
  std::unique_ptr<TQORQuery> cols = NewQuery();
  std::vector<std::string> lines{"select i.index_id, i.table_id, i.index_name, ",
                                 "i.\"unique\", t.table_name, u.user_name, i.remarks",
                                 "from SYS.SYSINDEX i",
                                 "join SYS.SYSTABLE t on t.table_id = i.table_id",
                                 "join SYS.SYSUSERPERM u on u.user_id = i.creator",
                                 "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')"};
  if (ConnectionASA9()) {
    lines.push_back("and not exists");
    lines.push_back("(select c.index_id from SYS.SYSCONSTRAINT c");
    lines.push_back("where c.table_id = i.table_id and c.constraint_type = 'U' and c.index_id = i.index_id)");
  } else {
    lines.push_back("and i.\"unique\" in ('Y', 'N')");
  }
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto idx = std::make_unique<TIdxData>(Model());
    idx->SetObjName(Str(q, "INDEX_NAME"));
    idx->SetOwnUser(Str(q, "USER_NAME"));
    idx->SetSchema(Str(q, "USER_NAME"));
    idx->TblName = Str(q, "TABLE_NAME");
    idx->Unique = Str(q, "UNIQUE") == "Y";
    idx->SetDescription(Str(q, "REMARKS"));
    ReadIndexColumns(*cols, idx->Flds, Str(q, "TABLE_ID"), Str(q, "INDEX_ID"));
    const std::string name = idx->ObjName();
    FileObj(std::move(idx), name);
  }
  CloseQuery();
}

void TASADBExtract::ExtractPrimaryKeys() {
  DoLogNextLine("Extracting primary keys...");
  std::unique_ptr<TQORQuery> cols = NewQuery();
  const bool asa9 = ConnectionASA9();
  TQORQuery& q =
      asa9 ? OpenLines({"select c.constraint_id, c.constraint_name, t.table_name,",
                        "c.table_id, u.user_name, a.object_id as clustered_obj_id", "from SYS.SYSCONSTRAINT c",
                        "join SYS.SYSTABLE t on t.table_id = c.table_id",
                        "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                        "left join SYS.SYSATTRIBUTE a on a.attribute_id = 2 and a.object_type = 'T' ",
                        "and a.object_id = c.table_id and sub_object_id1 is null and a.sub_object_id2 is null",
                        "where c.constraint_type = 'P' ", kASAUserFilter})
           : OpenLines({"select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page",
                        "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                        "where t.table_type in('BASE', 'GBL TEMP')", kASAUserFilter, "and exists",
                        "(select c.column_id from SYS.SYSCOLUMN c where c.table_id = t.table_id and c.pkey = 'Y')"});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctPKey);
    SetASAKeyOwner(*ctr, Str(q, "USER_NAME"), Str(q, "TABLE_NAME"));
    if (asa9) {
      SetASAConstraintName(*ctr, Str(q, "CONSTRAINT_NAME"));
      ctr->Clustered = Int(q, "CLUSTERED_OBJ_ID") != 0;
    }
    OpenLines(*cols, {"select c.column_id,", "c.column_name", "from SYS.SYSCOLUMN c",
                      "where c.table_id = " + Str(q, "TABLE_ID"), "and c.pkey = 'Y' ", "order by c.column_id"});
    for (; !cols->Eof(); cols->Next()) {
      const std::string name = Str(*cols, "COLUMN_NAME");
      if (ctr->Flds.IndexOf(name) >= 0) continue;
      auto fld = std::make_unique<TFldData>(Model(), nullptr);
      fld->SetObjName(name);
      ctr->Flds.Add(name, std::move(fld));
    }
    cols->Close();
    cols->ClearSQL();
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

void TASADBExtract::ExtractUniques() {
  DoLogNextLine("Extracting unique constraints...");
  // Before ASA 9 a unique constraint is an index with its own code, which
  // the index reader leaves out.
  if (!ConnectionASA9()) return;
  std::unique_ptr<TQORQuery> cols = NewQuery();
  TQORQuery& q = OpenLines({"select c.constraint_id, c.constraint_name, t.table_name,",
                            " c.table_id, c.index_id, i.index_name, u.user_name", "from SYS.SYSCONSTRAINT c",
                            "join SYS.SYSTABLE t on t.table_id = c.table_id",
                            "join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id",
                            "join SYS.SYSUSERPERM u on u.user_id = t.creator", "where c.constraint_type = 'U' ",
                            kASAUserFilter});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctUnique);
    SetASAConstraintName(*ctr, Str(q, "CONSTRAINT_NAME"));
    SetASAKeyOwner(*ctr, Str(q, "USER_NAME"), Str(q, "TABLE_NAME"));
    ReadIndexColumns(*cols, ctr->Flds, Str(q, "TABLE_ID"), Str(q, "INDEX_ID"));
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

void TASADBExtract::ExtractForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  std::unique_ptr<TQORQuery> cols = NewQuery();
  const bool asa9 = ConnectionASA9();
  const std::vector<std::string> triggers{
      "left outer join SYS.SYSTRIGGER tu on tu.foreign_table_id = fk.foreign_table_id",
      "                           and tu.foreign_key_id = fk.foreign_key_id and tu.event = 'C' ",
      "left outer join SYS.SYSTRIGGER td on td.foreign_table_id = fk.foreign_table_id",
      "                           and td.foreign_key_id = fk.foreign_key_id and td.event = 'D' "};
  std::vector<std::string> lines;
  if (asa9) {
    lines = {"select c.constraint_id, c.constraint_name, t.table_name, pu.user_name ref_user_name,",
             "c.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,",
             "fk.check_on_commit, fk.nulls, fk.remarks, fk.foreign_key_id, fk.role,",
             "tu.referential_action u_action, td.referential_action d_action",
             "from SYS.SYSCONSTRAINT c",
             "join SYS.SYSTABLE t on t.table_id = c.table_id",
             "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = c.fkey_id and fk.foreign_table_id = c.table_id",
             "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id",
             "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "join SYS.SYSUSERPERM pu on pu.user_id = pt.creator"};
    lines.insert(lines.end(), triggers.begin(), triggers.end());
    lines.push_back("where c.constraint_type = 'F' ");
    lines.push_back(kASAUserFilter);
  } else {
    lines = {"select t.table_name, pu.user_name ref_user_name,",
             "t.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,",
             "fk.check_on_commit, fk.nulls, fk.remarks, fk.foreign_key_id, fk.role,",
             "tu.referential_action u_action, td.referential_action d_action",
             "from SYS.SYSTABLE t",
             "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "join SYS.SYSFOREIGNKEY fk on fk.foreign_table_id = t.table_id",
             "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id",
             "join SYS.SYSUSERPERM pu on pu.user_id = pt.creator"};
    lines.insert(lines.end(), triggers.begin(), triggers.end());
    lines.push_back("WHERE u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')");
  }
  TQORQuery& q = OpenLines(lines);
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctFKey);
    if (asa9) SetASAConstraintName(*ctr, Str(q, "CONSTRAINT_NAME"));
    ctr->EditRare().FkRoleName = Str(q, "ROLE");
    SetASAKeyOwner(*ctr, Str(q, "USER_NAME"), Str(q, "TABLE_NAME"));
    ctr->SetRefTblName(Str(q, "REF_TABLE_NAME"));
    ctr->SetRefUser(Str(q, "REF_USER_NAME"));
    if (ctr->ObjName() == ctr->Rare().FkRoleName.str()) ctr->SetObjName("");
    // The server's default role is the referenced table's name.
    if (ctr->Rare().FkRoleName.str() == ctr->RefTblName()) ctr->EditRare().FkRoleName = std::string();
    ctr->SetDescription(Str(q, "REMARKS"));
    ctr->CheckOnCommit = Str(q, "CHECK_ON_COMMIT") == "Y";
    ctr->OnUpdate = ASAAction(Str(q, "U_ACTION"));
    ctr->OnDelete = ASAAction(Str(q, "D_ACTION"));
    OpenLines(*cols,
              {"select pc.column_id pk_column_id,", "pc.column_name pk_column_name, ",
               "fc.column_id fk_column_id, fc.column_name fk_column_name", "from SYS.SYSFKCOL f",
               "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = f.foreign_key_id and fk.foreign_table_id = "
               "f.foreign_table_id",
               "join SYS.SYSCOLUMN fc on fc.column_id = f.foreign_column_id and fc.table_id = fk.foreign_table_id",
               "join SYS.SYSCOLUMN pc on pc.column_id = f.primary_column_id and pc.table_id = fk.primary_table_id",
               "where f.foreign_table_id = " + Str(q, "TABLE_ID"), "and f.foreign_key_id = " + Str(q, "FOREIGN_KEY_ID"),
               "order by pc.column_id"});
    for (; !cols->Eof(); cols->Next()) {
      for (auto [list, column] : {std::pair{&ctr->Flds, "FK_COLUMN_NAME"}, std::pair{&ctr->RefFlds, "PK_COLUMN_NAME"}}) {
        auto fld = std::make_unique<TFldData>(Model(), nullptr);
        fld->SetObjName(Str(*cols, column));
        const std::string name = fld->ObjName();
        list->Add(name, std::move(fld));
      }
    }
    cols->Close();
    cols->ClearSQL();
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

void TASADBExtract::ExtractChecks() {
  DoLogNextLine("Extracting check constraints...");
  const bool asa9 = ConnectionASA9();
  TQORQuery& q =
      asa9 ? OpenLines({"select c.constraint_id, c.constraint_name, t.table_name,",
                        " c.table_id, c.index_id, i.index_name, u.user_name, c.constraint_type,", "k.check_defn",
                        "from SYS.SYSCONSTRAINT c", "join SYS.SYSTABLE t on t.table_id = c.table_id",
                        "left join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id",
                        "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                        "left join SYS.SYSCHECK k on k.check_id = c.constraint_id",
                        "where c.constraint_type in ('C', 'T') ", kASAUserFilter})
           : OpenLines({"select t.table_id, t.table_name, t.remarks, u.user_name,",
                        "t.table_type, t.last_page, t.view_def", "from SYS.SYSTABLE T",
                        "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                        "where t.table_type in('BASE', 'GBL TEMP')", kASAUserFilter, "and t.view_def is not null"});
  for (; !q.Eof(); q.Next()) {
    auto ctr = std::make_unique<TCtrData>(Model());
    ctr->SetctType(TConstraintType::ctCheck);
    SetASAKeyOwner(*ctr, Str(q, "USER_NAME"), Str(q, "TABLE_NAME"));
    if (asa9) {
      const std::string name = Str(q, "CONSTRAINT_NAME");
      if (name.starts_with("ASA")) {
        ctr->SetSysName(name);
        ctr->SetOwnUser("");
      } else {
        ctr->SetObjName(name);
      }
    }
    std::string text = TrimStr(q, asa9 ? "CHECK_DEFN" : "VIEW_DEF");
    // The definition writes CHECK itself; the body is the condition after
    // it, without the blank between, as a script's CHECK clause gives it.
    if (UpperCase(text).starts_with("CHECK")) text = Trim(text.substr(5));
    ctr->SetBody(text);
    const std::string def = ctr->Def();
    FileObj(std::move(ctr), def);
  }
  CloseQuery();
}

}  // namespace qor
