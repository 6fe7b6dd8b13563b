/*
 * The code shows an update script as three linked views: a tree of statements, the read-only
 * script text, and a list of warnings. Script holds the lines, the mode, the executor pointer and
 * the tree with its focused node; the model exposes that tree to Qt from cached texts and
 * pictures. A selection in the tree view sets the tree's focus, and the OnFocus hook of Script
 * moves the highlighted line, the error pane and the state of the actions. Commands change Script
 * first and bring the views up to date afterwards, with fSyncing keeping the view's own selection
 * signal from setting the focus again. While fRunning is set, the commands that edit, move or
 * switch statements do nothing.
 */
#include "window/vxUpdScriptPage.h"

#include <algorithm>

#include <map>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QFontMetrics>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "model/compare/qorSorvane.h"
#include "model/dialects/qorDialect.h"
#include "model/objects/qorClasses.h"
#include "window/vxEditSQLDlg.h"
#include "window/vxQtText.h"

namespace qor {

namespace {

// The marker number of the highlighted line. OnFocus deletes all markers of this number before it
// adds one, so at most one line is lit.
constexpr int kUpdPageLightMarker = 1;

// The pictures of the tree: a coloured tag per kind or action, and the
// state in front of it.
struct TUpdPageImage {
  // Drawn in bold white, 9 pixels high, in a box 17 pixels wide, so there is room for one or two
  // characters.
  const char* Tag;
  QColor Colour;
};

// The index is the position in the table, so the order of the entries is fixed by the numbers the
// tree hands out. An index outside 0 to 18 gives an invalid colour, which UpdPageIcon takes as "no
// tag"; ShowWarnings passes -1 for that.
TUpdPageImage UpdPageImage(int aIndex) {
  static const TUpdPageImage images[19] = {
      {"D", QColor(120, 90, 160)},  {"T", QColor(40, 110, 180)},  {"V", QColor(40, 150, 150)},
      {"G", QColor(170, 120, 30)},  {"P", QColor(150, 60, 140)},  {"Tr", QColor(190, 80, 40)},
      {"F", QColor(90, 130, 50)},   {"E", QColor(190, 50, 60)},   {"I", QColor(80, 80, 160)},
      {"R", QColor(110, 110, 110)}, {"", QColor(0, 0, 0)},        {"Gr", QColor(110, 140, 90)},
      {"PK", QColor(200, 150, 0)},  {"FK", QColor(160, 110, 40)}, {"U", QColor(60, 140, 200)},
      {"C", QColor(100, 150, 120)}, {"+", QColor(40, 150, 60)},   {"~", QColor(210, 140, 20)},
      {"-", QColor(200, 40, 40)},
  };
  if (aIndex < 0 || aIndex >= 19) return {"", QColor()};
  return images[aIndex];
}

// State 0 enabled (a green dot), 1 disabled (a grey cross), 4 warning, 5 error.
void UpdPageDrawState(QPainter& p, const QRect& r, int aState) {
  p.setRenderHint(QPainter::Antialiasing);
  switch (aState) {
    case 0:
      p.setBrush(QColor(60, 170, 70));
      p.setPen(Qt::NoPen);
      // In the 16 pixel square this leaves a dot of 8 by 8.
      p.drawEllipse(r.adjusted(4, 4, -4, -4));
      break;
    case 1:
      p.setPen(QPen(QColor(140, 140, 140), 2));
      // QRect::bottomRight is the last pixel inside, (15, 15) here, so the strokes run from (4, 4)
      // to (11, 11) and from (11, 4) to (4, 11).
      p.drawLine(r.topLeft() + QPoint(4, 4), r.bottomRight() - QPoint(4, 4));
      p.drawLine(r.topRight() + QPoint(-4, 4), r.bottomLeft() + QPoint(4, -4));
      break;
    case 4: {
      p.setBrush(QColor(240, 190, 30));
      p.setPen(QColor(150, 110, 0));
      // The centre of the 16 pixel square rounds down to (7, 7), which puts the corners at (7, 1),
      // (13, 13) and (1, 13).
      const QPolygon tri({r.center() + QPoint(0, -6), r.center() + QPoint(6, 6), r.center() + QPoint(-6, 6)});
      p.drawPolygon(tri);
      // Moving only the top edge down by 3 shifts the centred sign towards the wide part of the
      // triangle. It takes the dark pen set for the outline.
      p.drawText(r.adjusted(0, 3, 0, 0), Qt::AlignCenter, "!");
      break;
    }
    case 5:
      p.setBrush(QColor(210, 40, 40));
      p.setPen(Qt::NoPen);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(r.topLeft() + QPoint(5, 5), r.bottomRight() - QPoint(5, 5));
      p.drawLine(r.topRight() + QPoint(-5, 5), r.bottomLeft() + QPoint(5, -5));
      break;
    default: break;
  }
}

// Draws each pair of image and state once and returns the cached icon afterwards. The returned
// reference stays valid because entries of a std::map do not move when others are added. The cache
// has no lock, so it belongs to the window's thread.
const QIcon& UpdPageIcon(int aImage, int aState) {
  static std::map<std::pair<int, int>, QIcon> cache;
  // An empty icon is put in first, so one lookup both tests for the pair and reserves its place;
  // the drawn icon replaces it at the end.
  auto [it, added] = cache.try_emplace({aImage, aState});
  if (!added) return it->second;
  // The state takes pixels 0 to 15 and the tag 18 to 34. With a negative state the left part stays
  // transparent, so the tags of all rows still line up.
  QPixmap pm(36, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  if (aState >= 0) UpdPageDrawState(p, QRect(0, 0, 16, 16), aState);
  const TUpdPageImage img = UpdPageImage(aImage);
  if (img.Colour.isValid()) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(img.Colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(18, 1, 17, 14), 3, 3);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(18, 1, 17, 14), Qt::AlignCenter, img.Tag);
  }
  // The painting has to end before the pixmap is handed to the icon.
  p.end();
  it->second = QIcon(pm);
  return it->second;
}

}  // namespace

