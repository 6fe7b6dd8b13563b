#include "vxGenValues.h"

#include <memory>

#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorQuoteIdent.h"

namespace qor {

namespace {

// The name as the database's dialect needs it in a statement.
std::string GenQuoted(TQORConnection& aDb, const std::string& aName) {
  const TIBServerOptions& ib = aDb.IBServerOptions();
  return QuoteIdentFor(aName, TDatabaseType::dbInterBase, ib.SQLServerVersion, ib.SQLDialect);
}

// The first field of the first row, trimmed; empty without a row.
std::string GenFirstText(TQORQuery& aQuery) {
  aQuery.Open();
  std::string result;
  if (!aQuery.Eof() && aQuery.Fields().Count() > 0 && !aQuery.Fields()[0].IsNull())
    result = Trim(aQuery.Fields()[0].AsString());
  aQuery.Close();
  aQuery.ClearSQL();
  return result;
}

std::int64_t GenInt(TField& aField) { return aField.IsNull() ? 0 : aField.AsInt64(); }

const char* const kUserTables =
    "from rdb$relations\r\nwhere (rdb$system_flag <> 1 or Rdb$System_Flag is null)\r\nand Rdb$View_Source is null";

}  // namespace

std::string GeneratorNameFor(const std::string& aMask, const std::string& aTable) {
  const std::size_t at = aMask.find('%');
  if (at == std::string::npos) return aMask;
  return aMask.substr(0, at) + aTable + aMask.substr(at + 1);
}

void RunGenValues(TQORConnection& aDb, const TGenValuesOptions& aOptions, const TGenValuesHost& aHost,
                  const std::atomic<bool>* aStop) {
  const auto log = [&](const std::string& aLine) {
    if (aHost.Log) aHost.Log(aLine);
  };
  if (!aDb.InTransaction()) aDb.StartTransaction();
  std::unique_ptr<TQORQuery> list = aDb.CreateQuery();
  std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
  list->SetSQL(std::string("select Count(*) ") + kUserTables);
  list->Open();
  const std::int64_t tables = list->Eof() ? 0 : GenInt(list->Fields()[0]);
  list->Close();
  list->ClearSQL();
  if (aHost.TableCount) aHost.TableCount(static_cast<int>(tables));

  std::string idField = Trim(aOptions.IdField);
  if (idField.empty()) idField = "ID";
  list->SetSQL(std::string("select Rdb$Relation_Name ") + kUserTables + "\r\norder by rdb$relation_name");
  list->Open();
  std::int64_t counter = 0;
  for (; !list->Eof(); list->Next()) {
    if (aStop && *aStop) break;
    TGenValueRow row;
    row.TableName = Trim(list->Fields()[0].AsString());
    bool skip = false;

    q->SetSQL("select rdb$field_name from rdb$relation_fields\r\n"
              "where rdb$relation_name = :RNAME and rdb$field_name = :FNAME");
    q->ParamByName("RNAME").SetAsString(row.TableName);
    q->ParamByName("FNAME").SetAsString(idField);
    if (!GenFirstText(*q).empty()) {
      q->SetSQL("Select MAX(" + GenQuoted(aDb, idField) + ") MAX_ID, COUNT(*) REC_CNT from " +
                GenQuoted(aDb, row.TableName));
      q->Open();
      if (!q->Eof()) {
        row.MaxId = GenInt(q->FieldByName("MAX_ID"));
        row.RecCnt = GenInt(q->FieldByName("REC_CNT"));
      }
      q->Close();
      q->ClearSQL();
    } else {
      // The words "field ID" stand whatever the column's name is.
      log("Table " + row.TableName + ": field ID not found.");
      skip = true;
    }

    const std::string wanted = GeneratorNameFor(aOptions.Mask, row.TableName);
    q->SetSQL("Select rdb$generator_name from rdb$generators\r\nwhere rdb$generator_name=:NAME");
    q->ParamByName("NAME").SetAsString(wanted);
    const std::string gen = GenFirstText(*q);
    if (!gen.empty()) {
      q->SetSQL("select Gen_ID(" + GenQuoted(aDb, gen) + ",0) from rdb$database");
      q->Open();
      row.GenVal = q->Eof() ? 0 : GenInt(q->Fields()[0]);
      q->Close();
      q->ClearSQL();
      log("Generator: " + gen + " = " + std::to_string(row.GenVal));
    } else {
      log("Generator: " + wanted + " not exists.");
      skip = true;
    }

    if (!skip && row.GenVal != row.MaxId) {
      if (!aOptions.Update) {
        log("Generator: " + gen + " = " + std::to_string(row.GenVal) + " must be update to " +
            std::to_string(row.MaxId));
      } else {
        q->SetSQL("Set Generator " + GenQuoted(aDb, gen) + " to " + std::to_string(row.MaxId));
        log(q->SQLText());
        q->ExecSQL();
        q->ClearSQL();
      }
    }
    log("");
    row.No = ++counter;
    if (aHost.Row) aHost.Row(row);
  }
  list->Close();
  list.reset();
  q.reset();
  // The new values are statements of their own (DDL from Firebird 3 on):
  // they hold once committed.
  if (aOptions.Update) aDb.Commit();
  log("< Process finished >");
}

void EmptyGenTable(TQORConnection& aDb, const std::string& aTable) {
  if (!aDb.InTransaction()) aDb.StartTransaction();
  std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
  q->SetSQL("DELETE FROM " + GenQuoted(aDb, aTable));
  try {
    q->ExecSQL();
  } catch (...) {
    q.reset();
    aDb.Commit();
    throw;
  }
  q.reset();
  aDb.Commit();
}

}  // namespace qor
