// A seeded generator of a large Firebird schema pair for the benchmarks: the
// same seed and size always give the same two scripts, byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace qor::bench {

struct TSchemaPair {
  std::string Master;  // the structure wanted
  std::string Target;  // the same with one table in ten changed
};

// N tables of 12 columns of the common types, with defaults and NOT NULL,
// a primary key, a foreign key to an earlier table and two indexes each,
// a view and a procedure every ten tables.
TSchemaPair GenerateFirebirdPair(int aTables, std::uint64_t aSeed);

}  // namespace qor::bench
