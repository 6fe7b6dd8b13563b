// The general script executor: the statements it adds itself, the script
// text of its list and the steps of loading a script through a parser.
#include "access/qorSQL_Exec.h"

#include <string_view>

#include "model/objects/qorCompObj.h"
#include "model/dialects/qorDialect.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

namespace {

// Appends a text cut at every CR LF, one piece a line: a text that ends in
// CR LF therefore adds an empty last line.
void WriteText(TScriptLines& sList, std::string_view aText) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = aText.find("\r\n", start);
    if (pos == std::string_view::npos) {
      sList.Add(aText.substr(start));
      return;
    }
    sList.Add(aText.substr(start, pos - start));
    start = pos + 2;
  }
}

// The statement's text as a whole into aText: CR LF after every line, the
// last one included.
void WholeText(const TStatement& st, std::string& aText) {
  aText.clear();
  for (const std::string_view line : st.Text()) {
    aText += line;
    aText += "\r\n";
  }
}

// The text without the blanks and control characters at either end.
std::string_view TrimmedView(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return s;
}

// True when a line of aText (cut at CR LF, a lone CR or a lone LF) would end
// the batch for the client tool of the dialect.
// The place after the line break at aEnd (CR LF is one).
std::size_t AfterBreak(std::string_view aText, std::size_t aEnd) {
  return aText[aEnd] == '\r' && aEnd + 1 < aText.size() && aText[aEnd + 1] == '\n' ? aEnd + 2 : aEnd + 1;
}

bool HoldsSeparatorLine(std::string_view aText, TDialectSeparatorFunc aSeparator, bool aBody) {
  for (std::size_t start = 0;;) {
    const std::size_t end = aText.find_first_of("\r\n", start);
    if (aSeparator(aText.substr(start, end == std::string_view::npos ? end : end - start), aBody)) return true;
    if (end == std::string_view::npos) return false;
    start = AfterBreak(aText, end);
  }
}

// A comment whose lines would end the batch: each such line is made a line
// comment of its own, which ends nothing and runs nothing. A comment is no
// statement the tool runs: only the lines that end a body's text matter.
std::string MarkSeparatorLines(std::string_view aText, TDialectSeparatorFunc aSeparator) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t end = aText.find_first_of("\r\n", start);
    const std::string_view line = aText.substr(start, end == std::string_view::npos ? end : end - start);
    if (aSeparator(line, true)) out += "-- ";
    out.append(line);
    if (end == std::string_view::npos) return out;
    const std::size_t next = AfterBreak(aText, end);
    out.append(aText.substr(end, next - end));
    start = next;
  }
}

bool IsBodyStatement(TStatType aTyp) {
  return aTyp == TStatType::stProcedure || aTyp == TStatType::stTrigger || aTyp == TStatType::stPackage;
}

}  // namespace

TStatement* TSQLExec::AddComment(const std::string& Comment) {
  return Add(Comment, TStatType::stComment, "/*  */", TDbObject::dboUnknown, TDbOperation::odbComment);
}

void TSQLExec::AddReConnect() {
  // Only an InterBase/Firebird script has to reconnect (after a character-set
  // change and around dropped keys and tables).
  if (DatabaseType() != TDatabaseType::dbInterBase) return;
  if (IBServerOptions().IBCompareOptions().UseRECONNECT) {
    Add("RECONNECT", TStatType::stReconnect);
    return;
  }
  const std::string connect = IBServerOptions().ConnectDatabaseDef(ConnectionOptions());
  if (!connect.empty()) Add(connect, TStatType::stConnect);
}

void TSQLExec::Add_Commit() {
  // The caption is the statement without what ends it.
  const std::string_view text = DialectTraits(DatabaseType()).CommitStatement;
  const std::string caption(text.substr(0, text.find_first_of(";\r\n")));
  Add(std::string(text), TStatType::st_Commit, caption, TDbObject::dboUnknown, TDbOperation::odbCommit);
}

