// The message viewer: the messages of a message manager (parse errors and
// warnings with file, line and position, messages about objects, plain
// messages) in a list, and above it the text of the file or object the
// focused message refers to, the caret at its position and the lines that
// carry messages coloured. Embedded without border or shown modally.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "model/base/qorMsgMngr.h"

class QLabel;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace qor {

class TFormShowErr : public QDialog {
  Q_OBJECT
 public:
  explicit TFormShowErr(QWidget* aParent = nullptr);
  ~TFormShowErr() override;

  // Fills the viewer with copies of the manager's messages and focuses the first.
  void ShowMessages(const TMsgManager& aMsgMngr);

  QsciScintilla* Memo = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* PanelMsgs = nullptr;
  QTreeWidget* Tree = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* Panels[5] = {};
  // The file whose text the memo shows.
  std::string ScriptFileName;

  // The message of the focused row; null when none.
  const TMsgData* FocusedMessage() const;
  // One row's message text as shown: trimmed, CR LF as " | ".
  static std::string RowText(const std::string& aMsg);

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;

 private:
  void TreeChange(QTreeWidgetItem* aItem);
  void ColourLines();
  void MemoStatusChange();
  std::vector<std::unique_ptr<TMsgData>> fMessages;
};

}  // namespace qor
