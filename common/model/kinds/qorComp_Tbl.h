// Tables and their columns, the column data types of every dialect, and the
// two small kinds that live beside tables: publications and schemas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/base/qorDBOptions.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

// The column data types of all dialects, one byte each. iftDomain has no type
// text: the column's type is the domain or user type named in DomainName.
enum class TDBFieldType : std::uint8_t {
  iftUnknown, iftInteger, iftBigInt, iftFloat, iftDoublePrecision, iftFloat4, iftFloat8, iftDecFloat,
  iftTinyInt, iftReal, iftDouble, iftNumber, iftLong, iftLongRaw, iftVarchar, iftChar, iftLongVarchar,
  iftVarChar2, iftDate, iftTime, iftTimeStamp, iftTimeTZ, iftTimeStampTZ, iftDateTime, iftDateTime2,
  iftSmallDateTime, iftDateTimeOffset, iftGraphic, iftVarGraphic, iftGeometry, iftPoint, iftCurve,
  iftLineString, iftSurface, iftPolygon, iftGeometryCollection, iftMultiPoint, iftMultiCurve,
  iftMultiLineString, iftMultiSurface, iftMultiPolygon, iftBlob, iftClob, iftDbClob, iftBinary,
  iftLongBinary, iftNumeric, iftDecimal, iftText, iftNChar, iftNVarChar, iftNVarChar2, iftNText, iftNClob,
  iftSmallInt, iftQuad, iftCstring, iftNationalChar, iftRaw, iftRowID, iftURowID, iftMediumInt, iftYear,
  iftTinyBlob, iftMediumBlob, iftLongBlob, iftTinyText, iftMediumText, iftLongText, iftEnum, iftSet, iftBit,
  iftVarBit, iftMoney, iftSmallMoney, iftGuid, iftVarBinary, iftImage, iftBFile, iftUniqueIdent, iftSysName,
  iftSqlVariant, iftCursor, iftCursorVarying, iftTable, iftXml, iftIntervalYearToMonth,
  iftIntervalDayToSecond, iftSerial, iftBigSerial, iftByteA, iftInterval, iftInt2, iftInt4, iftInt8, iftOID,
  iftBoolean, iftDomain, iftSmallSerial
};
template <> struct EnumTraits<TDBFieldType> { static constexpr std::size_t Count = 99; };

// PostgreSQL's smallserial, serial and bigserial: an integer type, a
// sequence its column owns and a default that draws from it.
constexpr bool PGSerialType(TDBFieldType aType) {
  return aType == TDBFieldType::iftSmallSerial || aType == TDBFieldType::iftSerial ||
         aType == TDBFieldType::iftBigSerial;
}

// The type text of a data type as the dialects spell it by default; empty for
// iftDomain. Several types share a text (TIME, TIMESTAMP).
std::string FieldTypeName(TDBFieldType aType);
// The first type whose text equals Name, upper-cased; iftUnknown when none
// does (so TIME gives iftTime and the mixed-case spatial names never match).
TDBFieldType FldTypeFromName(std::string_view Name);

// One dimension of an array column.
struct TDbArrayBound {
  std::int32_t LowerBound = 0;
  std::int32_t UpperBound = 0;
};

class TFldData;
class TTblData;

