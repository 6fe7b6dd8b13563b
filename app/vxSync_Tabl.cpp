/*
 * Makes the generators and table rows of a target database equal to those of a master database.
 * SyncData sets the generators, lists the master's tables and gives them to MoveTables, which
 * drops the keys in the way, switches triggers off, copies all rows in one transaction, checks the
 * keys by query, commits or rolls back, and then puts keys and triggers back. fKeys and fTriggers
 * hold what was found, and fDroppedKeys and fInactiveTriggers count how much of each has really
 * been changed, so RestoreKeys undoes just that, even after a failure halfway. Errors are logged
 * and come back as false.
 */
#include "vxSync_Tabl.h"

#include <algorithm>
#include <memory>
#include <set>

#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"
#include "vxDropConstraints.h"

namespace qor {

namespace {

// Without a LogNextLineProc the line is dropped, so the sync also runs with no log attached.
void SyncLog(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}

// Doubles each quote inside the text, so O'NEIL becomes 'O''NEIL' and cannot end the literal
// early.
std::string SyncLiteral(const std::string& aText) {
  std::string r = "'";
  for (char c : aText) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

std::string SyncNameList(const TQORConnection& aDb, const std::vector<std::string>& aNames,
                         const std::string& aPrefix = {}) {
  std::string r;
  for (const std::string& n : aNames) r += (r.empty() ? "" : ", ") + aPrefix + QuoteIBName(aDb, n);
  return r;
}

// The order by position matters: AddText lists the columns in this order, and KeysHold pairs
// foreign with referenced columns by their place.
std::vector<std::string> SyncIndexColumns(TQORConnection& aDb, const std::string& aIndex) {
  std::vector<std::string> r;
  std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
  q->SetSQL("select rdb$field_name from rdb$index_segments where rdb$index_name = " + SyncLiteral(aIndex) +
            " order by rdb$field_position");
  q->Open();
  for (; !q->Eof(); q->Next()) r.push_back(Trim(q->Fields()[0].AsString()));
  return r;
}

// Gives the first field of the first row, or 0 when there is no row. It serves generator values as
// well as row counts, hence 64 bits.
int64_t SyncCount(TQORConnection& aDb, const std::string& aSQL) {
  std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
  q->SetParamCheck(false);
  q->SetSQL(aSQL);
  q->Open();
  return q->Eof() ? 0 : q->Fields()[0].AsInt64();
}

}  // namespace

// Builds the statement that makes a dropped key again. Key FK_ORD on ORD (CUST_ID) to CUST (ID),
// with delete rule CASCADE, update rule RESTRICT and an ascending index also called FK_ORD, gives,
// leaving quoting aside: ALTER TABLE ORD ADD CONSTRAINT FK_ORD FOREIGN KEY (CUST_ID) REFERENCES
// CUST (ID) ON DELETE CASCADE.
std::string TSyncKey::AddText(const TQORConnection& aDb) const {
  std::string r = "ALTER TABLE " + QuoteIBName(aDb, Table) + " ADD CONSTRAINT " + QuoteIBName(aDb, Name) +
                  (Primary ? " PRIMARY KEY (" : " FOREIGN KEY (") + SyncNameList(aDb, Columns) + ")";
  if (!Primary) {
    r += " REFERENCES " + QuoteIBName(aDb, RefTable) + " (" + SyncNameList(aDb, RefColumns) + ")";
    // RESTRICT is what the server stores for a key made without a rule.
    if (!UpdateRule.empty() && UpdateRule != "RESTRICT") r += " ON UPDATE " + UpdateRule;
    if (!DeleteRule.empty() && DeleteRule != "RESTRICT") r += " ON DELETE " + DeleteRule;
  }
  // The index keeps its name and order; the server's own names (RDB$...)
  // cannot be given, it makes one of the constraint's name.
  const bool systemIndex = Index.rfind("RDB$", 0) == 0;
  // An ascending index with a server name, or with the constraint's own name, needs no clause. An
  // index IX_ORD gives USING INDEX IX_ORD; a descending one with a server name gives USING DESC
  // INDEX and the constraint's name.
  if (Descending || (!systemIndex && Index != Name))
    r += std::string(" USING ") + (Descending ? "DESC " : "") + "INDEX " + QuoteIBName(aDb, systemIndex ? Name : Index);
  return r;
}

std::vector<std::string> TTableSync::ListTables(TQORConnection& aDb) {
  std::vector<std::string> r;
  std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
  q->SetSQL(
      " select * from rdb$relations where (rdb$system_flag <> 1 or Rdb$System_Flag is null) and Rdb$View_BLR is null "
      "order by rdb$relation_name ");
  q->Open();
  for (; !q->Eof(); q->Next()) r.push_back(Trim(q->FieldByName("RDB$RELATION_NAME").AsString()));
  q.reset();
  // The query is released first, then the transaction its reading may have opened is ended.
  if (aDb.InTransaction()) aDb.Commit();
  return r;
}

// Starts and commits nothing itself: the caller owns the transaction, which lets CopyTable's
// deletes be rolled back together with its inserts.
void TTableSync::ExecTarget(const std::string& aSQL) {
  std::unique_ptr<TQORQuery> q = fTarget.CreateQuery();
  q->SetParamCheck(false);
  q->SetSQL(aSQL);
  q->ExecSQL();
}

// Work on the target must be committed or rolled back before this, as closing the connection ends
// it. Throws when the connection does not come back.
void TTableSync::Reconnect() {
  fTarget.SetConnected(false);
  fTarget.SetConnected(true);
  if (!fTarget.Connected()) throw EDatabaseError("Reconnect failed");
}

// Each generator is set in a transaction of its own and the first failure stops the loop, so those
// set before it keep their new values.
bool TTableSync::SyncGenerators() {
  bool ok = true;
  try {
    std::unique_ptr<TQORQuery> list = fMaster.CreateQuery();
    list->SetSQL(
        "select * from rdb$generators\r\nwhere (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null)\r\norder by "
        "rdb$generator_name");
    list->Open();
    std::vector<std::string> names;
    for (; !list->Eof(); list->Next()) names.push_back(Trim(list->FieldByName("RDB$GENERATOR_NAME").AsString()));
    list.reset();
    for (const std::string& n : names) {
      const std::string quoted = QuoteIBName(fMaster, n);
      // Gen_ID with a step of 0 reads the current value without advancing the master's generator.
      const std::string value = std::to_string(SyncCount(fMaster, "select Gen_ID(" + quoted + ",0) from Rdb$Database"));
      try {
        fTarget.StartTransaction();
        ExecTarget("SET GENERATOR " + QuoteIBName(fTarget, n) + " TO " + value);
        fTarget.Commit();
      } catch (const std::exception& e) {
        SyncLog(e.what());
        ok = false;
      }
      SyncLog("Set Generator " + n + " To " + value + ";");
      if (!ok) break;
    }
    if (fMaster.InTransaction()) fMaster.Commit();
  } catch (const std::exception& e) {
    SyncLog(e.what());
    ok = false;
  }
  if (!ok) {
    try {
      // The rollback may fail too, for instance on a lost connection; the error that led here is
      // already logged, so this one is swallowed.
      fTarget.Rollback();
    } catch (const std::exception&) {
    }
  }
  return ok;
}

// Appends to fKeys, which MoveTables has emptied, and reads the keys of the whole target;
// MoveTables narrows them down afterwards.
void TTableSync::ReadKeys() {
  // Foreign keys first: they go before the primary keys they reference
  // and come back after them.
  std::unique_ptr<TQORQuery> q = fTarget.CreateQuery();
  q->SetSQL(
      "select C.rdb$constraint_name, C.rdb$relation_name, C.rdb$index_name, I1.rdb$index_type, I2.rdb$relation_name "
      "PK_RELATION_NAME, I2.rdb$index_name PK_INDEX_NAME, R.rdb$update_rule, R.rdb$delete_rule "
      "from rdb$relation_constraints C join rdb$ref_constraints R on R.rdb$constraint_name = C.rdb$constraint_name "
      "join rdb$indices I1 on I1.rdb$index_name = C.rdb$index_name "
      "join rdb$indices I2 on I2.rdb$index_name = I1.rdb$foreign_key "
      "where C.rdb$constraint_type = 'FOREIGN KEY' order by C.rdb$relation_name, C.rdb$constraint_name");
  q->Open();
  // The referenced index is kept beside the key because its columns are looked up only after the
  // list query is closed.
  std::vector<std::pair<TSyncKey, std::string>> fks;  // key, referenced index
  for (; !q->Eof(); q->Next()) {
    TSyncKey k;
    k.Name = Trim(q->Fields()[0].AsString());
    k.Table = Trim(q->Fields()[1].AsString());
    k.Index = Trim(q->Fields()[2].AsString());
    // Index type 1 means descending; null or 0 means ascending.
    k.Descending = !q->Fields()[3].IsNull() && q->Fields()[3].AsInteger() == 1;
    k.RefTable = Trim(q->Fields()[4].AsString());
    k.UpdateRule = Trim(q->Fields()[6].AsString());
    k.DeleteRule = Trim(q->Fields()[7].AsString());
    fks.emplace_back(std::move(k), Trim(q->Fields()[5].AsString()));
  }
  q->SetSQL(
      "select C.rdb$constraint_name, C.rdb$relation_name, C.rdb$index_name, I.rdb$index_type "
      "from rdb$relation_constraints C join rdb$indices I on I.rdb$index_name = C.rdb$index_name "
      "where C.rdb$constraint_type = 'PRIMARY KEY' order by C.rdb$relation_name");
  q->Open();
  std::vector<TSyncKey> pks;
  for (; !q->Eof(); q->Next()) {
    TSyncKey k;
    k.Primary = true;
    k.Name = Trim(q->Fields()[0].AsString());
    k.Table = Trim(q->Fields()[1].AsString());
    k.Index = Trim(q->Fields()[2].AsString());
    k.Descending = !q->Fields()[3].IsNull() && q->Fields()[3].AsInteger() == 1;
    pks.push_back(std::move(k));
  }
  q.reset();
  for (auto& [k, refIndex] : fks) {
    k.Columns = SyncIndexColumns(fTarget, k.Index);
    k.RefColumns = SyncIndexColumns(fTarget, refIndex);
    fKeys.push_back(std::move(k));
  }
  for (TSyncKey& k : pks) {
    k.Columns = SyncIndexColumns(fTarget, k.Index);
    fKeys.push_back(std::move(k));
  }
}

void TTableSync::ReadTriggers(const std::set<std::string>& aTables) {
  std::unique_ptr<TQORQuery> q = fTarget.CreateQuery();
  // Triggers that are already inactive are left out, otherwise RestoreKeys would switch on one
  // that was off before the run. Those behind check constraints are left out too, so these
  // constraints still apply to the copied rows.
  q->SetSQL(
      "select T.RDB$Trigger_Name, T.RDB$Relation_Name\r\nfrom rdb$triggers T, Rdb$Relations R\r\nwhere "
      "(T.rdb$system_flag <> 1 or T.rdb$system_flag is Null)\r\nAnd (T.rdb$Trigger_Inactive is Null or "
      "T.rdb$Trigger_Inactive = 0)\r\nand NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE\r\n"
      "T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME)\r\nand R.Rdb$Relation_Name=T.Rdb$Relation_Name and R.Rdb$View_BLR "
      "is Null\r\n and not (R.rdb$view_blr is not null \r\nand T.rdb$trigger_name like 'CHECK_%' \r\nand "
      "T.rdb$trigger_source is null)\r\norder by T.rdb$trigger_name");
  q->Open();
  for (; !q->Eof(); q->Next())
    if (aTables.count(Trim(q->Fields()[1].AsString()))) fTriggers.push_back(Trim(q->Fields()[0].AsString()));
}

// Each drop has its own transaction, and a counter moves on only after the commit. If the third
// key fails, fDroppedKeys is 2 and RestoreKeys makes keys 0 and 1 again.
bool TTableSync::DropKeys() {
  std::string header;
  try {
    for (; fDroppedKeys < fKeys.size(); ++fDroppedKeys) {
      const TSyncKey& k = fKeys[fDroppedKeys];
      const char* h = k.Primary ? "Drop Primary Keys..." : "Drop Foreign Keys...";
      // The heading is logged only when the kind of key changes: once for the foreign keys and
      // once for the primary keys.
      if (header != h) SyncLog(header = h);
      SyncLog("DROP CONSTRAINT " + QuoteIBName(fTarget, k.Name) + ";");
      fTarget.StartTransaction();
      ExecTarget("ALTER TABLE " + QuoteIBName(fTarget, k.Table) + " DROP CONSTRAINT " + QuoteIBName(fTarget, k.Name) +
                 ";");
      fTarget.Commit();
    }
    for (; fInactiveTriggers < fTriggers.size(); ++fInactiveTriggers) {
      const std::string name = QuoteIBName(fTarget, fTriggers[fInactiveTriggers]);
      SyncLog("Set Trigger inactive: " + name);
      fTarget.StartTransaction();
      ExecTarget("ALTER TRIGGER " + name + " INACTIVE;");
      fTarget.Commit();
    }
    // If this throws, the counters already cover every key and trigger, so RestoreKeys still puts
    // all of them back.
    Reconnect();
    return true;
  } catch (const std::exception& e) {
    SyncLog(e.what());
    try {
      fTarget.Rollback();
    } catch (const std::exception&) {
    }
    return false;
  }
}

// Runs inside the transaction MoveTables opened. False means that at least one row was refused; a
// failing statement outside the row loop throws instead. In both cases the caller rolls back,
// which also brings the deleted rows back.
bool TTableSync::CopyTable(const std::string& aTable) {
  const std::string quoted = QuoteIBName(fTarget, aTable);
  SyncLog("Clear Table: " + aTable);
  ExecTarget("delete from " + quoted);
  std::vector<std::string> columns;
  {
    std::unique_ptr<TQORQuery> q = fMaster.CreateQuery();
    // Computed columns are left out, since they cannot be inserted into.
    q->SetSQL(
        "Select R.Rdb$Field_Name, F.Rdb$Field_Type\r\nfrom rdb$relation_fields R, rdb$fields F\r\nwhere "
        "R.rdb$relation_name = " +
        SyncLiteral(aTable) +
        "\r\nand F.Rdb$Field_name = R.Rdb$field_Source\r\nand F.Rdb$Computed_BLR is Null\r\nOrder by "
        "R.Rdb$Field_Position, R.Rdb$Field_Name");
    q->Open();
    for (; !q->Eof(); q->Next()) columns.push_back(Trim(q->Fields()[0].AsString()));
  }
  if (columns.empty()) throw EDatabaseError("Table " + aTable + " not found in the master database");
  const std::string names = SyncNameList(fTarget, columns);
  std::unique_ptr<TQORQuery> rows = fMaster.CreateQuery();
  rows->SetParamCheck(false);
  rows->SetSQL("Select " + names + " from " + QuoteIBName(fMaster, aTable));
  // Parameters are numbered rather than named after columns, as a quoted column name may hold
  // characters a parameter name cannot. Two columns end the statement with :P0, and :P1), each on
  // its own line.
  std::string insert = "Insert into " + quoted + "\r\n(" + names + ")\r\nValues(";
  for (std::size_t i = 0; i < columns.size(); ++i)
    insert += "\r\n:P" + std::to_string(i) + (i + 1 < columns.size() ? "," : ")");
  std::unique_ptr<TQORQuery> ins = fTarget.CreateQuery();
  // Parameter checking stays on here, unlike in ExecTarget, because the :P names have to become
  // parameters.
  ins->SetSQL(insert);
  rows->Open();
  bool ok = true;
  long count = 0;
  for (; !rows->Eof(); rows->Next()) {
    ++count;
    try {
      // Field i belongs to parameter i because the select and the insert are built from the same
      // column list.
      for (int i = 0; i < rows->Fields().Count(); ++i) BindValue(ins->Params()[i], rows->Fields()[i]);
      ins->ExecSQL();
    } catch (const std::exception& e) {
      // The number is the row's place in the master's result, refused rows included. Without
      // BreakOnError the loop goes on, so one run logs all bad rows even though the copy will be
      // undone.
      SyncLog("Record: " + std::to_string(count) + ": " + e.what());
      ok = false;
      if (BreakOnError) break;
    }
    if (count % 1000 == 0) SyncLog("Move to table: " + aTable + " > " + std::to_string(count));
  }
  SyncLog("Table " + aTable + ": " + std::to_string(count) + " records.");
  return ok;
}

// Does the server's key checks by query while the keys are dropped and the copy is not yet
// committed, so bad data can still be rolled back. Every key is tested even after a breach, so the
// log names all that fail.
bool TTableSync::KeysHold(const std::vector<std::string>& aTables) {
  const std::set<std::string> moved(aTables.begin(), aTables.end());
  bool ok = true;
  auto breach = [&](const TSyncKey& aKey, int64_t aRows) {
    if (aRows == 0) return;
    SyncLog("Key " + aKey.Name + " of table " + aKey.Table + ": " + std::to_string(aRows) + " rows break it.");
    ok = false;
  };
  for (const TSyncKey& k : fKeys) {
    // The same choice as in MoveTables. With only CUST moved, a foreign key from ORD to CUST is
    // tested, since rows of ORD may have lost their parent, but the primary key of ORD is not.
    if (!moved.count(k.Table) && !(!k.Primary && moved.count(k.RefTable))) continue;
    const std::string table = QuoteIBName(fTarget, k.Table);
    // For columns A and B these become "c.A is null or c.B is null" and "c.A is not null and c.B
    // is not null".
    std::string anyNull, allSet;
    for (const std::string& c : k.Columns) {
      const std::string col = "c." + QuoteIBName(fTarget, c);
      anyNull += (anyNull.empty() ? "" : " or ") + col + " is null";
      allSet += (allSet.empty() ? "" : " and ") + col + " is not null";
    }
    if (k.Primary) {
      breach(k, SyncCount(fTarget, "select count(*) from " + table + " c where " + anyNull));
      // Rows are grouped by the whole key, so a value may repeat in one column of a composite key
      // as long as the combination is unique.
      breach(k, SyncCount(fTarget, "select count(*) from (select 1 X from " + table + " c group by " +
                                       SyncNameList(fTarget, k.Columns, "c.") + " having count(*) > 1)"));
    } else {
      std::string match;
      for (std::size_t i = 0; i < k.Columns.size() && i < k.RefColumns.size(); ++i)
        match += std::string(i ? " and " : "") + "p." + QuoteIBName(fTarget, k.RefColumns[i]) + " = c." +
                 QuoteIBName(fTarget, k.Columns[i]);
      // A row with a null in any key column breaks no foreign key, so only rows with all columns
      // set are looked up in the referenced table.
      breach(k, SyncCount(fTarget, "select count(*) from " + table + " c where " + allSet +
                                       " and not exists (select 1 from " + QuoteIBName(fTarget, k.RefTable) +
                                       " p where " + match + ")"));
    }
  }
  return ok;
}

// Undoes DropKeys as far as the counters say. Every statement is tried even when an earlier one
// failed, so one key that cannot be made does not keep the others, or the triggers, from coming
// back.
bool TTableSync::RestoreKeys() {
  bool ok = true;
  // One transaction per statement: a failure rolls back that statement alone and turns the result
  // false.
  auto run = [&](const std::string& aSQL) {
    SyncLog(aSQL + ";");
    try {
      fTarget.StartTransaction();
      ExecTarget(aSQL);
      fTarget.Commit();
    } catch (const std::exception& e) {
      SyncLog(e.what());
      ok = false;
      try {
        fTarget.Rollback();
      } catch (const std::exception&) {
      }
    }
  };
  try {
    // A failed Reconnect may have left the target closed.
    if (!fTarget.Connected()) fTarget.SetConnected(true);
    if (fDroppedKeys || fInactiveTriggers) SyncLog("Restore keys and triggers...");
    // Primary keys before the foreign keys that reference them.
    for (std::size_t i = fDroppedKeys; i-- > 0;)
      if (fKeys[i].Primary) run(fKeys[i].AddText(fTarget));
    // By now the primary keys are back, so the server finds the index each reference needs and
    // checks the existing rows against it.
    for (std::size_t i = 0; i < fDroppedKeys; ++i)
      if (!fKeys[i].Primary) run(fKeys[i].AddText(fTarget));
    for (std::size_t i = 0; i < fInactiveTriggers; ++i)
      run("ALTER TRIGGER " + QuoteIBName(fTarget, fTriggers[i]) + " ACTIVE");
  } catch (const std::exception& e) {
    SyncLog(e.what());
    ok = false;
  }
  return ok;
}

// True only when the rows were committed and all keys and triggers came back. Until RestoreKeys
// has run, other users of the target work without the dropped keys.
bool TTableSync::MoveTables(const std::vector<std::string>& aTables) {
  fKeys.clear();
  fTriggers.clear();
  fDroppedKeys = fInactiveTriggers = 0;
  if (aTables.empty()) return true;
  const std::set<std::string> moved(aTables.begin(), aTables.end());
  try {
    ReadKeys();
    ReadTriggers(moved);
    // Ends the transaction the catalogue reads may have opened, because DropKeys starts its own.
    if (fTarget.InTransaction()) fTarget.Commit();
  } catch (const std::exception& e) {
    SyncLog(e.what());
    return false;
  }
  // Only what the moved rows touch: the keys of their tables and those
  // that reference them, their tables' triggers.
  std::erase_if(fKeys,
                [&](const TSyncKey& k) { return !moved.count(k.Table) && (k.Primary || !moved.count(k.RefTable)); });
  // When this fails no row is touched, but RestoreKeys below still runs for the part that was
  // dropped.
  bool ok = DropKeys();
  if (ok) {
    try {
      // One transaction spans all tables, so the target ends up with either every table copied or
      // none.
      fTarget.StartTransaction();
      for (const std::string& t : aTables) {
        if (!CopyTable(t)) {
          ok = false;
          if (BreakOnError) break;
        }
      }
      // Checked before the commit, after all tables are in: a foreign key may point to a table
      // copied later in the list.
      if (ok) ok = KeysHold(aTables);
      if (ok) {
        fTarget.Commit();
      } else {
        fTarget.Rollback();
        SyncLog("The rows of the target database stay as they were.");
      }
    } catch (const std::exception& e) {
      SyncLog(e.what());
      ok = false;
      try {
        fTarget.Rollback();
      } catch (const std::exception&) {
      }
      SyncLog("The rows of the target database stay as they were.");
    }
    try {
      if (fMaster.InTransaction()) fMaster.Commit();
      Reconnect();
    } catch (const std::exception& e) {
      // Only logged: the rows are already settled, and RestoreKeys tries the connection again
      // itself.
      SyncLog(e.what());
    }
  }
  // This comes after the commit, so a false result can also mean that the rows were moved but a
  // key or trigger did not come back; the log tells which.
  if (!RestoreKeys()) ok = false;
  return ok;
}

bool TTableSync::SyncData() {
  // Generators come first and are committed on their own, so they keep the master's values even if
  // the tables are rolled back later.
  if (!SyncGenerators()) return false;
  std::vector<std::string> tables;
  try {
    tables = ListTables(fMaster);
  } catch (const std::exception& e) {
    SyncLog(e.what());
    return false;
  }
  // Tables whose names start with RUZ$ are neither cleared nor copied.
  std::erase_if(tables, [](const std::string& t) { return t.rfind("RUZ$", 0) == 0; });
  return MoveTables(tables);
}

}  // namespace qor