void TSQLExec::GetScript(std::vector<std::string>& sList, bool LineReNumber) {
  TScriptLines out(sList);
  WriteScript(out, LineReNumber);
}

void TSQLExec::WriteScript(TScriptLines& sList, bool LineReNumber) {
  WriteScriptHead(sList);
  // The COMMIT after each statement and the RECONNECT statement are
  // InterBase/Firebird's alone: the option is in its server options record,
  // and only its scripts reconnect (AddReConnect).
  const bool interBase = DatabaseType() == TDatabaseType::dbInterBase;
  const bool generateCommit = interBase && IBServerOptions().IBCompareOptions().GenerateCOMMIT;
  const std::string typeTerm = StatementTerminator(DatabaseType());
  const TDialectTraits& dialect = DialectTraits(DatabaseType());
  // The client tools that end a statement at the first ";" (isql, mysql, the
  // DB2 command line processor) read bodies between lines that change the
  // terminator.
  const bool termBlocks = !dialect.BodyTermOn.empty();
  // A body's end: the body terminator on a line of its own, right after the
  // text as held or after the trimmed text.
  const std::string bodyEnd = dialect.BodyTerm.empty() ? std::string()
                              : dialect.BodyEndAfterText
                                  ? std::string(dialect.BodyTerm) + "\r\n"
                                  : "\r\n" + std::string(dialect.BodyTerm) + "\r\n";
  Line = static_cast<std::int32_t>(sList.Count());
  bool inTermBlock = false;
  // Each statement's text is put together in these, reused from one to the next.
  std::string whole, joined;

  for (const auto& entry : StatSeq) {
    TStatement& st = *entry;
    if (LineReNumber) st.Line = static_cast<std::int32_t>(sList.Count());
    if (st.Disabled) continue;

    const bool body = IsBodyStatement(st.Typ);
    // The block of bodies stays open across comments between them.
    if (body && !inTermBlock) {
      inTermBlock = true;
      if (termBlocks) {
        sList.Add(dialect.BodyTermOn);
        sList.Add("");
        if (LineReNumber) st.Line = static_cast<std::int32_t>(sList.Count());
      }
    } else if (!body && st.Typ != TStatType::stComment && inTermBlock) {
      inTermBlock = false;
      if (termBlocks) {
        sList.Add(dialect.BodyTermOff);
        sList.Add("");
        if (LineReNumber) st.Line = static_cast<std::int32_t>(sList.Count());
      }
    }

    WholeText(st, whole);
    std::string_view trimmed = TrimmedView(whole);
    // A body, ended by the body's terminator on a line of its own.
    const bool bodyText = body || (st.Typ == TStatType::stStatement && st.ObjType == TDbObject::dboPackage &&
                                   st.Operation == TDbOperation::odbCreate);
    // A text and what follows it, written as one.
    auto writeWith = [&](std::string_view aText, std::string_view aTail) {
      joined.assign(aText);
      joined += aTail;
      WriteText(sList, joined);
    };
    // A literal, a quoted name or a comment can hold a line that the client
    // tool would take for the end of the batch: the statement is written as
    // dynamic SQL then, and a comment has the line marked. (Sybase ASA's
    // COMMIT is written with its own "go" line.)
    bool block = false;
    if (dialect.SeparatorLine && st.Typ != TStatType::st_Commit &&
        HoldsSeparatorLine(trimmed, dialect.SeparatorLine, bodyText || st.Typ == TStatType::stComment)) {
      if (st.Typ == TStatType::stComment) {
        whole = MarkSeparatorLines(trimmed, dialect.SeparatorLine);
      } else {
        whole = dialect.DynamicStatement(trimmed);
        block = dialect.DynamicStatementIsBlock;
      }
      whole += "\r\n";
      trimmed = TrimmedView(whole);
    }
    if (block) {
      writeWith(whole, "/\r\n");
    } else if (const std::string term = bodyText && termBlocks && inTermBlock && !dialect.BodyEndAfterText
                                            ? BodyTermFor(dialect, trimmed)
                                            : std::string();
               !term.empty() && term != dialect.BodyTerm) {
      // The body holds the block's terminator: it is ended by another.
      sList.Add(std::string(dialect.BodyTermSwitch) + term);
      sList.Add("");
      writeWith(trimmed, "\r\n" + term + "\r\n");
      sList.Add(dialect.BodyTermOn);
      sList.Add("");
    } else if (bodyText) {
      if (bodyEnd.empty())
        writeWith(trimmed, typeTerm);
      else
        writeWith(dialect.BodyEndAfterText ? std::string_view(whole) : trimmed, bodyEnd);
    } else if (st.Typ == TStatType::stDescription) {
      writeWith(trimmed, dialect.DescriptionEndsBatch ? std::string_view(typeTerm) : std::string_view(";\r\n"));
    } else if (st.ObjType == TDbObject::dboView) {
      // A view's query may end in a comment: its terminator gets a line of its own.
      if (dialect.OneLineViewTerminated && trimmed.find("\r\n") == std::string::npos) {
        writeWith(trimmed, typeTerm);
      } else {
        WriteText(sList, trimmed);
        WriteText(sList, typeTerm);
      }
    } else {
      switch (st.Typ) {
        case TStatType::stConnect:
        case TStatType::stCreateDb:
        case TStatType::stSet:
        case TStatType::stStatement:
        case TStatType::stSetNames:
        case TStatType::stCharSet:
        case TStatType::stSqlDialect: writeWith(trimmed, st.Term()); break;
        case TStatType::stReconnect:
          // isql, which runs the written script, knows no RECONNECT: a
          // COMMIT ends what the statements before it changed, as the
          // reconnect of our own executor (which runs the list) does.
          writeWith(interBase ? std::string_view("COMMIT WORK") : trimmed, typeTerm);
          break;
        case TStatType::stSetBlobFile:
        case TStatType::stInsert:
        case TStatType::stUpdate:
        case TStatType::stDelete: writeWith(trimmed, typeTerm); break;
        default: WriteText(sList, trimmed); break;
      }
    }

    if (generateCommit &&
        (st.Typ == TStatType::stStatement || st.Typ == TStatType::stProcedure || st.Typ == TStatType::stTrigger ||
         st.Typ == TStatType::stDescription || st.Typ == TStatType::stPackage))
      sList.Add(inTermBlock ? "COMMIT WORK ^" : "COMMIT WORK;");
  }

  if (inTermBlock && termBlocks) {
    sList.Add(dialect.BodyTermOff);
    sList.Add("");
  }
}

