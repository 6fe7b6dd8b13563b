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

// The shapes where one object has thousands of links, for the scaling of
// the model's link and grant handling (N is the count of the shape's parts):
//   "wide"   one table of N columns of one domain and a view selecting all
//            of them (the target lacks the view and one column);
//   "grants" N small tables, each granted to one of a few users, with a
//            column privilege (the target lacks one grant in ten).
TSchemaPair GenerateShapePair(const std::string& aShape, int aCount);

}  // namespace qor::bench
