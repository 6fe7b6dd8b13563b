// The shared vocabulary of the engine: database types, object kinds,
// statement types and operations, the compare-object set, grant privileges,
// the engine's event types, four small option records and the helpers that
// depend only on the database type (qualified names, terminators, literals).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/qorUtils.h"

namespace qor {

// Base of every engine object that events and messages refer to.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }
};

// A named engine component (comparer, structure, extractor, executor).
class TComponent : public TObject {
 public:
  std::string Name;
  std::string ClassName() const override { return "TComponent"; }
};

enum class TDatabaseType : std::uint8_t {
  dbAbstract, dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2,
  dbSybaseASE, dbPervasiveSQL, dbMSAccess, dbParadox, dbDBASE, dbCustomOLEDB
};
template <> struct EnumTraits<TDatabaseType> { static constexpr std::size_t Count = 14; };
using TDatabaseSetType = EnumSet<TDatabaseType, 16>;

enum class TconnectionType : std::uint8_t {
  cnAbstract, cnIBX, cnFIB, cnIBO, cnADO, cnZEOS, cnBDE, cnDBX, cnAnyDAC, cnUIB, cnODAC,
  cnSAVCL, cnMyDAC, cnPostgresDAC, cnIBDAC, cnFireDAC
};
template <> struct EnumTraits<TconnectionType> { static constexpr std::size_t Count = 16; };
using TConnectionSetType = EnumSet<TconnectionType, 16>;

enum class TQORProtocol : std::uint8_t { ptTCP, ptSPX, ptNamedPipe, ptLocal };

enum class TCmpObjType : std::uint8_t {
  coDomain, coFunction, coGenerator, coException, coTable, coView, coProcedure, coTrigger,
  coIndex, coRole, coGrant, coRoleGrant, coUserGrant, coObjGrant, coPrimaryKey, coForeignKey,
  coUnique, coCheck, coRule, coDefault, coCtrDefault, coPackage, coDescription
};
template <> struct EnumTraits<TCmpObjType> { static constexpr std::size_t Count = 23; };
using TCmpObjSetType = EnumSet<TCmpObjType, 23>;

enum class TCompareRoleType : std::uint8_t { crUnknownRole, crMasterRole, crTargetRole };
enum class TExtractFromType : std::uint8_t { efUnknown, efDatabase, efScript };

enum class TStatType : std::uint8_t {
  stConnect, stReconnect, stCreateDb, stSet, stSetBlobFile, st_Commit, stStatement, stComment,
  stProcedure, stTrigger, stSetNames, stCharSet, stSqlDialect, stDescription, stSelect, stInsert,
  stUpdate, stDelete, stExecuteBlock, stPackage
};
template <> struct EnumTraits<TStatType> { static constexpr std::size_t Count = 20; };
using TStatTypeSet = EnumSet<TStatType, 32>;

enum class TDbObject : std::uint8_t {
  dboUnknown, dboTable, dboProcedure, dboTrigger, dboFunction, dboException, dboIndex,
  dboDomain, dboView, dboGenerator, dboEvent, dboField, dboParam, dboDatabase, dboBlobFilter,
  dboCollation, dboConstraint, dboPKey, dboFKey, dboUnique, dboCheck, dboReferences,
  dboCtrDefault, dboRole, dboGrant, dboRule, dboDefault, dboPackage, dboPackageBody,
  dboPublication, dboSchema, dboOperator, dboOperatorClass, dboExtension, dboConversion,
  dboUser, dboUserGroup, dboValidation, dboExprIndex, dboCount, dboComputed, dboDepend,
  dboPrkList, dboFrkList, dboUnqList, dboChkList, dboDefList, dboRefList, dboIdxList,
  dboExcList, dboRolList, dboGntList, dboCdfList, dboPrcList, dboTrgList, dboFncList,
  dboRulList, dboGnrList, dboPkgList, dboDmnList, dboViwList, dboFldList, dboTblLIst,
  dboPblList, dboOprList, dboOpcList, dboCnvList, dboEvtList, dboCltList, dboUseInList,
  dboUseOfList
};
template <> struct EnumTraits<TDbObject> { static constexpr std::size_t Count = 71; };
using TDbObjectSet = EnumSet<TDbObject, 72>;

enum class TDbOperation : std::uint8_t {
  odbUnknown, odbCreate, odbAlter, odbDrop, odbEmpty, odbRestore, odbEmptyCreate, odbEmptyDrop,
  odbSet, odbCommit, odbComment, odbDescription, odbInsert, odbUpdate, odbDelete
};

enum class TParamInOutType : std::uint8_t { ioUnknown, ioIn, ioOut, ioInout, ioVariadic };
enum class TTblOnCommit : std::uint8_t { tocUnknown, tocDelete, tocPreserve };

