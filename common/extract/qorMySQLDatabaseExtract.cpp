// The MySQL live-database extractor: the run's steps and the readers of
// tables and views, routines and triggers.
#include "extract/qorMySQLDatabaseExtract.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "model/dialects/qorMySQLForms.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "parsers/mysql/qorMySQLParser.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// A catalog value without the blanks and control characters around it.
std::string Trimmed(TQORQuery& q, int aColumn) { return Trim(q.Fields()[aColumn].AsString()); }

// MySQL 5 and every server after it (MySQL 8, MariaDB 10 and 11).
bool IsMySQL5(const TCustomObjs& aModel) {
  return aModel.MySQLServerOptions().SQLServerVersion >= TMySQLServerVersionType::st_MySQL_5x;
}

}  // namespace

std::string MySQLBackQuoted(std::string_view aName) { return "`" + ReplaceAll(std::string(aName), "`", "``") + "`"; }

namespace {

// The end of the text quoted by aText[aAt] (a back-quoted name, or with
// aEscapes a literal, whose backslash takes the next character), past the
// doubled quotes inside.
std::size_t QuotedEnd(std::string_view aText, std::size_t aAt, bool aEscapes = false) {
  const char quote = aText[aAt];
  std::size_t end = aAt + 1;
  while (end < aText.size()) {
    if (aEscapes && aText[end] == '\\')
      end += 2;
    else if (aText[end] == quote && end + 1 < aText.size() && aText[end + 1] == quote)
      end += 2;
    else if (aText[end] == quote)
      return end + 1;
    else
      ++end;
  }
  return aText.size();
}

// Whether the qualifier of aLength at aAt names the database: of a column
// (`db`.`t`.`c`), or of a table where the server writes one (after FROM,
// JOIN or the parenthesis that opens a join). A table's alias may have the
// database's name: `alias`.`c` is kept.
bool QualifiesByDatabase(std::string_view aText, std::size_t aAt, std::size_t aLength) {
  const std::size_t name = aAt + aLength;
  if (name >= aText.size() || aText[name] != '`') return false;
  const std::size_t after = QuotedEnd(aText, name);
  if (after < aText.size() && aText[after] == '.') return true;
  std::size_t before = aAt;
  while (before > 0 && aText[before - 1] == ' ') --before;
  if (before > 0 && aText[before - 1] == '(') return true;
  std::size_t word = before;
  while (word > 0 && std::isalpha(static_cast<unsigned char>(aText[word - 1]))) --word;
  const std::string previous = UpperCase(std::string(aText.substr(word, before - word)));
  return previous == "FROM" || previous == "JOIN";
}

}  // namespace