// True when two objects render their texts for one and the same model
// (during the compare passes the master renders for the target): the same
// dialect, server options and quoting. A custom OLE DB model quotes by a
// setting of its own, so its objects never count as rendering alike.
bool RenderAlike(const TDbObj& a, const TDbObj& b);
// A PostgreSQL WITH (...) clause of storage options, each given as the
// server keeps it ("fillfactor=70", "security_barrier=true"), sorted so that
// the orders of a script and of the catalog agree; empty without options.
std::string PgWithOptions(std::vector<std::string> aOptions);
// What turns the WITH (...) options aTheirs into aMine, both as
// PgWithOptions writes them: the names to RESET and the options to SET.
std::pair<std::string, std::string> PGOptionChanges(std::string_view aMine, std::string_view aTheirs);
// The character set a Firebird collation belongs to, upper-cased; empty for
// a collation the server does not ship.
std::string_view IBCollationCharSet(std::string_view aCollation);
// Of each pair of InterBase/Firebird domain types, table columns and routine
// parameters of the master (paired with the target's) that name the same
// character set in different words, the one that leaves it unstated takes
// the set the other states, so that their texts read alike.
void AgreeIBCharSets(TCustomObjs& aMaster);
// The model whose dialect and server options an object's texts follow (see
// TDbObj::DatabaseType and TDbObj::IBserverOptions): the target's while the
// master renders for it, else its own.
const TCustomObjs* RenderingModel(const TDbObj& aObj);
// True when two column lists hold the same names in the same order.
bool SameNames(const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b);
// MySQL: an expression (of a generated column or a partitioning) in a form
// that the server's rewrite of it and the text sent reduce to alike: letter
// case, back-quotes and blanks outside literals left out.
std::string MySQLExprKey(std::string_view aText);
// MySQL: the same partitioning (Partition1, the clause after PARTITION BY),
// the storage engines the server names in each partition left out.
bool SameMySQLPartitioning(const TTblData& a, const TTblData& b);
// MySQL: MySQL 8 keeps a check written in a column as an unnamed check of
// its table (<table>_chk_<n>). Where one side of a pair of tables was read
// from MySQL 8 and the other keeps a check with its column (MariaDB, or a
// script of a server not known), the table's check of the same condition
// is that column's check.
void FoldMySQL8ColumnChecks(TCustomObjs& aMaster);
// MySQL: the column text of TypeDef with a generated column's expression
// reduced by MySQLExprKey, by which two columns compare.
std::string MySQLColumnKey(const TFldData& aFld);
// MySQL: the COMMENT clause of a column text (with its leading space), empty
// for no comment. A MODIFY or CHANGE COLUMN without it takes the comment away.
std::string MySQLCommentClause(const std::string& aComment);
// MySQL: what the server keeps with a routine or trigger besides its text:
// the sql_mode it was created under, which it runs under, and its definer,
// whose rights a SQL SECURITY DEFINER routine runs with. Either is unknown
// when the text read did not say it (a script without SET sql_mode or
// DEFINER): an unknown one is no difference.
// MySQL: the session character set an object was made in, which the server
// keeps with a view, routine or trigger (character_set_client and
// collation_connection; empty when the text read did not say it). Made
// again in the same session it keeps them: the statement that makes it
// runs between SETs of both and their restore (MySQLModeApart).
struct TMySQLClientCharset {
  std::string Client;
  std::string Collation;
  bool operator==(const TMySQLClientCharset&) const = default;
  // The SET STATEMENT assignments of both (of the set alone where the
  // collation is unknown: its default), empty where the set is unknown or
  // where aText (UTF-8, as the script is written) would be read otherwise
  // under the set: only the utf8 sets, and for a text in ASCII the sets
  // whose first half is ASCII.
  std::string Assignments(std::string_view aText) const;
  // Either side's unknown set or collation is the other's; where both
  // name one set (SameAs), a takes b's spelling.
  static void FillEither(TMySQLClientCharset& a, TMySQLClientCharset& b);
  // The same set and collation, utf8 and utf8mb3 being one.
  bool SameAs(const TMySQLClientCharset& b) const;
};
struct TMySQLStoredContext {
  std::optional<std::string> SqlMode;
  std::string Definer;  // `user`@`host`, as DEFINER= takes it
  TMySQLClientCharset Charset;
  // The words that create aObj: CREATE (OR REPLACE where aReplace) with its
  // DEFINER, behind the SET STATEMENT that names its sql_mode (not for MySQL
  // 8, whose routines take the session's mode). The statement lists and
  // scripts run it as MySQLModeApart parts it.
  std::string CreateWords(const TDbObj& aObj, bool aReplace = false) const;
  // Where one side knows what the other does not, both know it.
  static void FillEither(TMySQLStoredContext& a, TMySQLStoredContext& b);
};
// MySQL: a CREATE text that CreateWords began with SET STATEMENT sql_mode =
// ... FOR, taken apart. Neither the mysql client nor the server reads the
// CREATE under that mode (both read the whole statement under the
// session's), so a body whose literals need it would be split by the
// client or refused by the server: the CREATE runs between a plain SET of
// the session's mode (On, which keeps the mode it had in @OLD_SQL_MODE)
// and the SET that restores it (Off, kMySQLModeOff). The session character
// set (character_set_client, collation_connection), which SET STATEMENT
// cannot set at all, is set and restored likewise.
struct TMySQLModeApart {
  std::vector<std::string> On;
  std::string Create;
  std::vector<std::string> Off;
};
std::optional<TMySQLModeApart> MySQLModeApart(std::string_view aDef);
inline constexpr const char* kMySQLModeOff = "SET sql_mode = @OLD_SQL_MODE";
// The SET that makes a routine or trigger whose mode its master did not say
// under the server's own mode, as the client that ran the master made it.
inline constexpr const char* kMySQLServerModeOn = "SET @OLD_SQL_MODE = @@SQL_MODE, sql_mode = @@GLOBAL.sql_mode";
inline constexpr const char* kMySQLCharsetOff =
    "SET character_set_client = @saved_cs_client, collation_connection = @saved_col_connection";
