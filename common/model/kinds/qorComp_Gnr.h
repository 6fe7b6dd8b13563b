// Generators and sequences: an InterBase/Firebird generator, an Oracle,
// PostgreSQL or MS SQL Server sequence, or the identity sequence of a column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Tbl.h"

namespace qor {

// Numeric options are kept as the text the source gave and compared as text.
class TGnrData : public TDbObj {
 public:
  // Without a column as owner the sequence gets a data type of its own.
  TGnrData(TCustomObjs* aObjs, TDbObj* aOwnObj);
  ~TGnrData() override;
  std::string ClassName() const override { return "TGnrData"; }

  // ---- SQL texts, in the dialect DatabaseType() reports
  std::string Def() const override;
  // PostgreSQL: Def without OWNED BY, whose column may not exist yet.
  std::string CreateDef() const override;
  // PostgreSQL: ALTER SEQUENCE ... OWNED BY the owner (or NONE).
  std::string OwnedByDef() const;
  // Def without OWNED BY, as the whole-database script makes a sequence
  // before the tables whose defaults call it.
  std::string UnownedDef() const { return DefWith(false); }
  // Empty where the dialect drops no sequences.
  std::string DropDef() const override;
  // DB2: the identity options written after AS IDENTITY; empty elsewhere.
  std::string ParamDef() const;

  const std::string& MaxValue() const { return fMaxValue; }
  // 27 nines is how the servers spell "no maximum".
  void SetMaxValue(const std::string& aValue);
  const std::string& Cache() const { return fCache; }
  // A cache of "0" means no cache.
  void SetCache(const std::string& aValue);
  bool NoCache() const { return fNoCache; }
  void SetNoCache(bool aValue);
  TFldData* FldData() const { return fData.get(); }

  std::int32_t Value = 0;
  std::string MinValue;
  std::string StartWith;
  std::string IncrementBy;
  std::string OwnedBy;
  bool NoMinValue = true;
  bool NoMaxValue = true;
  bool Order = false;
  bool Cycle = false;
  bool Temporary = false;

 private:
  std::string DefWith(bool aOwned) const;

  std::string fMaxValue;
  std::string fCache = "20";
  bool fNoCache = false;
  std::unique_ptr<TFldData> fData;  // absent when a column owns the sequence
};

// A PostgreSQL sequence's data type ("smallint", "integer" or "bigint",
// which a sequence without AS has), and the bounds the server takes for it.
std::string PGSequenceType(const TGnrData& aGnr);
std::string PGSequenceTypeMax(const std::string& aType);
std::string PGSequenceTypeMin(const std::string& aType);
// The options that make a PostgreSQL sequence T of type aTType hold those
// of M of type aMType, one clause each ("increment by 2", "no maxvalue");
// a null sequence is one given no options. An identity column's sequence
// has its column's type.
std::vector<std::string> PGSequenceClauses(const TGnrData* M, const std::string& aMType, const TGnrData* T,
                                           const std::string& aTType);

// The server refuses new bounds that a sequence's last value lies outside
// of: a SELECT that moves the last value of the sequence aSeq (an SQL text
// giving its name) to M's start where it lies short of M's bounds, when
// those are narrower than T's; empty when they are not.
std::string PGSequenceIntoBounds(const TGnrData* M, const std::string& aMType, const TGnrData* T,
                                 const std::string& aTType, const std::string& aSeq);

class TSorvane;

// One ALTER SEQUENCE statement for each option of master M that the target
// sequence T lacks or holds otherwise (Oracle and PostgreSQL).
void AlterSequence(TSorvane& aSorvane, TGnrData& M, TGnrData& T);

}  // namespace qor
