// The PostgreSQL live-database extractor: reads the pg_catalog relations
// into the model. Query variants follow the server version the alias names
// (the model's PGSQLServerOptions); what differs between server generations
// beyond that (the owner catalog, the argument-mode column) is found by a
// probe at the start of every run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "extract/qorDBExtract.h"
#include "model/base/qorUtils.h"

namespace qor {

class TDmnData;
class TFldData;
class TGnrData;
class TOpcData;
class TPGSQLParser;

// The system schemas every reader leaves out, after "where"/"and" and the
// alias of the reader's schema join.
std::string PGSystemSchemaFilter(const std::string& aAlias);
// The object of catalog aCatalog whose OID is aOid belongs to no extension
// (the extension makes it), after "where"/"and".
std::string PGNotExtensionMember(const std::string& aCatalog, const std::string& aOid);
// True (a condition) when the column aAttr (an alias of pg_attribute) owns
// the sequence serial would have made for it: <table>_<column>_seq in the
// table's schema, OWNED BY the column. Only then is the column a serial, as
// the script reader takes it; a sequence made apart and not owned stays a
// sequence of its own. From 10 on (aTyped) the sequence also has serial's
// shape: the column's own type and serial's options.
std::string PGOwnsSerialSequenceSQL(const std::string& aAttr, bool aTyped);
// True (a condition) when the sequence of oid aSeq has the shape serial gives
// the sequence of a column of type aType (an oid): that type, start,
// increment and minimum 1, the type's maximum, no cycle (10 on).
std::string PGSerialShapeSQL(const std::string& aSeq, const std::string& aType);
// A user type's name aName with the modifiers the server prints in
// aFullType (format_type with the column's modifier): "geometry" and
// "geometry(Polygon,4326)[]" give "geometry(Polygon,4326)".
std::string PGUserTypeWithModifiers(const std::string& aName, const std::string& aFullType);

class TPGDBExtract : public TCustomDBExtract {
 public:
  TPGDBExtract();
  ~TPGDBExtract() override;
  std::string ClassName() const override { return "TPGDBExtract"; }

  // ---- what the probe found
  std::uint32_t PGClassOID = 0;
  std::uint32_t PGTypeOID = 0;
  std::uint32_t PGProcOID = 0;
  std::uint32_t PGConstraintOID = 0;
  std::uint32_t PGNamespaceOID = 0;
  std::uint32_t PGAuthidOID = 0;
  std::uint32_t PGConversionOID = 0;
  std::uint32_t PGOperatorOID = 0;
  std::uint32_t PGOpClassOID = 0;
  bool IsPgAuthid = false;  // owners from the role catalog
  bool IsPgShadow = false;  // owners from the user catalog of servers before roles
  bool IsPgProArgModes = false;

  void ProbeCatalog();
  static std::vector<std::string> ProbeSQL();

  // ---- the query texts, one line per element, shaped by the server
  // version and the probe
  std::vector<std::string> SchemasSQL() const;
  std::vector<std::string> ConversionsSQL() const;
  static std::vector<std::string> ExtensionsSQL();
  std::vector<std::string> DomainsSQL() const;
  std::vector<std::string> DomainChecksSQL() const;
  std::vector<std::string> TypesSQL() const;
  // The labels of one enum type (:ENUMTYPID), in their sort order.
  std::vector<std::string> EnumLabelsSQL() const;
  // aOwnOnly leaves out the columns the relation inherits from a parent.
  std::vector<std::string> ColumnsSQL(std::uint32_t aRelOID, bool aOwnOnly = false) const;
  // The columns of every relation of the kinds (as RelationsSQL takes them)
  // that the relation query reads, in one query: each row names its
  // relation (ATTRELID) and whether the column is inherited (ATTINHCOUNT).
  std::vector<std::string> RelationColumnsSQL(const std::string& aKinds) const;
  static std::vector<std::string> TypeFieldSQL();
  std::vector<std::string> OperatorsSQL() const;
  std::vector<std::string> OperatorClassesSQL() const;
  std::vector<std::string> OpClassOperatorsSQL(std::uint32_t aClassOID) const;
  std::vector<std::string> OpClassFunctionsSQL(std::uint32_t aClassOID) const;
  std::vector<std::string> SequencesSQL() const;
  std::vector<std::string> RelationsSQL(const std::vector<std::string>& aColumns, const std::string& aKinds) const;
  std::vector<std::string> TablesSQL() const;
  std::vector<std::string> ViewsSQL() const;
  static std::vector<std::string> RulesSQL();
  std::vector<std::string> FunctionsSQL() const;
  std::vector<std::string> TriggersSQL() const;
  std::vector<std::string> IndexesSQL() const;
  // The constraints of one kind ('p', 'u', 'f' or 'c').
  std::vector<std::string> ConstraintsSQL(char aKind) const;
  // The text after EXCLUDE of an exclusion constraint's definition, as a
  // script's is read.
  std::string ExclusionBody(const std::string& aDefinition, const std::string& aIndexOptions,
                            const std::string& aIndexSpace) const;
  // Scalar sub-selects, one line, that give the names of a key's columns
  // as aPrefix1, aPrefix2 ... from the attribute numbers in aKeyArray.
  static std::string KeyColumnsSQL(const std::string& aRelation, const std::string& aKeyArray,
                                   const std::string& aPrefix, bool aFromZero);
  // The most key columns a server allows (INDEX_MAX_KEYS).
  static constexpr int kMaxKeyColumns = 32;

