// Dropping the constraints of one InterBase/Firebird database by kind:
// checks, then foreign keys, unique constraints, primary keys, so that no
// key goes while a foreign key still names it. No Qt: the window runs it
// on a thread of its own over a connection it opened.
#pragma once

#include <functional>
#include <string>

namespace qor {

class TQORConnection;
class TDatabaseData;

// The kinds the dialog ticks; all of them at the start.
struct TCtrDropKinds {
  bool Checks = true;
  bool ForeignKeys = true;
  bool Uniques = true;
  bool PrimaryKeys = true;
};

// Drops the ticked kinds on aDb, each constraint in its own transaction
// followed by a reconnect (the server keeps a table's metadata for the
// attachment that used it). A refused DROP is logged with the server's
// message and rolled back, and the next constraint follows; a failing
// listing or reconnect throws. TerminateFlag stops before each kind and
// after each constraint. aProgress gets (position, last position).
void DropConstraints(TQORConnection& aDb, const TCtrDropKinds& aKinds,
                     const std::function<void(int, int)>& aProgress = {});

// The whole command over an alias: connects aDb to it through the
// InterBase/Firebird client, drops, disconnects, and logs the end ("< Process
// finished! >", or the terminated line, clearing the flag). False when it
// could not connect or a listing failed (the reason is logged).
bool RunDropConstraints(TQORConnection& aDb, const TDatabaseData& aAlias, const TCtrDropKinds& aKinds,
                        const std::function<void(int, int)>& aProgress = {});

// Connects aDb to an InterBase/Firebird alias through the client library,
// in the database's own character set when it has one. On success logs
// aSide + "database: " + name + " connected... Ok.". False with aError set
// when it could not.
bool ConnectFirebirdAlias(TQORConnection& aDb, const TDatabaseData& aAlias, const std::string& aSide,
                          std::string& aError);

// The name as InterBase/Firebird DDL of aDb's server and dialect writes it.
std::string QuoteIBName(const TQORConnection& aDb, const std::string& aName);

}  // namespace qor
