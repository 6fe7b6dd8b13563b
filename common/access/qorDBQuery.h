// The query every connection kind offers: SQL text with ":NAME" parameter
// markers, parameters by position and by name, a forward-only result set
// read field by field, and the marker scan the kinds share.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

class TQORCustomConnection;
class TQORDatabase;

// An error of the database layer: raised by the server, by the client
// library or by a wrong use of a query (a missing parameter, a field that
// is not in the result). Queries and statements raise it to their caller;
// the connection facade catches it while connecting and disconnecting.
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data-type class of a field or parameter, as the table-data comparer
// and the literals of its script go by it.
enum class TFieldType : std::uint8_t {
  ftUnknown, ftString, ftFixedChar, ftWideString, ftGuid, ftSmallint, ftInteger, ftLargeint, ftBoolean,
  ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftTimeStamp, ftBytes, ftVarBytes, ftBlob, ftMemo,
  ftGraphic, ftFmtMemo, ftWideMemo, ftOraClob, ftOraBlob
};

// A point in time to the microsecond, without time zone. A time of day
// alone counts from midnight of 1970-01-01.
using TDateTime = std::chrono::sys_time<std::chrono::microseconds>;
// "YYYY-MM-DD HH:MM:SS" with ".ffff" only when there are fractions of a second.
std::string DateTimeToStr(TDateTime aValue);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.f...]]" (or with a "T") and "HH:MM[:SS[.f...]]".
bool TryStrToDateTime(std::string_view aText, TDateTime& aValue);

// One value of a field or parameter. Text and bytes are both held as
// std::string; bytes are raw and never transliterated. Reading a value as
// another kind converts it, and raises EDatabaseError when it cannot.
class TDataValue {
 public:
  struct TBytes {
    std::string Data;
  };
  bool IsNull() const { return std::holds_alternative<std::monostate>(fValue); }
  void Clear() { fValue = std::monostate{}; }

  std::string AsString() const;
  std::int32_t AsInteger() const;
  std::int64_t AsInt64() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // The raw bytes of a BLOB or binary value; text values give their bytes.
  std::string AsBytes() const;

  void SetAsString(std::string aValue) { fValue = std::move(aValue); }
  void SetAsInteger(std::int64_t aValue) { fValue = aValue; }
  void SetAsFloat(double aValue) { fValue = aValue; }
  void SetAsBoolean(bool aValue) { fValue = aValue; }
  void SetAsDateTime(TDateTime aValue) { fValue = aValue; }
  void SetAsBytes(std::string aValue) { fValue = TBytes{std::move(aValue)}; }

  bool IsText() const { return std::holds_alternative<std::string>(fValue); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(fValue); }
  bool IsFloat() const { return std::holds_alternative<double>(fValue); }
  bool IsBoolean() const { return std::holds_alternative<bool>(fValue); }
  bool IsDateTime() const { return std::holds_alternative<TDateTime>(fValue); }
  bool IsBytes() const { return std::holds_alternative<TBytes>(fValue); }
  // The memory the value takes: a text's or binary value's bytes, else 8.
  std::size_t ByteSize() const {
    if (const auto* text = std::get_if<std::string>(&fValue)) return text->size();
    if (const auto* bytes = std::get_if<TBytes>(&fValue)) return bytes->Data.size();
    return 8;
  }

 private:
  std::variant<std::monostate, std::int64_t, double, bool, TDateTime, std::string, TBytes> fValue;
};

// A statement parameter. Setting a value also sets the data-type class.
class TParam {
 public:
  explicit TParam(std::string aName) : Name(std::move(aName)) {}

  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;

  bool IsNull() const { return fValue.IsNull(); }
  // True once a value (NULL included) was given.
  bool Bound() const { return fBound; }
  const TDataValue& Value() const { return fValue; }

  std::string AsString() const { return fValue.AsString(); }
  std::int32_t AsInteger() const { return fValue.AsInteger(); }
  std::int64_t AsInt64() const { return fValue.AsInt64(); }
  double AsFloat() const { return fValue.AsFloat(); }
  TDateTime AsDateTime() const { return fValue.AsDateTime(); }
  std::string AsBytes() const { return fValue.AsBytes(); }

  void SetAsString(std::string aValue) { Set(TFieldType::ftString).SetAsString(std::move(aValue)); }
  void SetAsInteger(std::int32_t aValue) { Set(TFieldType::ftInteger).SetAsInteger(aValue); }
  void SetAsInt64(std::int64_t aValue) { Set(TFieldType::ftLargeint).SetAsInteger(aValue); }
  void SetAsFloat(double aValue) { Set(TFieldType::ftFloat).SetAsFloat(aValue); }
  void SetAsBoolean(bool aValue) { Set(TFieldType::ftBoolean).SetAsBoolean(aValue); }
  void SetAsDateTime(TDateTime aValue) { Set(TFieldType::ftDateTime).SetAsDateTime(aValue); }
  // A BLOB value: the bytes go to the server unchanged.
  void SetAsBlob(std::string aValue) { Set(TFieldType::ftBlob).SetAsBytes(std::move(aValue)); }
  // SQL NULL; the data-type class stays.
  void Clear() {
    fValue.Clear();
    fBound = true;
  }

