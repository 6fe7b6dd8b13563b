// InterBase/Firebird option statements: SET (terminator, dialect, names,
// generator values ...), CONNECT, CREATE DATABASE and INPUT.
#include <filesystem>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "parsers/ib/qorIBParser.h"
#include "model/base/qorMsg.h"

namespace qor {

// ---- SET -------------------------------------------------------------------------------

namespace {

// The SET statements of Firebird's SQL and of isql. isql takes a command
// shortened to four letters or more; a shorter or unknown word is no SET
// statement at all, and passing over it would read a cut script as whole.
bool IsKnownSetWord(const std::string& aWord) {
  static const char* const kWords[] = {
      "AUTODDL",    "BAIL",          "BIND",           "BLOB",          "BLOBDISPLAY",     "BLOBFILE",
      "COUNT",      "DECFLOAT",      "ECHO",           "EXEC_PATH_DISPLAY", "EXPLAIN",     "GENERATOR",
      "HEADING",    "KEEP_TRAN_PARAMS", "LIST",        "LOCAL_TIMEOUT", "MAXROWS",         "NAMES",
      "PER_TABLE_STATS", "PLAN",     "PLANONLY",       "ROLE",          "ROWCOUNT",        "SESSION",
      "SQL",        "SQLDA_DISPLAY", "STATEMENT",      "STATISTICS",    "STATS",           "TERM",
      "TIME",       "TRANSACTION",   "TRUSTED",        "WARNINGS",      "WNG"};
  if (aWord.empty()) return false;
  for (const char* known : kWords) {
    const std::string_view k(known);
    if (aWord == k || (aWord.size() >= 4 && k.starts_with(aWord))) return true;
  }
  return false;
}

}  // namespace

void TIbParser::ParseSetStatement() {
  NextSym();
  if (IsWord("AUTODDL")) {
    NextSym();
    if (Sy == syOn)
      AutoDDL = true;
    else if (IsWord("OFF"))
      AutoDDL = false;
    else
      ErrMsg("Missing: ON/OFF in \"SET AUTODDL...\"");
    NextSym();
    Report(TStatType::stSet, "", TDbObject::dboUnknown, TDbOperation::odbSet);
    Accept(syTerminator);
  } else if (IsWord("SQL")) {
    NextSym();
    MustBe("DIALECT");
    NextSym();
    if (Sy == syEqual) NextSym();
    Check(syIntegerValue);
    const std::string dialect = StrVal;
    if (TIBServerOptions* o = IBServerOptions(); o && Sy == syIntegerValue && IntVal >= 1 && IntVal <= 3)
      o->SQLDialect = static_cast<TIBSQLDialectType>(IntVal);
    // From the next symbol on, double-quoted text follows the new dialect.
    NextSym();
    Report(TStatType::stSqlDialect, dialect, TDbObject::dboUnknown, TDbOperation::odbSet);
    Check(syTerminator);
    NextSym();
  } else if (IsWord("BLOBFILE")) {
    NextCheck(syStringValue);
    const std::string file = StrVal;
    NextSym();
    Report(TStatType::stSetBlobFile, file, TDbObject::dboUnknown, TDbOperation::odbSet);
    Accept(syTerminator);
  } else if (IsWord("TERM")) {
    // The new terminator is the text after one run of blanks (or one
    // comment), up to a blank or the current terminator's first character;
    // it takes effect only after the current terminator has ended SET TERM.
    SkipComment();
    const std::string& current = TermStr();
    std::size_t pos = 0;
    const char32_t currentFirst = current.empty() ? 0 : NextCodePoint(current, pos);
    std::string term;
    while (!AtEnd() && !IsBlank(ch) && ch != currentFirst) {
      AppendUtf8(term, ch);
      NextCh();
    }
    NextCheck(syTerminator);
    NextSym();
    if (!term.empty()) SetTermStr(term);
  } else if (IsSymOrWord(syGenerator, "GENERATOR")) {
    NextCheck(syIdent);
    const std::string name = Ident;
    DoLogNextLine("Generator: " + name);
    NextCheck(syTo);
    NextSym();
    bool negative = false;
    if (Sy == syMinus || Sy == syPlus) {
      negative = Sy == syMinus;
      NextSym();
    }
    Check(syIntegerValue);
    if (Objs && Sy == syIntegerValue)
      if (TGnrData* generator = Objs->GetGenerator(name)) generator->Value = negative ? -IntVal : IntVal;
    NextSym();
    Report(TStatType::stStatement, name, TDbObject::dboGenerator, TDbOperation::odbAlter);
    Check(syTerminator);
    NextSym();
  } else if (IsSymOrWord(syNames, "NAMES")) {
    NextCheck(syIdent);
    const std::string charset = Ident;
    if (TIBServerOptions* o = IBServerOptions()) o->SetDBCharSet(charset);
    NextSym();
    Report(TStatType::stSetNames, charset, TDbObject::dboUnknown, TDbOperation::odbSet);
    Check(syTerminator);
    NextSym();
  } else if (IsSymOrWord(syStatistics, "STATISTICS")) {
    NextCheck(syIndex);
    NextCheck(syIdent);
    const std::string index = Ident;
    NextSym();
    Report(TStatType::stStatement, index, TDbObject::dboIndex, TDbOperation::odbSet);
    Check(syTerminator);
    NextSym();
  } else {
    const std::string word = Sy == syTerminator || Sy == syEOF ? std::string() : UpperCase(Ident);
    if (word.empty())
      ErrMsg("Missing: the option of the SET statement");
    else if (!IsKnownSetWord(word))
      ErrMsg("Unknown SET statement: SET " + word);
    SkipToTerminator();
    Report(TStatType::stSet, "", TDbObject::dboUnknown, TDbOperation::odbSet);
    SkipTerminator();
  }
}

// ---- CONNECT and CREATE DATABASE ---------------------------------------------------------------

void TIbParser::ParseDatabaseDecl(bool aCreate) {
  Check(syStringValue);
  const std::string database = StrVal;
  ConnectionOptions().DatabaseName = database;
  DoLogNextLine("Database connect: " + database);
  TIBServerOptions* o = IBServerOptions();
  do {
    NextSym();
    if (IsSymOrWord(syPageSize, "PAGE_SIZE")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      Check(syIntegerValue);
      if (o) o->IBDatabaseOptions().PageSize = IntVal;
    } else if (Sy == syDefault) {
      NextCheck(syChar);
      NextCheck(sySet);
      NextCheck(syIdent);
      if (o) o->SetDBCharSet(UpperCase(Ident));
    } else if (IsWord("COLLATION")) {
      NextCheck(syIdent);
    } else if (Sy == syUser) {
      NextCheck(syStringValue);
      ConnectionOptions().UserName = StrVal;
    } else if (Sy == syPassword || (IsWord("PASSWORD") && IsAboveFB25())) {
      NextCheck(syStringValue);
      ConnectionOptions().Password = StrVal;
    } else if (IsSymOrWord(syRole, "ROLE")) {
      NextCheck(syStringValue);
      ConnectionOptions().RoleName = StrVal;
    } else if (Sy == syTerminator) {
      Report(aCreate ? TStatType::stCreateDb : TStatType::stConnect, database, TDbObject::dboUnknown,
             TDbOperation::odbSet);
      break;
    } else {
      ErrMsg("Unknown token in DB-declaration.");
      // The rest of the declaration would only yield follow-up errors.
      SkipToTerminator();
      break;
    }
  } while (Sy != syTerminator && Sy != syEOF);
  NextSym();
}

// ---- INPUT ---------------------------------------------------------------------------------

std::string TIbParser::ResolveInputName(const std::string& aName) const {
  if (aName.empty() || aName.front() == '/') return aName;
  // A relative name is relative to the folder of the file that includes it.
  const std::string& parent = ScriptFileName();
  const std::size_t slash = parent.rfind('/');
  return slash == std::string::npos ? aName : parent.substr(0, slash + 1) + aName;
}

void TIbParser::ParseInput() {
  MustBe("INPUT");
  NextCheck(syStringValue);
  const std::string name = Sy == syStringValue ? StrVal : std::string();
  // Only a parser with a child reads the file; a missing one is reported at
  // the INPUT statement.
  std::string path;
  if (!name.empty() && fCldParser) {
    path = ResolveInputName(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      ErrMsg("Cannot open file: " + path);
      path.clear();
    }
  }
  NextSym();
  SkipTerminator();
  if (path.empty()) return;
  TIbParser& child = *fCldParser;
  // The nested file belongs to this run: its messages are recorded here
  // under its own name, and only the run's first error is announced.
  child.MsgManager()->Clear();
  child.OnErrorMessage = [this](TObject*, const std::string& aText) {
    if (!fMsgMngr->IsErr()) DoErrorMessage(aText);
  };
  child.OnLogNextLine = OnLogNextLine;
  child.OnDebugMessage = OnDebugMessage;
  child.UpdateProgress = false;
  // Within one run the nested file starts with the terminator in force at
  // its INPUT, as the interactive tool reads it.
  child.SetTermStr(TermStr());
  child.SetScriptFileName(path);
  child.ParseFile(path, Objs);
  fMsgMngr->CopyFrom(child.MsgManager());
  child.MsgManager()->Clear();
}

}  // namespace qor
