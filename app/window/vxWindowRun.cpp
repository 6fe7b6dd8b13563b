// The interactive start: the application, the settings object and the main
// window, then the message loop until the window closes. This unit is the
// window module's entry; the program loads the module (vxWindowStart).
#include "window/vxWindowRun.h"

#include <QApplication>
#include <QMessageBox>

#include <clocale>

#include "window/IBDB_Frm.h"
#include "vxConfig.h"
#include "vxSettingsIni.h"

namespace qor {

int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  // The toolkit takes the user's whole locale, numbers too; but the number
  // texts we read (strtod) and a client library writes are a server's and a
  // script's, "1.5" wherever the user lives.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Sorvane");
  TIBDBForm form(SettingsIniFile(), qorConfig());
  form.show();
  // The window runs on the defaults then, and saves nothing over the file.
  if (const std::string error = SettingsIniFile().LoadError(); !error.empty())
    QMessageBox::warning(&form, "Sorvane", QString::fromStdString(error));
  return QApplication::exec();
}

}  // namespace qor

extern "C" __attribute__((visibility("default"))) int SorvaneRunWindow(int argc, char** argv) {
  return qor::RunWindow(argc, argv);
}
