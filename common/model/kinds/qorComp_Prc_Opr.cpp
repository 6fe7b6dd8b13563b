// PostgreSQL operators and operator classes with their items: texts, keys and
// the passes that create, re-create and drop them.
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"

namespace qor {

namespace {

// NONE keeps an absent operand's place, so a list always shows two positions.
std::string OrNone(const std::string& aType) { return aType.empty() ? std::string("NONE") : aType; }

}  // namespace

// ---- operators -----------------------------------------------------------------------

std::string TOprData::ParamDef() const {
  // A prefix operator on integer, with LeftArg empty, gives "(NONE, integer)".
  std::string s = "(";
  s += OrNone(LeftArg);
  s += ", ";
  s += OrNone(RightArg);
  return s + ")";
}

// PostgreSQL lets operators share a name when their operand types differ, so the types belong to
// the key.
std::string TOprData::ObjKeyDef() const { return Schema() + "." + ObjName() + " " + ParamDef(); }

std::string TOprData::GetCaption() const { return ObjKeyDef(); }

// Operator names are symbols and are never quoted.
std::string TOprData::Def() const {
  std::string s = "CREATE OPERATOR " + QuoteIdent(Schema()) + "." + ObjName() + "(\r\nPROCEDURE = " + QuoteIdent(Proc);
  auto option = [&s](const char* aName, const std::string& aValue) {
    // PROCEDURE always stands first, so each option brings its own leading comma and an empty
    // value leaves no trace in the text.
    if (!aValue.empty()) s += std::string(",\r\n") + aName + " = " + aValue;
  };
  // An absent operand is left out here, whereas ParamDef() writes it as NONE.
  option("LEFTARG", LeftArg);
  option("RIGHTARG", RightArg);
  option("COMMUTATOR", Commutator);
  option("NEGATOR", Negator);
  option("RESTRICT", Restrict);
  option("JOIN", Join);
  if (Hashes) s += ",\r\nHASHES";
  if (Merges) s += ",\r\nMERGES";
  option("SORT1", Sort1);
  option("SORT2", Sort2);
  option("LTCMP", LtCmp);
  option("GTCMP", GtCmp);
  return s + ")";
}

std::string TOprData::DropDef() const {
  // The operand list is required, since the name alone does not tell overloaded operators apart.
  return "DROP OPERATOR " + QuoteIdent(Schema()) + "." + ObjName() + ParamDef();
}

// ---- operator class items ------------------------------------------------------------

std::string TOpcOprData::ParamDef() const {
  // With both types empty the item names the operator alone; with just one set, the other is
  // written as NONE.
  if (lArg.empty() && rArg.empty()) return {};
  return " (" + OrNone(lArg) + ", " + OrNone(rArg) + ")";
}

// RECHECK is not written, so it takes no part in the comparison.
std::string TOpcOprData::Def() const { return "OPERATOR " + IntToStr(Number) + " " + ObjName + ParamDef(); }

// An item has no schema of its own and borrows its class's; without an owner the key starts with
// ".".
std::string TOpcOprData::ObjKeyDef() const {
  return (fOwner ? fOwner->Schema() : std::string()) + "." + ObjName + ParamDef();
}

std::string TOpcFncData::ParamDef() const {
  std::string s = "(";
  for (int i = 0; i < Params.Count(); ++i) s += (i ? ", " : "") + Params.Names(i);
  return s + ")";
}

std::string TOpcFncData::Def() const {
  // Quoting goes through the owner, so an item without one writes its name bare.
  return "FUNCTION " + IntToStr(Number) + " " + (fOwner ? fOwner->QuoteIdent(ObjName) : ObjName) + ParamDef();
}

// Number is left out of the key and appears only in Def(), so renumbering changes the text but not
// the key.
std::string TOpcFncData::ObjKeyDef() const {
  return (fOwner ? fOwner->Schema() : std::string()) + "." + ObjName + ParamDef();
}

// ---- operator classes ----------------------------------------------------------------

std::string TOpcData::ObjKeyDef() const { return ObjName() + "(" + IdxMethod + ")"; }

std::string TOpcData::GetCaption() const { return ObjKeyDef(); }

std::string TOpcData::Def() const {
  std::string s = "CREATE OPERATOR CLASS " + QuoteIdent(Schema()) + "." + QuoteIdent(ObjName());
  if (DefOpClass) s += " DEFAULT";
  s += " FOR TYPE " + QuoteIdent(ForType) + " USING " + IdxMethod + " AS\r\n";
  // Operators, functions and storage share one list, so separators fall only between items: two
  // operators and one function take two. Items keep their list order, so the same items in another
  // order make a different text, which ReCreateChanged takes as a change.
  std::vector<std::string> items;
  for (int i = 0; i < Opr.Count(); ++i) items.push_back(Opr[i]->Def());
  for (int i = 0; i < Fnc.Count(); ++i) items.push_back(Fnc[i]->Def());
  if (!Storage.empty()) items.push_back("STORAGE " + Storage);
  return s + JoinLines(items, ",\r\n");
}

std::string TOpcData::DropDef() const {
  // PostgreSQL keeps class names unique per index method, so DROP must name the method too.
  return "DROP OPERATOR CLASS " + QuoteIdent(Schema()) + "." + QuoteIdent(ObjName()) + " USING " + IdxMethod;
}

// ---- passes ----------------------------------------------------------------------------

namespace {

using TListMember = const TModelList&;

void CreateNew(TCustomObjs& aMaster, TListMember aList) {
  TCustomObjs::TObjList& list = aList(aMaster);
  for (int i = 0; i < list.Count(); ++i) {
    TDbObj* obj = list[i];
    // An object with a counterpart is left to ReCreateChanged, and one already marked created is
    // not created twice.
    if (!obj->RefObj() && !obj->ObjCreated()) obj->CreateDependDef();
  }
}

// A changed operator or class is dropped and created again.
void ReCreateChanged(TCustomObjs& aMaster, TListMember aList) {
  TCustomObjs::TObjList& list = aList(aMaster);
  for (int i = 0; i < list.Count(); ++i) {
    TDbObj* obj = list[i];
    TDbObj* old = obj->RefObj();
    if (!old || old->Def() == obj->Def()) continue;
    // The old object goes first: while it stands, PostgreSQL refuses a second one with the same
    // name and types.
    old->DropDependDef();
    obj->CreateDependDef();
  }
}

void DropSurplus(TCustomObjs& aTarget, TListMember aList) {
  TCustomObjs::TObjList& list = aList(aTarget);
  for (int i = 0; i < list.Count(); ++i) {
    TDbObj* obj = list[i];
    // Run on the target's list, this picks objects without a counterpart, and only those still
    // marked as created.
    if (!obj->RefObj() && obj->ObjCreated()) obj->DropDependDef();
  }
}

}  // namespace

void CreateOperators(TSorvane& s) { CreateNew(*s.MObjs(), &TCustomObjs::Opr); }
void AlterOperators(TSorvane& s) { ReCreateChanged(*s.MObjs(), &TCustomObjs::Opr); }
void DropOperators(TSorvane& s) { DropSurplus(*s.TObjs(), &TCustomObjs::Opr); }
// The classes' items name operators, which must exist by the time this pass's statements run.
void CreateOperatorClasses(TSorvane& s) { CreateNew(*s.MObjs(), &TCustomObjs::Opc); }
void AlterOperatorClasses(TSorvane& s) { ReCreateChanged(*s.MObjs(), &TCustomObjs::Opc); }
void DropOperatorClasses(TSorvane& s) { DropSurplus(*s.TObjs(), &TCustomObjs::Opc); }

}  // namespace qor
