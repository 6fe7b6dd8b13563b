// What sets each dialect apart, as one constant record per database type:
// every unit asks the record instead of testing the database type itself.
#pragma once

#include <memory>
#include <span>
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

// The key under which the model files an object of a dialect.
enum class TObjKeyForm : std::uint8_t {
  // The bare name: the dialect has no schemas.
  Name,
  // The name behind its schema.
  Schema,
  // The name behind its schema, an index's (and, with TriggerNamesPerTable
  // and ConstraintNamesPerTable, a trigger's and a constraint's) behind its
  // table as well: such names are unique within their table only.
  SchemaAndTable,
};

// How the whole-database script ends its routines and triggers: with the
// script's terminator; within one switch to the body terminator around the
// run of them; or each within a switch of its own.
enum class TScriptBodies : std::uint8_t { Terminated, OneSwitch, EachSwitched };

// How a dialect's SQL text quotes strings and names and marks comments,
// beside the common rules ('...' with '' inside, "..." a name, /* */ and --
// comments): what must be read apart when a text of one dialect is carried
// into another's script.
enum class TSqlTextRules : std::uint8_t {
  Standard,
  // Backslash escapes in '...' and "..." (a string too), `names`, # and
  // "-- " (a blank after the dashes) comments.
  MySQL,
  // E'...' with backslash escapes, $tag$...$tag$ strings, nested comments.
  PostgreSQL,
  // [names], nested comments.
  TransactSQL,
  // q'[...]' strings.
  Oracle,
  // % and // comments.
  SybaseASA,
};

// What stands before an object's name in the texts of a dialect.
enum class TNameQualifier : std::uint8_t {
  None,
  // The owner (a user) of a table, procedure or view, or the dialect's
  // default schema where the object has none; other kinds stand alone.
  Owner,
  // The schema of any object but a column, where the object has one.
  Schema,
};

