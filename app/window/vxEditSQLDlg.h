// "Edit SQL": a modal SQL editor over the lines of one statement.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QsciScintilla;

namespace qor {

class TEditSQLDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditSQLDlg(QWidget* aParent = nullptr);
  QsciScintilla* SynMemo = nullptr;
  void SetLines(const std::vector<std::string>& aLines);
  std::vector<std::string> Lines() const;
};

}  // namespace qor