// aCreate behind the SET STATEMENT of aAssignments (as CreateWords and
// TMySQLClientCharset::Assignments write them), or aCreate where none.
std::string MySQLSetStatement(std::string_view aAssignments, std::string aCreate);
// MySQL: a definer as DEFINER= takes it, from the user@host of the catalog
// (split at the last "@") or from the user and host parts; CURRENT_USER and
// an empty user give the unknown definer (empty).
std::string MySQLDefiner(std::string_view aUser, std::string_view aHost);
std::string MySQLDefinerOf(std::string_view aUserAtHost);
// MySQL: an sql_mode as the server stores it: its modes in upper case, in
// the server's order, each once.
std::string MySQLSqlMode(std::string_view aModes);
// MySQL: the server a mode is stored by, whose combination modes (ANSI,
// TRADITIONAL, ...) stand for members of their own.
enum class TMySQLModeServer : std::uint8_t { MariaDB, MySQL57, MySQL80 };
// The server of a pair of sides: MySQL 8 or MariaDB where either side is
// one, MySQL 5.7 otherwise.
TMySQLModeServer MySQLModeServerOf(const TCustomObjs* a, const TCustomObjs* b);
// aModes as aServer stores it: MySQLSqlMode with each combination mode's
// members added (SET sql_mode = 'TRADITIONAL' is stored as STRICT_TRANS_TABLES,
// ..., TRADITIONAL, ...), so that a script's mode compares with the stored one.
std::string MySQLStoredSqlMode(std::string_view aModes, TMySQLModeServer aServer);
// PostgreSQL: a table's name, quoted or bare, as its model key ("schema.name").
std::string PGTableKey(std::string_view aName);
// PostgreSQL: the model keys ("schema.name") of the parents a table's
// INHERITS list names, in their order.
std::vector<std::string> PGParentKeys(std::string_view aInherits);
// PostgreSQL: inheritance deeper than this is a loop a script made; the
// walks up a table's parents stop there.
inline constexpr int kPGMaxInheritance = 32;
// PostgreSQL: a child's own defaults of the columns it inherits (its
// ChildDefaults), where they differ from the defaults it inherits, as the
// server keeps them after ALTER TABLE ONLY child ALTER COLUMN ... SET
// DEFAULT or DROP DEFAULT. The default a child holds of aColumn, or null
// where it holds the one it inherits.
const std::string* PGChildDefault(const TTblData& aTable, std::string_view aColumn);
void PGSetChildDefault(TTblData& aTable, std::string_view aColumn, std::string aValue);
void PGEraseChildDefault(TTblData& aTable, std::string_view aColumn);
// The statement that sets it on aTable alone: SET DEFAULT, DROP DEFAULT
// for none.
std::string PGChildDefaultDef(const TTblData& aTable, std::string_view aColumn, const std::string& aValue);
// The column aColumn of the first parent of aTable (or parent's parent)
// that has it of its own, or null where aTable inherits no such column.
const TFldData* PGInheritedField(const TObjs& aObjs, const TTblData& aTable, std::string_view aColumn);
// The default the server holds for aColumn of aTable (empty: none): the
// table's own, a serial column's nextval, or else what it inherits.
std::string PGHeldDefault(const TObjs& aObjs, const TTblData& aTable, std::string_view aColumn);
// The default aTable inherits for aColumn: the first of its parents' that
// holds one, as the server merges them; empty when none does.
std::string PGInheritedDefault(const TObjs& aObjs, const TTblData& aTable, std::string_view aColumn);
// Two PostgreSQL defaults the server holds alike: equal, or equal in the
// form the server prints them in.
bool PGSameDefault(const std::string& a, const std::string& b);
// A model once read keeps of each child's own defaults those that differ
// from what it inherits, of the columns it still inherits: a script sets
// every child's default as pg_dump writes it, and the server copies the
// parent's into each child.
void PGKeepOwnChildDefaults(TObjs& aObjs);
// PostgreSQL: a partition's bound (Partition2, "parent FOR VALUES ..." or
// "parent DEFAULT") parted into its parent's name and the bound.
std::pair<std::string, std::string> PGPartitionParts(std::string_view aPartition);
// PostgreSQL: a partition key or bound in a form the server's print of it
// and the script's text reduce to alike: letter case and blanks outside
// quotes left out.
std::string PGPartitionKey(std::string_view aText);
class TDmnData;
class TGnrData;

// A whole number of a column: a length, precision, scale, position, blob
// subtype or segment size. A model holds hundreds of thousands of columns
// and nearly all of these numbers are small, so each is held in 16 bits; a
// value outside them (a MySQL VARCHAR(65535), a PostgreSQL text length of
// 2^31 - 1, SEGMENT SIZE 65535) is kept whole in the column's rare part,
// and the 16 bits mark that it is. A length is never below -1 (MAX): the
// 16-bit values below that hold the long lengths that are whole kibibytes
// or mebibytes (a DB2 BLOB(1M), which db2look writes on every LOB column),
// which then make no rare part. It reads and assigns like a
// std::int32_t, whatever the value. It finds the rare part through the
// column it is a member of, so it is never copied out of it: a copy is an
// integer (std::int32_t n = fld->Precision).
template <int Slot>
class TColumnNumber {
 public:
  // The default a member is declared with, checked to fit.
  consteval explicit TColumnNumber(int aValue) : fValue(static_cast<std::int16_t>(aValue)) {
    if (aValue < kLowest || aValue > std::numeric_limits<std::int16_t>::max()) throw "default out of range";
  }
  TColumnNumber(const TColumnNumber&) = delete;
  TColumnNumber& operator=(const TColumnNumber& aOther) { return *this = static_cast<std::int32_t>(aOther); }

  operator std::int32_t() const {
    if (fValue >= kLowest) return fValue;
    return fValue != kWhole ? Unscaled(fValue) : Whole();
  }
  TColumnNumber& operator=(std::int32_t aValue) {
    if (aValue >= kLowest && aValue <= std::numeric_limits<std::int16_t>::max())
      fValue = static_cast<std::int16_t>(aValue);
    else if (const std::int16_t scaled = Scaled(aValue); scaled != kWhole)
      fValue = scaled;
    else
      SetWhole(aValue);
    return *this;
  }
  TColumnNumber& operator+=(std::int32_t aValue) { return *this = static_cast<std::int32_t>(*this) + aValue; }
  TColumnNumber& operator-=(std::int32_t aValue) { return *this = static_cast<std::int32_t>(*this) - aValue; }
  TColumnNumber& operator++() { return *this += 1; }
  TColumnNumber& operator--() { return *this -= 1; }
  std::int32_t operator++(int) {
    const std::int32_t old = *this;
    *this += 1;
    return old;
  }
  std::int32_t operator--(int) {
    const std::int32_t old = *this;
    *this -= 1;
    return old;
  }

