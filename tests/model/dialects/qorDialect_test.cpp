// The lookup of the dialects' traits records, each defined in a file of its
// own: a record listed out of the enumeration's order would answer for
// another type.
#include "model/dialects/qorDialect.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace qor;

TEST(DialectTraitsLookup, EveryTypeFindsItsOwnRecord) {
  for (std::size_t i = 1; i < EnumTraits<TDatabaseType>::Count; ++i) {
    const auto type = static_cast<TDatabaseType>(i);
    EXPECT_EQ(DialectTraits(type).Type, type) << i;
  }
  // A value outside the enumeration gets the neutral record.
  const auto outside = static_cast<TDatabaseType>(EnumTraits<TDatabaseType>::Count);
  EXPECT_EQ(DialectTraits(outside).Type, TDatabaseType::dbAbstract);
  EXPECT_EQ(DialectTraits(outside).Terminator, ";");
  EXPECT_EQ(DialectFactories(outside).NewParser, nullptr);
}
