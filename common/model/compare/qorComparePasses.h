// The compare passes of the object kinds, in the names the comparer's pass
// sequence calls them by (each kind's unit defines its own), and the
// scaffolding every pass shares.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/base/qorTypes.h"

namespace qor {

class TObjs;
class TSorvane;

// ---- what the passes share

// True when the run compares descriptions.
bool Descriptions(const TSorvane& aSorvane);

// Calls aVisit(object) or aVisit(object, key) for each object of kind T in a
// model's kind list, in list order.
template <class T, class F>
void ForEachOf(const TCustomObjs::TObjList& aList, F&& aVisit) {
  for (int i = 0; i < aList.Count(); ++i) {
    auto* obj = ObjAs<T>(aList[i]);
    if (!obj) continue;
    if constexpr (std::is_invocable_v<F&, T&, const std::string&>)
      aVisit(*obj, aList.Names(i));
    else
      aVisit(*obj);
  }
}

// A pass's header comment, written before its first statement (Write may be
// called for every object), and its closing blank line when it wrote one.
class TPassHeader {
 public:
  TPassHeader(TCustomSQLExec& aExec, std::string aText) : fExec(aExec), fText(std::move(aText)) {}
  void Write();
  void Close();
  bool Written() const { return fWritten; }

 private:
  TCustomSQLExec& fExec;
  std::string fText;
  bool fWritten = false;
};

// The passes of the kinds that are only created, re-created when their text
// changed, and dropped (defaults, collations, rules): objects are paired by
// their key in the other model's list; aHeader goes through the object's
// GenComment before the first object a pass handles.
//
// A kind list of the models, named by its member (&TCustomObjs::Def): the
// generic passes reach the same list of both models through it.
class TModelList {
 public:
  template <class L>
  TModelList(L TCustomObjs::*aMember)
      : fList([aMember](TCustomObjs& aObjs) -> TCustomObjs::TObjList& { return aObjs.*aMember; }) {}
  TCustomObjs::TObjList& operator()(TCustomObjs& aObjs) const { return fList(aObjs); }

