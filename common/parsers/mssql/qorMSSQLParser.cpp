// The MS SQL Server parser: construction, the scanner rules of T-SQL (GO
// lines, brackets, N'' strings, binary and money literals, compound
// operators, nested comments) and the readers of dotted names.
#include "parsers/mssql/qorMSSQLParser.h"

#include "model/objects/qorCompObj.h"
#include "model/dialects/qorDialect.h"

namespace qor {

TMSSQLParser::TMSSQLParser(TCustomExtract* aExtractor) : TTSQLParser(aExtractor) {
  InitTSQLParser(TDatabaseType::dbMSSQL);
}

TMSSQLParser::~TMSSQLParser() = default;

// ---- names in the model's case -----------------------------------------------------

bool TMSSQLParser::CaseSensitiveIdentifiers() const {
  return Objs && Objs->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

std::string TMSSQLParser::NameCase(const std::string& aName) const {
  return DialectTraits(DatabaseType()).FoldsNameCase && !CaseSensitiveIdentifiers() ? AnsiUpperCase(aName) : aName;
}

void TMSSQLParser::ShowsVersion(TMSSQLServerVersionType aVersion) {
  // A script is read as the newest server its syntax shows, so that what
  // that server keeps (descriptions by schema, MAX lengths) is compared.
  if (Objs && ParsedObj == nullptr && Objs->MSSQLServerOptions().SQLServerVersion < aVersion)
    Objs->MSSQLServerOptions().SQLServerVersion = aVersion;
}

TMSSQLServerVersionType TMSSQLParser::ServerVersion() const {
  return Objs ? Objs->MSSQLServerOptions().SQLServerVersion : TMSSQLServerVersionType::st_MSSQL2000;
}

bool TMSSQLParser::IsAssignOp() const {
  // The compound assignments of SQL Server 2008 are read whatever the
  // version: a script is read with the syntax of every version.
  return Sy == syEqual || Sy == syPlusAssign || Sy == syMinusAssign || Sy == syStarEqual || Sy == syDivAssign || Sy == syModAssign;
}

// ---- scanner ----------------------------------------------------------------------------

bool TMSSQLParser::IsGoLine() { return GoLineAt(ix - 3); }

std::string TMSSQLParser::ReadToGo() {
  std::string text;
  while (!AtEnd()) {
    AppendUtf8(text, ch);
    if (GoLineAt(ix)) break;
    NextCh();
  }
  NextCh();
  return text;
}

std::string TMSSQLParser::ReadString() { return ReadClosedString(); }

void TMSSQLParser::ScanSymbol() {
  if (ScanSharedSymbol()) return;
  switch (ch) {
    case '#':
      if (IsIdentChar(PeekCh())) {
        NextCh();
        ReadIdent();
        Ident = "#" + Ident;
        Sy = syIdent;
        AfterScan();
        return;
      }
      break;
    case '%': case '&': case '+': case '-': case '/': case '^': case '|':
      if (PeekCh() == '=') {
        switch (ch) {
          case '%': Sy = syModAssign; break;
          case '&': Sy = syAndAssign; break;
          case '+': Sy = syPlusAssign; break;
          case '-': Sy = syMinusAssign; break;
          case '/': Sy = syDivAssign; break;
          case '^': Sy = syXorAssign; break;
          default: Sy = syOrAssign; break;
        }
        NextCh();
        NextCh();
        return;
      }
      if (ch == '^') {
        Sy = syCaret;
        NextCh();
        return;
      }
      if (ch == '|' && PeekCh() != '|') {
        Sy = syBar;
        NextCh();
        return;
      }
      break;
    case '[': {
      // The name as written, blanks and case kept. SQL Server doubles a
      // closing bracket inside the name ("[a]]b]" is a]b), and so do the
      // scripts it generates.
      Ident.clear();
      const std::int32_t from = ix - 1, line = Line;
      const bool breaksChanged = QuotedBreaksChanged();
      NextCh();
      bool closed = false;
      while (!AtEnd()) {
        if (ch == '\r' && breaksChanged && PeekCh() == '\n') {
          TakeQuotedBreak(Ident);
          NextCh();
          continue;
        }
        if (ch == ']') {
          if (PeekCh() == ']' && ix <= BufLength()) {
            Ident.push_back(']');
            NextCh();
            NextCh();
            continue;
          }
          closed = true;
          break;
        }
        AppendUtf8(Ident, ch);
        NextCh();
      }
      if (breaksChanged) NoteQuotedText(from, line);
      if (!closed)
        ErrMsg("Unterminated bracket Identifier");
      else
        NextCh();
      Sy = syIdent;
      AfterScan();
      return;
    }
    case '{':
      Sy = syLBrace;
      NextCh();
      AfterScan();
      return;
    case '}':
      Sy = syRBrace;
      NextCh();
      AfterScan();
      return;
    case '~':
      Sy = syTilde;
      NextCh();
      return;
    default: break;
  }
  TCustomSQLParser::ScanSymbol();
}

bool TMSSQLParser::SkipComment() {
  if (ch == ':' && IsAsciiLetter(PeekCh())) {
    // A sqlcmd command at the start of a line (:setvar, :on error exit), as
    // publishing tools write them, is no T-SQL: passed over like a comment.
    const std::int32_t at = ix - 2;  // 0-based index of ch
    if (at == 0 || (at > 0 && Buffer()[static_cast<std::size_t>(at - 1)] == '\n')) {
      Comment.clear();
      while (!AtEnd() && ch != '\r' && ch != '\n') {
        AppendUtf8(Comment, ch);
        NextCh();
      }
      return true;
    }
  }
  return TCustomSQLParser::SkipComment();
}

// ---- names --------------------------------------------------------------------------------

}  // namespace qor
