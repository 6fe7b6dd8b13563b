// InterBase/Firebird GRANT, REVOKE, CREATE ROLE, DROP, COMMENT ON and DESCRIBE,
// and the linking passes that run over the model after a parse.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "parsers/ib/qorIBParser.h"

namespace qor {

namespace {

using enum TGrantPrivilege;

// The column names of a list, as one text.
std::string ColumnText(const TOwnedNamedList<TFldData>& aFlds) {
  std::string s;
  for (int i = 0; i < aFlds.Count(); ++i) s += aFlds.Names(i) + "\r\n";
  return s;
}

}  // namespace

// ---- GRANT and REVOKE ------------------------------------------------------------------------

// What a GRANT names: privileges with the objects they are on (or the
// granted roles), the grantees and the option.
struct TIbParser::TGrantText {
  // Privileges with a column list are grants of their own; the others share
  // the first entry.
  struct TPrivilegePart {
    TGrantPrivilegeSet Privilege;
    std::vector<std::string> Flds;
  };
  struct TGrantee {
    std::string Name;
    TDbObject Kind;
    TCmpObjType CmpType;
  };
  std::vector<TPrivilegePart> Parts = std::vector<TPrivilegePart>(1);
  std::vector<std::string> Objects;
  TDbObject ObjType = TDbObject::dboUnknown;
  std::vector<TGrantee> Grantees;
  std::int32_t Option = 0;
};

// GRANT privileges ON [kind] object TO grantees [WITH GRANT OPTION] [GRANTED BY ...]
// GRANT roles TO grantees [WITH ADMIN OPTION]
void TIbParser::ParseGrant() {
  const std::int32_t line = Line;
  NextSym();
  TGrantText grant;
  TGrantPrivilegeSet first;
  if (ReadGrantPrivilege(first))
    ReadGrantPrivileges(grant);
  else
    ReadGrantRoles(grant);
  Accept(syTo);
  ReadGrantees(grant);
  grant.Option = ReadGrantOption();
  // Reported, so that an executor loading the script runs it.
  if (Sy == syTerminator) Report(TStatType::stStatement, "", TDbObject::dboGrant, TDbOperation::odbCreate);
  Accept(syTerminator);
  AddGrants(grant, line);
}

// Sets the privilege that the current symbol names; false when it names none.
bool TIbParser::ReadGrantPrivilege(TGrantPrivilegeSet& aSet) {
  switch (Sy) {
    case sySelect: aSet.Insert(gntSelect); return true;
    case syInsert: aSet.Insert(gntInsert); return true;
    case syUpdate: aSet.Insert(gntUpdate); return true;
    case syDelete: aSet.Insert(gntDelete); return true;
    case syReferences: aSet.Insert(gntReferences); return true;
    case syExecute: aSet.Insert(gntExecute); return true;
    case syAll: aSet += TGrantPrivilegeSet{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences}; return true;
    default:
      // Firebird 3 grants the use of sequences and exceptions.
      if (IsFB3or4() && IsWord("USAGE")) {
        aSet.Insert(gntUsageOn);
        return true;
      }
      return false;
  }
}

// privilege [(columns)], ... ON [kind] object
void TIbParser::ReadGrantPrivileges(TGrantText& aGrant) {
  for (;;) {
    TGrantPrivilegeSet privilege;
    ReadGrantPrivilege(privilege);
    const bool all = Sy == syAll;
    NextSym();
    if (all && IsSymOrWord(syPrivileges, "PRIVILEGES")) NextSym();
    if (Sy == syLParen) {
      TGrantText::TPrivilegePart part{privilege, {}};
      do {
        NextCheck(syIdent);
        part.Flds.push_back(Ident);
        NextSym();
      } while (Sy == syComma);
      Accept(syRParen);
      aGrant.Parts.push_back(std::move(part));
    } else {
      aGrant.Parts[0].Privilege += privilege;
    }
    if (Sy != syComma) break;
    NextSym();
    if (!ReadGrantPrivilege(privilege)) break;
  }
  Accept(syOn);
  aGrant.ObjType = ReadGrantObjectKind();
  if (aGrant.ObjType != TDbObject::dboUnknown) NextSym();
  Check(syIdent);
  const std::string name = Ident;
  aGrant.Objects.push_back(name);
  if (aGrant.ObjType == TDbObject::dboUnknown && Objs) {
    if (Objs->GetTable(name))
      aGrant.ObjType = TDbObject::dboTable;
    else if (Objs->GetView(name))
      aGrant.ObjType = TDbObject::dboView;
    else if (StartsText(name, "RDB$") && (aGrant.Parts[0].Privilege.Contains(gntSelect)))
      aGrant.ObjType = TDbObject::dboTable;
  }
  NextSym();
}

// The kind word before the object of ON, or dboUnknown when none stands there.
TDbObject TIbParser::ReadGrantObjectKind() {
  if (Sy == syTable) return TDbObject::dboTable;
  if (Sy == syView) return TDbObject::dboView;
  if (Sy == syProcedure) return TDbObject::dboProcedure;
  if (Sy == syTrigger) return TDbObject::dboTrigger;
  if (IsWord("PACKAGE")) return TDbObject::dboPackage;
  if (Sy == syFunction) return TDbObject::dboFunction;
  if (IsSymOrWord(syException, "EXCEPTION")) return TDbObject::dboException;
  if (IsSymOrWord(syGenerator, "GENERATOR") || IsWord("SEQUENCE")) return TDbObject::dboGenerator;
  return TDbObject::dboUnknown;
}

// Roles granted to users (or to other roles): role, ...
void TIbParser::ReadGrantRoles(TGrantText& aGrant) {
  aGrant.ObjType = TDbObject::dboRole;
  for (;;) {
    Check(syIdent);
    aGrant.Objects.push_back(Ident);
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
}

// [VIEW | PROCEDURE | TRIGGER | PACKAGE | FUNCTION | USER | ROLE] name, ...
void TIbParser::ReadGrantees(TGrantText& aGrant) {
  for (;;) {
    TGrantText::TGrantee grantee{"", TDbObject::dboUnknown, TCmpObjType::coGrant};
    if (Sy == syView) {
      grantee.Kind = TDbObject::dboView;
    } else if (Sy == syProcedure) {
      grantee.Kind = TDbObject::dboProcedure;
    } else if (Sy == syTrigger) {
      grantee.Kind = TDbObject::dboTrigger;
    } else if (IsWord("PACKAGE")) {
      grantee.Kind = TDbObject::dboPackage;
    } else if (Sy == syFunction) {
      grantee.Kind = TDbObject::dboFunction;
    }
    if (grantee.Kind != TDbObject::dboUnknown) {
      grantee.CmpType = TCmpObjType::coObjGrant;
      NextSym();
    } else if (Sy == syUser) {
      grantee.Kind = TDbObject::dboUser;
      grantee.CmpType = TCmpObjType::coUserGrant;
      NextSym();
    } else if (IsSymOrWord(syRole, "ROLE")) {
      grantee.Kind = TDbObject::dboRole;
      grantee.CmpType = TCmpObjType::coRoleGrant;
      NextSym();
    }
    Check(syIdent);
    grantee.Name = Ident;
    if (grantee.Kind == TDbObject::dboUnknown && Objs)
      grantee.Kind = Objs->GetRole(grantee.Name) ? TDbObject::dboRole : TDbObject::dboUser;
    aGrant.Grantees.push_back(std::move(grantee));
    NextSym();
    if (Sy != syComma) break;
    NextSym();
  }
}

// [WITH GRANT | ADMIN OPTION] [GRANTED BY [USER | ROLE] name | AS name]: 1
// with the option, else 0.
std::int32_t TIbParser::ReadGrantOption() {
  std::int32_t option = 0;
  if (Sy == syWith) {
    option = 1;
    NextSym();
    if (Sy != syGrant && !IsSymOrWord(syAdmin, "ADMIN")) ErrMsg("Must be: with GRANT/ADMIN option");
    NextSym();
    // OPTION is no reserved word in Firebird 3 and 4.
    if (!IsSymOrWord(syOption, "OPTION")) Check(syOption);
    NextSym();
  }
  // Who grants is not part of the grant that is compared.
  if (IsWord("GRANTED")) {
    NextCheck(syBy);
    NextSym();
    if (Sy == syUser || IsSymOrWord(syRole, "ROLE")) NextSym();
    Check(syIdent);
    NextSym();
  } else if (Sy == syAs) {
    NextCheck(syIdent);
    NextSym();
  }
  return option;
}

// One grant in the model for each object, grantee and privilege part.
void TIbParser::AddGrants(const TGrantText& aGrant, std::int32_t aLine) {
  const TIBServerOptions* o = IBServerOptions();
  const bool ignoreIBE = o && o->IBCompareOptions().IgnoreIBEObjects;
  for (const std::string& object : aGrant.Objects)
    for (const TGrantText::TGrantee& grantee : aGrant.Grantees)
      for (const TGrantText::TPrivilegePart& part : aGrant.Parts) {
        if (aGrant.ObjType != TDbObject::dboRole && part.Privilege.Empty()) continue;
        auto gnt = std::make_unique<TGntData>(Objs);
        gnt->Line = aLine;
        gnt->Privilege = part.Privilege;
        gnt->Flds = part.Flds;
        gnt->GntObjName = object;
        gnt->GntObjType = aGrant.ObjType;
        gnt->User = grantee.Name;
        gnt->GntUserType = grantee.Kind;
        gnt->CmpGrantType = grantee.CmpType;
        gnt->Option = aGrant.Option;
        if (LogListened()) DoLogNextLine("Grant: " + gnt->Def());
        if (ignoreIBE && IsToolObjectName(TDatabaseType::dbInterBase, object)) continue;
        AddGrantToModel(std::move(gnt));
      }
}

TGntData* TIbParser::AddGrantToModel(std::unique_ptr<TGntData> aGrant) {
  if (!Objs || !aGrant) return nullptr;
  return static_cast<TGntData*>(Objs->AddGrant(std::move(aGrant)));
}

void TIbParser::ParseRevoke() {
  Check(syRevoke);
  SkipToTerminator();
  Report(TStatType::stStatement, "", TDbObject::dboGrant, TDbOperation::odbDrop);
  SkipTerminator();
}

// ---- roles and drops -----------------------------------------------------------------------

void TIbParser::ParseCreateRole() {
  NextCheck(syIdent);
  const std::string name = Ident;
  auto role = std::make_unique<TRolData>(Objs);
  role->SetObjName(name);
  NextSym();
  Report(TStatType::stStatement, name, TDbObject::dboRole, TDbOperation::odbCreate);
  AddObj(role);
}

void TIbParser::ParseDrop() {
  Accept(syDrop);
  TDbObject kind = TDbObject::dboUnknown;
  bool atName = false;
  // DOMAIN, EXCEPTION and GENERATOR are plain words in Firebird 3 and 4,
  // where the scripts this system writes drop them all the same.
  if (IsSymOrWord(syDomain, "DOMAIN")) {
    kind = TDbObject::dboDomain;
  } else if (Sy == syExternal) {
    NextCheck(syFunction);
    kind = TDbObject::dboFunction;
  } else if (IsSymOrWord(syException, "EXCEPTION")) {
    kind = TDbObject::dboException;
  } else if (Sy == syIndex) {
    kind = TDbObject::dboIndex;
  } else if (Sy == syProcedure) {
    kind = TDbObject::dboProcedure;
  } else if (IsSymOrWord(syRole, "ROLE")) {
    kind = TDbObject::dboRole;
  } else if (Sy == syTable) {
    kind = TDbObject::dboTable;
  } else if (Sy == syTrigger) {
    kind = TDbObject::dboTrigger;
  } else if (Sy == syView) {
    kind = TDbObject::dboView;
  } else if (IsSymOrWord(syGenerator, "GENERATOR") || IsWord("SEQUENCE")) {
    kind = TDbObject::dboGenerator;
  } else if (IsFB3or4() && Sy == syFunction) {
    // A PSQL function is a routine like a procedure.
    kind = TDbObject::dboProcedure;
  } else if (IsFB3or4() && IsWord("PACKAGE")) {
    // DROP PACKAGE name, or DROP PACKAGE BODY name.
    kind = TDbObject::dboPackage;
    NextSym();
    atName = !IsWord("BODY");
  } else if (IsAboveFB20() && IsWord("COLLATION")) {
    kind = TDbObject::dboCollation;
  } else if (IsWord("SHADOW") || IsWord("USER") || Sy == syUser) {
    SkipUncompared(TDbOperation::odbDrop);
    return;
  } else {
    ErrMsg("Unknown DROP statement");
  }
  if (atName)
    Check(syIdent);
  else
    NextCheck(syIdent);
  const std::string name = Ident;
  NextSym();
  Report(TStatType::stStatement, name, kind, TDbOperation::odbDrop);
  // What the script drops is gone: a table dropped and made again takes
  // its second definition.
  if (Objs) DropNamedFromModel(*Objs, kind, name);
  Accept(syTerminator);
}

// ---- descriptions ---------------------------------------------------------------------------

void TIbParser::ParseComment() {
  MustBe("COMMENT");
  NextCheck(syOn);
  NextSym();
  TDbObj* target = nullptr;
  bool database = false;
  auto name = [this]() {
    NextCheck(syIdent);
    return Sy == syIdent ? Ident : std::string();
  };
  auto readParameter = [&]() {
    const std::string routine = name();
    NextCheck(syPeriod);
    const std::string param = name();
    if (Objs) target = Objs->GetProcParam(routine, param);
  };
  if (IsSymOrWord(syRole, "ROLE")) {
    const std::string n = name();
    if (Objs) target = Objs->GetRole(n);
  } else if (IsSymOrWord(syGenerator, "GENERATOR") || IsWord("SEQUENCE")) {
    const std::string n = name();
    if (Objs) target = Objs->GetGenerator(n);
  } else if (IsSymOrWord(syDomain, "DOMAIN")) {
    // DOMAIN and EXCEPTION are plain words in Firebird 3 and 4.
    const std::string n = name();
    if (Objs) target = Objs->GetDomain(n);
  } else if (IsSymOrWord(syException, "EXCEPTION")) {
    const std::string n = name();
    if (Objs) target = Objs->GetException(n);
  } else if (Sy == syExternal) {
    NextCheck(syFunction);
    const std::string n = name();
    if (Objs) target = Objs->GetFunction(n);
  } else if (Sy == syIndex) {
    const std::string n = name();
    if (Objs) target = Objs->GetIndex(n);
  } else if (Sy == syProcedure || Sy == syFunction) {
    const bool function = Sy == syFunction;
    NextSym();
    if (Sy == syParameter) {
      // Firebird 3: COMMENT ON PROCEDURE PARAMETER routine.name
      readParameter();
    } else {
      Check(syIdent);
      const std::string n = Sy == syIdent ? Ident : std::string();
      if (Objs) {
        target = Objs->GetProcedure(n);
        if (!target && function) target = Objs->GetFunction(n);
      }
    }
  } else if (Sy == syTable) {
    const std::string n = name();
    if (Objs) target = Objs->GetTable(n);
  } else if (Sy == syTrigger) {
    const std::string n = name();
    if (Objs) target = Objs->GetTrigger(n);
  } else if (Sy == syView) {
    const std::string n = name();
    if (Objs) target = Objs->GetView(n);
  } else if (IsSymOrWord(syColumn, "COLUMN")) {
    const std::string table = name();
    NextCheck(syPeriod);
    const std::string column = name();
    if (Objs) {
      target = Objs->GetTableField(table, column);
      if (!target) target = Objs->GetViewField(table, column);
    }
  } else if (Sy == syParameter) {
    readParameter();
  } else if (IsWord("PACKAGE")) {
    const std::string n = name();
    if (Objs) target = Objs->GetPackage(n);
  } else if (IsWord("COLLATION")) {
    const std::string n = name();
    if (Objs) target = Objs->Clt.FindObject(n);
  } else if (Sy == syChar) {
    // CHARACTER SET name: no object of the model.
    NextCheck(sySet);
    name();
  } else if (IsSymOrWord(syDatabase, "DATABASE")) {
    database = true;
  } else {
    ErrMsg("Unknown Comment-statement");
  }
  NextCheck(syIs);
  NextSym();
  std::string text;
  bool valid = true;
  if (Sy == syStringValue) {
    text = StrVal;
  } else if (Sy != syNull) {
    ErrMsg("Invalid comment text");
    valid = false;
  }
  NextSym();
  if (!valid) return;
  // Reported as a statement that runs its own text, so that an executor
  // loading the script runs it.
  if (Sy == syTerminator)
    Report(TStatType::stStatement, target ? target->ObjName() : "", TDbObject::dboUnknown, TDbOperation::odbDescription);
  if (target) target->SetDescription(text);
  if (database && Objs) Objs->DBDescription = text;
}

void TIbParser::ParseDescribe() {
  NextSym();
  enum class TKind { None, Unknown, Domain, Exception, Function, Generator, Index, Procedure, Role, Table, Trigger,
                     View, Field, Param };
  TKind kind = TKind::None;
  if (IsSymOrWord(syDomain, "DOMAIN"))
    kind = TKind::Domain;
  else if (IsSymOrWord(syException, "EXCEPTION"))
    kind = TKind::Exception;
  else if (Sy == syFunction)
    kind = TKind::Function;
  else if (IsSymOrWord(syGenerator, "GENERATOR") || IsWord("SEQUENCE"))
    kind = TKind::Generator;
  else if (Sy == syIndex)
    kind = TKind::Index;
  else if (Sy == syProcedure)
    kind = TKind::Procedure;
  else if (IsSymOrWord(syRole, "ROLE"))
    kind = TKind::Role;
  else if (Sy == syTable)
    kind = TKind::Table;
  else if (Sy == syTrigger)
    kind = TKind::Trigger;
  else if (Sy == syView)
    kind = TKind::View;
  else if (IsWord("FIELD"))
    kind = TKind::Field;
  else if (Sy == syParameter)
    kind = TKind::Param;
  else if (Sy == syIdent)
    kind = TKind::Unknown;

  TDbObject objType = TDbObject::dboUnknown;
  std::string name, owner;
  TDbObj* target = nullptr;
  auto readName = [this, &name]() {
    NextCheck(syIdent);
    name = Sy == syIdent ? Ident : std::string();
  };
  switch (kind) {
    case TKind::Field: {
      objType = TDbObject::dboField;
      readName();
      NextSym();
      const bool table = Sy == syTable;
      if (table || Sy == syView) {
        NextCheck(syIdent);
        owner = Sy == syIdent ? Ident : std::string();
        if (Objs) target = table ? Objs->GetTableField(owner, name) : Objs->GetViewField(owner, name);
      } else {
        ErrMsg("Unknown DESCRIBE statement.");
      }
      break;
    }
    case TKind::Param: {
      objType = TDbObject::dboParam;
      readName();
      NextCheck(syProcedure);
      NextCheck(syIdent);
      owner = Sy == syIdent ? Ident : std::string();
      if (TPrcData* prc = Objs ? Objs->GetProcedure(owner) : nullptr) {
        target = prc->Params.FindObject(name);
        if (!target) target = prc->Returns.FindObject(name);
      }
      break;
    }
    case TKind::Unknown:
      ErrMsg("Unknown DESCRIBE statement.");
      break;
    case TKind::None:
      break;
    default: {
      readName();
      switch (kind) {
        case TKind::Domain: objType = TDbObject::dboDomain; if (Objs) target = Objs->GetDomain(name); break;
        case TKind::Exception: objType = TDbObject::dboException; if (Objs) target = Objs->GetException(name); break;
        case TKind::Function: objType = TDbObject::dboFunction; if (Objs) target = Objs->GetFunction(name); break;
        case TKind::Generator: objType = TDbObject::dboGenerator; if (Objs) target = Objs->GetGenerator(name); break;
        case TKind::Index: objType = TDbObject::dboIndex; if (Objs) target = Objs->GetIndex(name); break;
        case TKind::Procedure: objType = TDbObject::dboProcedure; if (Objs) target = Objs->GetProcedure(name); break;
        case TKind::Role: objType = TDbObject::dboRole; if (Objs) target = Objs->GetRole(name); break;
        case TKind::Table: objType = TDbObject::dboTable; if (Objs) target = Objs->GetTable(name); break;
        case TKind::Trigger: objType = TDbObject::dboTrigger; if (Objs) target = Objs->GetTrigger(name); break;
        case TKind::View: objType = TDbObject::dboView; if (Objs) target = Objs->GetView(name); break;
        default: break;
      }
      break;
    }
  }
  NextCheck(syStringValue);
  const std::string text = Sy == syStringValue ? StrVal : std::string();
  if (target && Sy == syStringValue) target->SetDescription(text);
  NextSym();
  Report(TStatType::stDescription, name, objType, TDbOperation::odbDescription, owner);
  if (auto* statement = dynamic_cast<TStatement*>(fStatement)) statement->SetDescription(text);
}

// ---- linking --------------------------------------------------------------------------------

void TIbParser::Link_Depend() {
  if (Objs) {
    LinkGrantTypes();
    RemoveConstraintIndexes();
  }
  // The names noted so far were of the model just read.
  fFiledNames.reset();
  TCustomSQLParser::Link_Depend();
  if (Objs) LinkDomainUsers();
}

TDbObj* TIbParser::AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
  TCustomObjs* const model = Objs;
  const int indexes = model ? model->Idx.Count() : 0, constraints = model ? model->Ctr.Count() : 0;
  TDbObj* const filed = TCustomSQLParser::AddObj(aObj, FreeNotAdded);
  if (!filed || !model) return filed;
  const bool index = model->Idx.Count() != indexes;
  if (!index && model->Ctr.Count() == constraints) return filed;
  // The child reads into its owner's model.
  std::unique_ptr<TFiledNames>& names = (fOwnParser ? fOwnParser : this)->fFiledNames;
  if (!names) names = std::make_unique<TFiledNames>();
  names->Note(model, index, filed->ObjName());
  return filed;
}

void TIbParser::TFiledNames::Note(const TCustomObjs* aModel, bool aIndex, std::string_view aName) {
  if (aModel != fModel) *this = {};
  fModel = aModel;
  ++(aIndex ? fIndexes : fConstraints);
  if (fShared) return;
  constexpr std::uint64_t kKinds = 3;
  const std::uint64_t kind = aIndex ? 1 : 2;
  // Twice the room when full: the table is kept up to three quarters full
  // (it is held while the model grows to its largest).
  if (4 * (fFilled + 1) > 3 * fSlots.size()) Rehash(std::max<std::size_t>(1024, 2 * fSlots.size()));
  std::uint64_t hash = TListIndex::HashText(aName, true) & ~kKinds;
  if (hash == 0) hash = kKinds + 1;
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t i = (hash >> 2) & mask;; i = (i + 1) & mask) {
    std::uint64_t& slot = fSlots[i];
    if (slot == 0) {
      slot = hash | kind;
      ++fFilled;
      return;
    }
    if ((slot & ~kKinds) != hash) continue;
    if ((slot & kind) == 0) {
      // A name (or its hash) in both lists: the pass looks at every index.
      fShared = true;
      fSlots = {};
      fFilled = 0;
      return;
    }
    return;
  }
}