// ---- TUpdTreeModel --------------------------------------------------------------------------------

TUpdTreeModel::TUpdTreeModel(TUpdTree& aTree, QObject* aParent) : QAbstractItemModel(aParent), fTree(aTree) {
  // A build replaces the nodes that model indexes and fViews point to. The reset makes the view
  // give up its indexes, and the map keyed by node pointers is emptied before the nodes change.
  fTree.OnBeginBuild = [this] {
    beginResetModel();
    fViews.clear();
  };
  fTree.OnEndBuild = [this] {
    // Filled before the reset ends, because the view may ask for data as soon as it does, and
    // data() returns nothing for a node without a cached entry.
    Cache();
    endResetModel();
  };
  fTree.OnNodesChanged = [this] { Refresh(); };
}

// The pointer is the one that createIndex stored, so only indexes of this model may be passed. An
// invalid index gives null, which the callers treat as "no node".
TUpdNode* TUpdTreeModel::NodeAt(const QModelIndex& aIndex) {
  return aIndex.isValid() ? static_cast<TUpdNode*>(aIndex.internalPointer()) : nullptr;
}

// The index carries a plain pointer to a node the tree owns, so it is valid only until the next
// build. There is a single column, and a row out of range gives an invalid index.
QModelIndex TUpdTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  const auto& children = aParent.isValid() ? NodeAt(aParent)->Children : fTree.Roots();
  if (aRow < 0 || aColumn != 0 || aRow >= static_cast<int>(children.size())) return {};
  return createIndex(aRow, 0, children[aRow].get());
}

// Relies on Row being the node's position among its siblings. If Row were stale after a move, this
// index would differ from the one index() gives for the same node, and the view would lose its
// place.
QModelIndex TUpdTreeModel::parent(const QModelIndex& aChild) const {
  const TUpdNode* n = NodeAt(aChild);
  if (!n || !n->Parent) return {};
  return createIndex(n->Parent->Row, 0, n->Parent);
}

int TUpdTreeModel::rowCount(const QModelIndex& aParent) const {
  if (!aParent.isValid()) return static_cast<int>(fTree.Roots().size());
  return static_cast<int>(NodeAt(aParent)->Children.size());
}

// Finds the index without a search, from the node's own Row. Null gives an invalid index, which
// SyncCurrent uses to clear the current row.
QModelIndex TUpdTreeModel::IndexOf(const TUpdNode* aNode) const {
  return aNode ? createIndex(aNode->Row, 0, const_cast<TUpdNode*>(aNode)) : QModelIndex();
}

// Works out the texts and pictures of the whole tree at once, so that data(), called on every
// repaint, only looks them up. A changed statement therefore shows its new state only after
// Refresh or a rebuild.
void TUpdTreeModel::Cache() {
  fViews.clear();
  for (const TUpdNode* n = fTree.First(); n; n = fTree.Next(n)) {
    TNodeView& v = fViews[n];
    v.Text = Q(TUpdTree::Text(*n));
    v.Hint = Q(TUpdTree::Hint(*n));
    v.Image = TUpdTree::ImageIndex(*n);
    v.State = TUpdTree::StateImage(*n);
    // A group node has no statement and so never counts as disabled.
    v.Disabled = n->statement && n->statement->Disabled;
  }
}

