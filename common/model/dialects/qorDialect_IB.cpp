// The traits record of InterBase/Firebird.
#include "model/dialects/qorDialect_Records.h"

#include <array>

#include "model/dialects/qorResWords.h"

namespace qor {

namespace {

// Describes InterBase and Firebird as one constant record, whose function pointers lead to the
// small routines here. Quoting depends on the server version and SQL dialect as well as the name,
// so IBQuote and IBBare pass both on where PlainQuote and PlainBare would drop them. The name
// limit depends on the version alone. None of the routines keeps state, so they may be called in
// any order.
std::string IBQuote(std::string_view aIdent, TIBSQLServerVersionType aVersion, TIBSQLDialectType aDialect) {
  return IBQuoteIdent(aIdent, aVersion, aDialect);
}

// Dialect 3 delimits the names that IBNeedQuote picks; the older dialects none.
bool IBBare(std::string_view aIdent, TIBSQLServerVersionType aVersion, TIBSQLDialectType aDialect) {
  // In dialect 1 the first test already decides, so IBNeedQuote is not called and every name
  // counts as bare; in dialect 3 the answer is the reverse of IBNeedQuote's.
  return aDialect != 3 || !IBNeedQuote(aIdent, aVersion);
}

// InterBase 2020 keeps 67 bytes, Firebird 4 63 characters, the older
// versions 31 bytes.
TNameLimit IBNameLimit(int aVersion) {
  // The flag tells characters (true) from bytes (false): 40 two-byte letters fit Firebird 4's 63
  // characters, but their 80 bytes exceed InterBase 2020's 67.
  switch (static_cast<TIBSQLServerVersionType>(aVersion)) {
    case TIBSQLServerVersionType::st_Firebird_40: return {63, true};
    case TIBSQLServerVersionType::st_InterBase_2020: return {67, false};
    default: return {31, false};
  }
}

constexpr std::array kIBVersionNames = {
    "InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
    "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
    "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};

// The character set a description names is that of its connections.
void SetIBCharSet(const TServerOptionsRefs& aRecords, const std::string& aCharSet) {
  // The record reference is const, yet the options it points to are changed; without IB options
  // the character set is dropped silently.
  if (aRecords.IB) aRecords.IB->SetDBCharSet(aCharSet);
}

}  // namespace

// IBExpert keeps its own tool tables in the database under "RUZ$".
constinit const TDialectTraits kIBDialect{
    .Type = TDatabaseType::dbInterBase,
    .ToolObjectPrefix = "RUZ$",
    .Quote = &IBQuote,
    .Bare = &IBBare,
    .NameLimit = {31, false},
    .VersionNameLimit = &IBNameLimit,
    .LongNameError = "Name longer than database column size",
    .TriggerAlterForm = true,
    .FloatIsSingle = true,
    .ShortName = "IB",
    .VersionNames = kIBVersionNames,
    .DefaultVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_40),
    .OldAliasVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_25),
    .DefaultConnection = TconnectionType::cnFIB,
    .BareNamesFold = true,
    .SetServerVersion = &SetServerVersionIn<&TServerOptionsRefs::IB>,
    .SetServerCharSet = &SetIBCharSet,
    .DefaultUser = "SYSDBA",
    .DefaultPassword = "vindrauke",
    .ConnectsByFileName = true,
    .HasCharSet = true,
    .HasClientLibrary = true,
    .OverTcp = true,
    .ServiceBackup = true,
    .Savepoints = true,
    .BodyTerm = "^",
    .BodyTermOn = "SET TERM ^ ;",
    .BodyTermOff = "SET TERM ; ^",
    .BodyEndAfterText = true,
    .WholeScriptBodies = TScriptBodies::OneSwitch,
    .PackageBodiesLater = true,
    .GrantNamesObjectKind = true,
    .ServerVersion = &ServerVersionIn<&TServerOptionsRefs::IB>,
    .OneLineViewTerminated = true,
    .OldAliasClientLibrary = "gds32.dll",
    .UpdSequenceCaption = "Generators",
    .UpdFunctions = true,
};

}  // namespace qor
