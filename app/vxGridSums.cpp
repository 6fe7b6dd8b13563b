#include "vxGridSums.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/base/qorUtils.h"

namespace qor {

namespace {
std::int64_t GridFixed(double aValue) { return static_cast<std::int64_t>(std::llround(aValue * 10000.0)); }
}  // namespace

TDBSumEx& TDBGridEhSumListEx::Add(TGroupOperation aOperation, const std::string& aFieldName) {
  fItems.push_back(std::make_unique<TDBSumEx>(aOperation, aFieldName));
  return *fItems.back();
}

TDBSumEx* TDBGridEhSumListEx::GetDblSumByOpAndFName(TGroupOperation aOperation, const std::string& aFieldName) {
  for (const auto& item : fItems)
    if (item->GroupOperation == aOperation && SameText(item->FieldName, aFieldName)) return item.get();
  return nullptr;
}

std::optional<double> TDBGridEhSumListEx::Value(const TDBSumEx& aItem) const {
  if (aItem.FieldName.empty() || !ColumnSumValue) return std::nullopt;
  return ColumnSumValue(aItem.FieldName);
}

void TDBGridEhSumListEx::Average(TDBSumEx& aItem) {
  aItem.fDblSumValue = aItem.fNotNullRecordCount == 0
                           ? 0
                           : static_cast<double>(aItem.fSumValueAsSum) / aItem.fNotNullRecordCount / 10000.0;
}

void TDBGridEhSumListEx::AfterInsert() {
  if (!Active) return;
  for (const auto& p : fItems) {
    TDBSumEx& item = *p;
    if (!Counts(item)) continue;
    if (item.GroupOperation == TGroupOperation::goCount) {
      item.fDblValue = !item.FieldName.empty() && Value(item) ? 1 : 0;
    } else {
      item.fDblValue = 0;
      item.fVarValue.reset();
    }
  }
}

void TDBGridEhSumListEx::AfterEdit() {
  if (!Active) return;
  for (const auto& p : fItems) {
    TDBSumEx& item = *p;
    if (!Counts(item)) continue;
    const std::optional<double> v = Value(item);
    switch (item.GroupOperation) {
      case TGroupOperation::goSum: item.fDblValue = v.value_or(0); break;
      case TGroupOperation::goAvg:
        item.fDblValue = v.value_or(0);
        item.fVarValue = v;
        break;
      case TGroupOperation::goCount: item.fDblValue = NamesNull(item) ? 0 : 1; break;
    }
  }
}

void TDBGridEhSumListEx::AfterPost() {
  if (!Active) return;
  for (const auto& p : fItems) {
    TDBSumEx& item = *p;
    if (!Counts(item)) continue;
    const std::optional<double> v = Value(item);
    switch (item.GroupOperation) {
      case TGroupOperation::goSum: item.fDblSumValue += v.value_or(0) - item.fDblValue; break;
      case TGroupOperation::goAvg:
        if (v && !item.fVarValue) ++item.fNotNullRecordCount;
        if (!v && item.fVarValue) --item.fNotNullRecordCount;
        item.fSumValueAsSum += (v ? GridFixed(*v) : 0) - GridFixed(item.fDblValue);
        Average(item);
        break;
      case TGroupOperation::goCount: item.fDblSumValue += (NamesNull(item) ? 0 : 1) - item.fDblValue; break;
    }
  }
  Changed();
}

void TDBGridEhSumListEx::BeforeDelete() {
  if (!Active) return;
  for (const auto& p : fItems) {
    TDBSumEx& item = *p;
    if (!Counts(item)) continue;
    const std::optional<double> v = Value(item);
    switch (item.GroupOperation) {
      case TGroupOperation::goSum: item.fDblSumValue -= v.value_or(0); break;
      case TGroupOperation::goAvg:
        item.fSumValueAsSum -= v ? GridFixed(*v) : 0;
        if (v) --item.fNotNullRecordCount;
        Average(item);
        break;
      case TGroupOperation::goCount:
        if (!NamesNull(item)) item.fDblSumValue -= 1;
        break;
    }
  }
  Changed();
}

void TDBGridEhSumListEx::ClearSumValues() {
  for (const auto& p : fItems) {
    p->fDblSumValue = p->fDblValue = 0;
    p->fSumValueAsSum = 0;
    p->fNotNullRecordCount = 0;
  }
  Changed();
}

void TDBGridEhSumListEx::RecalcAll(const std::function<void(const std::function<void()>&)>& aWalk) {
  if (!Active) return;
  ClearSumValues();
  bool walk = false;
  for (const auto& p : fItems) walk = walk || Counts(*p);
  if (walk && aWalk) {
    aWalk([this] {
      for (const auto& p : fItems) {
        TDBSumEx& item = *p;
        if (!Counts(item)) continue;
        const std::optional<double> v = Value(item);
        switch (item.GroupOperation) {
          case TGroupOperation::goSum: item.fDblSumValue += v.value_or(0); break;
          case TGroupOperation::goAvg:
            if (v) {
              ++item.fNotNullRecordCount;
              item.fSumValueAsSum += GridFixed(*v);
            }
            break;
          case TGroupOperation::goCount:
            if (!NamesNull(item)) item.fDblSumValue += 1;
            break;
        }
      }
    });
    for (const auto& p : fItems)
      if (p->GroupOperation == TGroupOperation::goAvg) Average(*p);
  }
  Changed();
}

// ---- display formats -----------------------------------------------------------------

namespace {

// The sections of a format, split at ";" outside quotes.
std::vector<std::string> GridFormatSections(const std::string& aFormat) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (const char c : aFormat) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

std::string GridShortest(double aValue) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string FormatFloatMask(const std::string& aFormat, double aValue) {
  if (aFormat.empty()) return GridShortest(aValue);
  const std::vector<std::string> sections = GridFormatSections(aFormat);
  std::string section = sections[0];
  bool minus = aValue < 0;
  if (aValue < 0 && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    minus = false;
  }
  double value = std::fabs(aValue);
  // The layout of the number: where its placeholders start and end, and
  // what they ask for.
  std::size_t first = std::string::npos, last = 0;
  int intZeros = 0, fracDigits = 0, fracZeros = 0;
  bool point = false, thousands = false;
  char quote = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c == '0' || c == '#' || (c == '.' && first != std::string::npos) || (c == ',' && first != std::string::npos)) {
      if (first == std::string::npos) first = i;
      last = i;
      if (c == '.') {
        point = true;
      } else if (c == ',') {
        thousands = thousands || !point;
      } else if (point) {
        ++fracDigits;
        if (c == '0') fracZeros = fracDigits;
      } else if (c == '0') {
        ++intZeros;
      }
    }
  }
  const auto literal = [](const std::string& aText) {
    std::string out;
    char q = 0;
    for (const char c : aText) {
      if (q) {
        if (c == q)
          q = 0;
        else
          out += c;
      } else if (c == '"' || c == '\'') {
        q = c;
      } else {
        out += c;
      }
    }
    return out;
  };
  if (first == std::string::npos) return literal(section);
  const double scale = std::pow(10.0, fracDigits);
  value = std::round(value * scale) / scale;
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) return FormatFloatMask(sections[2], 0);
  if (value == 0) minus = false;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", fracDigits, value);
  std::string digits = buf;
  std::string intPart = digits.substr(0, digits.find('.'));
  std::string fracPart = fracDigits ? digits.substr(digits.find('.') + 1) : std::string();
  while (fracPart.size() > static_cast<std::size_t>(fracZeros) && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();
  if (intPart == "0") intPart.clear();
  while (intPart.size() < static_cast<std::size_t>(intZeros)) intPart.insert(intPart.begin(), '0');
  if (thousands)
    for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3) intPart.insert(static_cast<std::size_t>(i), ",");
  std::string number = intPart;
  if (!fracPart.empty()) number += "." + fracPart;
  if (minus && !number.empty()) number.insert(number.begin(), '-');
  return literal(section.substr(0, first)) + number + literal(section.substr(last + 1));
}

}  // namespace qor
