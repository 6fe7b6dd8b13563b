// Triggers of every dialect, their timing and event types (shared with
// rules), and the InterBase/Firebird trigger type codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

enum class TBefAftType : std::uint8_t { baUnknown, baBefore, baAfter, baResolve, baFor, baInsteadOf };
// iudTruncate: a PostgreSQL statement trigger ON TRUNCATE.
enum class TInsUpdDelType : std::uint8_t { iudUnknown, iudInsert, iudUpdate, iudDelete, iudInsUpd, iudSelect, iudTruncate };
template <> struct EnumTraits<TInsUpdDelType> { static constexpr std::size_t Count = 7; };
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

struct TTrgEventWord {
  TInsUpdDelType Type;
  const char* Word;
};
// The events the texts write, in their order.
inline constexpr TTrgEventWord kTrgEventWords[] = {
    {TInsUpdDelType::iudInsert, "INSERT"}, {TInsUpdDelType::iudUpdate, "UPDATE"}, {TInsUpdDelType::iudDelete, "DELETE"}};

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

  // ---- SQL texts, in the dialect DatabaseType() reports
  // The head of the dialect followed by Body.
  std::string Def() const override;
  // The same with the body as it was read.
  std::string SourceDef() const override;
  std::string DropDef() const override;
  std::string AlterDef() const override;
  // A dummy body that keeps the trigger valid while doing nothing.
  std::string EmptyBody() const override;
  // Def with the dummy body.
  std::string EmptyDef() const override;
  // Only InterBase/Firebird and MS SQL Server triggers can stand with a
  // dummy body and have it replaced by ALTER; in the other dialects a
  // trigger whose uses change is dropped and created again.
  bool HasEmptyForm() const;

  // ---- dependency order
  // Where the dialect allows, the body becomes the empty body (with GenSQL
  // the altering statement is written); elsewhere the trigger is dropped.
  // Either way the master trigger is marked to get its real text back.
  void AssignEmptyBody(bool GenSQL) override;
  // A trigger dropped while the master still has it is marked for re-creation.
  void DropDependDef() override;
  // Empties the other triggers of the view this trigger belongs to.
  void DoBeforeDrop() override;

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
  TMySQLStoredContext MySQLContext;
  // MySQL: the name, timing, event and table as the CREATE spelt them, up
  // to the body; empty where they are written anew.
  std::string MySQLHeadText;

  // ---- the dialects' heads (qorComp_Trg_<dialect>.cpp), each followed by
  // the body in CREATE
  std::string OracleHead() const;
  std::string ASAHead() const;
  std::string PGHead() const;
  std::string DB2Head() const;
  std::string MySQLHead() const;
  std::string IBHead() const;
  // The MS SQL Server and Sybase ASE head with CREATE or ALTER.
  std::string MSHead(const std::string& aKeyword) const;
  // The owner is the whole database (a database trigger of
  // InterBase/Firebird, a DDL trigger of MS SQL Server).
  bool OwnedByDatabase() const;

 private:
  // The CREATE statement with the given body: the dialect's record is
  // chosen here.
  std::string DefWith(const std::string& aBody) const;
  // Timing and events of an InterBase/Firebird trigger, from Typ.
  std::string IBTypeText() const;
  // The present events among INSERT, UPDATE, DELETE joined by aSep.
  std::string EventList(const std::string& aSep) const;
  // Oracle, PostgreSQL and DB2 event lists ("INSERT OR UPDATE ...").
  std::string OrEvents(bool aOracleUpdateOf) const;

  std::string fOwnName;
  TDbObjRef fOwnObj;
  bool fRestoreBody = false;
};

}  // namespace qor
