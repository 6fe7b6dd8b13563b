#include "window/vxDBGridEx.h"

#include <QBrush>
#include <QHeaderView>
#include <QPalette>

#include "access/qorDBQuery.h"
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

}  // namespace qor