std::string WithoutOwnDatabase(std::string_view aText, std::string_view aDatabase) {
  if (aDatabase.empty()) return std::string(aText);
  const std::string qualifier = MySQLBackQuoted(aDatabase) + ".";
  std::string out;
  out.reserve(aText.size());
  for (std::size_t at = 0; at < aText.size();) {
    const char c = aText[at];
    if (c == '\'' || c == '"') {
      // A literal, its escapes and doubled quotes inside, copied whole.
      const std::size_t end = QuotedEnd(aText, at, true);
      out.append(aText.substr(at, end - at));
      at = end;
    } else if (c == '`') {
      if (aText.compare(at, qualifier.size(), qualifier) == 0 && QualifiesByDatabase(aText, at, qualifier.size())) {
        at += qualifier.size();
        continue;
      }
      // Another name, its doubled back-quotes inside, copied whole.
      const std::size_t end = QuotedEnd(aText, at);
      out.append(aText.substr(at, end - at));
      at = end;
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

TMySQLDBExtract::TMySQLDBExtract() { fDatabaseType = TDatabaseType::dbMySQL; }

// The parser lets go of the extractor before the extractor goes.
TMySQLDBExtract::~TMySQLDBExtract() { fParser.reset(); }

void TMySQLDBExtract::NewParser() {
  fParser.reset();
  fParser = std::make_unique<TMySQLParser>(this);
  if (TCustomObjs* model = Model()) {
    fParser->SetObjs(model);
    fParser->MySQLServerOptions().Assign(model->MySQLServerOptions());
  }
  fParser->OnErrorMessage = fOnErrorMessage;
  fParser->OnLogNextLine = fOnLogNextLine;
}

void TMySQLDBExtract::SetDBStructure(TCustomDBStructure* Value) {
  TCustomDBExtract::SetDBStructure(Value);
  if (!Value) return;
  NewParser();
  fParser->UpdateProgress = false;
}

void TMySQLDBExtract::CopyServerOptionsToConnection() {
  TCustomDBExtract::CopyServerOptionsToConnection();
  if (TCustomObjs* model = Model()) QORConnection()->SetMySQLServerOptions(model->MySQLServerOptions());
}

void TMySQLDBExtract::ExtractAll() {
  NewParser();
  // While a text is parsed, its line feeds report the line reached.
  fParser->OnProgressUpdate = fOnProgressUpdate;

  CopyConnectionOptions();
  using C = TCmpObjType;
  // Indexes, keys and checks come with their tables' CREATE texts: their
  // steps only keep the progress figures of the other servers.
  const bool done = RunStep("Tables", C::coTable, [this] { ExtractTables(); }) && RunStep("Views", {}, {}) &&
                    RunStep("Generators", {}, {}) && RunStep("Domains", {}, {}) &&
                    RunStep("Procedures", C::coProcedure, [this] { ExtractRoutines(); }) &&
                    RunStep("Triggers", C::coTrigger, [this] { ExtractTriggers(); }) && RunStep("Indexes", {}, {}) &&
                    RunStep("Primary keys", {}, {}) && RunStep("Unique's", {}, {}) &&
                    RunStep("Foreign keys", {}, {}) && RunStep("Checks", {}, {});
  if (done) LinkDependencies();
  fParser.reset();
}

void TMySQLDBExtract::CopyConnectionOptions() {
  const TConnectionOptions& from = QORConnection()->ConnectionOptions();
  TConnectionOptions& to = Model()->ConnectionOptions();
  to.DatabaseName = from.DatabaseName;
  to.HostName = from.HostName;
  to.Port = from.Port;
  to.UserName = from.UserName;
  to.Password = from.Password;
}

void TMySQLDBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  TCustomObjs* model = Model();
  const bool caseSensitive = model->MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers;
  std::unique_ptr<TQORQuery> create = NewQuery();
  TQORQuery& q = Query();
  // MySQL 8 names the checks it names otherwise than MariaDB: the
  // connection found which the server is.
  model->MySQLServerOptions().MySQL8 = QORConnection()->MySQLServerOptions().MySQL8;
  model->MySQLServerOptions().MariaDB = QORConnection()->MySQLServerOptions().MariaDB;
  // The catalog says which rows are views, whatever their algorithm.
  SetQueryLines({"SHOW FULL TABLES"});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string serverName = q.Fields()[0].AsString();
    const std::string kind = Trimmed(q, 1);
    const bool isView = SameText(kind, "VIEW");
    // Sequences have no place in the model.
    if (!isView && !SameText(kind, "BASE TABLE") && !SameText(kind, "SYSTEM VERSIONED")) continue;
    std::unique_ptr<TDbObj> obj;
    if (isView)
      obj = std::make_unique<TViwData>(model);
    else
      obj = std::make_unique<TTblData>(model);
    obj->SetObjName(caseSensitive ? serverName : UpperCase(serverName));
    if (!AcceptDbObj(obj.get())) continue;

    // The name as the server spells it: a case-sensitive server knows no other.
    // Taken as one line of the query, whose line breaks stay as they are: a
    // text set whole is split into lines and joined with CR LF, which would
    // ask for another table when the name holds a line feed.
    create->AddSQL("SHOW CREATE TABLE " + MySQLBackQuoted(serverName));
    create->Open();
    std::string text = create->Eof() ? std::string() : create->Fields()[1].AsString();
    if (isView) text = WithoutOwnDatabase(text, QORConnection()->ConnectionOptions().DatabaseName);
    // A view's row names the session it was made in.
    TMySQLClientCharset charset;
    if (isView && !create->Eof() && create->Fields().Count() >= 4)
      charset = {Trim(create->Fields()[2].AsString()), Trim(create->Fields()[3].AsString())};
    obj->SetText(std::move(text));
    create->Close();
    create->ClearSQL();

    DoLogNextLine((isView ? "View: " : "Table: ") + obj->ObjName());
    fParser->ParseObjTxt(obj.get());
    if (auto* view = ObjAs<TViwData>(obj.get())) view->Charset = std::move(charset);
    model->AddObj(std::move(obj));
  }
  CloseQuery();
}

void TMySQLDBExtract::ExtractRoutines() {
  TCustomObjs* model = Model();
  if (!IsMySQL5(*model)) return;
  DoLogNextLine("Extracting procedures...");
  TQORQuery& q = Query();
  SetQueryLines({"SELECT r.ROUTINE_NAME, r.ROUTINE_NAME, r.ROUTINE_TYPE, r.DATA_TYPE, r.ROUTINE_BODY,",
                 "r.ROUTINE_DEFINITION, r.SQL_DATA_ACCESS, r.ROUTINE_COMMENT,", "r.SECURITY_TYPE, r.DEFINER, r.SQL_MODE",
                 "FROM information_schema.ROUTINES r", "WHERE r.ROUTINE_SCHEMA=:DB_NAME", "ORDER BY r.ROUTINE_NAME"});
  q.ParamByName("DB_NAME").SetAsString(QORConnection()->ConnectionOptions().DatabaseName);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto prc = std::make_unique<TPrcData>(model);
    prc->SetObjName(Trimmed(q, 0));
    prc->Func = Trimmed(q, 2) == "FUNCTION";
    const std::string access = Trimmed(q, 6);
    if (access == "READS SQL DATA")
      prc->MySqlOptions.Insert(TMySQLProcOptions::mpReadsSqlData);
    else if (access == "NO SQL")
      prc->MySqlOptions.Insert(TMySQLProcOptions::mpNoSql);
    else if (access == "CONTAINS SQL")
      prc->MySqlOptions.Insert(TMySQLProcOptions::mpContainsSql);
    prc->SetDescription(Trimmed(q, 7));
    prc->MySQLContext.Definer = MySQLDefinerOf(Trimmed(q, 9));
    prc->MySQLContext.SqlMode = MySQLSqlMode(Trimmed(q, 10));
    if (AcceptDbObj(prc.get())) model->AddObj(std::move(prc));
  }
  CloseQuery();

  // The database's own set and collation, which the server writes out on
  // a routine's text parameter and result where the text named none.
  std::string dbCharSet, dbCollation;
  SetQueryLines({"SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA",
                 "WHERE SCHEMA_NAME=:DB_NAME"});
  q.ParamByName("DB_NAME").SetAsString(QORConnection()->ConnectionOptions().DatabaseName);
  q.Open();
  if (!q.Eof()) {
    dbCharSet = Trimmed(q, 0);
    dbCollation = Trimmed(q, 1);
  }
  CloseQuery();

  // The routines read above, taken apart from the list: nothing parsed
  // below may change what is walked.
  std::vector<TPrcData*> routines;
  routines.reserve(static_cast<std::size_t>(model->Prc.Count()));
  for (const auto& entry : model->Prc)
    if (entry.Obj) routines.push_back(entry.Obj.get());
  for (TPrcData* prc : routines) {
    SetQueryLines({std::string(prc->Func ? "SHOW CREATE FUNCTION " : "SHOW CREATE PROCEDURE ") +
                   MySQLBackQuoted(prc->ObjName())});
    q.Open();
    // The server's text is one routine, read whole: nothing it holds ends it.
    // Its bytes are kept as the server gave them.
    prc->SetText(q.Eof() ? std::string() : Trim(q.Fields()[2].AsString()));
    if (!q.Eof() && q.Fields().Count() >= 5)
      prc->MySQLContext.Charset = {Trim(q.Fields()[3].AsString()), Trim(q.Fields()[4].AsString())};
    DoLogNextLine("Parse proc(func): " + prc->ObjName());
    fParser->ParseObjTxt(prc);
    CloseQuery();
    for (auto* list : {&prc->Params, &prc->Returns})
      for (const auto& entry : *list)
        if (entry.Obj) MySQLDatabaseDefaultAsNone(*entry.Obj, dbCharSet, dbCollation);
  }
}

