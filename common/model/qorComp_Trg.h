// Triggers of every dialect, their timing and event types (shared with
// rules), and the InterBase/Firebird trigger type codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qorClasses.h"
#include "qorComp_Tbl.h"
#include "qorTypes.h"
#include "qorUtils.h"

namespace qor {

enum class TBefAftType : std::uint8_t { baUnknown, baBefore, baAfter, baResolve, baFor, baInsteadOf };
enum class TInsUpdDelType : std::uint8_t { iudUnknown, iudInsert, iudUpdate, iudDelete, iudInsUpd, iudSelect };
template <> struct EnumTraits<TInsUpdDelType> { static constexpr std::size_t Count = 6; };
using TInsUpdDelSet = EnumSet<TInsUpdDelType, 8>;

// One InterBase/Firebird trigger type code with its timing and events.
struct TTrgType {
  std::int32_t Typ;
  TBefAftType befAft;
  TInsUpdDelSet InsUpdDel;
  const char* TypStr;
};
// The 14 codes of single-table triggers, in ascending order.
extern const std::array<TTrgType, 14> IBTriggerTypes;

// One trigger. Its owner is a table or view, or the whole database ("DATABASE")
// or server ("ALL SERVER"). Like routines it can stand with an empty body
// while what it uses changes; RestoreBody remembers that the real body is owed.
class TTrgData : public TDbObj {
 public:
  explicit TTrgData(TCustomObjs* aObjs);
  ~TTrgData() override;
  std::string ClassName() const override { return "TTrgData"; }

  const std::string& OwnName() const { return fOwnName; }
  // Also looks the owner up among the model's tables, then its views.
  void SetOwnName(const std::string& aValue);
  TDbObj* OwnObj() const { return fOwnObj.get(); }
  bool RestoreBody() const { return fRestoreBody; }
  // Both sides of a pair always carry the same mark.
  void SetRestoreBody(bool aValue);

  std::string SourceBody;
  std::string CreateBody;  // the body this script created the trigger with
  bool Active = true;
  TBefAftType BefAft = TBefAftType::baUnknown;
  TInsUpdDelSet InsUpdDel;
  std::int32_t Position = 0;
  std::int32_t Typ = 0;
  TOwnedNamedList<TFldData> Flds;  // UPDATE OF columns
  std::string RefNew;
  std::string RefOld;
  std::string RefRem;
  std::string RefNewTbl;
  std::string RefOldTbl;
  std::string RefParent;
  std::string WhenExpr;
  bool ForEachRow = false;
  bool ForEachStatement = false;
  std::string Mode;
  TASASQLDialect ASADialect = TASASQLDialect::asaSybaseSQL;
  bool WithAppend = false;
  bool NotForReplication = false;
  std::string EventType;

 private:
  std::string fOwnName;
  TDbObjRef fOwnObj;
  bool fRestoreBody = false;
};

}  // namespace qor
