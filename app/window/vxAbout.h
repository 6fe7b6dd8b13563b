// The about dialog, and the program's version and file date that it and
// the main window's caption show.
#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace qor {

// The program's version, built in; empty when none was built in.
std::string GetProgramVersion();
// The program file's last-modified time "dd/mm/yyyy hh:mm:ss"; empty when
// it cannot be read.
std::string GetProgramDate();
// "v. " + version + three blanks + date.
std::string AboutVersionLine(const std::string& aVersion, const std::string& aDate);

class TAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutDlg(QWidget* aParent = nullptr);

  QLabel* LabelVer = nullptr;
  QLabel* LabelCr = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* OkBtn = nullptr;
};

}  // namespace qor
