// The InterBase/Firebird executor's own handlers: CONNECT read by keyword,
// SET NAMES kept for the next attachment, descriptions, and one statement
// in its own transaction.
#include "access/qorIBSQLExec.h"

#include "model/dialects/qorQuoteIdent.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// The words and quoted values of a CONNECT statement: a quoted value loses
// its quotes and has its doubled quotes made single.
std::vector<std::string> ConnectTokens(std::string_view aText) {
  // A text is cut at blanks, control characters and semicolons that stand outside quotes, so
  // CONNECT 'C:\my db.fdb' USER bob; gives four tokens: CONNECT, C:\my db.fdb, USER and bob.
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < aText.size()) {
    const char c = aText[i];
    // The cast matters where char is signed: a byte of 0x80 or more would compare as negative and
    // be skipped as a blank, breaking up non-ASCII names.
    if (static_cast<unsigned char>(c) <= ' ' || c == ';') {
      ++i;
      continue;
    }
    std::string token;
    // The opening quote decides which character closes the value, so the other kind may stand
    // inside it as plain text. A value without a closing quote runs to the end of the text.
    if (c == '\'' || c == '"') {
      ++i;
      while (i < aText.size()) {
        if (aText[i] == c) {
          // Two quotes in a row are one quote of the value: 'it''s' gives it's. Both are stepped
          // over at once, or the second would be taken as the closing one.
          if (i + 1 < aText.size() && aText[i + 1] == c) {
            token += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token += aText[i++];
      }
    } else {
      while (i < aText.size() && static_cast<unsigned char>(aText[i]) > ' ' && aText[i] != ';') token += aText[i++];
    }
    // An empty quoted value ('') is kept as an empty token, because ParseConnect counts on each
    // keyword being followed by its value.
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

void TIBSQLExec::ParseConnect(const std::string& Str) {
  // This is a reference to the executor's own options, so the assignments below take effect at
  // once. Clearing the four fields first keeps a clause this CONNECT omits from inheriting the
  // value of an earlier one.
  TConnectionOptions& o = ConnectionOptions();
  o.DatabaseName.clear();
  o.UserName.clear();
  o.Password.clear();
  o.RoleName.clear();
  const std::vector<std::string> tokens = ConnectTokens(Str);
  std::size_t i = 0;
  if (i < tokens.size() && SameText(tokens[i], "CONNECT")) ++i;
  // The database name is found by position, not by keyword: it is the first token after the
  // optional CONNECT.
  if (i < tokens.size()) o.DatabaseName = tokens[i++];
  // Then keyword and value pairs, in any order; other clauses are passed over.
  for (; i + 1 < tokens.size(); i += 2) {
    // For CONNECT 'a.fdb' USER 'u' ROLE 'r' the pairs start at tokens 2 and 4. An unknown word is
    // skipped together with the token after it, and a last keyword without a value is ignored.
    const std::string& word = tokens[i];
    if (SameText(word, "USER"))
      o.UserName = tokens[i + 1];
    else if (SameText(word, "PASSWORD"))
      o.Password = tokens[i + 1];
    else if (SameText(word, "ROLE"))
      o.RoleName = tokens[i + 1];
  }
}

bool TIBSQLExec::ExecStatement(TStatement* st) {
  // The character set applies to the next attachment; nothing is sent.
  if (st && st->Typ == TStatType::stSetNames) {
    // The base class is bypassed here, so the current statement has to be recorded by hand.
    fCurrent = st;
    // The name reaches the connection when ConnectToDatabase passes these options on, so SET NAMES
    // has to come before the CONNECT it is meant for.
    IBServerOptions().SetDBCharSet(st->ObjName());
    return true;
  }
  return TSQLExec::ExecStatement(st);
}

void TIBSQLExec::ConnectToDatabase() {
  if (!QORConnection()) {
    DoErrorMessage(NoConnectionText());
    return;
  }
  try {
    // The old attachment is closed before the options change, and both sets are handed over before
    // opening, since the new attachment is to be made with them.
    CloseConnection();
    QORConnection()->SetConnectionOptions(ConnectionOptions());
    QORConnection()->SetIBServerOptions(IBServerOptions());
    if (OpenConnection()) DoLogNextLine("Connect: \"" + ConnectionOptions().DatabaseName + "\"");
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

std::string TIBSQLExec::CommentOnText(const TStatement& st) const {
  const TIBServerOptions& ib = IBServerOptions();
  // Quoting depends on both server version and SQL dialect, so names go through this helper
  // instead of being joined in raw.
  auto q = [&](const std::string& aName) {
    return QuoteIdentFor(aName, TDatabaseType::dbInterBase, ib.SQLServerVersion, ib.SQLDialect);
  };
  std::string object;
  switch (st.ObjType) {
    case TDbObject::dboTable: object = "TABLE " + q(st.ObjName()); break;
    case TDbObject::dboView: object = "VIEW " + q(st.ObjName()); break;
    case TDbObject::dboProcedure: object = "PROCEDURE " + q(st.ObjName()); break;
    case TDbObject::dboTrigger: object = "TRIGGER " + q(st.ObjName()); break;
    case TDbObject::dboFunction: object = "EXTERNAL FUNCTION " + q(st.ObjName()); break;
    case TDbObject::dboException: object = "EXCEPTION " + q(st.ObjName()); break;
    case TDbObject::dboIndex: object = "INDEX " + q(st.ObjName()); break;
    case TDbObject::dboDomain: object = "DOMAIN " + q(st.ObjName()); break;
    case TDbObject::dboGenerator: object = "SEQUENCE " + q(st.ObjName()); break;
    // Columns and parameters need two names: OwnName is the table or procedure, ObjName the member
    // inside it.
    case TDbObject::dboField: object = "COLUMN " + q(st.OwnName()) + "." + q(st.ObjName()); break;
    case TDbObject::dboParam: object = "PARAMETER " + q(st.OwnName()) + "." + q(st.ObjName()); break;
    case TDbObject::dboDatabase: object = "DATABASE"; break;
    case TDbObject::dboRole: object = "ROLE " + q(st.ObjName()); break;
    // The empty text is the signal on which ExecDescription reports an error instead of running
    // anything.
    default: return {};
  }
  // An empty description becomes the keyword NULL, which removes the comment on the server.
  return "COMMENT ON " + object + " IS " + (st.Description().empty() ? "NULL" : QuotedStr(st.Description()));
}

// Takes one of three ways: the statement's own text through ExecDDL, a COMMENT ON built here, or a
// direct update of the system tables. It needs fCurrent and a connection to be set beforehand.
bool TIBSQLExec::ExecDescription() {
  const TIBServerOptions& ib = IBServerOptions();
  const bool comment = ib.IBCompareOptions().UpdateDescriptionMode == TUpdateDescriptionType::udComment;
  // Firebird 3 and later refuse updates of their system tables.
  const TIBDatabaseOptions& facts = QORConnection()->IBServerOptions().IBDatabaseOptions();
  // Either sign is enough: on-disk structure 12, which came with Firebird 3, as known for the
  // connection, or the server version set in the executor's options.
  const bool systemTablesClosed =
      facts.ODSMajorVersion >= 12 || ib.SQLServerVersion >= TIBSQLServerVersionType::st_Firebird_30;
  if (comment) return ExecDDL();
  if (systemTablesClosed) {
    const std::string text = CommentOnText(*fCurrent);
    if (text.empty()) {
      DoErrorMessage("No description statement for " + fCurrent->Caption());
      return false;
    }
    TStatement commentSt(this);
    commentSt.SetText(text);
    // The temporary statement stands in as the current one while ExecDDL runs. The pointer must be
    // put back before this block ends, because commentSt is a local.
    TStatement* original = fCurrent;
    fCurrent = &commentSt;
    const bool ok = ExecDDL();
    fCurrent = original;
    // The failure was recorded on the temporary statement; it is copied so that the script's own
    // statement shows it.
    if (!ok) fCurrent->SetErrMsg(commentSt.ErrMsg());
    return ok;
  }
  bool result = true;
  TQORQuery& qry = Query();
  try {
    // Parameter parsing must be on before SetSQL below, or the markers would not be replaced. The
    // description then travels as a value and needs no quoting.
    qry.SetParamCheck(true);
    if (!QORConnection()->InTransaction()) QORConnection()->StartTransaction();
    qry.Params().Clear();
    const TStatement& st = *fCurrent;
    struct Target {
      const char* table;
      const char* keyColumn;
      const char* keyParam;
    };
    std::vector<std::string> sql;
    // Names and values for the markers. Each name added must occur in the SQL chosen below, since
    // ParamByName raises EDatabaseError for one it cannot find.
    std::vector<std::pair<std::string, std::string>> values{{"DESCRIPTION", st.Description()}};
    // Serves the object kinds whose system table is keyed by a single name column.
    auto single = [&](const char* aTable, const char* aColumn) {
      sql = {std::string("update ") + aTable, "set rdb$description = :DESCRIPTION",
             std::string("where ") + aColumn + " = :OBJNAME"};
      values.emplace_back("OBJNAME", st.ObjName());
    };
    switch (st.ObjType) {
      // Tables and views share one system table, so the same update fits both.
      case TDbObject::dboTable:
      case TDbObject::dboView:
        sql = {"update rdb$relations", "set rdb$description = :DESCRIPTION", "where Rdb$relation_name = :TBLNAME"};
        values.emplace_back("TBLNAME", st.ObjName());
        break;
      case TDbObject::dboProcedure: single("rdb$procedures", "Rdb$procedure_name"); break;
      case TDbObject::dboTrigger: single("rdb$triggers", "Rdb$trigger_name"); break;
      case TDbObject::dboFunction: single("rdb$functions", "Rdb$function_name"); break;
      case TDbObject::dboException: single("rdb$exceptions", "Rdb$exception_name"); break;
      case TDbObject::dboIndex: single("rdb$indices", "Rdb$index_name"); break;
      case TDbObject::dboDomain: single("rdb$fields", "Rdb$field_name"); break;
      case TDbObject::dboGenerator: single("Rdb$Generators", "Rdb$Generator_name"); break;
      case TDbObject::dboRole: single("rdb$Roles", "Rdb$Role_name"); break;
      case TDbObject::dboField:
        sql = {"update rdb$relation_fields", "set rdb$description = :DESCRIPTION",
               "where Rdb$relation_name = :TBLNAME", "and Rdb$field_name = :FLDNAME"};
        values.emplace_back("TBLNAME", st.OwnName());
        values.emplace_back("FLDNAME", st.ObjName());
        break;
      case TDbObject::dboParam:
        sql = {"update rdb$procedure_parameters", "set rdb$description = :DESCRIPTION",
               "where Rdb$procedure_name = :OBJNAME", "and Rdb$parameter_name = :FLDNAME"};
        values.emplace_back("OBJNAME", st.OwnName());
        values.emplace_back("FLDNAME", st.ObjName());
        break;
      // No WHERE clause and no further value: rdb$database holds a single row.
      case TDbObject::dboDatabase: sql = {"update rdb$database", "set rdb$description = :DESCRIPTION"}; break;
      // Thrown inside the try, so it ends as a reported error, a rollback and a false result, not
      // as an exception for the caller.
      default: throw EDatabaseError("No description statement for " + st.Caption());
    }
    qry.SetSQL(JoinLines(sql));
    for (const auto& [name, value] : values) qry.ParamByName(name).SetAsString(value);
    qry.ExecSQL();
    CommitRun();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    result = false;
    // A rollback can fail too, for instance on a lost connection; its own handler reports that as
    // a second message and lets the cleanup below still run.
    try {
      if (QORConnection()->InTransaction()) RollbackRun();
    } catch (const std::exception& e2) {
      DoErrorMessage(e2.what());
    }
  }
  qry.ClearSQL();
  qry.SetParamCheck(true);
  return result;
}

void TIBSQLExec::ExecuteStatement(TStatement* st) {
  if (!st) return;
  fCurrent = st;
  if (!QORConnection()) {
    DoErrorMessage(NoConnectionText());
    return;
  }
  // Kinds not listed return without touching the query or the transaction. A description is sent
  // here as its own text, not through ExecDescription.
  switch (st->Typ) {
    case TStatType::stStatement:
    case TStatType::stProcedure:
    case TStatType::stTrigger:
    case TStatType::stDescription:
    case TStatType::stInsert:
    case TStatType::stUpdate:
    case TStatType::stDelete:
    case TStatType::stExecuteBlock: break;
    default: return;
  }
  try {
    TQORQuery& q = Query();
    bool ok = true;
    try {
      q.Close();
      q.ClearSQL();
      // Must precede SetSQL: with parsing on, a :NAME variable in a procedure or trigger body
      // would be taken for a parameter marker and replaced.
      q.SetParamCheck(false);
      q.SetSQL(JoinLines(st->Text()));
      DoLogNextLine("< Exec SQL >: " + st->Caption());
      q.ExecSQL();
      q.SetParamCheck(true);
      q.Close();
      q.ClearSQL();
      // Reached only when ExecSQL raised nothing, so a failed statement stays enabled.
      st->Disabled = true;
    } catch (const std::exception& e) {
      // The failure is noted and handled here rather than in the outer handler, so that control
      // still reaches the rollback and the new transaction below.
      ok = false;
      DoErrorMessage(e.what());
      q.Close();
      q.ClearSQL();
      q.SetParamCheck(true);
    }
    if (ok)
      CommitRun();
    else
      RollbackRun();
    // The connection is left with an open transaction, as it was opened.
    if (QORConnection()->Connected()) QORConnection()->StartTransaction();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  // Runs after success and after a reported failure alike. The reference q has gone out of scope
  // by now, so nothing here still uses the query being released.
  fQuery.reset();
}

}  // namespace qor
