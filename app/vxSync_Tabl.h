// Copying the rows of InterBase/Firebird tables from a master database into
// a target database of the same structure. While the rows move, the
// target's foreign and primary keys are dropped and its table triggers are
// inactive; afterwards every key is made again from the definition read
// before it was dropped and every trigger made active again, whatever
// happened in between. The rows move in one transaction of the target,
// checked against the keys before it is committed: a failing step leaves
// the target's rows as they were. No Qt: the window runs it on a thread of
// its own over two connections it opened.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qor {

class TQORConnection;

// One key of the target as the catalog describes it, enough to make it again.
struct TSyncKey {
  std::string Name, Table, Index;
  bool Primary = false;  // else a foreign key
  bool Descending = false;
  std::vector<std::string> Columns;
  // Foreign keys: the referenced table and columns, and the rules.
  std::string RefTable;
  std::vector<std::string> RefColumns;
  std::string UpdateRule, DeleteRule;
  // The statement that makes the key again.
  std::string AddText(const TQORConnection& aDb) const;
};

class TTableSync {
 public:
  TTableSync(TQORConnection& aMaster, TQORConnection& aTarget) : fMaster(aMaster), fTarget(aTarget) {}

  // Stop at the first row that fails; without it, a failing row is
  // logged and the others still move (the whole move is then undone all
  // the same, so that no table is left half copied).
  bool BreakOnError = false;

  // The user tables (no views) of a database in name order, "RUZ$" tables
  // included: the dialog offers them all.
  static std::vector<std::string> ListTables(TQORConnection& aDb);

  // Sets every user generator of the target to the master's value, which
  // may exceed 32 bits. False when one was refused (the rest are skipped).
  bool SyncGenerators();

  // Empties the target tables and copies the master's rows into them, in
  // list order, with the keys dropped and the triggers inactive meanwhile
  // and made again after. True when every row moved and every key and
  // trigger came back.
  bool MoveTables(const std::vector<std::string>& aTables);

  // The whole database: the generators, then every user table but the
  // "RUZ$" ones of the third-party tool, through MoveTables.
  bool SyncData();

  // What the last MoveTables dropped, in the order it dropped them.
  const std::vector<TSyncKey>& Keys() const { return fKeys; }
  const std::vector<std::string>& Triggers() const { return fTriggers; }

 private:
  void ReadKeys();
  // The active triggers of these tables, check constraints' own left out.
  void ReadTriggers(const std::set<std::string>& aTables);
  // Drops the keys and deactivates the triggers; on a failure rolls back
  // and returns False with what it already committed in fDropped.
  bool DropKeys();
  // Copies one table inside the open target transaction; False when a row failed.
  bool CopyTable(const std::string& aTable);
  // Whether the rows now in the target keep every key; logs each breach.
  bool KeysHold(const std::vector<std::string>& aTables);
  // Makes again what was dropped; False when one could not be made.
  bool RestoreKeys();
  void ExecTarget(const std::string& aSQL);
  void Reconnect();

  TQORConnection& fMaster;
  TQORConnection& fTarget;
  std::vector<TSyncKey> fKeys;
  std::vector<std::string> fTriggers;
  // How many of fKeys and fTriggers are dropped (inactive) now.
  std::size_t fDroppedKeys = 0, fInactiveTriggers = 0;
};

}  // namespace qor
