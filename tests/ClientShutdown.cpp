// Linked into every test program but the window's (whose entry point does
// the same once the application is gone) that may load a database client
// library: once the last test has ended, the libraries that run threads of
// their own (the Firebird client's, the embedded engine's) stop them, so
// that no thread is running while the process ends and the leak checker
// stops every thread to look (a thread that goes away under it crashes its
// tracer).
#include <gtest/gtest.h>

#include "access/qorClientLibrary.h"

namespace {

class TClientShutdown : public ::testing::Environment {
 public:
  void TearDown() override { qor::ShutdownClientLibraries(); }
};

// GoogleTest owns the environments it is given.
[[maybe_unused]] ::testing::Environment* const gClientShutdown =
    ::testing::AddGlobalTestEnvironment(new TClientShutdown);

}  // namespace
