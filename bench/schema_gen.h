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

// The same tables, views and changes written as a dialect's own tool writes
// a schema: "ib" (isql, as GenerateFirebirdPair), "pg" (pg_dump -s: owners,
// comments and grants of every table and view, keys and indexes after all
// tables, a function every ten tables), "mysql" (mariadb-dump -d: views
// stood in for by placeholders first), "mssql" (the server's script
// generator, GO batches), "oracle", "asa" (a reload script) and "db2"
// (db2look). Empty for an unknown dialect.
TSchemaPair GenerateDialectPair(const std::string& aDialect, int aTables, std::uint64_t aSeed);

// The shapes where one object has thousands of links, for the scaling of
// the model's link and grant handling (N is the count of the shape's parts):
//   "wide"   one table of N columns of one domain and a view selecting all
//            of them (the target lacks the view and one column);
//   "grants" N small tables, each granted to one of a few users, with a
//            column privilege (the target lacks one grant in ten).
TSchemaPair GenerateShapePair(const std::string& aShape, int aCount);

}  // namespace qor::bench