// The words that follow PRIMARY KEY or UNIQUE by whether the key is
// clustered (each ends with a blank); empty where the dialect writes none.
struct TClusteredWords {
  std::string_view Clustered = {};
  std::string_view NonClustered = {};
};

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

  // ---- the values a type holds
  // FLOAT without a precision is the single-precision type (elsewhere it is
  // the double one): a DOUBLE made FLOAT loses digits.
  bool FloatIsSingle = false;
  // The fractional digits of seconds that a time or timestamp written
  // without a precision keeps; -1 where the model cannot tell.
  std::int8_t TimeFractionByDefault = -1;
  // The server gives the rows a table holds a value of the type's own for a
  // NOT NULL column added without a default, where others refuse it.
  bool FillsNewNotNullColumn = false;

  // ---- the client tool that runs the scripts
  // Null where no line of a script ends a batch by itself.
  TDialectSeparatorFunc SeparatorLine = nullptr;
  TDialectDynamicFunc DynamicStatement = nullptr;
  // A description (a procedure call) ends its batch: a CREATE that must
  // begin a batch may follow it.
  bool DescriptionEndsBatch = false;
  // The dynamic statement is a block that a line of its own ("/") runs.
  bool DynamicStatementIsBlock = false;

  // ---- the scripts' names
  // What continues a name in a script besides ASCII letters, digits and "_".
  std::string_view NameChars = "$";

  // ---- the type's own name
  // The short name its classes and files carry ("IB", "PG"); empty for the
  // types without a dialect of their own.
  std::string_view ShortName = {};

  // ---- server versions
  // The names of the versions a user chooses from, in the order of the
  // dialect's version type; empty where the type has none.
  std::span<const char* const> VersionNames = {};
  // The version (the ordinal of the version type) a new description gets,
  // and the one an alias file written before versions were kept stands for.
  int DefaultVersion = 0;
  int OldAliasVersion = 0;

  // ---- connections
  // The kind a connection to the type's servers is made of unless chosen;
  // InterBase/Firebird's may be changed at start-up (DefaultIBConnectionType).
  TconnectionType DefaultConnection = TconnectionType::cnAbstract;

  // ---- how object names are qualified
  TObjKeyForm ObjKey = TObjKeyForm::Name;
  // Two tables may each have a trigger of one name (PostgreSQL).
  bool TriggerNamesPerTable = false;
  // Two tables may each have a constraint of one name (PostgreSQL).
  bool ConstraintNamesPerTable = false;
  TNameQualifier Qualifier = TNameQualifier::None;
  // The object tree shows the qualified name (ObjFullName) of an object
  // other than a column, or the owner before it (Qualifier Owner).
  bool CaptionQualified = false;

  // ---- script texts
  // What ends a statement of the texts a model writes (StatementTerminator).
  std::string_view StatementEnd = ";\r\n";
  // Comments of generated scripts are lines that begin so; empty where they
  // are block comments.
  std::string_view LineCommentPrefix = {};
  // A string literal escapes backslashes and control characters as well
  // (MySQL reads "\\" as an escape unless NO_BACKSLASH_ESCAPES).
  bool BackslashEscapes = false;
  // How its text quotes and comments (see TSqlTextRules).
  TSqlTextRules TextRules = TSqlTextRules::Standard;
  // A name written bare is folded to one letter case (upper, PostgreSQL
  // lower): such a name stands for its object in any letter case.
  bool BareNamesFold = false;
  // Its names are taken in any letter case: a conversion gives them the
  // target's usual one whatever the source behind them keeps (an OLE DB
  // source's "Betrag" becomes PostgreSQL's betrag), so a target's object of
  // that name in another case is the same object.
  bool NamesAnyCase = false;

  // ---- constraint texts (the dialects' own texts: qorComp_Ctr_<D>.cpp)
  TClusteredWords PrimaryKeyClustering = {};
  TClusteredWords UniqueClustering = {};
  // A foreign key names its referenced table's schema only where one was
  // read with it; elsewhere the constraint's own schema stands in.
  bool RefSchemaAsRead = false;
  // Column defaults are created before the keys as well, for the new NOT
  // NULL columns that need them; the whole-database script writes them
  // first too.
  bool DefaultConstraintsFirst = false;

  // ---- the dialect's server options
  // Sets a description's server version (the ordinal of the dialect's
  // version type, as aliases and profiles store it) in the dialect's own
  // server options record; null for the types without one.
  void (*SetServerVersion)(const TServerOptionsRefs& aRecords, int aVersion) = nullptr;
  // Sets a description's database character set there as well; null where
  // the server options keep none.
  void (*SetServerCharSet)(const TServerOptionsRefs& aRecords, const std::string& aCharSet) = nullptr;

  // ---- connecting: what a new description starts with, and which fields
  // a description of the type has
  // The login and port a new description starts with: the servers' own
  // installation defaults (port 0: the client's default).
  const char* DefaultUser = "";
  const char* DefaultPassword = "";
  int DefaultPort = 0;
  // The database is a file the server opens, named by its path.
  bool ConnectsByFileName = false;
  // A description names the database character set a connection asks for.
  bool HasCharSet = false;
  // A description names the client library the connection loads.
  bool HasClientLibrary = false;
  // Choosing the type for a description selects TCP/IP, the protocol its
  // servers are reached by.
  bool OverTcp = false;
  // A login may be the operating system's own (Windows authentication).
  bool OsLogin = false;
  // The server's own service backs up and restores a database.
  bool ServiceBackup = false;
  // Savepoints let one data statement be undone inside an open transaction.
  bool Savepoints = false;
  // The server commits the open transaction itself before a DDL statement.
  bool DDLCommitsTransaction = false;
  // DDL runs outside a transaction the run opens (autocommit).
  bool DDLOutsideTransaction = false;
  // The object tree's captions of the groups the type names its own way.
  const char* DomainGroupCaption = "Domains";
  const char* SequenceGroupCaption = "Generators";
  const char* RoleGroupCaption = "Roles";
  // Also the update statement tree's.
  const char* ProcedureGroupCaption = "Procedures";

  // ==== what the model's texts and passes ask (bodies in the whole-database
  // and update scripts, routines, grants, a description's server version)
  // ---- bodies in a script
  // The terminator the client tool is switched to for routine and trigger
  // bodies, which hold ";" of their own, and the lines that switch it and
  // switch it back (isql's SET TERM, mysql's DELIMITER, the DB2 command line
  // processor's --#SET TERMINATOR). BodyTerm empty: a body ends with the
  // statement terminator; BodyTermOn empty: the tool needs no switch (Oracle's
  // "/" on a line of its own ends a body).
  std::string_view BodyTerm = {};
  std::string_view BodyTermOn = {};
  std::string_view BodyTermOff = {};
  // What switches the client tool to a terminator of the script's choice,
  // followed by it (mysql's "DELIMITER "); empty where the tool knows no
  // other. A body that holds BodyTerm anywhere, in a literal or a comment,
  // is then ended by another (BodyTermFor), so that no reading of the body
  // ends it early.
  std::string_view BodyTermSwitch = {};
  // An update script's body is followed by the terminator's line right after
  // its text as held (trailing line breaks kept); else after the trimmed
  // text, on a line of its own.
  bool BodyEndAfterText = false;
  // How the whole-database script ends its routines and triggers.
  TScriptBodies WholeScriptBodies = TScriptBodies::Terminated;
  // The whole-database script writes a package's body apart from its
  // header, after the routines and triggers the body may call, with the
  // bodies' terminator (Firebird); elsewhere the body follows its header.
  bool PackageBodiesLater = false;
  // ---- routines
  // A new routine is created whole at once, in any order: the server looks
  // for what a body calls only when it runs.
  bool RoutinesAtOnce = false;
  // A routine's body cannot be emptied in place: a changed routine is
  // dropped and created anew with what depends on it, and none is emptied
  // before a drop.
  bool RoutineBodyKept = false;
  // ---- grants
  // The word before a role granted to a principal ("ROLE ": Sybase ASE's
  // GRANT ROLE); empty where the role's name stands alone.
  std::string_view RoleGrantWord = {};
  // ALL grants more than the five table privileges (INSERT, UPDATE, DELETE,
  // SELECT, REFERENCES): a grant of those five lists them.
  bool GrantAllIsWider = false;
  // ON names the kind of a routine, trigger, function, exception, sequence
  // or package granted on (a view is granted on as a table).
  bool GrantNamesObjectKind = false;
  // ---- server options
  // The server version a description names, read from the dialect's own
  // server options record (the ordinal of its version type); null for the
  // types without one.
  int (*ServerVersion)(const TServerOptionsRefs& aRecords) = nullptr;
  // ==== the script writer, the executor, the connections and the aliases
  // (what common/access, app/ and the parsers' linking ask of a dialect)
  // The statement that commits, as a written script ends it.
  std::string_view CommitStatement = "COMMIT WORK;";
  // A view's query on one line keeps the terminator on that line; elsewhere
  // a view's terminator always has a line of its own (a query may end in a
  // comment).
  bool OneLineViewTerminated = false;
  // The executor runs a script's SET lines (Oracle's ALTER SESSION); the
  // other dialects' SET lines are for the client tool alone.
  bool ExecutorRunsSet = false;
  // A failed statement spoils the whole open transaction, DDL included: a
  // savepoint before each DDL statement lets a failure undo only that one.
  bool FailureSpoilsTransaction = false;
  // The one-line query whose first value is the server's version text, and
  // what the text is shown behind; empty where the version is read otherwise.
  std::string_view ServerInfoQuery = {};
  std::string_view ServerInfoPrefix = {};
  // Why the multi-database connection kind cannot reach the type's servers
  // on this platform; empty: the kind's general text.
  std::string_view NoClientText = {};
  // The client library an alias file written before libraries were kept
  // stands for; empty where such files named none.
  const char* OldAliasClientLibrary = "";
  // A description may name its database by the service alone (kept as its
  // host), and is shown as the client tool's user/password@service.
  bool ConnectsByService = false;
  // The update statement tree's kind groups the type has beside the common
  // ones, and what it calls them: rules and defaults, external functions,
  // packages, sequences (no group where the caption is empty).
  const char* UpdDomainCaption = "Domains";
  const char* UpdSequenceCaption = "";
  bool UpdRulesAndDefaults = false;
  bool UpdFunctions = false;
  bool UpdPackages = false;
  // The window's script view reads "#" as a line comment and backslashes as
  // escapes in literals.
  bool HashComments = false;
  // What the parsers' linking passes put before a table's name to find it in
  // the model.
  TNameQualifier LinkQualifier = TNameQualifier::None;
};

