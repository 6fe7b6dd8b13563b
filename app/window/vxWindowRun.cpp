// The interactive start: the application, the settings object and the main
// window, then the message loop until the window closes.
#include "vxWindowRun.h"

#include <cstdlib>

#include <QApplication>

#include "IBDB_Frm.h"
#include "vxConfig.h"
#include "vxSettingsIni.h"

namespace qor {

bool WindowDisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Sorvane");
  TIBDBForm form(SettingsIniFile(), qorConfig());
  form.show();
  return QApplication::exec();
}

}  // namespace qor
