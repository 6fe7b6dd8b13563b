// What the extended data grid keeps without its widgets: the footer
// aggregates (sum, average and count of a column, kept up to date record by
// record as rows are inserted, edited, posted and deleted, or recalculated
// over every record) and the numeric display formats ("#", "#,##0.00",
// sections for negative numbers and zero) its cells and footers show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor {

enum class TGroupOperation : std::uint8_t { goSum, goAvg, goCount };

// One aggregate of the footer.
class TDBSumEx {
 public:
  TDBSumEx(TGroupOperation aOperation, std::string aFieldName)
      : GroupOperation(aOperation), FieldName(std::move(aFieldName)) {}
  TGroupOperation GroupOperation;
  std::string FieldName;  // empty: a count of every record
  double SumValue() const { return fDblSumValue; }
  std::int32_t NotNullRecordCount() const { return fNotNullRecordCount; }

 private:
  friend class TDBGridEhSumListEx;
  // The record's contribution before its edit or insert.
  double fDblValue = 0;
  double fDblSumValue = 0;
  std::int32_t fNotNullRecordCount = 0;
  // Averages add in fixed point, ten thousandths, as currency does.
  std::int64_t fSumValueAsSum = 0;
  std::optional<double> fVarValue;
};

// The aggregates of a grid, told of every change of its data set.
class TDBGridEhSumListEx {
 public:
  // The value a field adds for the current record; none when it is null.
  std::function<std::optional<double>(const std::string& aFieldName)> ColumnSumValue;
  // Raised after every change of the aggregates.
  std::function<void()> OnSumListChanged;
  bool Active = true;

  TDBSumEx& Add(TGroupOperation aOperation, const std::string& aFieldName);
  int Count() const { return static_cast<int>(fItems.size()); }
  TDBSumEx& Item(int aIndex) { return *fItems.at(static_cast<std::size_t>(aIndex)); }
  // The first item of that operation on that field (compared without case).
  TDBSumEx* GetDblSumByOpAndFName(TGroupOperation aOperation, const std::string& aFieldName);

  // The data set's events, for its current record.
  void AfterInsert();
  void AfterEdit();
  void AfterPost();
  void BeforeDelete();
  void ClearSumValues();
  // Every aggregate from scratch; aWalk positions the data set on each
  // record in turn and calls its argument there.
  void RecalcAll(const std::function<void(const std::function<void()>&)>& aWalk);

 private:
  std::optional<double> Value(const TDBSumEx& aItem) const;
  bool Counts(const TDBSumEx& aItem) const { return aItem.GroupOperation == TGroupOperation::goCount || !aItem.FieldName.empty(); }
  // True when the item names a field whose value is null now.
  bool NamesNull(const TDBSumEx& aItem) const { return !aItem.FieldName.empty() && !Value(aItem); }
  static void Average(TDBSumEx& aItem);
  void Changed() const {
    if (OnSumListChanged) OnSumListChanged();
  }
  std::vector<std::unique_ptr<TDBSumEx>> fItems;
};

// aValue in a numeric display format: up to three sections (positive;
// negative;zero), "0" a digit always shown, "#" a digit shown when it
// counts, "." the decimal point, "," thousands separators, text in quotes
// and other characters as they stand. "#" shows zero as an empty text.
// An empty format gives the shortest text of the number.
std::string FormatFloatMask(const std::string& aFormat, double aValue);

}  // namespace qor
