// The data grid of the tool pages: a table view over a result set that
// reads its rows from the open cursor a batch at a time as the user
// scrolls, so that a large SELECT costs only the rows looked at. The grid
// is a plain table view with the settings the pages share. The extended
// grid (TDBGridEhEx) adds a menu on the column titles that shows or hides
// columns and sets their display formats, keeps its column layout in the
// settings, and colours editable and read-only cells apart while editing is
// allowed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

class QMenu;

namespace qor {

class TQORQuery;
class TSettingsStore;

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

// The program's data grid over any table model whose horizontal header
// gives each column's title (display role), hint (tool-tip role) and field
// name (user role, else the title).
class TDBGridEhEx : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGridEhEx(QWidget* aParent = nullptr);
  ~TDBGridEhEx() override;

  // A right click on a column title opens the column menu.
  bool HeaderMenu = true;
  // The settings section of the column layout; empty: the form's class
  // name followed by the grid's name.
  std::string ColumnsIniSection;
  QColor ReadOnlyColor, NotReadOnlyColor;
  bool UseReadOnlyColor = true;
  // Where the layout is kept: read by LoadColumns, written by SaveColumns
  // and when the grid goes away.
  void SetSettings(TSettingsStore* aStore) { fStore = aStore; }

  int ColumnCount() const;
  // The column of a field name, compared in upper case; -1 when none.
  int ColumnByName(const std::string& aFieldName) const;
  std::string FieldName(int aColumn) const;
  QString Title(int aColumn) const;
  // A column's display format of numbers (see FormatFloatMask).
  QString DisplayFormat(int aColumn) const;
  void SetDisplayFormat(int aColumn, const QString& aFormat);
  // The format of the column's field, shown while the column has none of
  // its own; aOffered: the format box starts with it (the fields of floats,
  // dates and 32-bit integers).
  void SetFieldFormat(int aColumn, const QString& aFormat, bool aOffered);
  QString FieldFormat(int aColumn) const;
  // The text a cell shows: numbers in the column's display format.
  QString CellText(const QModelIndex& aIndex) const;
  bool ColumnReadOnly(int aColumn) const;
  void SetColumnReadOnly(int aColumn, bool aReadOnly);

  std::string SectionName() const;
  // Order, widths, sort marker and hidden columns.
  void SaveColumns();
  void LoadColumns();

  // The column menu, built afresh for each request.
  QMenu* ColumnMenu();
  // Asks for a display format; tests replace it (default: an input box
  // captioned "Формат поля").
  std::function<bool(const QString& aPrompt, QString& aValue)> AskFormat;
  // Edits a column's display format as the menu's format item does.
  void EditDisplayFormat(int aColumn);

 protected:
  void contextMenuEvent(QContextMenuEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;

 private:
  void ShowColumnMenu(const QPoint& aGlobal);
  int VisibleColumns() const;
  struct TColumnEx {
    QString Format, FieldFormat;
    bool OfferFieldFormat = false;
    bool ReadOnly = false;
  };
  TColumnEx& Column(int aColumn);
  std::vector<TColumnEx> fColumns;
  QMenu* fMenu = nullptr;
  TSettingsStore* fStore = nullptr;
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