// For changed contents with the same rows: no reset is sent, so expanded branches and the current
// row are kept. A change in the set of nodes needs the begin and end hooks instead.
void TUpdTreeModel::Refresh() {
  Cache();
  // Every level: the changed states may lie anywhere.
  std::function<void(const QModelIndex&)> changed = [&](const QModelIndex& aParent) {
    const int rows = rowCount(aParent);
    if (rows == 0) return;
    // One signal can cover only rows under the same parent. A group with three children sends rows
    // 0 to 2 once, then each child is visited for its own children.
    emit dataChanged(index(0, 0, aParent), index(rows - 1, 0, aParent));
    for (int r = 0; r < rows; ++r) changed(index(r, 0, aParent));
  };
  changed({});
}

QVariant TUpdTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  const TUpdNode* n = NodeAt(aIndex);
  if (!n) return {};
  auto it = fViews.find(n);
  if (it == fViews.end()) return {};
  const TNodeView& v = it->second;
  switch (aRole) {
    case Qt::DisplayRole: return v.Text;
    case Qt::ToolTipRole: return v.Hint.isEmpty() ? QVariant() : QVariant(v.Hint);
    // A statement shows its state even when it is 0, the green dot. A group shows one only when it
    // is not 0; otherwise -1 leaves the place empty.
    case Qt::DecorationRole: return UpdPageIcon(v.Image, n->statement || v.State != 0 ? v.State : -1);
    case Qt::ForegroundRole:
      if (!v.Disabled) return {};
      // The focused disabled statement in sky blue, the others in grey text.
      if (n == fTree.Focused()) return QColor(166, 202, 240);
      return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    default: return {};
  }
}

// ---- TUpdScriptPage -------------------------------------------------------------------------------

