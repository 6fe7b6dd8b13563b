/*
 * Checks that a client library is found by trying file names in order, and that a library or
 * function that cannot be had is reported by name in an EDatabaseError.
 */
#include "access/qorClientLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "access/qorDBQuery.h"

namespace {

using qor::EDatabaseError;
using qor::TClientLibrary;

// Gives an empty string when the lookup succeeds, so a missing error fails the comparisons below.
std::string ErrorOf(TClientLibrary& aLib, const char* aFunction) {
  try {
    aLib.Function(aFunction);
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return {};
}

TEST(ClientLibrary, TheFirstFileThatLoadsServesAndAMissingPieceIsNamed) {
  // The files are tried in turn: the first is not there.
  TClientLibrary math("math library", {"libsorvane-no-such-library.so.9", "libm.so.6"});
  // The cast must match the C signature of cos, double(double), or the call is undefined.
  auto* cosine = reinterpret_cast<double (*)(double)>(math.Function("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(ErrorOf(math, "sorvane_no_such_function"), "The math library has no function sorvane_no_such_function");

  TClientLibrary missing("Foo client library", {"libsorvane-no-such-library.so.9"});
  const std::string error = ErrorOf(missing, "foo_open");
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(error.rfind("The Foo client library cannot be loaded: ", 0), 0u) << error;
  EXPECT_NE(error.find("libsorvane-no-such-library.so.9"), std::string::npos) << error;
  // A later call tries again, and fails the same way.
  EXPECT_EQ(ErrorOf(missing, "foo_open"), error);
}

}  // namespace
