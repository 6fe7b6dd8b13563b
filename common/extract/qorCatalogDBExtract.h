// The live extractors of the servers whose structure is read from their
// system catalogs row by row (Sybase ASA, IBM DB2, Sybase ASE): one fixed
// table of kind steps over the shared run, the readers' helpers, and the
// closing phase in which the dialect's parser reads the stored texts of
// views, routines and triggers and links the dependencies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/qorDBExtract.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorClasses.h"

namespace qor {

class TCustomSQLParser;

class TCatalogDBExtract : public TCustomDBExtract {
 public:
  explicit TCatalogDBExtract(TDatabaseType aType);

  // The server's name in messages ("Sybase ASA").
  virtual std::string ServerCaption() const = 0;
  // Whether a client library of this platform reaches the server; where
  // none does, its databases are read only from recorded catalog rows.
  virtual bool ReachableHere() const { return false; }
  // Why a live database of this server is refused here.
  std::string NotReachableText() const { return ServerCaption() + ": cannot connect on this platform (no client library)."; }

 protected:
  // One numbered step of the kind table: the bit of ExtractObjects that lets
  // its readers run (none: they always run) and the readers (none: the step
  // only moves the progress).
  struct TCatalogStep {
    std::optional<TCmpObjType> Gate;
    std::function<void()> Readers;
  };
  static constexpr int kCatalogSteps = 13;

  // ---- what each server gives the run
  // The step that runs first and always: the connection's and server's facts.
  virtual void ReadServerFacts() = 0;
  // Steps 1 to 13 in their order (domains ... tables ... keys ... roles, grants).
  virtual std::array<TCatalogStep, kCatalogSteps> CatalogSteps() = 0;
  // The dependency step after the last numbered one; none by default.
  virtual void ReadDependencies() {}
  // The dialect's parser for the stored texts, reporting through this extractor.
  virtual std::unique_ptr<TCustomSQLParser> NewBodyParser() = 0;
  // The line that opens the parse phase.
  virtual std::string ParsePhaseLine() const { return "Parsing bodies..."; }
  // The model lists whose objects' texts are parsed, in order.
  virtual std::vector<TCustomObjs::TObjList*> ParsedLists() = 0;
  // Called before the parser reads an object's stored text.
  virtual void BeforeParse(TDbObj& /*aObj*/) {}

  void ExtractAll() final;

  // ---- helpers of the readers
  // The model's connection options as the connection has them.
  void CopyConnectionFacts();
  // The main query with aLines as its text, opened.
  TQORQuery& OpenLines(const std::vector<std::string>& aLines);
  // aQuery emptied, given aLines and opened.
  static void OpenLines(TQORQuery& aQuery, const std::vector<std::string>& aLines);
  // With ShowFullLog "---" and aLogName, then the object filed through the
  // model's acceptance test (a rejected one is freed), then the window works.
  TDbObj* FileObj(std::unique_ptr<TDbObj> aObj, const std::string& aLogName, bool aProcessMessages = true);
  // After a table or view: the window works and the user's stop is read.
  bool StopAfterObject();
  // A field of the current row by name.
  static const TField& Col(TQORQuery& aQuery, std::string_view aName) { return aQuery.Fields().FieldByName(aName); }
  static std::string Str(TQORQuery& aQuery, std::string_view aName) { return Col(aQuery, aName).AsString(); }
  static std::string TrimStr(TQORQuery& aQuery, std::string_view aName);
  static int Int(TQORQuery& aQuery, std::string_view aName) { return Col(aQuery, aName).AsInteger(); }
  // A stored source with its line breaks made CR LF (quoted text kept), trimmed.
  static std::string SourceText(const std::string& aText);
  // Reports "Unknown datatype: " and the name.
  void UnknownType(const std::string& aName);
  // What a catalog type keeps of the length, precision and scale a column's
  // row gives: nothing, the length, half the length (the two-byte
  // characters of nchar and nvarchar) or precision and scale.
  enum class TCatalogSize : std::uint8_t { None, Length, HalfLength, PrecisionScale };
  // A type name as a catalog spells it, its model type and its sizes.
  struct TCatalogType {
    std::string_view Name;
    TDBFieldType Type;
    TCatalogSize Size = TCatalogSize::None;
  };
  // Sets aFld's type and the sizes it keeps from the dialect's own type
  // names aOwn, else from the names these catalogs share (an own entry of
  // a shared name wins). False, aFld untouched, when neither holds aName.
  static bool SetCatalogType(TFldData& aFld, std::string_view aName, std::span<const TCatalogType> aOwn,
                             int aLength, int aPrecision, int aScale);
  // As SetCatalogType; a name neither table holds is a user type of the
  // model, or else reported unknown.
  void SetTypeByName(TFldData& aFld, const std::string& aName, std::span<const TCatalogType> aOwn, int aLength,
                     int aPrecision, int aScale);

 private:
  void ParseBodies();
};

}  // namespace qor
