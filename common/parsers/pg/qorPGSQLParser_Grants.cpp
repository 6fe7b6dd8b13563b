// The rights of the PostgreSQL parser: GRANT and REVOKE on tables, views,
// sequences and routines (one by one, or ALL of a kind IN SCHEMA), the
// EXECUTE a routine's PUBLIC lost, ALTER DEFAULT PRIVILEGES and the rights
// it gives the objects made after it, the grants as the server holds them,
// and their links to their objects.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

namespace {

using enum TGrantPrivilege;

// The privileges of a PostgreSQL grant by their words; ALL stands for every
// privilege of the object's kind.
struct TPGPrivilegeWord {
  const char* Word;
  TGrantPrivilege Privilege;
};
constexpr TPGPrivilegeWord kPGPrivilegeWords[] = {
    {"SELECT", gntSelect},       {"INSERT", gntInsert},       {"UPDATE", gntUpdate},
    {"DELETE", gntDelete},       {"TRUNCATE", gntTruncateTable}, {"REFERENCES", gntReferences},
    {"TRIGGER", gntTrigger},     {"USAGE", gntUsageOn},       {"EXECUTE", gntExecute},
    {"CREATE", gntCreate},       {"CONNECT", gntConnect},     {"TEMPORARY", gntTemporary},
    {"TEMP", gntTemporary},
};

TGrantPrivilegeSet PGAllPrivileges(TDbObject aKind) {
  switch (aKind) {
    case TDbObject::dboTable:
    case TDbObject::dboView:
      return {gntSelect, gntInsert, gntUpdate, gntDelete, gntTruncateTable, gntReferences, gntTrigger};
    case TDbObject::dboGenerator: return {gntUsageOn, gntSelect, gntUpdate};
    case TDbObject::dboFunction:
    case TDbObject::dboProcedure: return {gntExecute};
    default: return {};
  }
}

}  // namespace

// GRANT and REVOKE of privileges on tables, views, sequences and routines
// (one by one, or ALL of a kind IN SCHEMA) become grants of the model
// (REVOKE takes privileges back from those read before, and a routine's
// EXECUTE taken from PUBLIC is filed as such); the other kinds (schemas,
// databases ...) and the memberships in roles are read to the terminator.
bool TPGSQLParser::ReadPGGrantees(bool aRevoke, std::vector<std::string>& aGrantees) {
  for (;;) {
    if (Sy == syGroup || IsWord("GROUP")) NextSym();
    if (IsWord("PUBLIC")) {
      aGrantees.emplace_back("PUBLIC");
      NextSym();
    } else if (Sy == syIdent) {
      aGrantees.push_back(ReadNamePart());
    } else {
      // CURRENT_USER and the like name no role of the script.
      NextSym();
    }
    if (Sy != syComma) break;
    NextSym();
  }
  bool option = false;
  if (!aRevoke && IsWord("WITH")) {
    NextSym();
    Accept(syGrant);
    MustBe("OPTION");
    NextSym();
    option = true;
  }
  SkipStatement();
  return option;
}