 private:
  // The mark of a value kept whole; the value itself is kept whole too.
  static constexpr std::int16_t kWhole = std::numeric_limits<std::int16_t>::min();
  // The lengths (slots 0 and 1) hold scaled values below -1.
  static constexpr bool kLength = Slot <= 1;
  static constexpr std::int32_t kLowest = kLength ? -1 : kWhole + 1;
  // -2 down to kLastKibAt: 32 KiB (the first length past 16 bits) up, in
  // kibibytes; below that, up to kLastMibAt: from 17 MiB (the first whole
  // mebibyte past them) to 2047 MiB, in mebibytes.
  static constexpr std::int32_t kFirstKib = 32, kKibs = 16384, kFirstMib = (kFirstKib + kKibs - 1) / 1024 + 1,
                                kLastMib = 2047;
  static constexpr std::int32_t kLastKibAt = -1 - kKibs, kLastMibAt = kLastKibAt - 1 - (kLastMib - kFirstMib);
  static_assert(kLastMibAt > kWhole);
  // The 16 bits that hold aValue scaled, or kWhole where it cannot be.
  static constexpr std::int16_t Scaled(std::int32_t aValue) {
    if (!kLength || aValue <= 0) return kWhole;
    if (aValue % 1024 == 0 && aValue / 1024 >= kFirstKib && aValue / 1024 < kFirstKib + kKibs)
      return static_cast<std::int16_t>(-2 - (aValue / 1024 - kFirstKib));
    if (aValue % (1 << 20) == 0 && (aValue >> 20) >= kFirstMib && (aValue >> 20) <= kLastMib)
      return static_cast<std::int16_t>(kLastKibAt - 1 - ((aValue >> 20) - kFirstMib));
    return kWhole;
  }
  static constexpr std::int32_t Unscaled(std::int16_t aBits) {
    if (aBits >= kLastKibAt) return (kFirstKib + (-2 - aBits)) * 1024;
    return (kFirstMib + (kLastKibAt - 1 - aBits)) << 20;
  }
  std::int32_t Whole() const;
  void SetWhole(std::int32_t aValue);
  std::int16_t fValue;
};

