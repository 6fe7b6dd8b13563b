// What the conversions of the master model to the five target dialects
// share: lookups, re-filing, default texts, type texts and name fitting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/compare/qorSorvane.h"

namespace qor::conv {

// ---- finding objects of the master model
// A table by schema and name, as a constraint or index names it; the model's
// keys may hold the schema or not.
TTblData* FindTable(const TObjs& aModel, const std::string& aSchema, const std::string& aName);
// A column of a table, by its key, else by its name in any letter case.
TFldData* FindColumn(const TTblData* aTable, const std::string& aName);
TDmnData* FindDomain(const TObjs& aModel, const std::string& aSchema, const std::string& aName);

// Files every entry of a kind list again under its object's key (or name)
// as it stands now, and sorts the list by the new keys.
void RefileByKey(TCustomObjs::TObjList& aList);
void RefileByName(TCustomObjs::TObjList& aList);
// Renames the entries of a column list (and their column objects).
void RenameEntries(TOwnedNamedList<TFldData>& aList, const std::function<std::string(const std::string&)>& aNewName);

// ---- default values
// The text without the parentheses that enclose all of it, trimmed.
std::string WithoutParens(std::string_view aDefault);
bool IsIntegerText(std::string_view aText);
// An MS SQL Server default as the other dialects write it: no enclosing
// parentheses, no N before a string, GETDATE() as CURRENT_TIMESTAMP, and
// NEWID() removed unless aKeepNewId.
std::string PlainDefault(std::string_view aDefault, bool aKeepNewId);
// MS SQL Server and Sybase ASE keep defaults in Transact-SQL form.
bool TransactSQLMaster(TDatabaseType aMasterType);
// Gives each default constraint's value to its column (in its plain form
// with aPlain) and keeps the constraint out of the comparison: the target
// has no default constraints.
void MoveDefaultsIntoColumns(TObjs& aModel, bool aPlain, bool aKeepNewId);
// A Transact-SQL column default in its plain form.
void NormalizeColumnDefault(TFldData& aFld, TDatabaseType aMasterType, bool aKeepNewId);

// What a column default means, read as the master's server reads it, so
// that each target writes the same value or the same expression in its own
// words (an expression quoted into a string would be stored as its words).
enum class TDefaultKind : std::uint8_t {
  dkNone,              // no default
  dkNull,              // NULL
  dkString,            // Text: the literal with its single quotes
  dkNumber,            // Text: the number, sign included
  dkBoolean,           // Text: "1" for true, "0" for false
  dkCurrentTimestamp,  // now(), SYSDATE, GETDATE(), 'NOW', CURRENT TIMESTAMP ...
  dkCurrentDate,
  dkCurrentTime,
  dkCurrentUser,       // CURRENT_USER, USER, SESSION_USER
  dkNextValue,         // Text: the sequence's name (nextval, NEXT VALUE FOR, .NEXTVAL, GEN_ID)
  dkExpression         // Text: any other text, as the master holds it
};
struct TDefaultMeaning {
  TDefaultKind Kind = TDefaultKind::dkNone;
  std::string Text;
  // MySQL: ON UPDATE CURRENT_TIMESTAMP after the default.
  bool OnUpdateNow = false;
};
TDefaultMeaning DefaultMeaning(std::string_view aDefault);
// A number: a sign, digits with one point, an exponent.
bool NumberText(std::string_view aText);

// A type a reader keeps by its name, as a user type, that is the server's
// own: PostgreSQL's uuid, json, inet ..., Oracle's BINARY_DOUBLE.
enum class TNamedType : std::uint8_t {
  ntNone, ntUuid, ntJson, ntNetAddress, ntMacAddress, ntXml, ntText, ntBinaryDouble, ntBinaryFloat, ntPoint
};
TNamedType NamedBuiltInType(std::string_view aName);
// A PostgreSQL enum type of the model that a column names, else null.
TDmnData* EnumDomain(const TObjs& aModel, const TFldData& aFld);

// ---- warnings of a conversion
using TWarn = std::function<void(const std::string&)>;
// "table.column" as a warning names a column.
std::string ColumnLabel(const TFldData& aFld);

// ---- types
// The system type text of a user type: the type's name with its length,
// or its precision and scale.
std::string SysDataTypeOf(const TFldData& aFld);
// UNICODE_FSS or UTF8, in any letter case and with blanks around.
bool UnicodeCharSet(std::string_view aCharSet);
// Precision and scale mean something to NUMERIC and DECIMAL only.
void KeepPrecisionOfDecimalsOnly(TFldData& aFld);
// A descending index becomes one whose columns each carry the order
// (the dialects without CREATE DESC INDEX keep the order that way).
void DescToColumnOrder(TIdxData& aIdx);
// A foreign-key action that the target's MS SQL Server version supports.
TUDAction MSSQLAction(TUDAction aAction, TMSSQLServerVersionType aVersion);

// DB2's EXCLUDE NULL KEYS, which no target has (PostgreSQL's NULLS NOT
// DISTINCT is another thing): the index has an entry for every row, and
// aWarn names it.
void CoverNullKeys(TIdxData& aIdx, const std::string& aTarget, const TWarn& aWarn);

// What a target's indexes can hold besides columns.
struct TIndexAbilities {
  bool Expressions = false;  // an expression in place of a column
  bool Filters = false;      // a WHERE condition (a partial index)
  bool Include = false;      // INCLUDE columns
  bool FullText = false;     // a FULLTEXT index
};
// The master's indexes fitted to a target of aAbilities, each change named
// through aWarn: an index of an expression is left out; a filtered one
// covers every row, or is left out when unique (it would refuse rows the
// master takes); INCLUDE columns are left out; a FULLTEXT index is left out;
// EXCLUDE NULL KEYS is left out (CoverNullKeys).
// A filter is kept only where the master is of the target's family (aSameFilters),
// or where aCarryFilter gives it in the target's words (the index's columns
// already by their target names).
using TCarryFilter = std::function<std::optional<std::string>(const TIdxData&)>;
void FitIndexes(TObjs& aModel, const TIndexAbilities& aAbilities, bool aSameFilters, const std::string& aTarget,
                const TWarn& aWarn, const TCarryFilter& aCarryFilter = {});

// A computed column's expression is of the master's dialect: a column of
// known type holds plain values in the target, one of no type the target
// can name is left out; aWarn names each.
void LeaveOutComputedColumns(TObjs& aModel, const std::string& aTarget, const TWarn& aWarn);

// ---- InterBase/Firebird dialects
// SQL text of dialect 1 as dialect 3 reads it: each double-quoted string
// (a literal in dialect 1, a name in dialect 3) becomes the single-quoted
// literal of the same value. Single-quoted literals and comments stay.
std::string IBDialect1Literals(std::string_view aText);

// ---- texts carried into another dialect
// True when texts of the two dialects quote strings and names and mark
// comments alike (TSqlTextRules), so that a text of the one reads the same
// in a script of the other.
bool SameTextRules(TDatabaseType aFrom, TDatabaseType aTo);
// SQL text of aFrom's dialect written for aTo's: each string literal is read
// as aFrom's server reads it and written again as aTo's reads the same value
// (MySQL: backslashes doubled), each delimited name likewise, and each
// comment becomes one of aTo's that nothing ends early. Code between them
// stays, with a break where it would start a comment in aTo. An unclosed
// literal, name or comment is closed at the text's end.
std::string RequoteLiterals(std::string_view aText, TDatabaseType aFrom, TDatabaseType aTo);
// RequoteLiterals on every SQL text of the model: checks, computed and
// generated columns, defaults other than a plain literal (which every
// model keeps in the common form and each dialect writes for itself),
// views, routines, triggers, indexes' expressions.
void RequoteModelLiterals(TObjs& aModel, TDatabaseType aFrom, TDatabaseType aTo);

// ---- names the master's dialect reads in any letter case
// The tables and columns of the model whose names its dialect reads in any
// letter case (a dialect that ignores case, or a bare name of one that
// folds it: Firebird's VICTIM, PostgreSQL's victim), taken before the
// conversion renames them.
struct TCaselessNames {
  std::vector<TTblData*> Tables;
  std::vector<std::pair<TTblData*, TFldData*>> Columns;
  // Indexes and named constraints, found in their own lists.
  std::vector<TDbObj*> Indexes, Constraints;
};
TCaselessNames CaselessNames(TObjs& aModel);
// Each such table, column, index and constraint of the converted master that the target holds
// under another letter case only, and under no other, takes the target's
// name, with every key and index naming it: the two are one object, and the
// script names it as the target has it. aWarn is told of a name the target
// holds in several letter cases, which is left as it is.
void AdoptTargetNames(TObjs& aMaster, const TObjs& aTarget, const TCaselessNames& aNames,
                      const std::function<void(const std::string&)>& aWarn);

// ---- names that must fit the target
struct TNameSlot {
  std::string Schema;  // only for the warning
  std::string Name;    // empty: an unnamed object, left so
  const char* Kind;    // "Table", "Domain" ... for the warning
};
// The new names of the objects of one name space, in slot order: a name of
// up to aLimit characters (bytes with aBytes) stays unless an earlier slot
// holds it already; a longer one is cut; a name that would then equal
// another is made unique by a numbered ending; aWarn is told of each.
std::vector<std::string> FitNames(const std::vector<TNameSlot>& aSlots, std::size_t aLimit,
                                  const std::function<void(const std::string&)>& aWarn, bool aBytes = false);

// The renames of one kind, found again by the references of other objects
// (schema and name as they were; a name alone when only one object had it).
class TRenames {
 public:
  void Add(const std::string& aSchema, const std::string& aOld, const std::string& aNew);
  std::optional<std::string> Find(const std::string& aSchema, const std::string& aName) const;

 private:
  std::vector<std::string> fNew;
  std::map<std::string, std::vector<std::size_t>> fExact, fByName, fCaseless, fCaselessByName;
};

}  // namespace qor::conv
