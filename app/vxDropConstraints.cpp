#include "vxDropConstraints.h"

#include <utility>
#include <vector>

#include "access/qorDBEngine.h"
#include "access/qorDBQuery.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/dialects/qorQuoteIdent.h"
#include "model/objects/qorCompObj.h"
#include "qor_DataProfile.h"

namespace qor {

namespace {

void DropCtrLog(const std::string& aLine) {
  if (LogNextLineProc) LogNextLineProc(aLine);
}

struct TDropCtrKind {
  bool TCtrDropKinds::*Ticked;
  const char* Header;
  const char* Listing;
  const char* TableField;
};

// The server's own tables carry unique keys of their own too, which no
// user can drop: the listings leave them out.
#define DROP_CTR_USER_TABLE(c)                                             \
  "exists (select 1 from rdb$relations UR where UR.rdb$relation_name = " c \
  ".rdb$relation_name and (UR.rdb$system_flag is null or UR.rdb$system_flag = 0))"

// The foreign keys with the tables on both sides, in table order.
constexpr const char* kDropCtrForeignKeys =
    "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
    "FK_INDEX_NAME, I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type "
    "FK_INDEX_TYPE, I2.RDB$Index_Type PK_INDEX_TYPE from Rdb$Relation_Constraints C, rdb$ref_constraints R, "
    "rdb$indices I1, rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = "
    "C.Rdb$index_name and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name "
    "Order by C.rdb$relation_name, C.rdb$constraint_name ";

// Checks first: they may read columns of a key; foreign keys before the
// unique and primary keys they reference.
constexpr TDropCtrKind kDropCtrKinds[] = {
    {&TCtrDropKinds::Checks, "Drop Checks...",
     "select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, T.Rdb$Trigger_Source, T.Rdb$Relation_Name from "
     "Rdb$Check_Constraints C, Rdb$Triggers T where T.Rdb$Trigger_Name=C.Rdb$Trigger_Name and T.Rdb$Trigger_Type=1 "
     "Order by C.Rdb$Constraint_Name ",
     "RDB$RELATION_NAME"},
    {&TCtrDropKinds::ForeignKeys, "Drop Foreign Keys...", kDropCtrForeignKeys, "FK_RELATION_NAME"},
    {&TCtrDropKinds::Uniques, "Drop Unique's...",
     "Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, I.Rdb$Index_Type from "
     "Rdb$Relation_Constraints C left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name where "
     "C.Rdb$Constraint_Type='UNIQUE' and " DROP_CTR_USER_TABLE("C") " order by C.Rdb$Constraint_Name",
     "RDB$RELATION_NAME"},
    {&TCtrDropKinds::PrimaryKeys, "Drop Primary Keys...",
     "Select * from Rdb$Relation_Constraints C where Rdb$Constraint_Type='PRIMARY KEY' and " DROP_CTR_USER_TABLE(
         "C") " Order by rdb$relation_name",
     "RDB$RELATION_NAME"},
};
#undef DROP_CTR_USER_TABLE

void DropCtrReconnect(TQORConnection& aDb) {
  DropCtrLog("ReConnect...");
  aDb.SetConnected(false);
  aDb.SetConnected(true);
  if (!aDb.Connected()) throw EDatabaseError("Reconnect failed");
}

void DropCtrKind(TQORConnection& aDb, const TDropCtrKind& aKind, const std::function<void(int, int)>& aProgress) {
  if (TerminateFlag) return;
  DropCtrLog(aKind.Header);
  std::vector<std::pair<std::string, std::string>> pairs;  // constraint, table
  {
    std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
    q->SetSQL(aKind.Listing);
    q->Open();
    for (; !q->Eof(); q->Next())
      pairs.emplace_back(Trim(q->FieldByName("RDB$CONSTRAINT_NAME").AsString()),
                         Trim(q->FieldByName(aKind.TableField).AsString()));
  }
  if (aProgress && !pairs.empty()) aProgress(0, static_cast<int>(pairs.size()) - 1);
  if (aDb.InTransaction()) aDb.Commit();
  AppProcessMessages();
  DropCtrReconnect(aDb);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [constraint, table] = pairs[i];
    aDb.StartTransaction();
    const std::string sql =
        "ALTER TABLE " + QuoteIBName(aDb, table) + " DROP CONSTRAINT " + QuoteIBName(aDb, constraint) + ";";
    DropCtrLog(sql);
    try {
      std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
      q->SetParamCheck(false);
      q->SetSQL(sql);
      q->ExecSQL();
      q.reset();
      aDb.Commit();
    } catch (const std::exception& e) {
      DropCtrLog(e.what());
      try {
        aDb.Rollback();
      } catch (const std::exception&) {
      }
    }
    DropCtrReconnect(aDb);
    AppProcessMessages();
    if (aProgress) aProgress(static_cast<int>(i), static_cast<int>(pairs.size()) - 1);
    if (TerminateFlag) break;
  }
  aDb.StartTransaction();
}

}  // namespace

