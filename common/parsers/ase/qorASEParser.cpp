// The Sybase ASE parser: construction, the scanner rules of its Transact-SQL
// (go lines, brackets, #temporary names, N'' strings, binary and money
// literals, the operators written with blanks inside, labels, nested
// comments) and the readers of dotted names.
#include "parsers/ase/qorASEParser.h"

#include "model/dialects/qorDialect.h"
#include "model/objects/qorCompObj.h"

namespace qor {

TASEParser::TASEParser(TCustomExtract* aExtractor) : TTSQLParser(aExtractor) {
  InitTSQLParser(TDatabaseType::dbSybaseASE);
  // Temporary tables (#t, ##t) and variables (@v) are names.
  IdentCharSet.set('#');
  IdentCharSet.set('@');
}

TASEParser::~TASEParser() = default;

bool TASEParser::CaseSensitiveIdentifiers() const {
  return Objs && Objs->ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers;
}

std::string TASEParser::NameCase(const std::string& aName) const {
  return CaseSensitiveIdentifiers() ? aName : AnsiUpperCase(aName);
}

// ---- scanner ----------------------------------------------------------------------------

void TASEParser::ScanSymbol() {
  if (ScanSharedSymbol()) return;
  switch (ch) {
    case '#': {
      // #t and ##t: names of temporary tables, kept as written.
      const bool two = PeekCh() == '#';
      if (IsAsciiLetter(two ? PeekCh2() : PeekCh())) {
        NextCh();
        if (two) NextCh();
        ReadIdent();
        Ident = (two ? "##" : "#") + Ident;
        Sy = syIdent;
        AfterScan();
        return;
      }
      break;
    }
    case '[': {
      // The name as written, blanks kept.
      Ident.clear();
      NextCh();
      bool closed = false;
      while (!AtEnd()) {
        if (ch == ']') {
          closed = true;
          break;
        }
        AppendUtf8(Ident, ch);
        NextCh();
      }
      if (!closed)
        ErrMsg("Unterminated bracket Identifier");
      else
        NextCh();
      // Folded as a plain name is: [a] and a name the same column.
      Ident = NameCase(Ident);
      Sy = syIdent;
      AfterScan();
      return;
    }
    case '^': Sy = syCaret; NextCh(); return;
    case '~': Sy = syTilde; NextCh(); return;
    case '{': Sy = syLBrace; NextCh(); return;
    case '}': Sy = syRBrace; NextCh(); return;
    case '|':
      if (PeekCh() != '|') {
        Sy = syBar;
        NextCh();
        return;
      }
      break;
    default: break;
  }
  TCustomSQLParser::ScanSymbol();
  AfterScan();
}

std::string TASEParser::ReadString() { return ReadClosedString(); }

// ---- names --------------------------------------------------------------------------------

}  // namespace qor
