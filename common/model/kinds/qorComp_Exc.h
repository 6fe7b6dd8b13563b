// InterBase/Firebird exceptions and Sybase ASA events with their schedules.
#pragma once

#include <cstdint>
#include <string>

#include "model/objects/qorClasses.h"
#include "model/base/qorUtils.h"

namespace qor {

// An InterBase/Firebird exception: a name and its message.
class TExcData : public TDbObj {
 public:
  explicit TExcData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TExcData"; }
  // CREATE EXCEPTION and ALTER EXCEPTION with the message as a literal.
  std::string Def() const override;
  std::string AlterDef() const override;

  std::string Msg;  // plain text, without quotes
};

class TEvtData;

// One schedule of a Sybase ASA event.
class TEvtSdlData : public TObject {
 public:
  explicit TEvtSdlData(TEvtData* aOwner) : fEvt(aOwner) {}
  std::string ClassName() const override { return "TEvtSdlData"; }
  TEvtData* Evt() const { return fEvt; }
  // The SCHEDULE clause. Only the days of the month are written; the days
  // of the week are kept as read.
  std::string Def() const;
  // The clause without its SCHEDULE word: the second and later schedules of
  // an event follow the first after a comma.
  std::string SpecDef() const;

  std::string ObjName;  // may be empty
  std::string StartTime;
  std::string EndTime;
  std::string StartDate;
  // The first non-zero of the three, in this order, is the repeat interval.
  std::int32_t EveryHours = 0;
  std::int32_t EveryMinutes = 0;
  std::int32_t EverySeconds = 0;
  std::uint32_t DaysOfWeek = 0;
  // Bit n-1 for day n; bit 31 stands for the last day of the month.
  std::uint32_t DaysOfMonth = 0;

 private:
  TEvtData* fEvt;  // the owning event, used for quoting
};

// A Sybase ASA event; its handler is Body.
class TEvtData : public TDbObj {
 public:
  explicit TEvtData(TCustomObjs* aObjs);
  ~TEvtData() override;
  std::string ClassName() const override { return "TEvtData"; }
  std::string Def() const override;
  std::string DropDef() const override;

  TOwnedNamedList<TEvtSdlData> Schedules;
  std::string EnableAt;
  bool Enabled = true;
  std::string EventType;
  std::string WhereCondition;
};

}  // namespace qor