TUpdScriptPage::TUpdScriptPage(QWidget* aParent) : QWidget(aParent) {
  setObjectName("UpdScriptPage");
  PanelTop = Named(new QWidget(this), "PanelUpdScript");
  ToolBarUpd = Named(new QToolBar(this), "ToolBarUpd");
  ToolBarUpd->setToolButtonStyle(Qt::ToolButtonTextOnly);

  TreeView = Named(new QTreeView(this), "TreeView");
  // The model keeps a reference to Script.Tree and installs its hooks there; the destructor takes
  // them off again.
  Model = new TUpdTreeModel(Script.Tree, TreeView);
  TreeView->setModel(Model);
  TreeView->setHeaderHidden(true);
  TreeView->setIconSize(QSize(36, 16));
  TreeView->setUniformRowHeights(true);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  // A double click opens the statement for editing, so it must not expand or collapse the row as
  // well.
  TreeView->setExpandsOnDoubleClick(false);
  TreeView->installEventFilter(this);

  LabelLine = Named(new QLabel(this), "LabelLine");
  UpdMemo = Named(new QsciScintilla(this), "UpdMemo");
  UpdMemo->setReadOnly(true);
  Lexer = new QsciLexerSQL(UpdMemo);
  Lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  UpdMemo->setLexer(Lexer);
  UpdMemo->setMarginType(0, QsciScintilla::NumberMargin);
  UpdMemo->setMarginWidth(0, "000000");
  UpdMemo->setMarginWidth(1, 0);
  UpdMemo->markerDefine(QsciScintilla::Background, kUpdPageLightMarker);
  UpdMemo->setMarkerBackgroundColor(QApplication::palette().color(QPalette::Button).darker(110), kUpdPageLightMarker);
  UpdErrMemo = Named(new QPlainTextEdit(this), "UpdErrMemo");
  UpdErrMemo->setReadOnly(true);
  UpdErrMemo->hide();
  // The error pane is as high as its text, up to five lines.
  connect(UpdErrMemo, &QPlainTextEdit::textChanged, this, [this] {
    // Counts paragraphs, not wrapped rows: one paragraph gives the height of one line, seven give
    // that of five, and the rest is reached by scrolling.
    const int lines = std::clamp(UpdErrMemo->document()->blockCount(), 1, 5);
    const QFontMetrics fm(UpdErrMemo->font());
    UpdErrMemo->setFixedHeight(lines * fm.lineSpacing() + 2 * UpdErrMemo->frameWidth() +
                               2 * static_cast<int>(UpdErrMemo->document()->documentMargin()) + 2);
  });
  WrnTree = Named(new QTreeWidget(this), "WrnTree");
  WrnTree->setHeaderHidden(true);
  WrnTree->setRootIsDecorated(false);
  WrnTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  QPalette info = WrnTree->palette();
  info.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
  WrnTree->setPalette(info);
  WrnTree->setIconSize(QSize(16, 16));

  auto* scriptBox = new QWidget(this);
  auto* scriptLayout = new QVBoxLayout(scriptBox);
  scriptLayout->setContentsMargins(0, 0, 0, 0);
  scriptLayout->addWidget(LabelLine);
  scriptLayout->addWidget(UpdMemo, 1);
  scriptLayout->addWidget(UpdErrMemo);
  SplitterWrn = Named(new QSplitter(Qt::Vertical, this), "SplitterWrn");
  SplitterWrn->addWidget(scriptBox);
  SplitterWrn->addWidget(WrnTree);
  SplitterWrn->setStretchFactor(0, 4);
  SplitterWrn->setStretchFactor(1, 1);
  WrnTree->hide();
  auto* split = new QSplitter(this);
  split->addWidget(TreeView);
  split->addWidget(SplitterWrn);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PanelTop);
  layout->addWidget(ToolBarUpd);
  layout->addWidget(split, 1);

  // The actions connect to TreeView and fill ToolBarUpd, so both must exist by now. The call of
  // OnFocus at the end of the constructor needs the actions in turn.
  BuildActions();
  Script.OnFocus = [this](const TUpdFocus& f) { OnFocus(f); };
  connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& aCurrent) {
    // SyncCurrent moves the selection to the node that already has the focus, so there is nothing
    // to pass back to the tree.
    if (fSyncing) return;
    Script.Tree.SetFocused(TUpdTreeModel::NodeAt(aCurrent));
    // The colour of a disabled statement depends on the focus, which data() reads from the tree
    // and not from the cache. No dataChanged is sent for it, so the rows are repainted here.
    TreeView->viewport()->update();
  });
  connect(Model, &QAbstractItemModel::modelReset, this, [this] {
    // The selection model stays the same over a reset; the current index is set again.
    SyncCurrent();
  });
  connect(TreeView, &QTreeView::doubleClicked, this, [this] { CmdItemEdtExecute(); });
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    // Enable and disable follow the focused statement; a group or no node: neither.
    const TUpdNode* n = FocusedNode();
    // The tool bar shares these actions, so its buttons change along with the menu.
    CmdItemEnable->setEnabled(!fRunning && n && n->statement && n->statement->Disabled);
    CmdItemDisable->setEnabled(!fRunning && n && n->statement && !n->statement->Disabled);
    PopupMenuScriptTree->exec(TreeView->viewport()->mapToGlobal(aPos));
    OnFocus(Script.FocusState(n));
  });
  connect(WrnTree, &QTreeWidget::currentItemChanged, this, [this] {
    // Rows made current by code while the list has no keyboard focus must not pull the script to
    // another statement. Gaining the focus later is handled in eventFilter.
    if (WrnTree->hasFocus()) WrnTreeChange();
  });
  WrnTree->installEventFilter(this);
  // The default is a modal dialog; a caller may replace it. No value means cancelled, which
  // differs from an accepted empty list of lines.
  AskEdit = [this](const std::vector<std::string>& aLines) -> std::optional<std::vector<std::string>> {
    TEditSQLDlg dlg(this);
    dlg.SetLines(aLines);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Lines();
  };
  OnFocus({});
}

// The hooks hold pointers to the page and its model, so they are cleared before the members and
// child widgets are torn down.
TUpdScriptPage::~TUpdScriptPage() {
  Script.OnFocus = nullptr;
  Script.Tree.OnBeginBuild = Script.Tree.OnEndBuild = nullptr;
  Script.Tree.OnNodesChanged = nullptr;
}