class TCustomExtract;
class TCustomDBExtract;
class TCustomSQLParser;

// What a dialect makes above the model: each slot is filled at start-up by
// the layer that owns the class (the model only declares it, as it names no
// class of the layers above). Null where the type has none.
struct TDialectFactories {
  // The reader of the dialect's scripts for an extractor
  // (InstallDialectParsers, parsers/qorDialectParsers.h).
  std::unique_ptr<TCustomSQLParser> (*NewParser)(TCustomExtract* aExtractor) = nullptr;
  // A live extractor that reads on a connection of its own, apart from the
  // one every live side shares (InstallDialectExtracts,
  // extract/qorDialectExtracts.h): only the servers whose master is read on
  // a thread of its own while the target is read have one.
  std::unique_ptr<TCustomDBExtract> (*NewAsideDBExtract)() = nullptr;
};

// The factories registered for a type, and the record a layer fills in.
const TDialectFactories& DialectFactories(TDatabaseType aType);
TDialectFactories& DialectFactoriesToRegister(TDatabaseType aType);

// The record of a database type; the types without a dialect of their own
// share a neutral record (";", names compared with case, never quoted).
// The terminator that ends aBody in a script: the dialect's BodyTerm, or,
// where the body holds it and the tool can switch, one the body does not hold.
inline std::string BodyTermFor(const TDialectTraits& aDialect, std::string_view aBody) {
  std::string term(aDialect.BodyTerm);
  if (aDialect.BodyTermSwitch.empty() || aBody.find(term) == std::string_view::npos) return term;
  for (const std::string_view other : {"$$", ";;", "$;$"})
    if (aBody.find(other) == std::string_view::npos) return std::string(other);
  for (int n = 1;; ++n)
    if (term = "$" + std::to_string(n) + "$"; aBody.find(term) == std::string_view::npos) return term;
}

const TDialectTraits& DialectTraits(TDatabaseType aType);

// True when the name is one of a third-party tool's own objects.
bool IsToolObjectName(TDatabaseType aType, std::string_view aName);

// True when the schema comes with every database of the dialect.
bool IsBuiltInSchema(TDatabaseType aType, const std::string& aName, const std::string& aSysName);

}  // namespace qor