void TIbParser::TFiledNames::Reserve(const TCustomObjs* aModel, std::size_t aMore) {
  if (aModel != fModel) *this = {};
  fModel = aModel;
  if (fShared) return;
  std::size_t room = std::max<std::size_t>(1024, fSlots.size());
  while (4 * (fFilled + aMore) > 3 * room) room *= 2;
  if (room > fSlots.size()) Rehash(room);
}

// aRoom slots (a power of two), the noted hashes filed anew.
void TIbParser::TFiledNames::Rehash(std::size_t aRoom) {
  std::vector<std::uint64_t> slots(aRoom);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t slot : fSlots) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 2) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  fSlots = std::move(slots);
}

bool TIbParser::TFiledNames::Apart(const TCustomObjs& aModel) const {
  return &aModel == fModel && !fShared && aModel.Idx.Count() == fIndexes && aModel.Ctr.Count() == fConstraints;
}

void TIbParser::LinkGrantTypes() {
  for (const auto& entry : Objs->Gnt) {
    auto* gnt = entry.Obj.get();
    if (!gnt || gnt->CmpGrantType != TCmpObjType::coGrant) continue;
    const std::string& grantee = gnt->User;
    if (Objs->GetRole(grantee))
      gnt->CmpGrantType = TCmpObjType::coRoleGrant;
    else if (Objs->GetTable(grantee) || Objs->GetView(grantee) || Objs->GetProcedure(grantee) ||
             Objs->GetTrigger(grantee))
      gnt->CmpGrantType = TCmpObjType::coObjGrant;
    else
      gnt->CmpGrantType = TCmpObjType::coUserGrant;
  }
}