void TUpdScriptPage::BuildActions() {
  auto action = [this](const char* aName, const QString& aCaption, const QString& aHint = {}) {
    auto* a = Named(new QAction(aCaption, this), aName);
    if (!aHint.isEmpty()) a->setToolTip(aHint);
    // Together with addAction on the page, this lets F8 and F9 work only while the keyboard focus
    // is in the page or one of its children.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  CmdUpdScriptLoad = action("CmdUpdScriptLoad", "Load script from file...");
  CmdUpdScriptSave = action("CmdUpdScriptSave", "Save update script");
  CmdUpdScriptSave->setEnabled(false);
  CmdStatSeqTree = action("CmdStatSeqTree", "Statements sequence > Statements tree",
                          "Statements sequence > Statements tree");
  // The order is that of the mode numbers, since the position is passed to BuildUpdateTree.
  const char* names[kUpdTreeModes] = {"CmdUpdateTreeSeq", "CmdUpdateTreeGrp", "CmdUpdateTreeUpd", "CmdUpdateTreeObj",
                                      "CmdUpdateTreeErr"};
  ModeGroup = new QActionGroup(this);
  auto* modeMenu = new QMenu(this);
  for (int m = 0; m < kUpdTreeModes; ++m) {
    CmdUpdateTree[m] = action(names[m], UpdTreeMode(m).Caption);
    CmdUpdateTree[m]->setCheckable(true);
    ModeGroup->addAction(CmdUpdateTree[m]);
    modeMenu->addAction(CmdUpdateTree[m]);
    connect(CmdUpdateTree[m], &QAction::triggered, this, [this, m] { BuildUpdateTree(m); });
  }
  // Only checks the entry: triggered is not sent by setChecked, so no tree is built here.
  CmdUpdateTree[0]->setChecked(true);
  CmdUpdScriptExpand = action("CmdUpdScriptExpand", "Update script: Expand all");
  CmdUpdScriptCollapse = action("CmdUpdScriptCollapse", "Update script: Collapse all");
  CmdItemEnable = action("CmdItemEnable", "Enable statement", "Enable statement - <Space>");
  CmdItemDisable = action("CmdItemDisable", "Disable statement", "Disable statement - <Space>");
  CmdItemEdt = action("CmdItemEdt", "Edit statement", "Edit statement - <Enter>");
  CmdItemMoveUp = action("CmdItemMoveUp", "Move up");
  CmdItemMoveDn = action("CmdItemMoveDn", "Move down");
  CmdExecuteStatement = action("CmdExecuteStatement", "Execute statement");
  CmdExecuteStatement->setShortcut(Qt::Key_F8);
  CmdExecuteScript = action("CmdExecuteScript", "Execute script: Update target database");
  CmdExecuteScript->setShortcut(Qt::Key_F9);

  // The tool bar shows short texts; menus and hints the whole captions.
  const std::pair<QAction*, const char*> shortTexts[] = {
      {CmdUpdScriptLoad, "Load..."}, {CmdUpdScriptSave, "Save"},       {CmdStatSeqTree, "Mode"},
      {CmdUpdScriptExpand, "Expand"}, {CmdUpdScriptCollapse, "Collapse"}, {CmdItemEnable, "Enable"},
      {CmdItemDisable, "Disable"},    {CmdItemEdt, "Edit"},              {CmdItemMoveUp, "Up"},
      {CmdItemMoveDn, "Down"},        {CmdExecuteStatement, "F8"},       {CmdExecuteScript, "Execute (F9)"},
  };
  for (auto [a, text] : shortTexts) {
    // A tool tip that was never set is derived from the action's other texts, so the full one is
    // read first and then stored as its own.
    const QString tip = a->toolTip();
    a->setIconText(text);
    a->setToolTip(tip);
  }
  ToolBarUpd->addAction(CmdUpdScriptLoad);
  ToolBarUpd->addAction(CmdUpdScriptSave);
  ToolBarUpd->addAction(CmdStatSeqTree);
  // The button exists only once the action is in the tool bar.
  StatSeqButton = qobject_cast<QToolButton*>(ToolBarUpd->widgetForAction(CmdStatSeqTree));
  if (StatSeqButton) {
    StatSeqButton->setMenu(modeMenu);
    // A click on the button itself goes to the next mode, while its arrow opens the list of modes.
    StatSeqButton->setPopupMode(QToolButton::MenuButtonPopup);
  }
  for (QAction* a : {CmdUpdScriptExpand, CmdUpdScriptCollapse, CmdItemEnable, CmdItemDisable, CmdItemEdt,
                     CmdItemMoveUp, CmdItemMoveDn, CmdExecuteStatement, CmdExecuteScript})
    ToolBarUpd->addAction(a);

  PopupMenuScriptTree = Named(new QMenu(this), "PopupMenuScriptTree");
  for (QAction* a : {CmdUpdScriptExpand, CmdUpdScriptCollapse, CmdItemEnable, CmdItemDisable, CmdItemEdt,
                     CmdItemMoveDn, CmdItemMoveUp, CmdStatSeqTree, CmdUpdateTree[4], CmdExecuteStatement,
                     CmdExecuteScript})
    PopupMenuScriptTree->addAction(a);

  connect(CmdUpdScriptLoad, &QAction::triggered, this, [this] {
    if (OnLoadScript) OnLoadScript();
  });
  connect(CmdUpdScriptSave, &QAction::triggered, this, [this] {
    if (OnSaveScript) OnSaveScript();
  });
  connect(CmdStatSeqTree, &QAction::triggered, this, [this] { CmdStatSeqTreeExecute(); });
  connect(CmdUpdScriptExpand, &QAction::triggered, TreeView, &QTreeView::expandAll);
  connect(CmdUpdScriptCollapse, &QAction::triggered, TreeView, &QTreeView::collapseAll);
  connect(CmdItemEnable, &QAction::triggered, this, [this] { CmdItemEnableExecute(); });
  connect(CmdItemDisable, &QAction::triggered, this, [this] { CmdItemDisableExecute(); });
  connect(CmdItemEdt, &QAction::triggered, this, [this] { CmdItemEdtExecute(); });
  connect(CmdItemMoveUp, &QAction::triggered, this, [this] { CmdItemMoveUpExecute(); });
  connect(CmdItemMoveDn, &QAction::triggered, this, [this] { CmdItemMoveDnExecute(); });
  connect(CmdExecuteStatement, &QAction::triggered, this, [this] {
    if (OnExecuteStatement) OnExecuteStatement();
  });
  connect(CmdExecuteScript, &QAction::triggered, this, [this] {
    if (OnExecuteScript) OnExecuteScript();
  });
}

// ---- what is shown --------------------------------------------------------------------------------

void TUpdScriptPage::ShowScript(const std::vector<std::string>& aLines, TDatabaseType aDialect) {
  // Replaces the text only; the tree is filled separately by ShowList.
  Script.Lines = aLines;
  // The view reads comments and literals as the dialect's client tool does.
  const TDialectTraits& dialect = DialectTraits(aDialect);
  Lexer->setHashComments(dialect.HashComments);
  Lexer->setBackslashEscapes(dialect.BackslashEscapes);
  ShowLines();
}

// Entry i of Script.Lines becomes line i of the editor, counted from 0, as long as no entry
// contains a line break. The highlight is forgotten here, so commands that keep the focus call
// Refresh afterwards to set it again.
void TUpdScriptPage::ShowLines() {
  QStringList list;
  list.reserve(static_cast<qsizetype>(Script.Lines.size()));
  for (const std::string& l : Script.Lines) list << Q(l);
  UpdMemo->setText(list.join('\n'));
  fLightLine = 0;
}

// Script stores the plain pointer, so the executor must stay alive until another list is shown or
// ClearPage is called.
void TUpdScriptPage::ShowList(TCustomSQLExec* aExec) {
  Script.Exec = aExec;
  Script.Modified = false;
  // A new list keeps the chosen mode, except that mode 4 falls back to mode 0.
  BuildUpdateTree(Script.Mode == 4 ? 0 : Script.Mode);
}

// The mode is read back from Script after the build and not taken from aMode. A reset leaves the
// view collapsed, so it is expanded before the focused node is scrolled to.
void TUpdScriptPage::BuildUpdateTree(int aMode) {
  Script.Build(aMode);
  CmdStatSeqTree->setToolTip(UpdTreeMode(Script.Mode).Hint);
  TreeView->expandAll();
  SyncCurrent();
  emit ModeChanged(Script.Mode);
}

void TUpdScriptPage::ClearPage() {
  Script.Exec = nullptr;
  Script.Lines.clear();
  Script.Modified = false;
  // The executor was cleared above, so the tree is built without the statements of the old list.
  Script.Build(Script.Mode);
  UpdMemo->clear();
  UpdErrMemo->clear();
  UpdErrMemo->hide();
  fLightLine = 0;
  // Warnings hold pointers to statements of the list that was just dropped, so they go with it.
  ClearWarnings();
}

// The focused node stays the same, so no selection signal comes; the label, error text and actions
// are renewed by the direct call.
void TUpdScriptPage::Refresh() {
  Model->Refresh();
  OnFocus(Script.FocusState(FocusedNode()));
}

void TUpdScriptPage::SetRunning(bool aRunning) {
  // Set before anything else, because OnFocus reads it. At the start the last focus is replayed
  // just to disable the actions; at the end Refresh works out a new one, as the run may have
  // changed states and errors.
  fRunning = aRunning;
  TreeView->setEnabled(!aRunning);
  WrnTree->setEnabled(!aRunning);
  CmdUpdScriptLoad->setEnabled(!aRunning);
  CmdStatSeqTree->setEnabled(!aRunning);
  for (QAction* a : CmdUpdateTree) a->setEnabled(!aRunning);
  if (!aRunning) Refresh();
  else OnFocus(fFocus);
}

// ---- focus ----------------------------------------------------------------------------------------

void TUpdScriptPage::OnFocus(const TUpdFocus& aFocus) {
  fFocus = aFocus;
  LabelLine->setText(Q(aFocus.LineLabel));
  // The line highlighted so far goes back to plain.
  UpdMemo->markerDeleteAll(kUpdPageLightMarker);
  fLightLine = aFocus.LightLine;
  if (fLightLine > 0) {
    const int line = fLightLine - 1;
    UpdMemo->setCursorPosition(line, 0);
    UpdMemo->setFirstVisibleLine(std::max(0, line - 5));
    UpdMemo->markerAdd(line, kUpdPageLightMarker);
  }
  // Without an error the pane is only hidden and keeps its old text.
  if (!aFocus.ErrText.empty()) UpdErrMemo->setPlainText(Q(aFocus.ErrText));
  UpdErrMemo->setVisible(!aFocus.ErrText.empty());
  const bool idle = !fRunning;
  CmdItemEnable->setEnabled(idle && aFocus.CanEnable);
  CmdItemDisable->setEnabled(idle && aFocus.CanDisable);
  CmdItemEdt->setEnabled(idle && aFocus.CanEdit);
  CmdExecuteStatement->setEnabled(idle && aFocus.CanExecute);
  // Moving is offered only in mode 0, and only where the statement may be edited.
  CmdItemMoveUp->setEnabled(idle && aFocus.CanEdit && Script.Mode == 0);
  CmdItemMoveDn->setEnabled(idle && aFocus.CanEdit && Script.Mode == 0);
  CmdUpdScriptSave->setEnabled(Script.Modified);
  CmdExecuteScript->setEnabled(idle);
}

void TUpdScriptPage::SyncCurrent() {
  fSyncing = true;
  const QModelIndex current = Model->IndexOf(FocusedNode());
  TreeView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
  if (current.isValid()) TreeView->scrollTo(current);
  fSyncing = false;
  // The handler of the selection change returned early because of fSyncing, so the repaint for the
  // focus colour is done here.
  TreeView->viewport()->update();
}

void TUpdScriptPage::FocusNode(TUpdNode* aNode) {
  // The tree's focus must be set first, since SyncCurrent reads it to find the row.
  Script.Tree.SetFocused(aNode);
  SyncCurrent();
}

void TUpdScriptPage::AfterChange() {
  SyncCurrent();
  // Sent after each command while the script counts as modified, not just at the first change, so
  // a receiver must cope with repeats.
  if (Script.Modified) emit Modified();
  CmdUpdScriptSave->setEnabled(Script.Modified);
}

// ---- commands -------------------------------------------------------------------------------------

void TUpdScriptPage::CmdStatSeqTreeExecute() {
  CmdStatSeqTree->setEnabled(false);
  // Only the view knows which nodes are expanded, so Script asks for it through this function
  // while it picks the next mode.
  Script.Cycle([this](const TUpdNode& aNode) { return TreeView->isExpanded(Model->IndexOf(&aNode)); });
  CmdStatSeqTree->setToolTip(UpdTreeMode(Script.Mode).Hint);
  TreeView->expandAll();
  SyncCurrent();
  // Goes back to the state the run allows instead of plainly to enabled.
  CmdStatSeqTree->setEnabled(!fRunning);
  emit ModeChanged(Script.Mode);
}

void TUpdScriptPage::SetEnabledCmd(bool aEnabled) {
  if (fRunning) return;
  Script.SetEnabled(aEnabled);
  AfterChange();
}

void TUpdScriptPage::SpaceKey() {
  if (fRunning || !FocusedNode()) return;
  Script.Space();
  AfterChange();
}

void TUpdScriptPage::CmdItemEdtExecute() {
  TUpdNode* n = FocusedNode();
  if (fRunning || !n || !n->statement || !AskEdit) return;
  const std::optional<std::vector<std::string>> lines = AskEdit(n->statement->Text().ToVector());
  if (!lines) return;
  Script.Edit(*lines);
  // The text comes first, because Refresh sets the highlight in the new lines. AfterChange is last
  // and announces the change when the views already agree with Script.
  ShowLines();
  Refresh();
  AfterChange();
}

void TUpdScriptPage::CmdItemMoveUpExecute() {
  // fRunning is tested first, so nothing is moved during a run. When Script reports that no move
  // was made, the views are left as they are.
  if (fRunning || !Script.MoveUp()) return;
  ShowLines();
  Refresh();
  AfterChange();
}

void TUpdScriptPage::CmdItemMoveDnExecute() {
  if (fRunning || !Script.MoveDown()) return;
  ShowLines();
  Refresh();
  AfterChange();
}

bool TUpdScriptPage::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && aObject == TreeView) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Space) {
      SpaceKey();
      // Consumed here, so that the tree view does not also apply its own meaning of the key.
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      CmdItemEdtExecute();
      return true;
    }
  }
  // Entering the list does not change its current row, so currentItemChanged stays silent and the
  // statement of that row is focused here. The event still goes on to the list.
  if (aEvent->type() == QEvent::FocusIn && aObject == WrnTree) WrnTreeChange();
  return QWidget::eventFilter(aObject, aEvent);
}

