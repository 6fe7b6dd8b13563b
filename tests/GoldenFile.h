// The expected files of the tests (tests/data/<dialect>/*.expected): a text
// the program wrote is compared byte for byte with its file, and
// SORVANE_WRITE_GOLDEN=1 in the environment rewrites the files from what the
// run wrote instead, for review in git. A missing file fails: a comparison
// with nothing would pass for an empty text, and a test that lost its file
// would check nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testutil {

// A file under the tests' data folder, by its path there ("mssql/update.expected").
inline std::string GoldenPath(const std::string& aName) { return std::string(SORVANE_TEST_DATA) + "/" + aName; }

// Whether this run rewrites the expected files.
inline bool RewritingGolden() {
  const char* value = std::getenv("SORVANE_WRITE_GOLDEN");
  return value && std::string(value) == "1";
}

// The text of an expected file; fails the test when the file is missing.
inline std::string GoldenText(const std::string& aName) {
  const std::string path = GoldenPath(aName);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no expected file " << path << " (SORVANE_WRITE_GOLDEN=1 writes it)";
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// aActual is the text of the expected file aName, byte for byte; with the
// rewrite switch on, the file becomes aActual.
inline void ExpectGolden(const std::string& aActual, const std::string& aName) {
  if (RewritingGolden()) {
    const std::string path = GoldenPath(aName);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << aActual;
  }
  EXPECT_EQ(aActual, GoldenText(aName)) << aName;
}

}  // namespace testutil
