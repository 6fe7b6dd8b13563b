#include "window/vxShowErrors.h"

#include <fstream>

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "model/objects/qorClasses.h"
#include "window/vxQtText.h"

namespace qor {

namespace {

constexpr int kShowErrMarkFocused = 1, kShowErrMarkOther = 2;

std::string ShowErrTrim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

TFormShowErr::TFormShowErr(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle("Messages");
  setObjectName("FormShowErr");
  Splitter1 = Named(new QSplitter(Qt::Vertical, this), "Splitter1");
  Memo = Named(new QsciScintilla(Splitter1), "Memo");
  Memo->setReadOnly(true);
  Memo->setMarginWidth(0, 0);
  Memo->setMarginWidth(1, 0);
  auto* lexer = new QsciLexerSQL(Memo);
  lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Memo->setLexer(lexer);
  Memo->markerDefine(QsciScintilla::Background, kShowErrMarkFocused);
  Memo->setMarkerBackgroundColor(QColor(255, 207, 207), kShowErrMarkFocused);
  Memo->markerDefine(QsciScintilla::Background, kShowErrMarkOther);
  Memo->setMarkerBackgroundColor(QColor(253, 206, 206), kShowErrMarkOther);
  PanelMsgs = Named(new QWidget(Splitter1), "PanelMsgs");
  Tree = Named(new QTreeWidget(PanelMsgs), "Tree");
  Tree->setHeaderLabels({"Line", "Pos", "Message"});
  Tree->setRootIsDecorated(false);
  Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tree->setColumnWidth(0, 60);
  Tree->setColumnWidth(1, 50);
  Tree->headerItem()->setTextAlignment(0, Qt::AlignRight);
  Tree->headerItem()->setTextAlignment(1, Qt::AlignRight);
  // The header's menu shows and hides columns.
  Tree->header()->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (int c = 0; c < 3; ++c) {
    auto* a = new QAction(Tree->headerItem()->text(c), Tree->header());
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this, c](bool on) { Tree->setColumnHidden(c, !on); });
    Tree->header()->addAction(a);
  }
  StatusBar = Named(new QStatusBar(PanelMsgs), "StatusBar");
  StatusBar->setSizeGripEnabled(false);
  const int widths[5] = {120, 100, 100, 100, 100};
  for (int i = 0; i < 5; ++i) {
    Panels[i] = new QLabel(StatusBar);
    Panels[i]->setMinimumWidth(widths[i]);
    StatusBar->addWidget(Panels[i], i == 4 ? 1 : 0);
  }
  auto* panelLayout = new QVBoxLayout(PanelMsgs);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(Tree, 1);
  panelLayout->addWidget(StatusBar);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Splitter1);
  Memo->hide();
  resize(800, 500);

  connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* aItem) { TreeChange(aItem); });
  connect(Memo, &QsciScintilla::cursorPositionChanged, this, [this] { MemoStatusChange(); });
}

TFormShowErr::~TFormShowErr() = default;

std::string TFormShowErr::RowText(const std::string& aMsg) {
  std::string s = ShowErrTrim(aMsg), out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out += " | ";
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void TFormShowErr::ShowMessages(const TMsgManager& aMsgMngr) {
  Panels[1]->setText(QString("Messages: %1").arg(aMsgMngr.MsgCount()));
  Panels[2]->setText(QString("Errors: %1").arg(aMsgMngr.ErrCount()));
  Panels[3]->setText(QString("Warnings: %1").arg(aMsgMngr.WrnCount()));
  Tree->setUpdatesEnabled(false);
  Tree->clear();
  fMessages.clear();
  for (const auto& m : aMsgMngr.Messages()) {
    auto copy = std::make_unique<TMsgData>();
    copy->Assign(*m);
    auto* item = new QTreeWidgetItem(Tree, {QString::number(copy->PosY), QString::number(copy->Column()), Q(RowText(copy->Msg))});
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(fMessages.size()));
    fMessages.push_back(std::move(copy));
  }
  Tree->setUpdatesEnabled(true);
  if (Tree->topLevelItemCount() > 0) {
    Tree->setCurrentItem(Tree->topLevelItem(0));
    TreeChange(Tree->topLevelItem(0));
  }
}

const TMsgData* TFormShowErr::FocusedMessage() const {
  const QTreeWidgetItem* item = Tree->currentItem();
  if (!item) return nullptr;
  const auto i = item->data(0, Qt::UserRole).toULongLong();
  return i < fMessages.size() ? fMessages[i].get() : nullptr;
}

void TFormShowErr::TreeChange(QTreeWidgetItem* aItem) {
  if (!aItem) return;
  const TMsgData* m = FocusedMessage();
  if (!m) return;
  Panels[4]->setText(Q(m->FileName));
  const bool hasText = !m->FileName.empty() || m->Obj;
  Memo->setVisible(hasText);
  if (auto* obj = dynamic_cast<TDbObj*>(m->Obj)) {
    try {
      setWindowTitle(Q(obj->ObjName()));
      Memo->setText(Q(obj->Body().empty() ? obj->Text() : obj->Body()));
      ScriptFileName.clear();
    } catch (const std::exception& e) {
      QMessageBox::warning(this, windowTitle(), e.what());
    }
  } else if (!m->FileName.empty() && m->FileName != ScriptFileName) {
    ScriptFileName = m->FileName;
    setWindowTitle(Q(m->FileName));
    std::ifstream in(m->FileName, std::ios::binary);
    if (!in) {
      QMessageBox::warning(this, windowTitle(), "Cannot open file " + Q(m->FileName));
    } else {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Memo->setText(Q(text));
    }
  }
  if (hasText) {
    const int line = std::max(0, m->PosY - 1);
    const int half = std::max(1, static_cast<int>(Memo->SendScintilla(QsciScintilla::SCI_LINESONSCREEN)) / 2);
    Memo->setFirstVisibleLine(std::max(0, line - half));
    Memo->SendScintilla(QsciScintilla::SCI_SETXOFFSET, 0);
    Memo->setCursorPosition(line, std::max(0, m->Column() - 1));
    Splitter1->setSizes({height() / 2, height() / 2});
  }
  ColourLines();
  MemoStatusChange();
}

void TFormShowErr::ColourLines() {
  Memo->markerDeleteAll();
  const TMsgData* focused = FocusedMessage();
  for (const auto& m : fMessages) {
    if (ScriptFileName.empty() || m->FileName != ScriptFileName || m->PosY <= 0) continue;
    Memo->markerAdd(m->PosY - 1, m.get() == focused ? kShowErrMarkFocused : kShowErrMarkOther);
  }
}

void TFormShowErr::MemoStatusChange() {
  int line = 0, col = 0;
  Memo->getCursorPosition(&line, &col);
  Panels[0]->setText(QString("Line: %1  Pos: %2").arg(line + 1).arg(col + 1));
}

void TFormShowErr::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // Placed again now that the memo has its size.
  TreeChange(Tree->currentItem());
}

void TFormShowErr::resizeEvent(QResizeEvent* aEvent) {
  QDialog::resizeEvent(aEvent);
  if (Memo->isVisible()) Splitter1->setSizes({height() / 2, height() / 2});
}

}  // namespace qor
