// The InterBase/Firebird live-database extractor: reads the RDB$ system
// tables into the model, with the catalog queries fitted to the system
// columns the server has (found by a probe at the start of every run).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "extract/qorDBExtract.h"

namespace qor {

class TFldData;
class TDmnData;
class TCtrData;
class TGntData;

// What the server's catalog has, as the probe found it. Every flag is True
// when the system relation or column named beside it exists.
struct TIBCatalogFeatures {
  bool fRdbRoles = false;                        // relation RDB$ROLES
  bool fRdbFldPrecision = false;                 // RDB$FIELDS.RDB$FIELD_PRECISION
  bool fRdbUdfPrecision = false;                 // RDB$FUNCTION_ARGUMENTS.RDB$FIELD_PRECISION
  bool fRdbGnrDescription = false;               // RDB$GENERATORS.RDB$DESCRIPTION
  bool fRdbRolDescription = false;               // RDB$ROLES.RDB$DESCRIPTION
  bool fRdbRolSysFlag = false;                   // RDB$ROLES.RDB$SYSTEM_FLAG
  bool fRdbRelationType = false;                 // RDB$RELATIONS.RDB$RELATION_TYPE
  bool fRdbUpdateRule = false;                   // RDB$REF_CONSTRAINTS.RDB$UPDATE_RULE
  bool fRdbDeleteRule = false;                   // RDB$REF_CONSTRAINTS.RDB$DELETE_RULE
  bool fRdbProcParamParameterMechanism = false;  // RDB$PROCEDURE_PARAMETERS.RDB$PARAMETER_MECHANISM
  bool fRdbProcParamDefaultSource = false;       // RDB$PROCEDURE_PARAMETERS.RDB$DEFAULT_SOURCE
  bool fRdbProcParamCollationID = false;         // RDB$PROCEDURE_PARAMETERS.RDB$COLLATION_ID
  bool fRdbProcParamNullFlag = false;            // RDB$PROCEDURE_PARAMETERS.RDB$NULL_FLAG
  bool fRdbRelFldGeneratorName = false;          // RDB$RELATION_FIELDS.RDB$GENERATOR_NAME
  bool fRdbRelFldIdentityType = false;           // RDB$RELATION_FIELDS.RDB$IDENTITY_TYPE
  bool fRdbParamTableColumn = false;             // RDB$PROCEDURE_PARAMETERS.RDB$RELATION_NAME
  bool fRdbGeneratorIncrement = false;           // RDB$GENERATORS.RDB$GENERATOR_INCREMENT
  bool fRdbFunctionSource = false;               // RDB$FUNCTIONS.RDB$FUNCTION_SOURCE
  bool fRdbFuncArgName = false;                  // RDB$FUNCTION_ARGUMENTS.RDB$ARGUMENT_NAME
  bool fRdbFuncArgDesc = false;                  // RDB$FUNCTION_ARGUMENTS.RDB$DESCRIPTION
  bool fRdbPackages = false;                     // relation RDB$PACKAGES
  bool fRdbProcPackageName = false;              // RDB$PROCEDURES.RDB$PACKAGE_NAME
  bool fRdbBaseCollationName = false;            // RDB$COLLATIONS.RDB$BASE_COLLATION_NAME
  bool fRdbFuncOwnerName = false;                // RDB$FUNCTIONS.RDB$OWNER_NAME

  bool operator==(const TIBCatalogFeatures&) const = default;
};

// One probe code of the catalog: the relation and (empty for a relation
// test) the field whose presence sets the flag.
struct TIBCatalogProbe {
  int Code;
  std::string_view Relation;
  std::string_view Field;
  bool TIBCatalogFeatures::*Flag;
};
// The probe codes in the order their SELECTs are sent.
const std::vector<TIBCatalogProbe>& IBCatalogProbes();
// The probe query: one SELECT per code (code 1 reads the database's default
// character set) joined by " union ".
std::string IBCatalogProbeSQL();

// A default source as the catalog stores it, made the bare value: block
// comments dropped (quoted literals kept whole), a leading DEFAULT or "="
// removed, blanks trimmed.
std::string NormalizeDefaultSource(std::string_view aText);
// The text without its /* */ comments; quoted literals are copied whole.
std::string StripComments(std::string_view aText);

// The rows of one set query (the columns of every table, say) ordered by
// their owner's name, walked in step with the owners' own list in the same
// order: each owner takes the rows of its name, rows of a name the list
// does not hold are passed over, and no owner needs a query of its own. The
// query opens on the first call, after the list's own.
class TIBOwnedRows {
 public:
  // aKeyField names the column that holds the owner's name.
  TIBOwnedRows(TQORQuery& aQuery, std::string aKeyField) : fQuery(aQuery), fKeyField(std::move(aKeyField)) {}
  // True while the current row is one of aOwner's.
  bool Of(const std::string& aOwner);
  void Next();
  TQORQuery& Row() { return fQuery; }

 private:
  TQORQuery& fQuery;
  std::string fKeyField;
  std::string fKey;
  bool fOpened = false;
  bool fKeyRead = false;
};

class TIBDBExtract : public TCustomDBExtract {
 public:
  TIBDBExtract();
  std::string ClassName() const override { return "TIBDBExtract"; }

