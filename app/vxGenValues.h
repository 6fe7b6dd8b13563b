// The generator-values tool without its dialog: for every user table of an
// InterBase/Firebird database, the largest value of an ID column beside the
// current value of the generator a mask names after the table; in update
// mode each differing generator is set to the table's maximum. Values are
// 64-bit throughout, and every name reaches the server quoted where it must
// be, so that mixed-case and reserved names are the objects they name.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qor {

class TQORConnection;

struct TGenValueRow {
  std::int64_t No = 0;
  std::string TableName;
  std::int64_t MaxId = 0;
  std::int64_t GenVal = 0;
  std::int64_t RecCnt = 0;
};

struct TGenValuesOptions {
  std::string Mask = "%_ID";  // "%" stands for the table's name
  std::string IdField = "ID";
  bool Update = false;  // False: check only
};

struct TGenValuesHost {
  std::function<void(const std::string&)> Log;
  // The number of tables, before the first row.
  std::function<void(int)> TableCount;
  std::function<void(const TGenValueRow&)> Row;
};

// The generator a mask names for a table: its first "%" replaced by the
// table's name (later ones stay), or the mask itself without one.
std::string GeneratorNameFor(const std::string& aMask, const std::string& aTable);

// One run over the open connection aDb, ending with "< Process finished >"
// and, in update mode, the generators' new values committed. A failing
// statement raises (EDatabaseError) with the rows so far reported; aStop
// ends the run after the current table.
void RunGenValues(TQORConnection& aDb, const TGenValuesOptions& aOptions, const TGenValuesHost& aHost,
                  const std::atomic<bool>* aStop = nullptr);

// Deletes every row of the table aTable (its name as the catalog holds it)
// and commits; a failure raises with the transaction committed all the same.
void EmptyGenTable(TQORConnection& aDb, const std::string& aTable);

}  // namespace qor