std::string QuoteIBName(const TQORConnection& aDb, const std::string& aName) {
  const TIBServerOptions& o = aDb.IBServerOptions();
  return QuoteIdentFor(aName, TDatabaseType::dbInterBase, o.SQLServerVersion, o.SQLDialect);
}

void DropConstraints(TQORConnection& aDb, const TCtrDropKinds& aKinds, const std::function<void(int, int)>& aProgress) {
  for (const TDropCtrKind& kind : kDropCtrKinds)
    if (aKinds.*kind.Ticked) DropCtrKind(aDb, kind, aProgress);
}

bool ConnectFirebirdAlias(TQORConnection& aDb, const TDatabaseData& aAlias, const std::string& aSide,
                          std::string& aError) {
  aDb.SetConnected(false);
  // The tool reads InterBase/Firebird's own system tables and connects
  // through its client library alone: an alias of another type is refused.
  if (aAlias.DatabaseType() != TDatabaseType::dbInterBase) {
    aError = "Not an Interbase/Firebird database: " + aAlias.DatabaseName;
    return false;
  }
  aDb.SetConnectionType(TconnectionType::cnFIB);
  aAlias.AssignToConnection(aDb);
  std::string failure;
  TErrorMessageEvent handler = std::move(aDb.OnErrorMessage);
  aDb.OnErrorMessage = [&failure](TObject*, const std::string& aText) { failure = aText; };
  try {
    aDb.SetConnected(true);
    if (aDb.Connected()) {
      // The texts in the database's own character set, as every other
      // reader of it takes them.
      std::string charset;
      {
        std::unique_ptr<TQORQuery> q = aDb.CreateQuery();
        q->SetSQL("select rdb$character_set_name from rdb$database");
        q->Open();
        if (!q->Eof() && !q->Fields()[0].IsNull()) charset = Trim(q->Fields()[0].AsString());
      }
      if (aDb.InTransaction()) aDb.Commit();
      if (!charset.empty() && charset != "NONE") {
        // Kept for every later reconnect of the tools.
        aDb.IBServerOptions().SetDBCharSet(charset);
        aDb.ReConnect(charset);
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  aDb.OnErrorMessage = std::move(handler);
  if (!aDb.Connected()) {
    aError = failure.empty() ? "Connection failed: " + aAlias.DatabaseName : failure;
    return false;
  }
  DropCtrLog(aSide + "database: " + aAlias.DatabaseName + " connected... Ok.");
  return true;
}

bool RunDropConstraints(TQORConnection& aDb, const TDatabaseData& aAlias, const TCtrDropKinds& aKinds,
                        const std::function<void(int, int)>& aProgress) {
  std::string error;
  bool ok = ConnectFirebirdAlias(aDb, aAlias, "Target ", error);
  if (!ok) {
    DropCtrLog(error);
  } else {
    try {
      DropConstraints(aDb, aKinds, aProgress);
    } catch (const std::exception& e) {
      DropCtrLog(e.what());
      ok = false;
    }
    try {
      if (aDb.InTransaction()) aDb.Commit();
    } catch (const std::exception&) {
    }
    aDb.SetConnected(false);
  }
  if (TerminateFlag) {
    DropCtrLog("< !!! Process terminated... >");
    TerminateFlag = false;
  } else {
    DropCtrLog("< Process finished! >");
  }
  return ok;
}

}  // namespace qor