// One typed value slot: a table or view column, a routine parameter or
// return value, or the base type of a domain or sequence.
class TFldData : public TDbObj {
 public:
  TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj);
  ~TFldData() override;
  std::string ClassName() const override { return "TFldData"; }
  std::string GetCaption() const override { return ObjName(); }

  // A default stored in double quotes reads back as a single-quoted literal.
  std::string DefValue() const;
  void SetDefValue(const std::string& aValue) { DomainName.SetSecond(aValue); }
  bool Computed() const { return !Body().empty(); }
  // The domain of an iftDomain column in its own model, else null.
  TDmnData* DmnData() const;

  // ---- SQL texts, in the dialect DatabaseType() reports
  // The InterBase-style type text by which two columns are compared.
  std::string FieldTypeDef() const;
  // PostgreSQL: the schema and dot a bare type name of a table's column is
  // written with, empty where the search path finds it.
  std::string PGTypeSchemaDot() const;
  // DB2: the data type alone (with FOR BIT DATA), as SET DATA TYPE takes it.
  std::string DB2DataType() const;
  // DB2: the GENERATED clause (identity or expression), with a leading blank.
  std::string DB2GeneratedDef() const;
  // The type text with the dialect's column clauses (default, nullability...).
  std::string TypeDef() const;
  // Direction, name and type of a column or parameter.
  std::string Def() const override;
  // ALTER TABLE .. ADD for the column.
  std::string CreateDef() const override;
  // ALTER TABLE .. DROP for the column.
  std::string DropDef() const override;

  // ---- comparison and dependency order
  // True when this (master) column needs no change to equal aOther.
  bool SameColumn(const TFldData& aOther) const;
  // SameColumn as far as it can tell without rendering the type texts,
  // which it leaves to the caller (nullopt): what it reads it only reads,
  // so pairs of columns may be asked on several threads at once once the
  // domain lists of both models are settled and indexed.
  std::optional<bool> SameColumnUnrendered(const TFldData& aOther) const;
  // True when the texts of the column (Def, TypeDef, FieldTypeDef, DefValue)
  // are certainly those of aOther, without rendering them: both are table
  // columns or routine parameters that render for the same model and
  // everything the texts are made of is equal. False says nothing: the
  // texts may still be equal.
  bool SameTextsAs(const TFldData& aOther) const;
  bool ArrayBoundsDiff(const TFldData& fData) const;
  void DoBeforeCreate() override;
  void DoBeforeDrop() override;
  void DoAfterDrop() override;
  // PostgreSQL: before the column's type changes, drops what the server
  // refuses the change under (the views and rules that read the column,
  // the generated columns computed from it; a routine whose SQL-standard
  // body reads it is emptied) and the foreign keys that hold it, which the
  // other side's old type could not rebuild. Indexes, keys and checks the
  // server rebuilds itself; other routines read the column only when run.
  void BeforeTypeChange();

  // ---- InterBase/Firebird helpers of the extractor and the alteration
  bool IsCharType() const;
  std::string DefaultCharSet() const;
  // The same character set: as written, or as each side's database makes it
  // when one side leaves out what its database's default set supplies.
  // A side that leaves its set to a database default it does not know
  // (a script without CREATE DATABASE) agrees with any set the other states.
  bool SameCharSet(const TFldData& aOther) const;
  // The set the column has on its own side: as written, implied by its
  // collation or its domain, or its database's default; empty when unknown.
  std::string OwnCharSet() const;
  // Stores the character set and collation as read, leaving out what the
  // database or the domain already implies.
  void GetCharsetCollation(std::int32_t aCharsetID, const std::string& aCharsetName, std::int32_t aCollationID,
                           const std::string& aCollationName);
  // The data type of an RDB$FIELD_TYPE code (sets WithTimeZone for the
  // zoned time types).
  TDBFieldType FldTypeFromIbType(std::int32_t IbType, std::int32_t IbSubType);

  // ---- copying
  void Assign(const TFldData& fData);
  void AssignDataType(const TFldData& fData);

  // The slots of the column's whole numbers (see TColumnNumber).
  static constexpr int kNumberSlots = 8;
  // What few columns carry: the extras of single dialects, arrays, enums,
  // identity and sequence data, routine-parameter details. A model holds
  // hundreds of thousands of columns, so these live in a part made on first
  // write; reading a column without one gives the defaults.
  struct TRarePart {
    std::vector<TDbArrayBound> ArrayBounds;
    std::vector<std::string> EnumValues;  // each member with its quotes
    // The identity sequence of a table column (DB2), made by IdentitySeq.
    std::unique_ptr<TGnrData> SeqData;
    std::unique_ptr<TTblData> tblData;  // table type of an iftTable parameter
    TRareString DomainSchema;
    TRareString CtrName;
    TRareString TypeOfTbl;
    TRareString TypeOfFld;
    TRareString GeneratedAs;
    TRareString RuleName;
    // MS SQL Server: the default object bound to the column or user type
    // (sp_bindefault), beside its rule (sp_bindrule).
    TRareString BoundDefault;
    TRareString XmlBody;
    TRareString KeyName;
    TRareString JavaLangType;
    TRareString CheckDef;
    TRareString BlobSubTypeIdent;
    // MySQL and MariaDB: a column SELECT * leaves out (INVISIBLE).
    bool Invisible = false;
    // MariaDB: a column whose values the server keeps compressed (COMPRESSED).
    bool Compressed = false;
    // PostgreSQL, read live: the materialized views that read the column
    // (qualified, joined by ", "), which the comparison passes over.
    TRareString ReadByMatViews;
    // Watches OwnObj where it leads to a table that does not own the column.
    std::unique_ptr<TOwnerWatch> OwnerWatch;
    std::int32_t FncParameter = 0;
    std::int32_t IdentitySeed = 0;
    std::int32_t IdentityIncrement = 0;
    std::int32_t Statistics = -1;   // PostgreSQL's SET STATISTICS; -1 the server's default
    // The whole numbers of the column too large for 16 bits, by slot.
    std::int32_t WholeNumbers[kNumberSlots] = {};

    TRarePart();
    ~TRarePart();
  };
  // The rare part, or the defaults when the column has none; never allocates.
  const TRarePart& Rare() const { return fRare.Get(); }
  // The rare part, made when the column has none yet.
  TRarePart& EditRare() { return fRare.Edit(); }
  // Whether the column has had its rare part made (what it costs the model).
  bool HasRare() const { return fRare.Made(); }
  TGnrData& IdentitySeq();
  // A column typed after a column of another table (TYPE OF COLUMN) stands
  // under that table, which does not own it: OwnObj is watched so that it
  // is cleared when the table goes first.
  void SetTypeOfOwner(TDbObj* aTable);
  // The column's CHECK text and a blob subtype given by name: few columns
  // have them, so they live in the rare part. A collation stays with the
  // column: some scripts (MS SQL Server's among them) name one on every
  // character column, which would make a rare part for each.
  const std::string& CheckDef() const { return Rare().CheckDef; }
  void SetCheckDef(const std::string& aValue) { SetRarePartText(&TRarePart::CheckDef, aValue); }
  const std::string& Collation() const { return CharSet.Second(); }
  void SetCollation(const std::string& aValue) { CharSet.SetSecond(aValue); }
  const std::string& BlobSubTypeIdent() const { return Rare().BlobSubTypeIdent; }
  void SetBlobSubTypeIdent(const std::string& aValue) { SetRarePartText(&TRarePart::BlobSubTypeIdent, aValue); }

  // Grouped by size, so that a column carries no padding between its members.
  TSharedText OwnName;  // shared by the columns of one owner
  TOwnerPtr OwnObj;  // the owning table, view, routine, domain or function
  // Texts that many columns repeat (a model names a handful of domains,
  // character sets, defaults and collations over and over) share one copy,
  // two to a pointer: the domain with the default (see DefValue), the
  // character set with the collation (see Collation).
  TSharedTextPair DomainName;
  TSharedTextPair CharSet;
  TColumnNumber<0> FieldLength{0};
  TColumnNumber<1> CharLength{0};  // -1 = MAX
  TColumnNumber<2> Precision{0};
  TColumnNumber<3> Scale{0};
  TColumnNumber<4> Position{0};
  TColumnNumber<5> PositionTarget{-1};
  TColumnNumber<6> BlobSubType{0};
  TColumnNumber<7> BlobSegSize{0};
  // What an InterBase/Firebird catalog says of the column, in the catalog's
  // own SMALLINT range.
  std::int16_t FldType = 0;
  std::int16_t DBPosition = 0;
  std::int16_t CharSetID = 0;
  std::int16_t CollationID = 0;
  TDBFieldType FieldType = TDBFieldType::iftUnknown;
  TDBFieldType NumericFieldType = TDBFieldType::iftUnknown;
  TParamInOutType InOut = TParamInOutType::ioUnknown;
  char Generated = '\0';  // 'A' always, 'D' by default (DB2, PostgreSQL, Firebird identity)
  bool GeneratedAlways() const { return Generated == 'A'; }
  bool Nullable : 1 = true;
  bool Unsigned : 1 = false;
  bool ZeroFill : 1 = false;
  bool Binary : 1 = false;
  bool AutoInc : 1 = false;
  bool Exists : 1 = false;
  bool Compare : 1 = false;
  bool TypeOf : 1 = false;
  bool FncByValue : 1 = false;
  bool FncByDescriptor : 1 = false;
  bool FncDeterministic : 1 = false;
  bool Identity : 1 = false;
  bool NotForReplication : 1 = false;
  bool RowGuidCol : 1 = false;
  bool Persisted : 1 = false;
  bool RefToType : 1 = false;
  bool WithTimeZone : 1 = false;
  bool WithLocalTimeZone : 1 = false;
  bool ForBitData : 1 = false;
  bool JavaLang : 1 = false;
  // Sybase ASE: unichar, univarchar or unitext (UTF-16), the server's own
  // types beside nchar and nvarchar (the national character set).
  bool Unicode : 1 = false;
  // Oracle: the length counts characters (VARCHAR2(10 CHAR)), not bytes,
  // which is the default of NLS_LENGTH_SEMANTICS.
  bool LengthInChars : 1 = false;
  // PostgreSQL: a time type's precision written as 0 (timestamp(0)), which
  // Precision 0, the type without one, cannot tell.
  bool ZeroPrecision : 1 = false;
  // An index or key column's sort: 1 ascending, 2 descending, 0 unspecified.
  // Kept here, not in the rare part: scripts that write ASC on every index
  // column would otherwise make a rare part for each.
  std::uint8_t IndexSortType : 2 = 0;
  // DB2's LOB options, LOGGED and COMPACT: -1 unspecified, 0 NOT, 1 given.
  // db2look writes both on every LOB column, which would make a rare part
  // for each.
  std::int8_t Logged : 2 = -1;
  std::int8_t Compact : 2 = -1;

  // The type of a PostgreSQL identity column's sequence: the column's.
  std::string PgIdentityType() const;
  // A Sybase ASE column's data type alone, as ALTER TABLE ... MODIFY takes it.
  std::string ASEDataType() const;
  // The eight forms of TypeDef, each named by its dialect's table record
  // (qorComp_Render.h); the InterBase/Firebird one serves every database
  // type without a form of its own.
  std::string IBTypeDef() const;
  std::string MySQLTypeDef() const;
  std::string PgTypeDef() const;
  std::string MSSQLTypeDef() const;
  std::string ASETypeDef() const;
  std::string ASATypeDef() const;
  std::string OracleTypeDef() const;
  std::string DB2TypeDef() const;
  // The table part of ALTER TABLE for this column.
  std::string AlterTableName() const;

 private:
  // Drops the target's views that read the column's table (the view's link
  // may name only the table).
  void DropViewsOfTable();
  // Parameters of a procedure leave out the column-only clauses.
  bool ProcedureOwner() const;
  // The default of the domain named DomainName in the column's own model,
  // which an InterBase/Firebird column does not repeat.
  std::string DomainDefault() const;
  // An MS SQL Server parameter whose user type is a table type (written READONLY).
  bool IsTableType() const;

  // Writes a text of the rare part, which an empty text does not make.
  void SetRarePartText(TRareString TRarePart::*aText, const std::string& aValue) {
    if (!aValue.empty() || fRare.Made()) fRare.Edit().*aText = aValue;
  }

  // The column a whole number is a member of.
  template <int Slot>
  friend class TColumnNumber;
  template <int Slot>
  static TFldData& NumberOwner(const TColumnNumber<Slot>& aNumber);

  // The default as written, held beside the domain's name.
  const std::string& FDefValue() const { return DomainName.Second(); }
  TRarePartOf<TRarePart> fRare;
};
// Columns are the most numerous objects of a model: the arena hands them
// out in 16-byte steps, and a column takes eleven.
static_assert(sizeof(TFldData) <= 176);