  const TIBCatalogFeatures& Features() const { return fFeatures; }

  // ---- the catalog probe and the query texts it shapes
  void ProbeCatalog();
  std::vector<std::string> CollationsSQL() const;
  std::vector<std::string> FunctionsSQL() const;
  // The arguments of every function of the list, by function (KEY_NAME) and
  // position.
  std::string FunctionArgumentsSQL() const;
  static std::string DomainsSQL();
  std::vector<std::string> TablesSQL() const;
  // The columns of every table of the list, by table (KEY_NAME) and position.
  std::vector<std::string> TableColumnsSQL() const;
  std::vector<std::string> ViewsSQL() const;
  // The columns of every view of the list, by view (KEY_NAME) and position,
  // each with the table column that shares its source (SOURCE_RELATION,
  // SOURCE_FIELD; one row for each when several do).
  std::vector<std::string> ViewColumnsSQL() const;
  std::vector<std::string> GeneratorsSQL() const;
  std::vector<std::string> IndicesSQL() const;
  std::vector<std::string> UniquesSQL() const;
  // The primary-key list from its FROM line on (the count and the list
  // share it).
  std::vector<std::string> PrimaryKeysFromSQL() const;
  std::string ForeignKeysSQL() const;
  std::vector<std::string> ChecksSQL() const;
  std::vector<std::string> ProceduresSQL() const;
  // The parameters of every procedure of the list, by procedure (KEY_NAME),
  // kind and number.
  std::vector<std::string> ProcedureParametersSQL() const;
  static std::vector<std::string> PackagesSQL();
  // The trigger list from its FROM line on, without the tool filter.
  static std::vector<std::string> TriggerConditionsSQL();
  std::vector<std::string> TriggersSQL() const;
  std::vector<std::string> RolesSQL() const;
  // The grant queries in the order they run, each without its tool filter
  // and ordering.
  std::vector<std::string> GrantQueries() const;

  // ---- type decoding shared by domains, columns, parameters and arguments
  // Precision and scale of a scaled integer; aPrecisionSelected tells
  // whether the catalog gave a precision column at all.
  void SetNumericType(std::int32_t aFieldType, std::int32_t aSubType, std::optional<std::int32_t> aPrecision,
                      std::optional<std::int32_t> aScale, TFldData& aFld, bool aPrecisionSelected) const;

 protected:
  bool ReportsStartAndFinish() const override { return true; }
  // Copies the connected server's facts into the model.
  void PrepareServer() override;
  void ExtractAll() override;

  // ---- the readers
  void ReadCollations();
  void ReadFunctions();
  // aArgs: the arguments of every function, standing on the current one's.
  void ReadUdf(TIBOwnedRows& aArgs);
  void ReadPSQLFunction(TIBOwnedRows& aArgs);
  void ReadFunctionArgument(TQORQuery& aQuery, TFldData& aFld) const;
  void ReadDomains();
  void ReadTables();
  // The dimensions of one array column, from the bounds of every array
  // field, read on the first array column.
  void ReadArrayBounds(const std::string& aFieldName, TFldData& aFld);
  void ReadViews();
  void ReadGenerators();
  void ReadIndices();
  void ReadUniques();
  void ReadPrimaryKeys();
  void ReadForeignKeys();
  void ReadChecks();
  void ReadProcedures();
  void ReadProcedureParameter(TQORQuery& aQuery, TFldData& aFld) const;
  void ReadPackages();
  void ReadTriggers();
  void ReadExceptions();
  void ReadRoles();
  void ReadGrants();
  // Reads one grant query, folding consecutive rows into grants.
  void ReadGrantQuery(const std::string& aSQL);
  // Hands the stored texts to the Firebird parser and links the dependencies.
  void ParseBodies();

 private:
  // The trimmed column names of an index in segment order, from the
  // segments of every index, read once in a run for the indices and every
  // kind of key.
  const std::vector<std::string>& IndexSegments(const std::string& aIndexName);

  // A key's name, its index clause and its filter: the name an unnamed key
  // got from the server goes to SysName; the index is named only when the
  // server would not name it so by itself. False when the filter refuses it.
  bool SetKeyNameAndIndex(TCtrData& aCtr, const std::string& aName, const std::string& aIndexName,
                          std::int32_t aIndexType);
  // Hands a grant with a grantee to the model, which files it or merges it
  // into an equal one.
  void FlushGrant(std::unique_ptr<TGntData> aGrant);
  // The model's rule that a third-party tool's own objects stay out.
  bool IgnoreIBEObjects() const;
  // The line that leaves a tool's objects out of a list, or none.
  void AddToolObjectFilter(std::vector<std::string>& aSQL, const std::string& aLine) const;
  // Counts rows with the main query and reports the count as the step's
  // size; 0 when no one listens.
  std::int32_t CountForProgress(const std::string& aCaption, std::vector<std::string> aSQL);

  TIBCatalogFeatures fFeatures;
  // Read on first use in a run, emptied when the next one starts.
  std::optional<std::unordered_map<std::string, std::vector<std::string>>> fIndexSegments;
  // Lower and upper bound of each dimension, by field name.
  std::optional<std::unordered_map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>>> fArrayBounds;
};

}  // namespace qor