enum class TGrantPrivilege : std::uint8_t {
  gntAll, gntInsert, gntUpdate, gntDelete, gntSelect, gntExecute, gntReferences, gntConnect,
  gntAlter, gntCreateDatabaseLink, gntCreateSequence, gntCreateSession, gntCreateTrigger,
  gntCreateProcedure, gntCreateType, gntCreateSynonym, gntCreatePublicSynonym, gntDropSynonym,
  gntDropPublicSynonym, gntCreateTable, gntCreateView, gntCreateIndexType, gntCreateRule,
  gntCreateDefault, gntCreateFunction, gntCreateDatabase, gntBackupDatabase, gntBackupLog,
  gntDumpDatabase, gntDumpTransaction, gntViewAnyDatabase, gntTruncateTable,
  gntUpdateStatistics, gntDeleteStatistics, gntUnlimitedTableSpace, gntDropTable, gntDropView,
  gntDropTrigger, gntDropProcedure, gntDropSequence, gntDropType, gntDropIndexType,
  gntForceAnyTransaction, gntUsageOn, gntTrigger, gntCreate, gntTemporary
};
template <> struct EnumTraits<TGrantPrivilege> { static constexpr std::size_t Count = 47; };
using TGrantPrivilegeSet = EnumSet<TGrantPrivilege, 64>;

enum class TUpdateDescriptionType : std::uint8_t { udSysTables, udDescribe, udComment };
enum class TOracleDataType : std::uint8_t { odUnknown, odSimple, odObject, odVArray, odAsTable, odIsTable };

enum class TMySQLProcOptions : std::uint8_t {
  mpLanguageSql, mpDeterministic, mpNotDeterministic, mpContainsSql, mpNoSql, mpReadsSqlData,
  mpModifiesSqlData, mpSqlSecurityDefiner, mpSqlSecurityInvoker
};
template <> struct EnumTraits<TMySQLProcOptions> { static constexpr std::size_t Count = 9; };
using TMySqlProcOptionsSet = EnumSet<TMySQLProcOptions, 16>;

enum class TASASQLDialect : std::uint8_t { asaSybaseSQL, asaTransactSQL };
enum class TIdentQuoteType : std::uint8_t { iqAutoQuote, iqNoneQuote, iqSingleQuote, iqDoubleQuote, iqBrackQuote };
enum class TqorEncode : std::uint8_t { encDefault, encANSI, encUnicode, encBigEndianUnicode, encUTF8, encUTF7 };

// ---- small option records embedded by object kinds -------------------------

// The records below live in the rare parts of tables and indexes, which
// some dumps make for every one of them: a text a record mostly lacks costs
// a pointer (TRareString), one that repeats is shared (TSharedText).

// Oracle storage attributes of a table or index.
class TTableSpace {
 public:
  std::int32_t PctFree = 0;
  std::int32_t PctUsed = 0;
  std::int32_t IniTrans = 0;
  std::int32_t MaxTrans = 0;
  TSharedText Storage;
  TRareString Cache;

  std::string Def() const;
  // Fills the attributes that one side lacks from the other, both ways.
  void AssignDiffs(TTableSpace& aTblSpace);
};

// Oracle object-type directives.
class TTypeDirective {
 public:
  bool NotInstantiable = false;
  bool NotFinal = false;
  bool Final = false;
  bool Instantiable = false;
  bool Overriding = false;

  std::string Def() const;
};

// MS SQL Server index options.
class TIndexOptions {
 public:
  bool PadIndex = false;
  std::int32_t FillFactor = 0;
  bool IgnoreDupKey = false;
  bool StatisticsNorecompute = false;
  bool AllowRowLocks = false;
  bool AllowPageLocks = false;
  bool SortInTempDb = false;
  bool DropExisting = false;
  bool Online = false;
  std::int32_t MaxDop = 0;
  TSharedText Using;

  void Clear();
};

// MS SQL Server full-text index options.
class TFullTextIndexOptions {
 public:
  TRareString ChangeTracking;
  bool NoPopulation = false;
  bool StoplistOff = false;
  bool StoplistSys = false;
  TRareString StopListName;
  TRareString SearchPropertyList;
};

// ---- engine events ---------------------------------------------------------
// "Assigned" means the function is set.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TProgressUpdateEvent = std::function<void(TObject* Sender, int Value, int MaxValue)>;
using TProgressUpdateExEvent =
    std::function<void(TObject* Sender, bool Detailed, const std::string& aText, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(TObject* Sender, const std::string& LogText)>;
using TErrorMessageEvent = std::function<void(TObject* Sender, const std::string& ErrText)>;
using TLoadScriptEvent = std::function<void(TObject* Sender, const std::string& FileName,
                                            std::vector<std::string>& aScript, bool& Loaded)>;
using TAddStatementEvent =
    std::function<void(TObject* Sender, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                       TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                       TObject*& Statement)>;

// ---- helpers depending on the database type --------------------------------
std::string QualifiedName(std::string_view aSchema, std::string_view aName);
std::string StatementTerminator(TDatabaseType aDatabaseType);
std::string SQLQuotedStr(std::string_view aStr, TDatabaseType aDatabaseType);
// Plain SQL literal: single quotes, each inner single quote doubled.
std::string QuotedStr(std::string_view aStr);
// Integer parsing: leading blanks, optional sign, $ / x / 0x hexadecimal, 32-bit range.
bool TryStrToInteger(std::string_view aStr, std::int32_t& aValue);

}  // namespace qor
