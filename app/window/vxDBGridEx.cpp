#include "window/vxDBGridEx.h"

#include <algorithm>

#include <QBrush>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>

#include "access/qorDBQuery.h"
#include "model/base/qorUtils.h"
#include "vxGridSums.h"
#include "vxSettingsIni.h"
#include "window/vxQtText.h"

namespace qor {

namespace {
// Long texts and BLOBs are cut in the cell; the grid is for looking.
constexpr qsizetype kDBGridCellChars = 1000;

QVariant DBGridCellValue(const TField& aField) {
  if (aField.IsNull()) return {};
  switch (aField.DataType) {
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftOraBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: return QString("(BLOB %1 bytes)").arg(aField.AsBytes().size());
    default: break;
  }
  QString text = Q(aField.AsString());
  if (text.size() > kDBGridCellChars) text = text.left(kDBGridCellChars) + "...";
  return text;
}
}  // namespace

TQueryModel::TQueryModel(QObject* aParent) : QAbstractTableModel(aParent) {}
TQueryModel::~TQueryModel() = default;

void TQueryModel::SetQuery(std::unique_ptr<TQORQuery> aQuery) {
  beginResetModel();
  fRows.clear();
  fNames.clear();
  fQuery = std::move(aQuery);
  if (fQuery) {
    for (int i = 0; i < fQuery->Fields().Count(); ++i) fNames << Q(fQuery->Fields()[i].FieldName);
    if (fQuery->Eof()) fQuery.reset();
  }
  endResetModel();
}

void TQueryModel::Clear() { SetQuery(nullptr); }

int TQueryModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : static_cast<int>(fRows.size());
}

int TQueryModel::columnCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : static_cast<int>(fNames.size());
}

QVariant TQueryModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const QVariant& v = fRows[static_cast<std::size_t>(aIndex.row())][static_cast<std::size_t>(aIndex.column())];
  if (aRole == Qt::DisplayRole) return v.isNull() ? QVariant(QString("<null>")) : v;
  if (aRole == Qt::ForegroundRole && v.isNull()) return QBrush(Qt::gray);
  return {};
}

QVariant TQueryModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  if (aRole != Qt::DisplayRole) return {};
  if (aOrientation == Qt::Horizontal) return aSection < fNames.size() ? fNames[aSection] : QVariant();
  return aSection + 1;
}

bool TQueryModel::canFetchMore(const QModelIndex& aParent) const { return !aParent.isValid() && fQuery; }

void TQueryModel::fetchMore(const QModelIndex& aParent) {
  if (aParent.isValid() || !fQuery) return;
  std::vector<std::vector<QVariant>> batch;
  QString failure;
  try {
    const int n = fQuery->Fields().Count();
    while (!fQuery->Eof() && static_cast<int>(batch.size()) < kFetchRows) {
      std::vector<QVariant>& row = batch.emplace_back();
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) row.push_back(DBGridCellValue(fQuery->Fields()[i]));
      fQuery->Next();
    }
    if (fQuery->Eof()) fQuery.reset();
  } catch (const std::exception& e) {
    failure = Q(e.what());
    fQuery.reset();
  }
  if (!batch.empty()) {
    const int first = static_cast<int>(fRows.size());
    beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
    for (auto& row : batch) fRows.push_back(std::move(row));
    endInsertRows();
  }
  emit Fetched(RecordCount());
  if (!failure.isEmpty()) emit FetchFailed(failure);
}

