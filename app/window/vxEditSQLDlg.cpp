#include "window/vxEditSQLDlg.h"

#include <QFontDatabase>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "window/vxDialogButtons.h"
#include "window/vxQtText.h"

namespace qor {

TEditSQLDlg::TEditSQLDlg(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle("Edit SQL");
  setObjectName("EditSQLDlg");
  SynMemo = Named(new QsciScintilla(this), "SynMemo");
  auto* lexer = new QsciLexerSQL(SynMemo);
  lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  SynMemo->setLexer(lexer);
  SynMemo->setMarginType(0, QsciScintilla::NumberMargin);
  SynMemo->setMarginWidth(0, "0000");
  QPushButton *ok = nullptr, *cancel = nullptr;
  auto* buttons = OkCancelButtons(this, ok, cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SynMemo, 1);
  layout->addWidget(buttons);
  resize(640, 400);
}

void TEditSQLDlg::SetLines(const std::vector<std::string>& aLines) {
  QStringList list;
  for (const std::string& l : aLines) list << Q(l);
  SynMemo->setText(list.join('\n'));
}

std::vector<std::string> TEditSQLDlg::Lines() const {
  std::vector<std::string> lines;
  for (const QString& l : SynMemo->text().split('\n')) {
    QString line = l;
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(S(line));
  }
  return lines;
}

}  // namespace qor
