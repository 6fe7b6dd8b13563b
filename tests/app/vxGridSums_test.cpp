// The grid's footer aggregates followed through inserts, edits, posts and
// deletes agree with a recalculation over the same records, nulls counted
// as the aggregates count them; and the numeric display formats.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vxGridSums.h"

using namespace qor;

namespace {

// A data set of one nullable numeric field A, with a current record.
struct Records {
  std::vector<std::optional<double>> rows;
  int cur = -1;
};

struct SumsFixture {
  Records data;
  TDBGridEhSumListEx sums;
  int changes = 0;
  SumsFixture() {
    sums.ColumnSumValue = [this](const std::string& aField) -> std::optional<double> {
      // Field names compare without case, as the grid finds its columns.
      if ((aField != "A" && aField != "a") || data.cur < 0) return std::nullopt;
      return data.rows[static_cast<std::size_t>(data.cur)];
    };
    sums.OnSumListChanged = [this] { ++changes; };
    sums.Add(TGroupOperation::goSum, "A");
    sums.Add(TGroupOperation::goAvg, "a");
    sums.Add(TGroupOperation::goCount, "A");
    sums.Add(TGroupOperation::goCount, "");
  }
  void Insert(std::optional<double> aValue) {
    data.rows.push_back(std::nullopt);
    data.cur = static_cast<int>(data.rows.size()) - 1;
    sums.AfterInsert();
    data.rows.back() = aValue;
    sums.AfterPost();
  }
  void Edit(int aRow, std::optional<double> aValue) {
    data.cur = aRow;
    sums.AfterEdit();
    data.rows[static_cast<std::size_t>(aRow)] = aValue;
    sums.AfterPost();
  }
  void Delete(int aRow) {
    data.cur = aRow;
    sums.BeforeDelete();
    data.rows.erase(data.rows.begin() + aRow);
    data.cur = -1;
  }
  std::vector<double> Values() {
    return {sums.GetDblSumByOpAndFName(TGroupOperation::goSum, "a")->SumValue(),
            sums.GetDblSumByOpAndFName(TGroupOperation::goAvg, "A")->SumValue(),
            sums.GetDblSumByOpAndFName(TGroupOperation::goCount, "A")->SumValue(),
            sums.GetDblSumByOpAndFName(TGroupOperation::goCount, "")->SumValue()};
  }
  std::vector<double> Recalculated() {
    sums.RecalcAll([this](const std::function<void()>& aAt) {
      for (data.cur = 0; data.cur < static_cast<int>(data.rows.size()); ++data.cur) aAt();
      data.cur = -1;
    });
    return Values();
  }
};

}  // namespace

TEST(GridSums, FollowedChangesAgreeWithARecalculation) {
  SumsFixture f;
  f.Insert(10);
  f.Insert(std::nullopt);
  f.Insert(2.5);
  EXPECT_EQ(f.Values(), (std::vector<double>{12.5, 6.25, 2, 3}));
  f.Edit(1, 4.5);            // a null gets a value: counted now
  f.Edit(0, std::nullopt);   // a value becomes null: no more counted
  EXPECT_EQ(f.Values(), (std::vector<double>{7, 3.5, 2, 3}));
  f.Delete(2);
  EXPECT_EQ(f.Values(), (std::vector<double>{4.5, 4.5, 1, 2}));
  const std::vector<double> followed = f.Values();
  EXPECT_EQ(f.Recalculated(), followed);
  f.Delete(0);
  f.Delete(0);
  EXPECT_EQ(f.Values(), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(f.Recalculated(), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_GT(f.changes, 0);
  EXPECT_EQ(f.sums.GetDblSumByOpAndFName(TGroupOperation::goSum, "B"), nullptr);
}

TEST(GridSums, AnInactiveListStandsStill) {
  SumsFixture f;
  f.Insert(3);
  f.sums.Active = false;
  f.Insert(5);
  f.Edit(0, 100);
  EXPECT_EQ(f.Values(), (std::vector<double>{3, 3, 1, 1}));
}

TEST(GridSums, DisplayFormats) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } const cases[] = {
      {"#", 0, ""},
      {"#", 42, "42"},
      {"#", 3000000000.0, "3000000000"},
      {"#", -7, "-7"},
      {"0", 0, "0"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -0.004, "0.00"},
      {"0.##", 2.5, "2.5"},
      {"0.##", 2, "2"},
      {"000", 7, "007"},
      {"#,##0;(#,##0);'nil'", -1500, "(1,500)"},
      {"#,##0;(#,##0);'nil'", 0, "nil"},
      {"\"No. \"#", 12, "No. 12"},
      {"", 0.25, "0.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloatMask(c.format, c.value), c.text) << c.format << " " << c.value;
}