void TIbParser::RemoveConstraintIndexes() {
  // A script that creates a key's index by hand as well as the key keeps
  // only the key: the server makes the index for the constraint itself.
  // The model files only constraints in Ctr and only indexes in Idx.
  // The keys are found by name through an index of their positions here;
  // removing an index leaves them and their names as they are.
  // Both passes read an object and then its name's text, far apart in a
  // large model: each is fetched a few objects before it is read.
  // Where every index and constraint was filed through this parser, the
  // names it noted say whether any index shares its name with a constraint;
  // where none does, no object need be read.
  if (fFiledNames && fFiledNames->Apart(*Objs)) return;
  constexpr int kObjectsAhead = 16, kNamesAhead = 8;
  auto fetchObject = [](const TDbObj* aObj) {
    if (aObj) __builtin_prefetch(&aObj->ObjName());
  };
  auto fetchName = [](const TDbObj* aObj) {
    if (aObj) __builtin_prefetch(aObj->ObjName().data());
  };
  std::vector<TCtrData*> ctrs;
  ctrs.reserve(static_cast<std::size_t>(Objs->Ctr.Count()));
  for (const auto& entry : std::as_const(Objs->Ctr)) ctrs.push_back(static_cast<TCtrData*>(entry.Obj.get()));
  std::vector<TCtrData*> keys;
  std::vector<std::size_t> hashes;
  for (int i = 0, n = static_cast<int>(ctrs.size()); i < n; ++i) {
    if (i + kObjectsAhead < n) fetchObject(ctrs[i + kObjectsAhead]);
    if (i + kNamesAhead < n) fetchName(ctrs[i + kNamesAhead]);
    TCtrData* ctr = ctrs[i];
    if (!ctr) continue;
    const TConstraintType type = ctr->ctType();
    if (type != TConstraintType::ctPKey && type != TConstraintType::ctUnique && type != TConstraintType::ctFKey)
      continue;
    keys.push_back(ctr);
    hashes.push_back(std::hash<std::string_view>{}(ctr->ObjName()));
  }
  if (keys.empty()) return;
  TListIndex byName;
  byName.Reset(static_cast<int>(keys.size()));
  // Every key is filed, also one whose name was filed before: a probe
  // visits all of the name, in the order of the list.
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) byName.File(hashes[i], i, [](int) { return false; });
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    if (i >= kObjectsAhead) fetchObject(Objs->Idx[i - kObjectsAhead]);
    if (i >= kNamesAhead) fetchName(Objs->Idx[i - kNamesAhead]);
    auto* idx = static_cast<TIdxData*>(Objs->Idx[i]);
    if (!idx) continue;
    const std::string& name = idx->ObjName();
    TCtrData* key = nullptr;
    byName.Probe(std::hash<std::string_view>{}(name), [&](int aAt) {
      TCtrData* ctr = keys[aAt];
      if (ctr->ObjName() != name || ctr->TblName() != idx->TblName || ColumnText(ctr->Flds) != ColumnText(idx->Flds))
        return false;
      key = ctr;
      return true;
    });
    if (!key) continue;
    if (LogListened()) DoLogNextLine("Remove index: " + idx->Def() + "\r\n" + "for constraint: " + key->Def());
    Objs->Idx.Delete(i);
  }
}

