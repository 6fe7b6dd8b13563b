// What the table-data comparison must know of a database type's own SQL:
// how its rows come in the order the walk compares keys, how it removes one
// of several equal rows, how it writes binary values, Booleans and dates,
// and how its catalog spells a table's name. One record per type, looked up
// once where a side's connection is known, in place of a switch per fact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

class TCmpTableOptions;
class TQORQuery;
class TTableDataComparer;

// Takes one statement of a script's head and its kind.
using TTdcAddStatement = std::function<void(const std::string& aText, TStatType aType)>;

// The catalog readers of the database types: each fills a side's column
// list (and, where the catalog tells it, the key that identifies a row) of
// the table named, and reports a table that is missing.
struct TTdcCatalog {
  static bool InterBase(TCmpTableOptions& o, TQORQuery& q);
  static bool SybaseASA(TCmpTableOptions& o, TQORQuery& q);
  static bool MySQL(TCmpTableOptions& o, TQORQuery& q);
  static bool MSSQL(TCmpTableOptions& o, TQORQuery& q);
  static bool SybaseASE(TCmpTableOptions& o, TQORQuery& q);
  static bool Oracle(TCmpTableOptions& o, TQORQuery& q);
  static bool PostgreSQL(TCmpTableOptions& o, TQORQuery& q);
  static bool PervasiveSQL(TCmpTableOptions& o, TQORQuery& q);
  static bool DesktopFile(TCmpTableOptions& o, TQORQuery& q);
  static bool OLEDB(TCmpTableOptions& o, TQORQuery& q);
  // No catalog reachable (DB2): the list stays empty and preparation
  // reports it.
  static bool None(TCmpTableOptions& o, TQORQuery& q);

 private:
  static bool Missing(TCmpTableOptions& o, TQORQuery& q);
};

// How a catalog spells an unquoted name given by the user.
enum class TTdcNameFold : std::uint8_t {
  Upper,            // folded to upper case
  Lower,            // folded to lower case
  AsIs,             // searched as given (MySQL, OLE DB catalogs)
  UpperUnlessQuoted // upper case unless the name needs quotes (Firebird)
};

struct TTableDataDialect {
  // The ORDER BY term of a text key in byte order (of the upper-case text
  // when keys are compared without case); empty: the server's order holds.
  std::string (*TextKeyOrder)(const std::string& aQuoted, bool aIgnoreCase) = nullptr;
  // The ORDER BY term putting NULL keys last, from the key's own term.
  std::string (*NullsLast)(const std::string& aQuoted, const std::string& aTerm) = nullptr;
  // A DELETE of one row of several equal ones.
  std::string (*DeleteOneRow)(const std::string& aTable, const std::string& aCondition) = nullptr;
  // A binary literal of hex digits.
  std::string (*BinaryLiteral)(const std::string& aHex) = nullptr;
  // Reads the table's columns from the catalog.
  bool (*ReadCatalog)(TCmpTableOptions& o, TQORQuery& q) = nullptr;
  // The statements an update script opens with before its rows (character
  // set, session settings, the database to connect to); none by default.
  void (*ScriptHeader)(const TTableDataComparer& c, const TTdcAddStatement& aAdd) = nullptr;
  // The script options the head above answers: CONNECT (or USE), the
  // character set (SET NAMES) and SET SQL DIALECT; the others it ignores.
  bool HeadConnect = false, HeadCharSet = false, HeadDialect = false;
  // The literal of a character value; empty: the dialect's quoted string.
  std::string (*TextLiteral)(const std::string& aText) = nullptr;
  // The condition's form of a single-precision float value (a FLOAT or
  // REAL column compared with a double never matches); null: the value.
  std::string (*SingleFloat)(const std::string& aValue) = nullptr;
  // A memo column (text, json, any type read as its text) as a condition
  // compares it; null: the quoted name.
  std::string (*MemoConditionColumn)(const std::string& aQuoted) = nullptr;
  // The literal of a floating-point -0, in a type that keeps its sign.
  std::string NegativeZero = "-0E0";
  // The longest statement the server's client takes (Firebird's isql: 64
  // KB): longer BLOB values are written in pieces, the first in the row's
  // statement and each further one appended by an UPDATE; 0: no limit.
  std::size_t StatementLimit = 0;
  // The rows a script's INSERT takes at most (1: a statement a row), and
  // the bytes of its text beyond which no further row joins it (a row
  // longer than that stands alone), under the client's and server's
  // limits of a statement.
  std::size_t ScriptInsertRows = 1;
  std::size_t ScriptInsertBytes = 0;
  // Statements that give a run's session what its values depend on, run
  // on each connection of the type before the rows are read and written at
  // the head of a script; and those that restore the session after a run.
  std::vector<std::string> SessionSetup, SessionReset;
  // The statement a script opens its transaction with (empty: the client
  // opens one by itself) and the one that ends it; none for a server
  // whose client commits each statement.
  std::string ScriptBegin, ScriptCommit;
  // Immediate mode runs in one transaction, rolled back at the first error.
  bool Transactions = false;
  // BLOB values can name a row in a condition (whole-row keys).
  bool BlobsInConditions = false;
  // The server may call keys of different bytes equal (a collation
  // without case, PAD SPACE): the walk pairs keys by their bytes, and the
  // DELETE of a target key goes before the INSERT of the master's.
  bool KeysEqualBeyondBytes = false;
  // The client fetches a whole result set at once: rows come through a
  // server-side cursor, a batch per FETCH.
  bool ServerCursor = false;
  // The walk compares text keys without case.
  bool KeysIgnoreCase = false;
  // Binary values are compared by size and bytes only, and an empty one is
  // written as NULL (the server keeps no empty binary value apart).
  bool BlobsAsBytes = false;
  // BLOB and memo values go to a side file named by SET BLOBFILE and are
  // read back through markers: only Firebird's isql knows that convention.
  // Elsewhere they are written inline as the target's literals, so that
  // the server's own client runs the script as written.
  bool BlobSideFile = false;
  // Dates are written year first; else day first (DD.MM.YYYY).
  bool IsoDates = false;
  // Boolean columns take TRUE/FALSE, not 1/0.
  bool BooleanWords = false;
  // A "schema.table" name names a table of that schema.
  bool SchemaQualifiedTable = false;
  TTdcNameFold NameFold = TTdcNameFold::Upper;
  // The catalog query listing the tables a user may compare, a line per
  // text (a query of each server of its own: the model's readers build
  // whole objects and are too heavy for a list); empty where there is none.
  std::vector<std::string> TableList;
  // The tables come from the source's own catalog (ODBC catalog functions,
  // libmdb), not from a query.
  bool SourceCatalog = false;
};

// The record of a database type; the types without facts of their own share
// the generic record.
const TTableDataDialect& TableDataDialect(TDatabaseType aType);

}  // namespace qor
