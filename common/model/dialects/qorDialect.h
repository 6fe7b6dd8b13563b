// What sets each dialect apart, as one constant record per database type:
// every unit asks the record instead of testing the database type itself.
#pragma once

#include <string>
#include <string_view>

#include "model/base/qorDBOptions.h"
#include "model/base/qorTypes.h"

namespace qor {

// The quoting routine of a dialect. The server version and SQL dialect
// matter only for InterBase/Firebird.
using TDialectQuoteFunc = std::string (*)(std::string_view aIdent, TIBSQLServerVersionType aServerVersion,
                                          TIBSQLDialectType aSQLDialect);

// True when the name is written as it is, decided without the quoting
// routine: what most names of a script are. False says nothing.
using TDialectBareFunc = bool (*)(std::string_view aIdent, TIBSQLServerVersionType aServerVersion,
                                  TIBSQLDialectType aSQLDialect);

// How long a name may be on a dialect's servers.
struct TNameLimit {
  // The most a name holds, in bytes of its UTF-8 or in characters; 0 where
  // no limit is known.
  std::uint16_t Length = 0;
  bool InCharacters = false;
};

// What a server does with a name beyond its limit.
enum class TLongNameRule : std::uint8_t {
  // The statement is refused, wherever the name stands.
  Refused,
  // The statement is refused where the name names an object (a table, a
  // column, an index, a constraint, a routine); an alias may be longer.
  RefusedForObjects,
  // The name is cut to the limit as the statement is read, on a character
  // boundary, and the object lives under the cut name.
  Truncated,
};
// A line that ends a batch for the client tool of the dialect's scripts
// (aBody: inside a routine's body); and a statement holding such a line
// written as the dialect's dynamic SQL, which holds none and runs the same
// text (qorResWords.h).
using TDialectSeparatorFunc = bool (*)(std::string_view aLine, bool aBody);
using TDialectDynamicFunc = std::string (*)(std::string_view aStatement);

struct TDialectTraits {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The statement terminator of generated scripts: the T-SQL batch separator
  // "go" on a line of its own, or ";".
  std::string_view Terminator = ";";
  // MS SQL Server and Sybase ASE speak one language (Transact-SQL): batch
  // separators, "dbo" as the default schema, blanks inside operators, the
  // same GRANT and DEFAULT forms.
  bool TransactSQL = false;
  // The server compares object names without case, so the model's lists do
  // too (schemas, operators, operator classes, conversions and events keep
  // the case-sensitive rule).
  bool NamesIgnoreCase = false;
  // Names are folded to upper case unless the server is set up
  // case-sensitive, and column names compare without case.
  bool FoldsNameCase = false;
  // The schema (owner) of a name written without one; empty when the
  // dialect has no default.
  std::string_view DefaultSchema = {};
  // The schema that every database has and no script creates or drops;
  // empty when none. MS SQL Server's system schemas are told by their names
  // being their own system names (SystemSchemasBuiltIn).
  std::string_view BuiltInSchema = {};
  bool SystemSchemasBuiltIn = false;
  // Names that begin so belong to a third-party tool's own tables in the
  // database, not to the user's structure; empty when the dialect has none.
  std::string_view ToolObjectPrefix = {};
  // How names are delimited in DDL; null where names are never delimited.
  TDialectQuoteFunc Quote = nullptr;
  // The quick test that spares the quoting routine (and the memo of its
  // results) for a bare name; null where the dialect has none.
  TDialectBareFunc Bare = nullptr;

  // ---- names beyond the server's limit
  // The limit of the dialect's servers; where it depends on the server
  // version, the least of the versions' limits, and VersionNameLimit gives
  // the limit of a version (the ordinal of the dialect's version type).
  TNameLimit NameLimit = {};
  TNameLimit (*VersionNameLimit)(int aVersion) = nullptr;
  TLongNameRule LongNames = TLongNameRule::Refused;
  // The server's own error for a refused name; "%s" stands for the name.
  std::string_view LongNameError = {};
  // The limit of a server version.
  TNameLimit NameLimitOf(int aVersion) const { return VersionNameLimit ? VersionNameLimit(aVersion) : NameLimit; }

  // ---- forms the dialect has
  // A changed routine is written again in place (ALTER or CREATE OR
  // REPLACE); without it the routine is dropped and created anew.
  bool RoutineAlterForm = true;
  // The server binds the calls of a routine when the routine is created:
  // routines are created whole in the order of what they call, never
  // emptied first, and one whose parameters change is dropped and created
  // anew (CREATE OR REPLACE keeps the signature).
  bool RoutinesWhole = false;
  // A trigger's body can be replaced in place, so a trigger can be emptied
  // and filled again instead of being dropped.
  bool TriggerAlterForm = false;
  // The whole-database script creates the model's rules and defaults
  // before the types and tables that name them and binds them after the
  // tables (the server binds by name, with a procedure call).
  bool WholeScriptBindsRules = false;
  // A table's CREATE TABLE holds its primary key, unique keys and indexes:
  // the whole-database script writes none of them again.
  bool TableHoldsKeys = false;

  // ---- the client tool that runs the scripts
  // Null where no line of a script ends a batch by itself.
  TDialectSeparatorFunc SeparatorLine = nullptr;
  TDialectDynamicFunc DynamicStatement = nullptr;
  // The dynamic statement is a block that a line of its own ("/") runs.
  bool DynamicStatementIsBlock = false;

  // ---- the scripts' names
  // What continues a name in a script besides ASCII letters, digits and "_".
  std::string_view NameChars = "$";
};

// The record of a database type; the types without a dialect of their own
// share a neutral record (";", names compared with case, never quoted).
const TDialectTraits& DialectTraits(TDatabaseType aType);

// True when the name is one of a third-party tool's own objects.
bool IsToolObjectName(TDatabaseType aType, std::string_view aName);

// True when the schema comes with every database of the dialect.
bool IsBuiltInSchema(TDatabaseType aType, const std::string& aName, const std::string& aSysName);

}  // namespace qor