void TIbParser::LinkDomainUsers() {
  // Without domains no column has one: the walk over every column is spared.
  if (Objs->Dmn.Count() == 0) return;
  auto domainOf = [this](const TFldData* aFld) -> TDmnData* {
    if (!aFld || aFld->FieldType != TDBFieldType::iftDomain || aFld->DomainName.empty()) return nullptr;
    return Objs->GetDomain(aFld->DomainName);
  };
  for (const auto& tblEntry : Objs->Tbl) {
    auto* table = tblEntry.Obj.get();
    if (!table) continue;
    for (const auto& fldEntry : table->Flds)
      if (TDmnData* domain = domainOf(fldEntry.Obj.get())) AddDependency(fldEntry.Obj.get(), domain, {});
  }
  // A view that reads a table's column depends on the column's domain too.
  // The model keeps such a reference as a link to the column itself, or to
  // the table with the column's name.
  for (const auto& viwEntry : Objs->Viw) {
    TDbObj* view = viwEntry.Obj.get();
    if (!view) continue;
    std::vector<TDmnData*> domains;
    for (const auto& use : view->UseOf()) {
      TDbObj* used = use.Obj->Obj.get();
      const TFldData* column = nullptr;
      if (auto* fld = ObjAs<TFldData>(used); fld && ObjAs<TTblData>(fld->OwnObj.get()))
        column = fld;
      else if (auto* table = ObjAs<TTblData>(used); table && !use.Obj->ObjField().empty())
        column = table->Flds.FindObject(use.Obj->ObjField());
      if (TDmnData* domain = domainOf(column)) domains.push_back(domain);
    }
    for (TDmnData* domain : domains) AddDependency(view, domain, {});
  }
}

}  // namespace qor