void TPGSQLParser::ParseGrant(bool aRevoke, const std::vector<std::string>* aDefaultsIn) {
  const std::int32_t line = PosY();
  // A side that says a word of rights has them compared.
  if (Objs) Objs->RightsStated = true;
  NextSym();
  bool optionOnly = false;
  // GRANT is a word the scanner knows: REVOKE GRANT OPTION FOR is read by its symbol.
  if (aRevoke && (Sy == syGrant || IsWord("GRANT"))) {
    NextSym();
    MustBe("OPTION");
    NextSym();
    Accept(syFor);
    optionOnly = true;
  }
  // The privileges, each with its columns.
  struct TItem {
    TGrantPrivilegeSet Privileges;
    std::vector<std::string> Columns;
  };
  std::vector<TItem> items;
  bool all = false, known = true;
  while (Sy != syOn && Sy != syTerminator && !AtEndOf(*this)) {
    const std::string word = UpperCase(Sy == syIdent ? Ident : SymbolName(Sy));
    NextSym();
    if (word == "ALL") {
      all = true;
      if (IsWord("PRIVILEGES")) NextSym();
    } else {
      const auto* found = std::find_if(std::begin(kPGPrivilegeWords), std::end(kPGPrivilegeWords),
                                       [&](const TPGPrivilegeWord& w) { return word == w.Word; });
      // A privilege this reader does not keep (MAINTAIN) is passed over.
      if (found != std::end(kPGPrivilegeWords)) items.push_back({{found->Privilege}, {}});
      else if (word != "MAINTAIN") known = false;
    }
    if (Sy == syLParen) {
      std::vector<std::string> columns;
      NextSym();
      while (Sy == syIdent) {
        columns.push_back(Ident);
        NextSym();
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
      if (!items.empty()) items.back().Columns = std::move(columns);
    }
    if (Sy == syComma) NextSym();
  }
  // GRANT role TO role: no ON.
  if (Sy != syOn || !known) {
    SkipStatement();
    return;
  }
  NextSym();
  if (aDefaultsIn) {
    ReadPGDefaultPrivileges(aRevoke, optionOnly, all, *aDefaultsIn, [&] {
      TGrantPrivilegeSet privileges;
      for (const TItem& item : items)
        if (item.Columns.empty()) privileges += item.Privileges;
      return privileges;
    }());
    return;
  }
  // The objects: schema, name, a routine's argument types, and the kind each
  // is granted on.
  struct TTarget {
    std::string Schema, Name, Signature;
    TDbObject Kind = TDbObject::dboTable;
  };
  std::vector<TTarget> targets;
  TDbObject kind = TDbObject::dboTable;
  if (Sy == syAll || IsWord("ALL")) {
    // ALL TABLES | SEQUENCES | FUNCTIONS | PROCEDURES | ROUTINES IN SCHEMA:
    // every such object of the schemas the script made up to here, as the
    // server grants on those that exist when the statement runs.
    NextSym();
    std::string what = UpperCase(Sy == syIdent ? Ident : SymbolName(Sy));
    NextSym();
    if (Sy != syIn && !IsWord("IN")) {
      SkipStatement();
      return;
    }
    NextSym();
    MustBe("SCHEMA");
    NextSym();
    std::vector<std::string> schemas;
    for (;;) {
      if (Sy != syIdent) break;
      schemas.push_back(ReadNamePart());
      if (Sy != syComma) break;
      NextSym();
    }
    if (what == "TABLES") {
      kind = TDbObject::dboTable;
    } else if (what == "SEQUENCES") {
      kind = TDbObject::dboGenerator;
    } else if (what == "FUNCTIONS" || what == "PROCEDURES" || what == "ROUTINES") {
      kind = TDbObject::dboFunction;
    } else {
      SkipStatement();
      return;
    }
    if (Objs)
      for (const std::string& schema : schemas) {
        auto inSchema = [&](const TDbObj* aObj) { return aObj && aObj->Schema() == schema; };
        if (what == "TABLES") {
          // Views too, as a table's grant is theirs.
          for (const auto& e : Objs->Tbl)
            if (inSchema(e.Obj.get())) targets.push_back({schema, e.Obj->ObjName(), {}, TDbObject::dboTable});
          for (const auto& e : Objs->Viw)
            if (inSchema(e.Obj.get())) targets.push_back({schema, e.Obj->ObjName(), {}, TDbObject::dboTable});
        } else if (what == "SEQUENCES") {
          for (const auto& e : Objs->Gnr)
            if (inSchema(e.Obj.get())) targets.push_back({schema, e.Obj->ObjName(), {}, TDbObject::dboGenerator});
        } else {
          // FUNCTIONS leaves the procedures out, PROCEDURES the functions.
          for (const auto& e : Objs->Prc) {
            auto* prc = ObjAs<TPrcData>(e.Obj.get());
            if (!inSchema(prc) || (what == "FUNCTIONS" && !prc->Func) || (what == "PROCEDURES" && prc->Func))
              continue;
            const std::string key = prc->ObjKeyDef();
            const std::size_t paren = key.rfind('(');
            targets.push_back({schema, prc->ObjName(), paren == std::string::npos ? std::string() : key.substr(paren),
                               prc->Func ? TDbObject::dboFunction : TDbObject::dboProcedure});
          }
        }
      }
  } else {
    if (Sy == syTable) {
      NextSym();
    } else if (IsWord("SEQUENCE")) {
      kind = TDbObject::dboGenerator;
      NextSym();
    } else if (IsWord("FUNCTION") || IsWord("ROUTINE")) {
      kind = TDbObject::dboFunction;
      NextSym();
    } else if (IsWord("PROCEDURE")) {
      kind = TDbObject::dboProcedure;
      NextSym();
    } else if (Sy != syIdent || IsWord("SCHEMA") || IsWord("DATABASE") || IsWord("DOMAIN") || IsWord("TYPE") ||
               IsWord("LANGUAGE") || IsWord("LARGE") || IsWord("FOREIGN") || IsWord("TABLESPACE") ||
               IsWord("PARAMETER")) {
      SkipStatement();
      return;
    }
    for (;;) {
      TTarget target;
      if (kind == TDbObject::dboFunction || kind == TDbObject::dboProcedure) {
        TPrcData scratch(Objs);
        ReadObjName(&scratch, TDbObject::dboProcedure);
        if (Sy == syLParen) ReadRoutineParams(&scratch, true);
        const std::string key = scratch.ObjKeyDef();
        target = {scratch.Schema(), scratch.ObjName(), key.substr(std::min(key.size(), key.rfind('('))), kind};
      } else {
        ReadObjName(nullptr, TDbObject::dboTable);
        target = {IdentSchName, IdentObjName, {}, kind};
        // GRANT ... ON [TABLE] a sequence grants on the sequence.
        const std::string name = QualifiedName(IdentSchName, IdentObjName);
        if (kind == TDbObject::dboTable && Objs && Objs->GetGenerator(name) && !Objs->GetTable(name) &&
            !Objs->GetView(name))
          target.Kind = TDbObject::dboGenerator;
      }
      targets.push_back(std::move(target));
      if (Sy != syComma) break;
      NextSym();
    }
  }
  if (Sy == syTo || Sy == syFrom) {
    NextSym();
  } else {
    Check(aRevoke ? syFrom : syTo);
    SkipStatement();
    return;
  }
  std::vector<std::string> grantees;
  const bool option = ReadPGGrantees(aRevoke, grantees);
  if (!Objs) return;
  if (all) items.push_back({{}, {}});
  for (const TTarget& target : targets)
    for (const std::string& grantee : grantees)
      for (TItem item : items) {
        if (all && item.Privileges.Empty() && item.Columns.empty()) item.Privileges = PGAllPrivileges(target.Kind);
        // ALL is every right of the object's kind; a sequence has only its
        // own (the server warns of the others and grants the rest).
        if (target.Kind == TDbObject::dboGenerator) {
          item.Privileges = item.Privileges * PGAllPrivileges(TDbObject::dboGenerator);
          if (item.Privileges.Empty()) continue;
        }
        // A routine's EXECUTE is PUBLIC's by default: taking it away is kept
        // as a grant of its own, giving it back removes that.
        const bool publicDefault = grantee == "PUBLIC" && item.Columns.empty() &&
                                   item.Privileges.Contains(gntExecute) &&
                                   (target.Kind == TDbObject::dboFunction || target.Kind == TDbObject::dboProcedure);
        if (aRevoke) {
          RevokePGGrant(target.Schema, target.Name + target.Signature, grantee, item.Privileges, item.Columns,
                        optionOnly);
          if (publicDefault && !optionOnly) SetPGDefaultRevoked(target.Schema, target.Name, target.Signature,
                                                                 target.Kind, line, true);
          continue;
        }
        TGrantPrivilegeSet privileges = item.Privileges;
        if (publicDefault && !option) {
          SetPGDefaultRevoked(target.Schema, target.Name, target.Signature, target.Kind, line, false);
          privileges -= TGrantPrivilegeSet{gntExecute};
          if (privileges.Empty()) continue;
        }
        auto gnt = NewPGGrant(target.Schema, target.Name, target.Signature, target.Kind, line, grantee);
        gnt->Option = option ? 1 : 0;
        gnt->Privilege = privileges;
        gnt->Flds = item.Columns;
        fGrantedKeys.insert(target.Schema + '\0' + target.Name + target.Signature + '\0' + grantee);
        FilePGGrant(std::move(gnt));
      }
}

std::unique_ptr<TGntData> TPGSQLParser::NewPGGrant(const std::string& aSchema, const std::string& aName,
                                                   const std::string& aSignature, TDbObject aKind,
                                                   std::int32_t aLine, const std::string& aGrantee) const {
  auto gnt = std::make_unique<TGntData>(Objs);
  gnt->Line = aLine;
  gnt->SetSchema(aSchema);
  gnt->GntObjName = aName;
  gnt->Signature = aSignature;
  gnt->GntObjType = aKind;
  gnt->User = aGrantee;
  gnt->GntUserType = TDbObject::dboRole;
  return gnt;
}

void TPGSQLParser::SetPGDefaultRevoked(const std::string& aSchema, const std::string& aName,
                                       const std::string& aSignature, TDbObject aKind, std::int32_t aLine,
                                       bool aRevoked) {
  auto gnt = NewPGGrant(aSchema, aName, aSignature, aKind, aLine, "PUBLIC");
  gnt->Privilege = {gntExecute};
  gnt->Revoked = true;
  // Filed once: a second REVOKE merges into the first.
  if (aRevoked) {
    FilePGGrant(std::move(gnt));
    return;
  }
  if (auto* filed = ObjAs<TGntData>(Objs->GrantToMergeInto(gnt.get()))) EmptyGrant(*filed);
}

void TPGSQLParser::EmptyGrant(TGntData& aGrant) {
  aGrant.Privilege = {};
  fEmptiedGrants.insert(&aGrant);
}

bool TPGSQLParser::Emptied(const TDbObj* aGrant) const {
  const auto* gnt = ObjAs<TGntData>(aGrant);
  return gnt && gnt->Privilege.Empty() && fEmptiedGrants.contains(gnt);
}

void TPGSQLParser::DropEmptiedGrants() {
  if (fEmptiedGrants.empty() || !Objs) return;
  Objs->DeleteGrantsIf([this](const TDbObj* aGrant) { return Emptied(aGrant); });
  fEmptiedGrants.clear();
}

void TPGSQLParser::FilePGGrant(std::unique_ptr<TGntData> aGrant) {
  // A grant given again after a REVOKE took all of it is filed new, as it
  // was before the emptied one was kept to the end of the script.
  if (const TDbObj* into = Objs->GrantToMergeInto(aGrant.get()); into && Emptied(into)) {
    fEmptiedGrants.erase(into);
    Objs->DeleteGrant(Objs->Gnt.IndexOfObject(into));
  }
  Objs->AddGrant(std::move(aGrant));
}

void TPGSQLParser::ParseAlterDefaultPrivileges() {
  // ALTER DEFAULT PRIVILEGES [FOR ROLE ...] [IN SCHEMA ...] GRANT | REVOKE ...:
  // the rights the objects made after it get. The roles of FOR ROLE are
  // taken to be those that make the script's objects.
  if (Objs) Objs->RightsStated = true;
  NextSym();
  MustBe("PRIVILEGES");
  NextSym();
  std::vector<std::string> schemas;
  for (;;) {
    if (Sy == syFor) {
      NextSym();
      NextSym();  // ROLE or USER
      while (Sy == syIdent) {
        ReadNamePart();
        if (Sy != syComma) break;
        NextSym();
      }
    } else if (Sy == syIn || IsWord("IN")) {
      NextSym();
      MustBe("SCHEMA");
      NextSym();
      while (Sy == syIdent) {
        schemas.push_back(ReadNamePart());
        if (Sy != syComma) break;
        NextSym();
      }
    } else {
      break;
    }
  }
  if (Sy == syGrant) {
    ParseGrant(false, &schemas);
  } else if (IsWord("REVOKE")) {
    ParseGrant(true, &schemas);
  } else {
    SkipStatement();
  }
}

void TPGSQLParser::ReadPGDefaultPrivileges(bool aRevoke, bool aOptionOnly, bool aAll,
                                          const std::vector<std::string>& aSchemas, TGrantPrivilegeSet aPrivileges) {
  // ON TABLES | SEQUENCES | FUNCTIONS | ROUTINES; TYPES and SCHEMAS are no
  // kinds whose rights the model keeps.
  const std::string what = UpperCase(Sy == syIdent ? Ident : SymbolName(Sy));
  TDbObject kind = TDbObject::dboUnknown;
  if (what == "TABLES") kind = TDbObject::dboTable;
  else if (what == "SEQUENCES") kind = TDbObject::dboGenerator;
  else if (what == "FUNCTIONS" || what == "ROUTINES") kind = TDbObject::dboFunction;
  NextSym();
  if (kind == TDbObject::dboUnknown || (Sy != syTo && Sy != syFrom)) {
    SkipStatement();
    return;
  }
  NextSym();
  std::vector<std::string> grantees;
  const bool option = ReadPGGrantees(aRevoke, grantees);
  if (aAll) aPrivileges += PGAllPrivileges(kind);
  aPrivileges = aPrivileges * PGAllPrivileges(kind);
  if (aPrivileges.Empty()) return;
  std::vector<std::string> scopes = aSchemas;
  if (scopes.empty()) scopes.emplace_back();  // every schema
  for (const std::string& schema : scopes)
    for (const std::string& grantee : grantees)
      fDefaultRights.push_back({schema, kind, grantee, aPrivileges, option, aRevoke, aOptionOnly});
}

void TPGSQLParser::ApplyPGDefaultPrivileges(const std::string& aSchema, const std::string& aName,
                                           const std::string& aSignature, TDbObject aKind, std::int32_t aLine) {
  if (fDefaultRights.empty() || !Objs) return;
  // The server's own default (EXECUTE of a routine to PUBLIC), changed by the
  // rules for every schema in their order; the rules of the object's schema
  // only add to it.
  const TDbObject ruleKind = aKind == TDbObject::dboProcedure ? TDbObject::dboFunction : aKind;
  struct THeld {
    TGrantPrivilegeSet Plain, WithOption;
  };
  std::map<std::string, THeld> global, inSchema;
  if (ruleKind == TDbObject::dboFunction) global["PUBLIC"].Plain = {gntExecute};
  for (const TPGDefaultRight& r : fDefaultRights) {
    if (r.Kind != ruleKind || (!r.Schema.empty() && r.Schema != aSchema)) continue;
    THeld& held = (r.Schema.empty() ? global : inSchema)[r.Grantee];
    if (!r.Revoke) {
      held.Plain += r.Privileges;
      if (r.Option) held.WithOption += r.Privileges;
    } else {
      held.WithOption -= r.Privileges;
      if (!r.OptionOnly) held.Plain -= r.Privileges;
    }
  }
  for (auto& [grantee, held] : inSchema) {
    global[grantee].Plain += held.Plain;
    global[grantee].WithOption += held.WithOption;
  }
  bool publicExecute = false;
  for (const auto& [grantee, held] : global) {
    TGrantPrivilegeSet plain = held.Plain;
    if (grantee == "PUBLIC" && ruleKind == TDbObject::dboFunction && plain.Contains(gntExecute)) {
      publicExecute = true;
      plain -= TGrantPrivilegeSet{gntExecute};
    }
    plain -= held.WithOption;
    for (const auto& [privileges, option] : {std::pair{plain, 0}, std::pair{held.WithOption, 1}}) {
      if (privileges.Empty()) continue;
      auto gnt = NewPGGrant(aSchema, aName, aSignature, aKind, aLine, grantee);
      gnt->Option = option;
      gnt->Privilege = privileges;
      fGrantedKeys.insert(aSchema + '\0' + aName + aSignature + '\0' + grantee);
      FilePGGrant(std::move(gnt));
    }
  }
  if (ruleKind == TDbObject::dboFunction && !publicExecute)
    SetPGDefaultRevoked(aSchema, aName, aSignature, aKind, aLine, true);
}

void TPGSQLParser::ParseGrants(const std::vector<std::string>& aStatements) {
  SetTermStr(";");
  for (const std::string& text : aStatements) {
    SetBuffer(text);
    NextSym();
    if (Sy == syGrant) ParseGrant(false);
    else if (IsWord("REVOKE")) ParseGrant(true);
  }
  NormalizePGGrants();
}

void TPGSQLParser::RevokePGGrant(const std::string& aSchema, const std::string& aObject, const std::string& aGrantee,
                                 const TGrantPrivilegeSet& aPrivileges, const std::vector<std::string>& aColumns,
                                 bool aOptionOnly) {
  if (!fGrantedKeys.contains(aSchema + '\0' + aObject + '\0' + aGrantee)) return;
  // The grants to take from are found through the grant index, not by a pass
  // over every grant: a script of many objects revokes on each of them. This
  // reader files grants with the option 0 or 1 only.
  std::vector<TDbObj*> filed = Objs->FiledGrants(aSchema, aObject, aGrantee, 0);
  for (TDbObj* gnt : Objs->FiledGrants(aSchema, aObject, aGrantee, 1)) filed.push_back(gnt);
  std::sort(filed.begin(), filed.end());
  filed.erase(std::unique(filed.begin(), filed.end()), filed.end());
  for (TDbObj* obj : filed) {
    auto* gnt = ObjAs<TGntData>(obj);
    if (!gnt || gnt->Revoked || gnt->Schema() != aSchema || gnt->User != aGrantee ||
        gnt->GntObjName.str() + gnt->Signature != aObject)
      continue;
    if (gnt->Flds != aColumns && !(aColumns.empty() && !gnt->Flds.empty())) continue;
    if (aOptionOnly) {
      // The privilege stays, without its grant option: filed again.
      if (gnt->Option == 1 && !(gnt->Privilege * aPrivileges).Empty()) gnt->Option = 0;
      continue;
    }
    gnt->Privilege -= aPrivileges;
    if (gnt->Privilege.Empty()) EmptyGrant(*gnt);
  }
}

void TPGSQLParser::NormalizePGGrants() {
  if (!Objs) return;
  DropEmptiedGrants();
  // The server holds one right once: a privilege held with its grant option
  // is not held without it too, so GRANT ALL beside GRANT SELECT ... WITH
  // GRANT OPTION reads as the server lists them.
  auto key = [](const TGntData& g) {
    std::string k = g.Schema() + '\0' + g.GntObjName + g.Signature + '\0' + g.User + '\0';
    for (const std::string& f : g.Flds) k += f + ',';
    return k;
  };
  std::unordered_map<std::string, TGrantPrivilegeSet> withOption;
  for (const auto& e : Objs->Gnt)
    if (auto* gnt = ObjAs<TGntData>(e.Obj.get()); gnt && gnt->Option == 1 && !gnt->Revoked)
      withOption[key(*gnt)] += gnt->Privilege;
  // A whole-object grant to the object's owner, where the script names it,
  // gives what the owner holds anyway: the server keeps no such grant.
  auto ownerOf = [&](const TGntData& g) -> const TDbObj* {
    const std::string name = QualifiedName(g.Schema(), g.GntObjName);
    switch (g.GntObjType) {
      case TDbObject::dboTable:
      case TDbObject::dboView:
        if (const TDbObj* t = Objs->GetTable(name)) return t;
        return Objs->GetView(name);
      case TDbObject::dboGenerator: return Objs->GetGenerator(name);
      default: return nullptr;
    }
  };
  std::unordered_set<const TDbObj*> emptied;
  const TGrantPrivilegeSet sequenceRights = PGAllPrivileges(TDbObject::dboGenerator);
  for (int i = 0; i < Objs->Gnt.Count(); ++i) {
    auto* gnt = ObjAs<TGntData>(Objs->Gnt[i]);
    if (!gnt || gnt->Revoked) continue;
    // GRANT ... ON [TABLE] a sequence grants on the sequence, what a
    // sequence has of the rights (the server warns of the others). A
    // sequence a serial column owns is no sequence of the model: USAGE,
    // which only sequences have, names it.
    if (gnt->GntObjType == TDbObject::dboTable && gnt->Flds.empty()) {
      const std::string name = QualifiedName(gnt->Schema(), gnt->GntObjName);
      const bool relation = Objs->GetTable(name) || Objs->GetView(name);
      if (!relation && (Objs->GetGenerator(name) || gnt->Privilege.Contains(gntUsageOn))) {
        gnt->GntObjType = TDbObject::dboGenerator;
        gnt->Privilege = gnt->Privilege * sequenceRights;
        if (gnt->Privilege.Empty()) {
          emptied.insert(gnt);
          continue;
        }
      }
    }
    if (gnt->Flds.empty() && gnt->User != "PUBLIC") {
      const TDbObj* obj = ownerOf(*gnt);
      if (obj && !obj->OwnUser().empty() && obj->OwnUser() == gnt->User) {
        emptied.insert(gnt);
        continue;
      }
    }
    if (gnt->Option != 0 || withOption.empty()) continue;
    const auto it = withOption.find(key(*gnt));
    if (it == withOption.end()) continue;
    gnt->Privilege -= it->second;
    if (gnt->Privilege.Empty()) emptied.insert(gnt);
  }
  if (!emptied.empty()) Objs->DeleteGrantsIf([&emptied](const TDbObj* aGrant) { return emptied.contains(aGrant); });
  Objs->SortGrants();
}

void TPGSQLParser::LinkGrants() {
  if (!Objs) return;
  NormalizePGGrants();
  // A grant depends on its object: dropping the object takes the grant with
  // it, and making it again gives the grant again.
  for (const auto& e : Objs->Gnt) {
    auto* gnt = ObjAs<TGntData>(e.Obj.get());
    if (!gnt) continue;
    const std::string key = QualifiedName(gnt->Schema(), gnt->GntObjName);
    TDbObj* obj = nullptr;
    switch (gnt->GntObjType) {
      case TDbObject::dboTable:
      case TDbObject::dboView:
        obj = Objs->GetTable(key);
        if (!obj) obj = Objs->GetView(key);
        break;
      case TDbObject::dboGenerator: obj = Objs->GetGenerator(key); break;
      case TDbObject::dboFunction:
      case TDbObject::dboProcedure: obj = Objs->GetProcedure(key + gnt->Signature); break;
      default: break;
    }
    if (obj) AddDependency(gnt, obj, "");
  }
}

}  // namespace qor