template <int Slot>
TFldData& TFldData::NumberOwner(const TColumnNumber<Slot>& aNumber) {
  // The members are at fixed places of the column (it has no virtual base).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr std::size_t kAt[kNumberSlots] = {
      offsetof(TFldData, FieldLength),    offsetof(TFldData, CharLength),  offsetof(TFldData, Precision),
      offsetof(TFldData, Scale),          offsetof(TFldData, Position),    offsetof(TFldData, PositionTarget),
      offsetof(TFldData, BlobSubType),    offsetof(TFldData, BlobSegSize)};
#pragma GCC diagnostic pop
  char* member = reinterpret_cast<char*>(const_cast<TColumnNumber<Slot>*>(&aNumber));
  return *std::launder(reinterpret_cast<TFldData*>(member - kAt[Slot]));
}

template <int Slot>
std::int32_t TColumnNumber<Slot>::Whole() const {
  return TFldData::NumberOwner(*this).Rare().WholeNumbers[Slot];
}

template <int Slot>
void TColumnNumber<Slot>::SetWhole(std::int32_t aValue) {
  TFldData::NumberOwner(*this).EditRare().WholeNumbers[Slot] = aValue;
  fValue = kWhole;
}

// A table: its columns in declaration order and its dialect options.
class TTblData : public TDbObj {
 public:
  explicit TTblData(TCustomObjs* aObjs);
  ~TTblData() override;
  std::string ClassName() const override { return "TTblData"; }

