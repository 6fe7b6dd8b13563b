// Table constraints of every dialect: primary, unique and foreign keys,
// checks, column defaults, not-null constraints and column references.
#pragma once

#include <cstdint>
#include <string>

#include "qorClasses.h"
#include "qorComp_Tbl.h"
#include "qorTypes.h"
#include "qorUtils.h"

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
  TTableSpace& TblSpace() { return fTblSpace; }
  const TTableSpace& TblSpace() const { return fTblSpace; }
  const std::string& TblName() const { return fTblName; }
  void SetTblName(const std::string& aValue);
  const std::string& RefTblName() const { return fRefTblName; }
  void SetRefTblName(const std::string& aValue);
  const std::string& RefSchema() const { return fRefSchema; }
  void SetRefSchema(const std::string& aValue);

  TOwnedNamedList<TFldData> Flds;  // constrained columns; objects, when present, owned
  std::string RefUser;
  std::string FkRoleName;
  TOwnedNamedList<TFldData> RefFlds;
  TMatchAction Match = TMatchAction::maSimple;
  TUDAction OnUpdate = TUDAction::udaNoAction;
  TUDAction OnDelete = TUDAction::udaNoAction;
  bool UsingDescIndex = false;
  std::string UsingIndex;
  bool CheckOnCommit = false;
  bool Clustered = false;
  bool WithCheck = false;
  bool WithNoCheck = false;
  std::int32_t FillFactor = 0;
  std::string FileGroup;
  bool NotForReplication = false;
  bool Deferrable = false;
  bool InitiallyDeferred = false;
  bool DeferrableInitiallyDeferred = false;
  TIndexOptions IndexOptions;

 private:
  // MS SQL Server keeps table names upper-case unless identifiers are
  // compared case-sensitively.
  std::string TableNameCase(const std::string& aValue) const;

  TConstraintType fCtType = TConstraintType::ctFKey;
  TTableSpace fTblSpace;
  std::string fTblName;
  std::string fRefTblName;
  std::string fRefSchema;
};

}  // namespace qor
