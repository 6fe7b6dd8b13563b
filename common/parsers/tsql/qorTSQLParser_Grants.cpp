// The Transact-SQL reader's privilege list of GRANT, REVOKE and DENY and
// REVOKE's GRANT OPTION FOR: the privileges both servers grant are read
// here, the words one server alone grants by the dialect's
// ReadOwnPrivilege; each dialect reads the rest of its statements
// (qorASEParser_Objects.cpp, qorMSSQLParser_Calls.cpp).
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

// Reads the comma-separated privileges and, after the last one, an optional column list in
// parentheses, and returns the set with Sy on the first symbol behind them. A null aColumns means
// the columns are read and dropped; otherwise the vector is emptied first, even when no list
// follows. After an error the set still holds what was read before it.
template <class TDialect>
TGrantPrivilegeSet TTSQLParser<TDialect>::ReadPrivileges(std::vector<std::string>* aColumns) {
  TGrantPrivilegeSet set;
  for (;;) {
    bool read = true;
    // On true the shared NextSym below runs, so the dialect's reader has to leave the privilege's
    // last word current.
    if (Self().ReadOwnPrivilege(set)) {
      // A word only this server grants, read by the dialect.
    } else if (Sy == TDialect::syAll) {
      set.Clear();
      set.Insert(TGrantPrivilege::gntAll);
    } else if (Sy == TDialect::syInsert) {
      set.Insert(TGrantPrivilege::gntInsert);
    } else if (Sy == TDialect::syUpdate) {
      set.Insert(TGrantPrivilege::gntUpdate);
    } else if (Sy == TDialect::syDelete) {
      set.Insert(TGrantPrivilege::gntDelete);
    } else if (Sy == TDialect::sySelect) {
      set.Insert(TGrantPrivilege::gntSelect);
    } else if (Sy == TDialect::syExec) {
      set.Insert(TGrantPrivilege::gntExecute);
    } else if (Sy == TDialect::syReferences) {
      set.Insert(TGrantPrivilege::gntReferences);
    } else if (Sy == TDialect::syCreate) {
      // The object word decides the privilege and stays current here, like the single words above,
      // for the shared NextSym.
      NextSym();
      if (Sy == TDialect::syProc)
        set.Insert(TGrantPrivilege::gntCreateProcedure);
      else if (Sy == TDialect::syTable)
        set.Insert(TGrantPrivilege::gntCreateTable);
      else if (Sy == TDialect::syView)
        set.Insert(TGrantPrivilege::gntCreateView);
      else if (Sy == TDialect::syRule)
        set.Insert(TGrantPrivilege::gntCreateRule);
      else if (Sy == TDialect::syDefault)
        set.Insert(TGrantPrivilege::gntCreateDefault);
      else if (TDialect::kReading.GrantCreateFunction && Sy == TDialect::syFunction)
        set.Insert(TGrantPrivilege::gntCreateFunction);
      else
        read = false;
    } else {
      read = false;
    }
    if (read) {
      NextSym();
    } else {
      ErrMsg("Unknown GRANT statement (" + SymbolName(Sy) + ")");
      // Where unknown words are passed, GRANT FOO, SELECT ON t reports FOO and still inserts
      // gntSelect. ON, TO, FROM and a statement's end are never passed, as the caller goes on from
      // them.
      if constexpr (!TDialect::kReading.PassUnknownPrivilege) break;
      if (Sy != TDialect::syOn && Sy != TDialect::syTo && Sy != TDialect::syFrom && Sy != syTerminator && Sy != syEOF)
        NextSym();
    }
    if (Sy != syComma) break;
    NextSym();
  }
  // SELECT, ALL also ends as ALL alone, because ALL clears what was read before it.
  if (set.Size() == 1 && set.Contains(TGrantPrivilege::gntAll) && IsWord("PRIVILEGES")) NextSym();
  if (aColumns) aColumns->clear();
  if (Sy == syLParen) {
    NextSym();
    for (;;) {
      Check(syIdent);
      if constexpr (TDialect::kReading.PrivilegeColumnsAsNames) {
        // A symbol that is no name ends the list unread here; the other dialect passes it without
        // keeping it.
        if (Sy != syIdent) break;
        if (aColumns) aColumns->push_back(Self().NameCase(Ident));
      } else {
        if (aColumns && Sy == syIdent) aColumns->push_back(Ident);
      }
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  }
  return set;
}

// Runs before ReadPrivileges, whose shared branches know no GRANT word. Without GRANT nothing is
// read; with it Sy ends on the first privilege.
template <class TDialect>
void TTSQLParser<TDialect>::ReadGrantOptionFor() {
  if (Sy != TDialect::syGrant) return;
  NextCheck(TDialect::syOption);
  NextCheck(TDialect::syFor);
  NextSym();
}

template void TTSQLParser<TMSSQLParser>::ReadGrantOptionFor();
template void TTSQLParser<TASEParser>::ReadGrantOptionFor();
template TGrantPrivilegeSet TTSQLParser<TMSSQLParser>::ReadPrivileges(std::vector<std::string>*);
template TGrantPrivilegeSet TTSQLParser<TASEParser>::ReadPrivileges(std::vector<std::string>*);

}  // namespace qor