  // ---- SQL texts
  // The part after "CREATE " (also the type of a table-typed parameter).
  std::string TableDef() const;
  std::string Def() const override;
  // CREATE TABLE; in MySQL the table's keys and indexes go inline and are
  // marked created.
  std::string CreateDef() const override;
  std::string DropDef() const override;

  // ---- dependency order
  // Creates the table (without computed columns while SkipComputedDef is
  // set), or, when it exists, the computed columns whose uses are ready.
  void CreateDependDef() override;
  void DoBeforeCreate() override;
  void DoBeforeDrop() override;
  // Marks every view that uses the table for re-creation.
  void SetViewsReCreateFlag();

  bool SkipComputedDef() const { return fSkipComputedDef; }
  void SetSkipComputedDef(bool aValue) { fSkipComputedDef = aValue; }
  bool UpdateFieldPosition() const { return fUpdFldPos; }
  // The position passes read the flag on master tables only, so the
  // counterpart is always raised, whatever is written here.
  void SetUpdateFieldPosition(bool aValue);
  // What few tables carry: the options, storage and clauses of single
  // dialects. These live in a part made on first write; reading a table
  // without one gives the defaults.
  struct TRarePart {
    TTableSpace TblSpace;
    TRareString ExternalFile;
    TRareString AsSelect;
    TRareString NestedTable;
    TRareString NestedTableExpr;
    TRareString StoreAs;
    TRareString ClusterName;
    TRareString ClusterFlds;
    TRareString Lob;
    TRareString TableSpace;
    TRareString Partition1;
    TRareString Partition2;
    TRareString OfType;
    TRareString Inherits;  // PostgreSQL: the parents, qualified, joined by ", "
    // PostgreSQL: a child's own defaults of inherited columns (PGChildDefault).
    std::vector<std::pair<std::string, std::string>> ChildDefaults;
  };
  // The rare part, or the defaults when the table has none; never allocates.
  const TRarePart& Rare() const { return fRare.Get(); }
  // The rare part, made when the table has none yet.
  TRarePart& EditRare() { return fRare.Edit(); }
  bool HasRare() const { return fRare.Made(); }
  const TTableSpace& TblSpace() const { return Rare().TblSpace; }
  TTableSpace& EditTblSpace() { return EditRare().TblSpace; }
  // A MySQL table's options: a dump writes the same few on every table, so
  // the tables whose options are equal share them once the parser has read
  // them (ShareMySQLOptions); an edit gives the table its own copy.
  const TMySQLTableOptions& MySQLOptions() const { return fMySQLOptions.Get(); }
  TMySQLTableOptions& EditMySQLOptions() { return fMySQLOptions.Edit(); }
  void ShareMySQLOptions() { fMySQLOptions.Share(); }
  // The type a typed table (PostgreSQL) or an object table (Oracle) is of.
  const std::string& OfType() const { return Rare().OfType; }
  void SetOfType(const std::string& aValue) {
    if (!aValue.empty() || fRare.Made()) EditRare().OfType = aValue;
  }
  bool HasIdentity() const;

  // Column name -> column; case-insensitive names in an MS SQL Server model.
  TOwnedNamedList<TFldData> Flds;
  TGrantPrivilegeSet Grant;
  TRareString Storage;
  // The filegroup, table space or segment the table lies in (MS SQL
  // Server's ON, DB2's IN, Sybase ASE's ON segment), as read: no part of a
  // comparison. Dumps name one on every table, so it stays out of the rare
  // part.
  TSharedText FileGroup;
  TTblOnCommit TblOnCommit = TTblOnCommit::tocUnknown;
  bool Exists : 1 = false;
  bool Compare : 1 = false;
  bool GlobalTemporary : 1 = false;
  bool LocalTemporary : 1 = false;
  bool Temporary : 1 = false;
  bool NoLogging : 1 = false;
  bool Compress : 1 = false;
  bool VolatileCardinality : 1 = false;
  bool WithOids : 1 = false;

