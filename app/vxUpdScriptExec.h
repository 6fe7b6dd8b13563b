// The update page's executors without a display: choosing the executor of
// an alias's database type for a script loaded from a file, and running one
// statement of the current list against the alias chosen on the page.
#pragma once

#include <string>
#include <string_view>

namespace qor {

class TCustomSQLExec;
class TDatabaseData;
class TSQLExec;
class TStatement;
class TqorDataMod;

// Makes the executor of the alias's type the comparer's current one, with
// the alias's server version and connection; null (and the comparer left
// without an executor) for a type that has none.
TSQLExec* UseAliasExecutor(TqorDataMod& aDataMod, const TDatabaseData& aAlias);

// Points the comparer's current executor at the alias (connection and its
// options); null when the comparer has no executor that can run.
TSQLExec* AimExecutorAt(TqorDataMod& aDataMod, const TDatabaseData& aAlias);

// Connects, runs the statement (also a disabled one) and disconnects; a
// failure is kept in the statement's ErrMsg. False when it failed.
bool ExecuteOneStatement(TSQLExec& aExec, TStatement& aStatement);

// Whether a statement's text destroys data: DELETE, TRUNCATE, DROP TABLE,
// or an ALTER TABLE that drops a column (not a constraint, index, key or
// default). Comments, quoted names and strings are passed over.
bool DestroysData(std::string_view aText);
// The statements of the list that run (not disabled) and destroy data.
int DestructiveStatementCount(const TCustomSQLExec& aExec);
// Whether a statement's text takes rights away: REVOKE, DENY, or the drop of
// a role, user, login or group (also by a server's procedure).
bool TakesRightsAway(std::string_view aText);
// The statements of the list that run (not disabled) and take rights away.
int RightsTakingStatementCount(const TCustomSQLExec& aExec);

}  // namespace qor