TDBGridEx::TDBGridEx(QWidget* aParent) : QTableView(aParent), fModel(new TQueryModel(this)) {
  setModel(fModel);
  setAlternatingRowColors(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultSectionSize(120);
}

// ---- the extended grid -----------------------------------------------------------------

namespace {

bool GridExNumeric(const QVariant& aValue) {
  switch (aValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

// Shows the columns' display formats and the read-only colouring.
class TGridExDelegate : public QStyledItemDelegate {
 public:
  explicit TGridExDelegate(TDBGridEhEx* aGrid) : QStyledItemDelegate(aGrid), fGrid(aGrid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    if (GridExNumeric(aIndex.data(Qt::DisplayRole))) {
      aOption->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
      aOption->text = fGrid->CellText(aIndex);
    }
    if (fGrid->UseReadOnlyColor && fGrid->editTriggers() != QAbstractItemView::NoEditTriggers &&
        !(aOption->state & QStyle::State_Selected))
      aOption->backgroundBrush = fGrid->ColumnReadOnly(aIndex.column()) ? fGrid->ReadOnlyColor : fGrid->NotReadOnlyColor;
  }

 private:
  TDBGridEhEx* fGrid;
};

const char* const kGridExSectionRoot = "TDBGridEhEx\\";

}  // namespace

TDBGridEhEx::TDBGridEhEx(QWidget* aParent) : QTableView(aParent) {
  ReadOnlyColor = palette().color(QPalette::Base);
  NotReadOnlyColor = palette().color(QPalette::ToolTipBase);
  setItemDelegate(new TGridExDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row numbers of a sorted model would be its source's: no row header.
  verticalHeader()->hide();
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& aAt) {
    if (HeaderMenu) ShowColumnMenu(horizontalHeader()->mapToGlobal(aAt));
  });
  fMenu = new QMenu(this);
  fMenu->setObjectName("ColumnMenu");
  AskFormat = [this](const QString& aPrompt, QString& aValue) {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, "Формат поля", aPrompt, QLineEdit::Normal, aValue, &ok);
    if (ok) aValue = answer;
    return ok;
  };
}

TDBGridEhEx::~TDBGridEhEx() {
  if (fStore) SaveColumns();
}

QString TDBGridEhEx::CellText(const QModelIndex& aIndex) const {
  const QVariant value = aIndex.data(Qt::DisplayRole);
  if (!GridExNumeric(value)) return value.toString();
  QString format = DisplayFormat(aIndex.column());
  if (format.isEmpty()) format = FieldFormat(aIndex.column());
  if (format.isEmpty()) return value.toString();
  // Whole numbers beyond a double's 53 bits keep every digit when the
  // format asks for no more than the number itself.
  if ((value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) &&
      (format == "#" || format == "0"))
    return value.toLongLong() == 0 && format == "#" ? QString() : value.toString();
  return Q(FormatFloatMask(S(format), value.toDouble()));
}

int TDBGridEhEx::ColumnCount() const { return model() ? model()->columnCount() : 0; }

TDBGridEhEx::TColumnEx& TDBGridEhEx::Column(int aColumn) {
  if (aColumn >= static_cast<int>(fColumns.size())) fColumns.resize(static_cast<std::size_t>(aColumn) + 1);
  return fColumns[static_cast<std::size_t>(aColumn)];
}

std::string TDBGridEhEx::FieldName(int aColumn) const {
  if (!model()) return {};
  const QVariant name = model()->headerData(aColumn, Qt::Horizontal, Qt::UserRole);
  return S(name.isValid() ? name.toString() : Title(aColumn));
}

QString TDBGridEhEx::Title(int aColumn) const {
  return model() ? model()->headerData(aColumn, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int TDBGridEhEx::ColumnByName(const std::string& aFieldName) const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (UpperCase(FieldName(c)) == UpperCase(aFieldName)) return c;
  return -1;
}

QString TDBGridEhEx::DisplayFormat(int aColumn) const {
  return aColumn >= 0 && aColumn < static_cast<int>(fColumns.size()) ? fColumns[static_cast<std::size_t>(aColumn)].Format
                                                                     : QString();
}

void TDBGridEhEx::SetDisplayFormat(int aColumn, const QString& aFormat) {
  Column(aColumn).Format = aFormat;
  viewport()->update();
}

void TDBGridEhEx::SetFieldFormat(int aColumn, const QString& aFormat, bool aOffered) {
  Column(aColumn).FieldFormat = aFormat;
  Column(aColumn).OfferFieldFormat = aOffered;
  viewport()->update();
}

QString TDBGridEhEx::FieldFormat(int aColumn) const {
  return aColumn >= 0 && aColumn < static_cast<int>(fColumns.size())
             ? fColumns[static_cast<std::size_t>(aColumn)].FieldFormat
             : QString();
}

bool TDBGridEhEx::ColumnReadOnly(int aColumn) const {
  return aColumn >= 0 && aColumn < static_cast<int>(fColumns.size()) && fColumns[static_cast<std::size_t>(aColumn)].ReadOnly;
}

void TDBGridEhEx::SetColumnReadOnly(int aColumn, bool aReadOnly) { Column(aColumn).ReadOnly = aReadOnly; }

int TDBGridEhEx::VisibleColumns() const {
  int n = 0;
  for (int c = 0; c < ColumnCount(); ++c) n += isColumnHidden(c) ? 0 : 1;
  return n;
}

QMenu* TDBGridEhEx::ColumnMenu() {
  fMenu->clear();
  auto caption = [this](int aColumn) {
    const QString hint = model()->headerData(aColumn, Qt::Horizontal, Qt::ToolTipRole).toString();
    return hint.isEmpty() ? Title(aColumn) : hint;
  };
  std::vector<int> order;
  for (int v = 0; v < ColumnCount(); ++v) order.push_back(horizontalHeader()->logicalIndex(v));
  for (const int c : order) {
    QAction* item = fMenu->addAction(caption(c));
    item->setCheckable(true);
    item->setChecked(!isColumnHidden(c));
    connect(item, &QAction::toggled, this, [this, c](bool aOn) { setColumnHidden(c, !aOn); });
  }
  QMenu* formats = fMenu->addMenu(QString::fromUtf8("\u258E Формат"));
  for (const int c : order)
    connect(formats->addAction(caption(c)), &QAction::triggered, this, [this, c] { EditDisplayFormat(c); });
  return fMenu;
}

void TDBGridEhEx::ShowColumnMenu(const QPoint& aGlobal) { ColumnMenu()->popup(aGlobal); }

void TDBGridEhEx::EditDisplayFormat(int aColumn) {
  QString prompt = Title(aColumn).trimmed();
  if (prompt.isEmpty()) prompt = model()->headerData(aColumn, Qt::Horizontal, Qt::ToolTipRole).toString().trimmed();
  QString value = DisplayFormat(aColumn).trimmed();
  if (value.isEmpty() && aColumn < static_cast<int>(fColumns.size()) && fColumns[static_cast<std::size_t>(aColumn)].OfferFieldFormat)
    value = fColumns[static_cast<std::size_t>(aColumn)].FieldFormat;
  if (!AskFormat || !AskFormat(prompt, value)) return;
  SetDisplayFormat(aColumn, value.trimmed());
  setColumnHidden(aColumn, false);
}

void TDBGridEhEx::contextMenuEvent(QContextMenuEvent* aEvent) {
  // With one column left the titles may be out of reach: the menu answers
  // anywhere in the grid.
  if (HeaderMenu && VisibleColumns() <= 1) {
    ShowColumnMenu(aEvent->globalPos());
    aEvent->accept();
    return;
  }
  QTableView::contextMenuEvent(aEvent);
}

void TDBGridEhEx::mousePressEvent(QMouseEvent* aEvent) {
  if (HeaderMenu && aEvent->button() == Qt::RightButton && VisibleColumns() <= 1) {
    aEvent->accept();
    return;
  }
  QTableView::mousePressEvent(aEvent);
}

std::string TDBGridEhEx::SectionName() const {
  std::string section = ColumnsIniSection;
  if (section.empty()) {
    const QWidget* form = window();
    std::string form_class = form->metaObject()->className();
    if (const std::size_t at = form_class.rfind("::"); at != std::string::npos) form_class.erase(0, at + 2);
    section = form == this ? form_class : form_class + S(objectName());
  }
  return kGridExSectionRoot + section;
}

void TDBGridEhEx::SaveColumns() {
  if (!fStore || ColumnCount() == 0) return;
  const std::string section = SectionName();
  const QHeaderView* header = horizontalHeader();
  for (int c = 0; c < ColumnCount(); ++c) {
    const int width = isColumnHidden(c) ? header->sectionSize(c) : columnWidth(c);
    fStore->WriteString(section, FieldName(c),
                        std::to_string(header->visualIndex(c)) + "," + std::to_string(width) + "," +
                            (isColumnHidden(c) ? "0" : "1"));
  }
  const int sorted = header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
  fStore->WriteString(section, "SortMarker",
                      sorted >= 0 && sorted < ColumnCount()
                          ? FieldName(sorted) + (header->sortIndicatorOrder() == Qt::DescendingOrder ? ",desc" : ",asc")
                          : std::string());
  fStore->UpdateFile();
}

void TDBGridEhEx::LoadColumns() {
  if (!fStore || ColumnCount() == 0) return;
  const std::string section = SectionName();
  QHeaderView* header = horizontalHeader();
  std::vector<std::pair<int, int>> order;  // (stored visual index, column)
  for (int c = 0; c < ColumnCount(); ++c) {
    const std::string stored = fStore->ReadString(section, FieldName(c), "");
    if (stored.empty()) continue;
    const QStringList parts = Q(stored).split(',');
    if (parts.size() != 3) continue;
    bool okIndex = false, okWidth = false;
    const int visual = parts[0].toInt(&okIndex), width = parts[1].toInt(&okWidth);
    if (okIndex) order.emplace_back(visual, c);
    if (okWidth && width > 0) header->resizeSection(c, width);
    setColumnHidden(c, parts[2] == "0");
  }
  std::sort(order.begin(), order.end());
  for (const auto& [visual, column] : order)
    if (visual >= 0 && visual < ColumnCount()) header->moveSection(header->visualIndex(column), visual);
  const QStringList marker = Q(fStore->ReadString(section, "SortMarker", "")).split(',');
  if (marker.size() == 2) {
    const int column = ColumnByName(S(marker[0]));
    if (column >= 0) {
      const Qt::SortOrder sortOrder = marker[1] == "desc" ? Qt::DescendingOrder : Qt::AscendingOrder;
      if (isSortingEnabled())
        sortByColumn(column, sortOrder);
      else
        header->setSortIndicator(column, sortOrder);
    }
  }
}

}  // namespace qor