  // ---- type mapping shared by the readers
  // Sets type, array dimensions, length, precision and scale from the
  // server's type name; a name this mapping does not know is a domain or
  // user type reference.
  static void ApplyTypeName(TFldData& aFld, std::string aTypeName, std::int32_t aCharLength, std::int32_t aPrecision,
                            std::int32_t aScale);
  // An integer column whose default draws from a sequence is a serial when
  // it owns the sequence serial makes (aOwnsSerialSequence, see
  // PGOwnsSerialSequenceSQL): a sequence made apart stays one of its own.
  static void DetectSerial(TFldData& aFld, bool aOwnsSerialSequence);
  // The first blank-separated word of aText; aText keeps the rest.
  static std::string NextWord(std::string& aText);

 protected:
  void CopyServerOptionsToConnection() override;
  void PrepareServer() override;
  void ExtractAll() override;

  // ---- the readers
  void ExtractSchemas();
  void ExtractConversions();
  void ExtractExtensions();
  void ExtractDomains();
  void ReadDomainChecks(TQORQuery& aQuery, std::uint32_t aTypeOID, TDmnData& aDmn);
  void ExtractTypes();
  void ReadTypeOptions(TDmnData& aDmn);
  void ReadEnumLabels(TQORQuery& aQuery, std::uint32_t aTypeOID, TDmnData& aDmn);
  void ExtractOperators();
  void ExtractOperatorClasses();
  void ReadOpClassOperators(TQORQuery& aQuery, std::uint32_t aClassOID, TOpcData& aOpc);
  void ReadOpClassFunctions(TQORQuery& aItems, TQORQuery& aTypes, std::uint32_t aClassOID, TOpcData& aOpc);
  // The columns of the relations of a kind, read at once by
  // RelationColumnsSQL: each relation's in column order, under its OID.
  struct TRelationColumn {
    std::unique_ptr<TFldData> Fld;
    bool Inherited = false;
  };
  using TRelationColumns = std::unordered_map<std::uint32_t, std::vector<TRelationColumn>>;
  TRelationColumns ReadRelationColumns(TQORQuery& aQuery, const std::string& aKinds);
  // A column of a column query's row, its owner not yet set.
  std::unique_ptr<TFldData> ReadColumnRow(TQORQuery& aQuery);
  // The columns of a table or composite type, in column order.
  void ExtractColumns(TQORQuery& aQuery, std::uint32_t aRelOID, TDbObj& aOwner, TOwnedNamedList<TFldData>& aList,
                      bool aOwnOnly = false);
  // A field for one type OID; the query stays open for the caller.
  std::unique_ptr<TFldData> ReadTypeField(TQORQuery& aQuery, TDbObj* aOwner, std::uint32_t aTypeOID);
  // One field per argument type of a pg_proc row.
  void ReadArgList(TQORQuery& aQuery, TDbObj* aOwner, std::string aTypes, std::string aNames, std::string aModes,
                   TOwnedNamedList<TFldData>& aList);
  void ExtractSequences();
  // The options of a sequence of type aType from the row's SEQSTART,
  // SEQINCREMENT, SEQMIN, SEQMAX, SEQCACHE and SEQCYCLE; those the server
  // takes when they are not given are left out, as a script leaves them.
  static void ReadSequenceValues(TQORQuery& aQuery, TGnrData& aGnr, const std::string& aType);
  // Name, owner, schema, description and columns of a table or view from
  // the run query's row.
  void ReadRelation(TRelationColumns& aColumns, TDbObj& aRelation, TOwnedNamedList<TFldData>& aFlds,
                    bool aOwnOnly = false);
  void ExtractTables();
  void ExtractViews();
  // Names in warnings what the model does not hold: materialized views and
  // row-level security policies.
  void WarnPassedOver();
  void ExtractRules();
  void ExtractFunctions();
  void ExtractTriggers();
  void ExtractIndexes();
  void ExtractConstraints(char aKind);
  // The names of aPrefix1, aPrefix2 ... up to the first empty one.
  static void ReadKeyColumns(TQORQuery& aQuery, TOwnedNamedList<TFldData>& aList, const std::string& aPrefix);
  // The dependency rows and the stored texts handed to the parser.
  void ExtractDependencies();
  // The privileges granted on relations and routines, beyond the owner's
  // own and the server's defaults, read as GRANT statements.
  void ExtractGrants();
  void ParseBodies();

 private:
  // ", a.rolname" (or the old user catalog's form) and its join on aOwnerColumn.
  void AddOwner(std::vector<std::string>& aSelect, std::vector<std::string>& aFrom, const std::string& aOwnerColumn,
                const std::string& aIndent = "", const std::string& aColumnAlias = "") const;
  bool HasOwnerSource() const { return IsPgAuthid || IsPgShadow; }
  bool Before9() const;
  bool AtLeast(TPGSQLServerVersionType aVersion) const;
  void Progress(int aValue);

  std::unique_ptr<TPGSQLParser> fParser;
};

}  // namespace qor