void TSQLExec::LoadScriptThrough(TCustomSQLParser& aParser, TCustomObjs& aScratch,
                                 const std::vector<std::string>& aScript) {
  StatSeq.clear();
  fCurrent = nullptr;
  fLoadErrors = 0;
  fMsgMngr->Clear();
  aParser.OnErrorMessage = OnErrorMessage;
  aParser.OnLogNextLine = OnLogNextLine;
  aParser.OnProgressUpdate = OnProgressUpdate;
  aParser.SetScriptFileName(fScriptFileName);
  aParser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                  TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                  TObject*& Statement) {
    Statement = Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, "");
  };
  DoLogNextLine("Loading script...");
  aParser.ParseScript(aScript, &aScratch);
  aParser.OnAddStatement = nullptr;
  ConnectionOptions().Assign(aParser.ConnectionOptions());
  fMsgMngr->CopyFrom(aParser.MsgManager());
  fLoadErrors = fMsgMngr->ErrCount();
}

void TSQLExec::LoadScriptThrough(TCustomSQLParser& aParser, const std::vector<std::string>& aScript) {
  TObjs scratch;
  scratch.SetDatabaseType(DatabaseType());
  LoadScriptThrough(aParser, scratch, aScript);
}

void TSQLExec::LogScriptLoadedCount() {
  DoLogNextLine("Script loaded: " + std::to_string(StatementsCount()) + " statements");
}


}  // namespace qor