// ---- warnings -------------------------------------------------------------------------------------

void TUpdScriptPage::ClearWarnings() {
  Warnings.clear();
  ShowWarnings(-1);
}

void TUpdScriptPage::FillWarningsTree(TSorvane& aSorvane) {
  FillWarnings(aSorvane.WrnScript(), Warnings);
  // The message manager is dereferenced without a test, so the reader must have one.
  AddReaderWarnings(*aSorvane.MsgManager(), Warnings);
  ShowWarnings(-1);
}

void TUpdScriptPage::AddErrorWarnings(const TCustomSQLExec& aExec) {
  // The qualifier is needed because this method hides the function of the same name in the
  // namespace. The result is the row to make current, with a negative one meaning none.
  const int first = qor::AddErrorWarnings(aExec, Warnings);
  ShowWarnings(first);
}

void TUpdScriptPage::ShowWarnings(int aFocusRow) {
  // Clearing and selecting would otherwise send currentItemChanged and could move the script's
  // focus while the rows are being rebuilt.
  QSignalBlocker block(WrnTree);
  WrnTree->clear();
  for (std::size_t i = 0; i < Warnings.size(); ++i) {
    auto* item = new QTreeWidgetItem(WrnTree, {Q(Warnings[i].Msg)});
    const int image = WrnImageIndex(Warnings[i].Status);
    if (image >= 0) item->setIcon(0, UpdPageIcon(-1, image));
    // The row remembers its position in Warnings, so any change to that vector has to be followed
    // by ShowWarnings.
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  if (aFocusRow >= 0 && aFocusRow < WrnTree->topLevelItemCount())
    WrnTree->setCurrentItem(WrnTree->topLevelItem(aFocusRow));
  // The warnings take the room of their rows, up to eight; the script view
  // keeps the rest.
  const int row = std::max(WrnTree->iconSize().height(), WrnTree->fontMetrics().height()) + 1;
  // With rows of 17 pixels, 3 warnings allow 51 and 20 warnings allow 136 pixels, plus frame and
  // 2. The lower limit of one row only matters for an empty list, which is hidden.
  WrnTree->setMaximumHeight(std::clamp(static_cast<int>(Warnings.size()), 1, 8) * row + 2 * WrnTree->frameWidth() + 2);
  WrnTree->setVisible(!Warnings.empty());
}

void TUpdScriptPage::FocusWarning(int aRow) {
  if (aRow < 0 || aRow >= WrnTree->topLevelItemCount()) return;
  {
    // Blocked so that the statement is focused exactly once, by the call below, whether or not the
    // list has the keyboard focus.
    QSignalBlocker block(WrnTree);
    WrnTree->setCurrentItem(WrnTree->topLevelItem(aRow));
  }
  WrnTreeChange();
}

void TUpdScriptPage::WrnTreeChange() {
  const QTreeWidgetItem* item = WrnTree->currentItem();
  if (!item) return;
  const auto i = item->data(0, Qt::UserRole).toULongLong();
  // A warning need not belong to a statement; such a row leaves the focus where it is.
  if (i >= Warnings.size() || !Warnings[i].Statement) return;
  // A statement this mode does not show changes nothing.
  if (TUpdNode* n = Script.Tree.NodeOf(Warnings[i].Statement)) FocusNode(n);
}

}  // namespace qor