 private:
  TDataValue& Set(TFieldType aType) {
    DataType = aType;
    fBound = true;
    return fValue;
  }
  TDataValue fValue;
  bool fBound = false;
};

// The parameters of a statement in the order of their markers. A name may
// occur more than once (one parameter per marker).
class TParams {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool Empty() const { return fItems.empty(); }
  TParam& operator[](int aIndex) { return *fItems.at(static_cast<std::size_t>(aIndex)); }
  const TParam& operator[](int aIndex) const { return *fItems.at(static_cast<std::size_t>(aIndex)); }
  TParam& Add(std::string aName);
  void Clear() { fItems.clear(); }
  // The first parameter of that name, letter case ignored; nullptr when none.
  TParam* FindParam(std::string_view aName);
  // As FindParam, but a missing name raises EDatabaseError.
  TParam& ParamByName(std::string_view aName);
  // The value a statement receives at a position: the parameter's own, or,
  // when it was never given one, that of an earlier or later parameter of
  // the same name that was, so that ParamByName serves every marker of a
  // name used twice.
  const TParam& ValueAt(int aIndex) const;

 private:
  std::vector<std::unique_ptr<TParam>> fItems;
};

// A field of the current row of a result set.
class TField {
 public:
  TField(std::string aFieldName, TFieldType aDataType, int aSize)
      : FieldName(std::move(aFieldName)), DataType(aDataType), Size(aSize) {}

  std::string FieldName;
  TFieldType DataType;
  // Length in bytes of a character or binary field; 4 for a single-precision
  // float; 0 for the others.
  int Size;

  bool IsNull() const { return fValue.IsNull(); }
  std::string AsString() const { return fValue.AsString(); }
  std::int32_t AsInteger() const { return fValue.AsInteger(); }
  std::int64_t AsInt64() const { return fValue.AsInt64(); }
  double AsFloat() const { return fValue.AsFloat(); }
  bool AsBoolean() const { return fValue.AsBoolean(); }
  TDateTime AsDateTime() const { return fValue.AsDateTime(); }
  std::string AsBytes() const { return fValue.AsBytes(); }
  const TDataValue& Value() const { return fValue; }
  // The connection kinds fill the value of each fetched row.
  TDataValue& MutableValue() { return fValue; }

 private:
  TDataValue fValue;
};

// A field's value into a parameter, of the same kind: a row read from one
// connection written through another (the table-data comparer's updates, the
// table synchronisation's inserts). A null clears the parameter.
void BindValue(TParam& aParam, const TField& aField);

// The fields of a result set, in the order of its columns.
class TFields {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  TField& operator[](int aIndex) { return *fItems.at(static_cast<std::size_t>(aIndex)); }
  const TField& operator[](int aIndex) const { return *fItems.at(static_cast<std::size_t>(aIndex)); }
  TField& Add(std::string aFieldName, TFieldType aDataType, int aSize);
  void Clear() { fItems.clear(); }
  // Letter case ignored; nullptr when no field has the name.
  TField* FindField(std::string_view aName);
  // As FindField, but a missing name raises EDatabaseError.
  TField& FieldByName(std::string_view aName);

 private:
  std::vector<std::unique_ptr<TField>> fItems;
};

// One statement of a batch: its text with ":NAME" markers and the values
// of its markers, in their order.
struct TQORBatchStatement {
  std::string SQL;
  TParams Params;
  // The rows the statement is to change (-1: any number): a kind that runs
  // the statements one by one stops after one that changed another number.
  std::int64_t ExpectRows = -1;
};

// What a batch did: the rows each statement that ran inserted, updated or
// deleted (-1 where the kind cannot tell), in order; when a statement
// failed, the entries stop before it and Error holds its failure. Fewer
// entries without an Error: the last changed other than ExpectRows.
struct TQORBatchResult {
  std::vector<std::int64_t> Rows;
  std::string Error;
};

// The query base. The SQL text, ParamCheck and the parameters are kept here
// for every kind: a change of the text parses its markers again (while
// ParamCheck is on) into Params and into the text the server receives, in
// the marker form of the kind. The kinds implement running the statement
// and reading the result. A query is made by its connection's CreateQuery
// and owned by the caller; it may outlive its connection's wrapper, and
// then every operation that needs the server raises EDatabaseError.
class TQORQuery : public TObject {
 public:
  TQORQuery() = default;
  ~TQORQuery() override;
  TQORQuery(const TQORQuery&) = delete;
  TQORQuery& operator=(const TQORQuery&) = delete;
  std::string ClassName() const override { return "TQORQuery"; }

