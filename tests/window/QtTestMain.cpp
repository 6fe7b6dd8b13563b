// The window tests' entry point: one application for every test, offscreen
// unless a platform is chosen, so that the tests (and their listing at
// build time) need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "access/qorClientLibrary.h"

namespace {

std::string ThreadName(const std::filesystem::path& aTask) {
  std::string name;
  std::getline(std::ifstream(aTask / "comm"), name);
  return name;
}

// Qt lets its threads (its thread pools', the painting's among them) go
// detached: they may still be ending once the application is gone, and
// the leak checker, which stops every thread at exit, crashes on a thread
// that ends under it. Qt names each of its threads; the engine's workers
// (joined at exit) and the client libraries' threads keep the process's
// name. Waits until none of Qt's is left, for a few seconds at most.
void AwaitQtThreadsEnd() {
  namespace fs = std::filesystem;
  const std::string own = ThreadName("/proc/self");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool qtLeft = false;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
      const std::string name = ThreadName(task.path());
      qtLeft |= !name.empty() && name != own;
    }
    if (!qtLeft || ec || std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int code = 0;
  {
    QApplication app(argc, argv);
    code = RUN_ALL_TESTS();
  }
  // The client libraries stop their threads once the application is gone
  // (a form may still close a connection as it goes), and the leak checker
  // looks at exit with no thread of Qt's left to end under it.
  AwaitQtThreadsEnd();
  qor::ShutdownClientLibraries();
  return code;
}