void TMySQLDBExtract::ExtractTriggers() {
  TCustomObjs* model = Model();
  if (!IsMySQL5(*model)) return;
  DoLogNextLine("Extracting triggers...");
  TQORQuery& q = Query();
  SetQueryLines({"SHOW TRIGGERS"});
  q.Open();
  std::vector<std::unique_ptr<TTrgData>> triggers;
  for (; !q.Eof(); q.Next()) {
    auto trg = std::make_unique<TTrgData>(model);
    trg->SetObjName(Trimmed(q, 0));
    const std::string event = Trimmed(q, 1);
    // The trigger's type code as the parser gives it from a CREATE text:
    // odd before, even after; 1-2 insert, 3-4 update, 5-6 delete.
    int eventCode = 0;
    if (event == "INSERT") {
      trg->InsUpdDel.Insert(TInsUpdDelType::iudInsert);
      eventCode = 1;
    } else if (event == "UPDATE") {
      trg->InsUpdDel.Insert(TInsUpdDelType::iudUpdate);
      eventCode = 2;
    } else if (event == "DELETE") {
      trg->InsUpdDel.Insert(TInsUpdDelType::iudDelete);
      eventCode = 3;
    }
    trg->SetOwnName(Trimmed(q, 2));
    trg->SetBody(Trimmed(q, 3));
    const std::string timing = Trimmed(q, 4);
    if (timing == "BEFORE")
      trg->BefAft = TBefAftType::baBefore;
    else if (timing == "AFTER")
      trg->BefAft = TBefAftType::baAfter;
    trg->Typ = eventCode == 0 ? 0 : 2 * eventCode - 1 + (trg->BefAft == TBefAftType::baAfter ? 1 : 0);
    // The mode the trigger runs under and the user it runs as.
    trg->MySQLContext.SqlMode = MySQLSqlMode(Trimmed(q, 6));
    trg->MySQLContext.Definer = MySQLDefinerOf(Trimmed(q, 7));
    if (q.Fields().Count() >= 10) trg->MySQLContext.Charset = {Trimmed(q, 8), Trimmed(q, 9)};
    triggers.push_back(std::move(trg));
  }
  CloseQuery();
  for (auto& trg : triggers) {
    // The server keeps the statement that made the trigger as it was
    // spelt: its head is read from it, so that an update makes the
    // trigger with the same words. The definer stays the one listed.
    SetQueryLines({"SHOW CREATE TRIGGER " + MySQLBackQuoted(trg->ObjName())});
    q.Open();
    if (!q.Eof() && q.Fields().Count() >= 3) trg->SetText(Trim(q.Fields()[2].AsString()));
    CloseQuery();
    const std::string definer = trg->MySQLContext.Definer;
    DoLogNextLine("Parse trigger: " + trg->ObjName());
    fParser->ParseObjTxt(trg.get());
    trg->MySQLContext.Definer = definer;
    trg->SetText("");
    if (AcceptDbObj(trg.get())) model->AddObj(std::move(trg));
  }
}

void TMySQLDBExtract::LinkDependencies() {
  DoLogNextLine("Linking dependencies...");
  fParser->Link_Depend();
  MsgManager()->CopyFrom(fParser->MsgManager());
}

}  // namespace qor