  TQORCustomConnection* Connection = nullptr;
  TQORDatabase* Database() const { return fDatabase; }
  virtual void SetDatabase(TQORDatabase* aValue);

  // ---- the SQL text, one string a line
  const std::vector<std::string>& SQL() const { return fSQL; }
  std::string SQLText() const;
  void SetSQL(std::string_view aText);
  void AddSQL(std::string_view aLine);
  void ClearSQL();

  // On (the default): ":NAME" markers are parameters. Off: the text goes to
  // the server unchanged (the script executor's statements, trigger bodies).
  bool ParamCheck() const { return fParamCheck; }
  virtual void SetParamCheck(bool aValue);
  TParams& Params() { return fParams; }
  // When Params is empty, the text is parsed for its markers first (so that
  // a text set while ParamCheck was off can still be given values).
  TParam& ParamByName(std::string_view aParamName);

  // ---- running
  virtual void Prepare() {}
  // Runs a statement that gives a result set and stands on its first row.
  virtual void Open() {}
  // Runs a statement without a result set.
  virtual void ExecSQL() {}
  // The rows the last ExecSQL inserted, updated or deleted (for MySQL the
  // rows an UPDATE matched, changed or not); -1 where the kind cannot tell.
  virtual std::int64_t RowsAffected() const { return -1; }
  // Runs statements without result sets in their order, in as few round
  // trips to the server as the kind allows, and stops at the first that
  // fails: none after it runs. Only a failure to reach the server at all
  // raises. The query's text and parameters are left undefined.
  virtual TQORBatchResult ExecBatch(const std::vector<TQORBatchStatement>& aBatch);
  virtual void Close() {}
  virtual bool Active() const { return false; }
  // Above 0: Open's result is walked once forward and the kind holds about
  // this many of its rows at a time (a server-side cursor), not the whole
  // set; kinds that fetch row by row by themselves leave it unused.
  int ForwardBatchRows = 0;

  // ---- the result set
  virtual bool Eof() const { return true; }
  virtual void First() {}
  virtual void Next() {}
  TFields& Fields() { return fFields; }
  TField& FieldByName(std::string_view aFieldName) { return fFields.FieldByName(aFieldName); }
  TField* FindField(std::string_view aFieldName) { return fFields.FindField(aFieldName); }

  // The wrapper goes away (another kind selected, the facade freed): the
  // query lets go of everything it holds on the server.
  virtual void DatabaseGone();

 protected:
  // The text the server receives: markers replaced in the kind's form.
  const std::string& ServerSQL() const { return fServerSQL; }
  // The marker of the parameter at a position (from 0), as the kind's
  // client library writes it; "?" unless a kind says otherwise.
  virtual std::string MarkerText(std::size_t /*aIndex*/) const { return "?"; }
  // Whether "::" outside a literal is reduced to ":" (PostgreSQL casts keep it).
  virtual bool ReduceDoubleColon() const { return true; }
  // Whether a backslash in a literal escapes the next character (MySQL).
  virtual bool BackslashEscapes() const { return false; }
  // Called after every change of the text, ParamCheck or the parameters' parse.
  virtual void SQLChanged();
  // The wrapper, checked: raises EDatabaseError when there is none.
  TQORDatabase& CheckDatabase() const;

  TFields fFields;

 private:
  void Reparse();

  TQORDatabase* fDatabase = nullptr;
  std::vector<std::string> fSQL;
  bool fParamCheck = true;
  TParams fParams;
  std::string fServerSQL;
};

// The marker scan in the general form the kinds use: aSQL with every
// ":name" marker replaced by aMarker(its index) and its name appended to
// aNames (when given); with aReduceDoubleColon, "::" outside a literal
// becomes ":", otherwise it stays as it is and starts no marker. A literal
// or quoted name ends only at the quote that opened it; with
// aBackslashEscapes (MySQL) a backslash in a literal escapes what follows.
std::string ReplaceSQLParams(std::string_view aSQL, std::vector<std::string>* aNames,
                             const std::function<std::string(std::size_t)>& aMarker, bool aReduceDoubleColon,
                             bool aBackslashEscapes = false);
// aSQL with every marker replaced by "?" and every "::" outside a literal
// reduced to ":"; with aDoCreate, aParams is emptied first and receives one
// parameter per marker, named by it, in the order of the markers.
std::string ParseSQLParams(std::string_view aSQL, TParams& aParams, bool aDoCreate);
// True when the text, blanks and control characters trimmed, begins with
// SELECT in any letter case.
bool IsSelectSQL(std::string_view aText);

}  // namespace qor
