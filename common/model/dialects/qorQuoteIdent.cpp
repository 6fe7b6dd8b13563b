// Quotes a name through the routine of its dialect's traits record.
#include "model/dialects/qorQuoteIdent.h"

#include <array>
#include <functional>
#include <memory>

#include "model/dialects/qorDialect.h"
#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// The names a thread quoted last, one per slot of a table indexed by the
// name's hash. A comparison quotes the same few names over and over (a
// column's name in the master's text and again in the target's, the table
// name in each of its constraints and indexes), and the reserved-word tests
// of a dialect cost far more than a look here. The routines are pure
// functions of their inputs and of the strict-names mode, so a remembered
// result is the one the routine would give; the table's size is fixed, so
// it holds no more memory on a large model than on a small one.
class TQuoteMemo {
 public:
  // Appends the quoted name to aOut.
  template <class Quote>
  void Append(std::string& aOut, std::string_view aIdent, TDatabaseType aType, TIBSQLServerVersionType aVersion,
              TIBSQLDialectType aDialect, Quote&& aQuote) {
    const bool strict = TStrictNames::Active();
    const std::size_t context = (static_cast<std::size_t>(aType) << 16) ^ (static_cast<std::size_t>(aVersion) << 8) ^
                                static_cast<std::size_t>(aDialect) ^ (strict ? std::size_t{1} << 24 : 0);
    const std::size_t hash = std::hash<std::string_view>{}(aIdent) ^ (context * 0x9E3779B97F4A7C15ull);
    TSlot& slot = fSlots[(hash ^ (hash >> 29)) & (kSlots - 1)];
    if (!(slot.Used && slot.Type == aType && slot.Version == aVersion && slot.Dialect == aDialect &&
          slot.Strict == strict && slot.Ident == aIdent)) {
      // The routine may throw (strict names): the slot is filled only after it.
      std::string quoted = aQuote();
      slot.Used = true;
      slot.Type = aType;
      slot.Version = aVersion;
      slot.Dialect = aDialect;
      slot.Strict = strict;
      slot.Ident.assign(aIdent);
      slot.Quoted = std::move(quoted);
    }
    aOut += slot.Quoted;
  }

 private:
  static constexpr std::size_t kSlots = 2048;
  struct TSlot {
    std::string Ident, Quoted;
    TDatabaseType Type{};
    TIBSQLServerVersionType Version{};
    TIBSQLDialectType Dialect{};
    bool Strict = false;
    bool Used = false;
  };
  std::array<TSlot, kSlots> fSlots;
};

}  // namespace

void AppendQuotedIdentFor(std::string& aOut, std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect) {
  const TDialectTraits& traits = DialectTraits(aDatabaseType);
  const TDialectQuoteFunc quote = traits.Quote;
  if (!quote || (traits.Bare && traits.Bare(aIdent, aServerVersion, aSQLDialect))) {
    aOut += aIdent;
    return;
  }
  // Made on a thread's first quoted name: held in the thread's own storage,
  // the table would be cleared for every thread the program starts.
  thread_local std::unique_ptr<TQuoteMemo> memo;
  if (!memo) memo = std::make_unique<TQuoteMemo>();
  memo->Append(aOut, aIdent, aDatabaseType, aServerVersion, aSQLDialect,
               [&] { return quote(aIdent, aServerVersion, aSQLDialect); });
}

std::string QuoteIdentFor(std::string_view aIdent, TDatabaseType aDatabaseType,
                          TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect) {
  std::string s;
  AppendQuotedIdentFor(s, aIdent, aDatabaseType, aServerVersion, aSQLDialect);
  return s;
}

}  // namespace qor
