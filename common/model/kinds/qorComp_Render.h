// The renderers of the object kinds, one record per dialect and kind: each
// dialect's file of a kind (qorComp_<Kind>_<dialect>.cpp) defines its
// record, and the kind's shared code picks the record once by the database
// type, instead of asking the type again at every turn of its text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/base/qorTypes.h"
#include "model/dialects/qorDialect.h"

namespace qor {

class TCtrData;
class TFldData;
class TPrcData;
class TSorvane;
class TTblData;

// The records of one kind by database type; the types without a record of
// their own get the fallback.
template <class TRender>
class TDialectRenders {
 public:
  TDialectRenders(std::initializer_list<const TRender*> aRenders, const TRender& aFallback) {
    fByType.fill(&aFallback);
    for (const TRender* render : aRenders) fByType[static_cast<std::size_t>(render->Type)] = render;
  }
  const TRender& operator[](TDatabaseType aType) const { return *fByType[static_cast<std::size_t>(aType)]; }

 private:
  std::array<const TRender*, EnumTraits<TDatabaseType>::Count> fByType{};
};

// ---- column alteration (qorCompColumn_<dialect>.cpp)

// What the alteration of one table's columns carries from column to column.
struct TColumnAlterRun {
  // The run ends with a blank line (InterBase/Firebird).
  bool BlankLineAtEnd = false;
  // The table waits for a REORG (DB2).
  bool Reorg = false;
};

struct TColumnAlterer {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // Alters the paired column T of the target into M of the master table
  // aTable; null where the dialect alters no column.
  void (*AlterColumn)(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun) = nullptr;
  // Before the columns of a table pair are altered; null where nothing is.
  void (*BeforeColumns)(TSorvane& aSorvane, TTblData& aMaster, TTblData& aTarget) = nullptr;
  // Once every table's columns are altered; null where nothing follows.
  void (*AfterTables)(TSorvane& aSorvane) = nullptr;
};

extern const TColumnAlterer kIBColumnAlterer;
extern const TColumnAlterer kASAColumnAlterer;
extern const TColumnAlterer kASEColumnAlterer;
extern const TColumnAlterer kMySQLColumnAlterer;
extern const TColumnAlterer kOracleColumnAlterer;
extern const TColumnAlterer kMSSQLColumnAlterer;
extern const TColumnAlterer kPGColumnAlterer;
extern const TColumnAlterer kDB2ColumnAlterer;

// ---- stored routines (qorComp_Prc_<dialect>.cpp)

struct TPrcRender {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  // The key; null: the name's (TDbObj::ObjKeyDef).
  std::string (*ObjKeyDef)(const TPrcData& aPrc) = nullptr;
  // The parameter list, and the return clause where aReturnsDef.
  std::string (*ParamDef)(const TPrcData& aPrc, bool aReturnsDef) = nullptr;
  // The text after CREATE or ALTER: keyword, name, parameters and aBody.
  std::string (*RoutineText)(const TPrcData& aPrc, const std::string& aBody) = nullptr;
  // The words that create a routine before its RoutineText ("CREATE ",
  // "CREATE OR REPLACE "); null where the dialect writes no routine.
  const char* CreateWords = nullptr;
  // Def with aBody, where it is more than CreateWords and RoutineText.
  std::string (*DefWith)(const TPrcData& aPrc, const std::string& aBody) = nullptr;
  // The words that give an existing routine a new text ("ALTER ", "CREATE
  // OR REPLACE "); null where there are none.
  const char* AlterWords = nullptr;
  // AlterDef, where it is more than AlterWords and RoutineText.
  std::string (*AlterDef)(const TPrcData& aPrc) = nullptr;
  // A body's text is altered by DROP and CREATE (the dialect has no ALTER
  // for a body).
  bool AlterDropsFirst = false;
  // DROP FUNCTION|PROCEDURE, these words, the qualified name and the
  // signature where the name alone does not tell the routine.
  std::string_view DropIfExists = {};
  TNameQualifier DropQualifier = TNameQualifier::None;
  std::string (*DropSignature)(const TPrcData& aPrc) = nullptr;
  // The dummy body, and CREATE with it where the shared form does not fit.
  std::string (*EmptyBody)(const TPrcData& aPrc) = nullptr;
  std::string (*EmptyDef)(const TPrcData& aPrc) = nullptr;
  // The routine with its empty body is created as Def creates it.
  bool EmptyDefIsDef = false;
  // ALTER with the empty body, where the shared form does not fit.
  std::string (*AlterEmptyDef)(const TPrcData& aPrc) = nullptr;
  // Whether the routine has a body that calls anything; null: it has.
  bool (*HasBodyText)(const TPrcData& aPrc) = nullptr;
  // Before the routine is created; null where nothing is done.
  void (*BeforeCreate)(const TPrcData& aPrc) = nullptr;
};

extern const TPrcRender kIBPrcRender;
extern const TPrcRender kASAPrcRender;
extern const TPrcRender kASEPrcRender;
extern const TPrcRender kMySQLPrcRender;
extern const TPrcRender kOraclePrcRender;
extern const TPrcRender kMSSQLPrcRender;
extern const TPrcRender kPGPrcRender;
extern const TPrcRender kDB2PrcRender;
// The types without a dialect of their own: the InterBase/Firebird forms,
// without a statement that creates or alters a routine.
extern const TPrcRender kOtherPrcRender;

}  // namespace qor
