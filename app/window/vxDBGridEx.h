// The data grid of the tool pages: a table view over a result set that
// reads its rows from the open cursor a batch at a time as the user
// scrolls, so that a large SELECT costs only the rows looked at. The grid
// is a plain table view with the settings the pages share; an extended grid
// with sums and stored column layouts can grow from it.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

namespace qor {

class TQORQuery;

class TQueryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Rows read from the cursor by one fetch.
  static constexpr int kFetchRows = 256;

  explicit TQueryModel(QObject* aParent = nullptr);
  ~TQueryModel() override;

  // Shows an opened query standing on its first row; the model owns it and
  // keeps it open until every row is read or another one is shown.
  void SetQuery(std::unique_ptr<TQORQuery> aQuery);
  // Lets go of the query and its rows.
  void Clear();
  // The rows read so far.
  int RecordCount() const { return static_cast<int>(fRows.size()); }
  bool AllFetched() const { return !fQuery; }

  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
  bool canFetchMore(const QModelIndex& aParent) const override;
  void fetchMore(const QModelIndex& aParent) override;

 signals:
  // More rows were read (the new count).
  void Fetched(int aRecordCount);
  // The cursor failed while reading; no more rows come.
  void FetchFailed(const QString& aMessage);

 private:
  // A null is kept as a null QVariant and shown as "<null>".
  std::vector<std::vector<QVariant>> fRows;
  QStringList fNames;
  std::unique_ptr<TQORQuery> fQuery;
};

class TDBGridEx : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGridEx(QWidget* aParent = nullptr);
  TQueryModel* Model() const { return fModel; }

 private:
  TQueryModel* fModel;
};

}  // namespace qor
