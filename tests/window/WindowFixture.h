// What the window tests share: a private settings file and data folder, a
// way to wait on the event loop, and the screenshot folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "BuildPaths.h"
#include "ProcessTempDir.h"
#include "vxConfig.h"
#include "vxSettingsIni.h"

namespace testutil {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    OpenStore();
  }
  void TearDown() override {
    config.reset();
    store.reset();
  }
  // (Re)reads the settings file, as a new start of the program does.
  void OpenStore() {
    config.reset();
    store = std::make_unique<qor::TIniSettings>(IniFile());
    config = std::make_unique<qor::tqorConfig>(store.get());
  }
  std::string IniFile() const { return dir + "/Sorvane.ini"; }

  testutil::TempDir tmp{"sorvane-window"};
  const std::string dir = tmp.Str();
  std::unique_ptr<qor::TIniSettings> store;
  std::unique_ptr<qor::tqorConfig> config;
};

// Runs the event loop until aDone holds or aMs milliseconds have passed.
inline bool WaitFor(const std::function<bool()>& aDone, int aMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!aDone()) {
    if (t.elapsed() > aMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Saves the widget's picture under the build folder's screenshots.
inline std::string SaveScreenshot(QWidget& aWidget, const std::string& aName) {
  const std::filesystem::path folder = testutil::BuildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / (aName + ".png")).string();
  aWidget.show();
  WaitFor([] { return false; }, 100);
  EXPECT_TRUE(aWidget.grab().save(QString::fromStdString(file))) << file;
  return file;
}

}  // namespace testutil