  // CREATE TABLE with the table's keys and indexes (MySQL); aMarkCreated
  // marks those as created. Named by the dialect's table record.
  std::string MySQLCreateDef(bool aMarkCreated) const;

 private:

  bool fSkipComputedDef : 1 = false;
  bool fUpdFldPos : 1 = false;
  TRarePartOf<TRarePart> fRare;
  TSharedPartOf<TMySQLTableOptions> fMySQLOptions;
};
// A table takes eleven 16-byte steps of the arena.
static_assert(sizeof(TTblData) <= 176);

class TPblData;

// One article of a Sybase ASA publication: a table and optionally its columns.
class TPblArtData : public TObject {
 public:
  explicit TPblArtData(TPblData* aOwner) : fOwner(aOwner) {}
  std::string ClassName() const override { return "TPblArtData"; }

  TOwnedNamedList<TFldData>& Flds() { return fFlds; }
  const TOwnedNamedList<TFldData>& Flds() const { return fFlds; }
  TPblData* Owner() const { return fOwner; }
  // The article's line of CREATE PUBLICATION.
  std::string Def() const;

  std::string TblName;
  std::string OwnUser;
  std::string WhereClause;
  std::string SubscribeBy;

 private:
  TOwnedNamedList<TFldData> fFlds;  // column objects, when present, are owned
  TPblData* fOwner;                 // used for quoting
};

// A Sybase ASA publication; its articles are kept sorted by "owner.table".
class TPblData : public TDbObj {
 public:
  explicit TPblData(TCustomObjs* aObjs);
  ~TPblData() override;
  std::string ClassName() const override { return "TPblData"; }

  std::string Def() const override;
  // Also creates the tables and columns it publishes that are missing.
  void DoBeforeCreate() override;
  std::string DropDef() const override;
  // owner "." name, or the name alone when no owner was read.
  std::string OwnedName() const;

  TOwnedNamedList<TPblArtData>& Articles() { return fArticles; }
  const TOwnedNamedList<TPblArtData>& Articles() const { return fArticles; }

 private:
  TOwnedNamedList<TPblArtData> fArticles;
};

// ---- what an ALTER TABLE of a script does to the model ----------------------------
// A script that makes a table and then changes it is the state it ends in:
// each dialect's reader applies every ALTER TABLE it reads, in script order,
// through these, as the server would.

// Removes the column and the links to it; the columns after it move up.
// False when the table has no such column.
bool DropTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn);
// Gives the column its new name, in its place, and in the keys, checks and
// indexes of its table. False when the table has no such column.
bool RenameTableColumn(TCustomObjs& aObjs, TTblData& aTable, std::string_view aColumn, const std::string& aNewName);
// The column takes the type of aFrom, and its nullability where
// aNullability (a server that reads a column's new type without NULL or
// NOT NULL keeps its nullability).
void ReplaceColumnType(TFldData& aColumn, const TFldData& aFrom, bool aNullability);
// Removes the constraint of that name on the table and the links to it.
// False when the model holds none.
bool DropTableConstraint(TCustomObjs& aObjs, const TTblData& aTable, std::string_view aName);
// Removes the table as the server's DROP TABLE does: its keys, checks,
// indexes, triggers and rules go with it, and the foreign keys of other
// tables that refer to it (the server drops them or refuses the statement).
// aTable is freed.
void DropTableFromModel(TCustomObjs& aObjs, TTblData* aTable);
// Gives the table a new name and schema (an empty aSchema keeps its own),
// with its keys, checks, indexes, triggers and rules and the foreign keys
// that refer to it, as the server's rename does. False, and nothing
// changed, when the model holds another table of the new name (the server
// refuses the rename).
bool RenameTableInModel(TCustomObjs& aObjs, TTblData& aTable, const std::string& aSchema, const std::string& aName);
// Renames the constraint of that name on the table. False when the model
// holds none.
bool RenameTableConstraint(TCustomObjs& aObjs, const TTblData& aTable, std::string_view aName,
                           const std::string& aNewName);
// DROP of a table, view, index, procedure or function, trigger or sequence
// of that key (as the model files it): the object leaves the model, a table
// with what belongs to it. False when the model holds none.
bool DropNamedFromModel(TObjs& aObjs, TDbObject aKind, const std::string& aKey);
// Re-files an object of the model under the key its names now give (a
// renamed index, sequence or view) in aList, the list of its kind. False,
// and the old names kept, when another object of the list holds that key.
bool RefileInModel(TCustomObjs::TObjList& aList, TDbObj& aObj, const std::string& aSchema, const std::string& aName);

// A schema. It keeps the base constructor, so its kind stays dboUnknown and
// the class alone tells what it is.
class TSchData : public TDbObj {
 public:
  explicit TSchData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocSch) {}
  std::string ClassName() const override { return "TSchData"; }

  std::string Def() const override;
  std::string DropDef() const override;

  std::string OwnName;  // AUTHORIZATION name as declared
};

}  // namespace qor