 private:
  std::function<TCustomObjs::TObjList&(TCustomObjs&)> fList;
};
void CreateKind(TSorvane& s, const TModelList& aList, const char* aHeader);
void AlterKind(TSorvane& s, const TModelList& aList, const char* aHeader);
void DropKind(TSorvane& s, const TModelList& aList, const char* aHeader);

// ---- passes that reach the models, the statement list and the compare set
// through the comparer
void CompareTables(TSorvane& aSorvane);
void CreateTables(TSorvane& aSorvane);
void CreateTableFields(TSorvane& aSorvane);
void AlterTables(TSorvane& aSorvane);
void DropTables(TSorvane& aSorvane);
void UpdateFieldPositions(TSorvane& aSorvane);
void CreateCollations(TSorvane& aSorvane);
void AlterCollations(TSorvane& aSorvane);
void DropCollations(TSorvane& aSorvane);
void CreateDefaults(TSorvane& aSorvane);
void AlterDefaults(TSorvane& aSorvane);
void DropDefaults(TSorvane& aSorvane);
void CreateSchemas(TSorvane& aSorvane);
void UpdateSchemaDescriptions(TSorvane& aSorvane);
void DropSchemas(TSorvane& aSorvane);
void CreatePublications(TSorvane& aSorvane);
void AlterPublications(TSorvane& aSorvane);
void DropPublications(TSorvane& aSorvane);
void CreateConversions(TSorvane& aSorvane);
void AlterConversions(TSorvane& aSorvane);
void DropConversions(TSorvane& aSorvane);
void CreateExtensions(TSorvane& aSorvane);
void AlterExtensions(TSorvane& aSorvane);
void DropExtensions(TSorvane& aSorvane);
void CreateDomains(TSorvane& aSorvane);
void AlterDomains(TSorvane& aSorvane);
// PostgreSQL: the labels added to enum types, first and committed apart.
void AddPGEnumLabels(TSorvane& aSorvane);
// PostgreSQL: the COMMIT at the end of a script whose enum labels
// AddPGEnumLabels committed apart, which ends the transaction begun after them.
void EndPGEnumLabels(TSorvane& aSorvane);
// PostgreSQL: the new views over materialized views the target lacks, left out.
void LeavePGViewsOverMatViews(TSorvane& aSorvane);
void DropDomains(TSorvane& aSorvane);
void CreateOperators(TSorvane& aSorvane);
void AlterOperators(TSorvane& aSorvane);
void DropOperators(TSorvane& aSorvane);
void CreateOperatorClasses(TSorvane& aSorvane);
void AlterOperatorClasses(TSorvane& aSorvane);
void DropOperatorClasses(TSorvane& aSorvane);
void CreateRules(TSorvane& aSorvane);
void AlterRules(TSorvane& aSorvane);
void DropRules(TSorvane& aSorvane);
// MS SQL Server: the bindings of rules and defaults to columns and user
// types that change, or whose rule or default is made anew, are undone
// before rules and defaults change and made once columns and types exist.
void UnbindRulesAndDefaults(TSorvane& aSorvane);
void BindRulesAndDefaults(TSorvane& aSorvane);
// CtrTypes selects the constraint kinds of this run.
void CreateConstraints(TSorvane& aSorvane, TConstraintTypeSet CtrTypes);
void DropConstraints(TSorvane& aSorvane);
void CreateIndexes(TSorvane& aSorvane);
void AlterIndexes(TSorvane& aSorvane);
void DropIndexes(TSorvane& aSorvane);
void CreateProcedures(TSorvane& aSorvane);
void AlterProcedures(TSorvane& aSorvane);
void DropProcedures(TSorvane& aSorvane);
void AlterTriggers(TSorvane& aSorvane);
// PostgreSQL: a trigger disabled or enabled as the master's is, once it
// stands (a trigger made by this script is made enabled).
void SwitchPGTriggers(TSorvane& aSorvane);
void CreateViews(TSorvane& aSorvane);
// The second run: the views that could not be created before; the views
// made earlier were described then.
void CreateViewsLeft(TSorvane& aSorvane);
void CreateGenerators(TSorvane& aSorvane);
void AlterGenerators(TSorvane& aSorvane);
// PostgreSQL: ALTER SEQUENCE ... OWNED BY for the new sequences that have an owner.
void OwnSequences(TSorvane& aSorvane);
void DropGenerators(TSorvane& aSorvane);
void AlterUdfs(TSorvane& aSorvane);
void CreateEvents(TSorvane& aSorvane);
void AlterEvents(TSorvane& aSorvane);
void DropEvents(TSorvane& aSorvane);
void CreatePackages(TSorvane& aSorvane);
void AlterPackages(TSorvane& aSorvane);
void DropPackages(TSorvane& aSorvane);
void CreateRoles(TSorvane& aSorvane);
void UpdateRoleDescriptions(TSorvane& aSorvane);
void DropRoles(TSorvane& aSorvane);
void CreateGrants(TSorvane& aSorvane);
void DropGrants(TSorvane& aSorvane);
// PostgreSQL: each relation, routine, type or domain the update made gets
// its owner (the master's where it names one, else the target's old
// object's), before the grants are given, so that its owner gives them.
void GivePGOwners(TSorvane& aSorvane);

// ---- passes that take the master model, the target model, the statement
// list and the compare-object set
void EmptyTriggerBodies(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void DropTriggers(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void CreateTriggers(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void DropViews(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void AlterViews(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void CreateExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void AlterExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void DropExceptions(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void DeclareUdfs(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);
void DropUdfs(TObjs& aMObjs, TObjs& aTObjs, TCustomSQLExec& aSQLExec, TCmpObjSetType aCompareObjects);

}  // namespace qor
