// Table constraints of every dialect: primary, unique and foreign keys,
// checks, column defaults, not-null constraints and column references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

enum class TConstraintType : std::uint8_t {
  ctPKey, ctUnique, ctFKey, ctCheck, ctKey, ctDefault, ctNotNull, ctReferences
};
template <> struct EnumTraits<TConstraintType> { static constexpr std::size_t Count = 8; };
// Selects the phases of the constraint creation pass.
using TConstraintTypeSet = EnumSet<TConstraintType, 8>;

enum class TMatchAction : std::uint8_t { maSimple, maFull, maPartial };
// Foreign-key ON UPDATE / ON DELETE action.
enum class TUDAction : std::uint8_t { udaNoAction, udaRestrict, udaCascade, udaDefault, udaNull };

// One table constraint. Body holds a check's condition or a default's value;
// a server-generated name is moved to SysName so that such constraints pair
// by their text.
class TCtrData : public TDbObj {
 public:
  // A new constraint is a foreign key by type but keeps the general kind
  // dboConstraint until its creator sets the type.
  explicit TCtrData(TCustomObjs* aObjs);
  ~TCtrData() override;
  std::string ClassName() const override { return "TCtrData"; }

  TConstraintType ctType() const { return fCtType; }
  // Also gives the constraint the object kind of its type.
  void SetctType(TConstraintType aValue);
  // What few constraints carry: the index options and storage of single
  // dialects. A model holds about two constraints a table, so these live in
  // a part made on first write; reading a constraint without one gives the
  // defaults.
  struct TRarePart {
    TIndexOptions IndexOptions;
    TTableSpace TblSpace;
    TRareString FkRoleName;
    TRareString UsingIndex;
    TRareString FileGroup;
    std::int32_t FillFactor = 0;
  };
  // The rare part, or the defaults when the constraint has none; never allocates.
  const TRarePart& Rare() const { return fRare.Get(); }
  // The rare part, made when the constraint has none yet.
  TRarePart& EditRare() { return fRare.Edit(); }
  const TTableSpace& TblSpace() const { return Rare().TblSpace; }
  TTableSpace& EditTblSpace() { return EditRare().TblSpace; }
  const std::string& TblName() const { return fTblName; }
  void SetTblName(const std::string& aValue);
  const std::string& RefTblName() const { return fRefTblName; }
  void SetRefTblName(const std::string& aValue);
  const std::string& RefSchema() const { return fRefSchema.str(); }
  void SetRefSchema(const std::string& aValue);
  // The owner of the referenced table (Sybase ASA), held beside its schema.
  const std::string& RefUser() const { return fRefSchema.Second(); }
  void SetRefUser(const std::string& aValue) { fRefSchema.SetSecond(aValue); }

  // ---- SQL texts, in the dialect DatabaseType() reports
  // The quoted column names, joined by ", ".
  std::string FieldsSeq() const;
  std::string RefFldsSeq() const;
  // The constraint clause; ForField asks for the form written inside a
  // column definition.
  std::string ConstraintDef(bool ForField) const;
  // ALTER TABLE .. ADD (Oracle not-null constraints: MODIFY); also the text
  // by which two constraints are compared and unnamed ones are keyed.
  std::string Def() const override;
  std::string DropDef() const override;
  // InterBase/Firebird: a block that drops the constraint of the table the
  // query aFind (a SELECT of one name INTO :C, left open) finds, by that
  // name, in a transaction of its own.
  static std::string IBDropByFoundName(const std::string& aAlterTable, const std::string& aFind);
  // The block for a foreign key, unique key or check without a name: found
  // by its kind, its columns (and referenced table) or its check's source.
  std::string IBDropUnnamedDef(const std::string& aAlterTable) const;
  // Another unnamed check of the table whose source reduces to aKey (see
  // IBDropUnnamedDef): a lookup by text could not tell the two apart.
  bool SameTextCheckBeside(const std::string& aKey) const;
  std::string GetCaption() const override;
  std::string ObjKeyDef() const override;
  void AppendQuotedIdent(std::string& aOut, std::string_view Ident) const override;
  // True when the texts of the constraint (Def, DropDef) are certainly those
  // of aOther, without rendering them: both render for the same model and
  // everything the texts are made of is equal. False says nothing.
  bool SameTextsAs(const TCtrData& aOther) const;

  // ---- dependency order
  // Creates the tables and columns the constraint uses (not the keys a
  // foreign key refers to: the key phases run first).
  void DoBeforeCreate() override;
  // A primary or unique key first drops the foreign keys that refer to it.
  void DoBeforeDrop() override;

  TOwnedNamedList<TFldData> Flds;  // constrained columns; objects, when present, owned
  TOwnedNamedList<TFldData> RefFlds;
  TMatchAction Match = TMatchAction::maSimple;
  TUDAction OnUpdate = TUDAction::udaNoAction;
  TUDAction OnDelete = TUDAction::udaNoAction;
  bool UsingDescIndex : 1 = false;
  bool CheckOnCommit : 1 = false;
  bool Clustered : 1 = false;
  bool WithCheck : 1 = false;
  bool WithNoCheck : 1 = false;
  bool NotForReplication : 1 = false;
  bool Deferrable : 1 = false;
  bool InitiallyDeferred : 1 = false;
  bool DeferrableInitiallyDeferred : 1 = false;
  // A PostgreSQL exclusion constraint: a check by kind (made and compared
  // with the checks), its Body the text after EXCLUDE ("USING gist (c WITH
  // =) WHERE (...)").
  bool Exclusion : 1 = false;
  // A PostgreSQL check that the table's children do not inherit.
  bool NoInherit : 1 = false;

 private:
  // The type and the flag fill the bytes after the flags above, which the
  // pointers below would otherwise leave empty: a model holds a constraint
  // or two per table.
  TConstraintType fCtType = TConstraintType::ctFKey;
  // Set while the key of an unnamed InterBase/Firebird constraint is
  // rendered: the key is the dialect 1 text, whose names are never quoted.
  mutable bool fDialect1Key : 1 = false;

  // MS SQL Server keeps table names upper-case unless identifiers are
  // compared case-sensitively.
  std::string TableNameCase(const std::string& aValue) const;
  void AssignTableName(TSharedText& aText, const std::string& aValue) const;
  // The table of ALTER TABLE, qualified for the dialect.
  std::string TableRef() const;
  // The pieces of the texts, appended to s.
  void AppendTableRef(std::string& s) const;
  void AppendConstraintDef(std::string& s, bool ForField) const;
  void AppendIndexClause(std::string& s) const;
  void AppendReferencedTable(std::string& s) const;

  // Shared with the other constraints of the table and those that refer to
  // the same table.
  TSharedText fTblName;
  TSharedText fRefTblName;
  // The referenced table's schema, and its owner as the pair's second text.
  TSharedTextPair fRefSchema;
  TRarePartOf<TRarePart> fRare;
};
// The columns a PostgreSQL exclusion constraint's body INCLUDEs, unquoted:
// the server names the constraint after them too.
std::vector<std::string> PgExclusionIncluded(std::string_view aBody);

// The arena hands objects out in 16-byte steps: a constraint takes twelve.
static_assert(sizeof(TCtrData) <= 192);

class TSorvane;

// The constraint passes of the comparer. DropConstraints drops the target's
// changed and unpaired constraints (before the table passes);
// CreateConstraints creates the master's missing ones, in phases by kind,
// limited to the kinds of CtrTypes.
void DropConstraints(TSorvane& aSorvane);
void CreateConstraints(TSorvane& aSorvane, TConstraintTypeSet CtrTypes);

}  // namespace qor
