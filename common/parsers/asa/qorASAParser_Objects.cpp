// Sybase ASA domains, events with their schedules, publications, grants,
// comments, and the dependency links of publications and of the bodies of
// views, routines and triggers.
#include "parsers/asa/qorASAParser.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

// ---- domains ------------------------------------------------------------------------

void TASAParser::ParseCreateDomain() {
  stDbObj = TDbObject::dboDomain;
  if (!IsWord("DATATYPE") && !IsWord("DOMAIN")) ErrMsg("Must be: DOMAIN / DATATYPE");
  NextSym();
  if (Sy == syAs) NextSym();
  auto dmn = std::make_unique<TDmnData>(Objs);
  AssignObjName(dmn.get());
  stObjName = dmn->ObjName();
  if (Sy == syAs) NextSym();
  ReadDataType(dmn->fData.get());
  ReadColumnOptions(dmn->fData.get());
  DoLogNextLine("Domain: " + dmn->ObjName());
  AddObj(dmn);
}

// ---- events --------------------------------------------------------------------------

void TASAParser::ParseCreateEvent() {
  MustBe("EVENT");
  stDbObj = TDbObject::dboEvent;
  auto evt = std::make_unique<TEvtData>(Objs);
  NextSym();
  ReadObjName(TDbObject::dboUnknown);
  evt->SetObjName(IdentObjName);
  stObjName = IdentObjName;
  // TYPE and WHERE of an event fired by the server's conditions are not
  // compared; they are passed over so that the clauses after them are read.
  if (IsWord("TYPE")) {
    NextSym();
    evt->EventType = Ident;
    NextSym();
    if (Sy == syIdent && IsWord("WHERE")) {
      const std::int32_t start = SyBegPos;
      while (!IsWord("SCHEDULE") && !IsWord("ENABLE") && !IsWord("DISABLE") && !IsWord("AT") &&
             !IsWord("HANDLER") && !(Sy == syEOF && AtEnd()) && Sy != syTerminator)
        NextSym();
      evt->WhereCondition = TextFrom(start);
    }
  }
  if (IsWord("SCHEDULE")) {
    NextSym();
    for (;;) {
      ReadSchedule(evt.get());
      if (Sy != syComma) break;
      NextSym();
      // Each schedule of the list may repeat the word.
      if (IsWord("SCHEDULE")) NextSym();
    }
  }
  if (IsWord("ENABLE")) {
    evt->Enabled = true;
    NextSym();
  } else if (IsWord("DISABLE")) {
    evt->Enabled = false;
    NextSym();
  }
  if (IsWord("AT")) {
    NextSym();
    if (!IsWord("CONSOLIDATED") && Sy != syRemote && Sy != syAll) ErrMsg("Must be: CONSOLIDATED / REMOTE / ALL");
    evt->EnableAt = Ident;
    NextSym();
  }
  if (IsWord("HANDLER")) {
    evt->SetBody(NormalizeLineBreaks(Trim(ReadBodyText())));
    NextSym();
  }
  DoLogNextLine("Event: " + evt->ObjName());
  AddObj(evt);
}

TEvtSdlData* TASAParser::ReadSchedule(TEvtData* aEvt) {
  auto sdl = std::make_unique<TEvtSdlData>(aEvt);
  if (Sy == syIdent && !IsWord("EVERY")) {
    sdl->ObjName = Ident;
    NextSym();
  }
  if (Sy == syStart) {
    NextCheck(syTime);
    NextCheck(syStringValue);
    sdl->StartTime = StrVal;
  } else if (Sy == syBetween) {
    NextCheck(syStringValue);
    sdl->StartTime = StrVal;
    NextCheck(syAnd);
    NextCheck(syStringValue);
    sdl->EndTime = StrVal;
  } else {
    ErrMsg("Must be: START TIME / BETWEEN");
  }
  NextSym();
  if (IsWord("EVERY")) {
    NextCheck(syIntegerValue);
    const std::int32_t n = IntVal;
    NextSym();
    if (IsWord("HOURS"))
      sdl->EveryHours = n;
    else if (IsWord("MINUTES"))
      sdl->EveryMinutes = n;
    else if (IsWord("SECONDS"))
      sdl->EverySeconds = n;
    else
      ErrMsg("Must be: HOURS / MINUTES / SECONDS");
    NextSym();
  }
  if (Sy == syOn) {
    NextCheck(syLParen);
    do {
      NextSym();
      if (Sy == syIntegerValue) {
        if (IntVal == 0)
          sdl->DaysOfMonth |= 1u << 31;
        else if (IntVal >= 1 && IntVal <= 31)
          sdl->DaysOfMonth |= 1u << (IntVal - 1);
      }
      // A weekday name is passed over.
      if (Sy != syRParen) NextSym();
    } while (Sy == syComma);
    Accept(syRParen);
  }
  if (Sy == syStart) {
    NextCheck(syDate);
    NextCheck(syStringValue);
    sdl->StartDate = StrVal;
    NextSym();
  }
  TEvtSdlData* result = sdl.get();
  const std::string name = sdl->ObjName;
  if (aEvt->Schedules.IndexOf(name) >= 0 && !name.empty()) {
    ErrMsg("Duplicate schedule name: " + name);
    return nullptr;
  }
  aEvt->Schedules.Add(name, std::move(sdl));
  return result;
}

void TASAParser::ParseAlterEvent() {
  MustBe("EVENT");
  NextSym();
  ReadObjName(TDbObject::dboUnknown);
  TEvtData scratch(Objs);
  scratch.SetObjName(IdentObjName);
  scratch.SetOwnUser(IdentUsrName);
  TEvtData* evt = Objs ? Objs->GetEvent(scratch.ObjKeyDef()) : nullptr;
  if (!evt) evt = &scratch;
  for (;;) {
    if (Sy == syDelete) {
      NextSym();
      if (IsWord("TYPE"))
        evt->EventType.clear();
      else if (IsWord("HANDLER"))
        evt->SetBody("");
      else
        ErrMsg("Must be: TYPE / HANDLER");
      NextSym();
    } else if (IsWord("TYPE")) {
      NextSym();
      Check(syIdent);
      NextSym();
    } else if (Sy == syAdd) {
      NextSym();
      MustBe("SCHEDULE");
      NextSym();
      ReadSchedule(evt);
    } else {
      break;
    }
  }
}

// ---- publications ------------------------------------------------------------------------

void TASAParser::ParseCreatePublication() {
  stDbObj = TDbObject::dboPublication;
  Accept(syPublication);
  auto pbl = std::make_unique<TPblData>(Objs);
  AssignObjName(pbl.get());
  stObjName = pbl->ObjName();
  if (Sy != syLParen) return;
  NextSym();
  for (;;) {
    Accept(syTable);
    auto art = std::make_unique<TPblArtData>(pbl.get());
    std::string full, owner, name;
    ReadOwnedName(full, owner, name, true);
    art->OwnUser = owner;
    art->TblName = name;
    if (Sy == syLParen) ReadColumnList(&art->Flds());
    // WHERE and SUBSCRIBE BY of an article are kept as written, not compared.
    if (IsWord("WHERE") || IsWord("SUBSCRIBE")) {
      const std::int32_t start = SyBegPos;
      int depth = 0;
      while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator && !(depth == 0 && (Sy == syComma || Sy == syRParen))) {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen) --depth;
        NextSym();
      }
      art->WhereClause = TextFrom(start);
    }
    const std::string key = owner + "." + name;
    if (pbl->Articles().IndexOf(key) < 0) pbl->Articles().Add(key, std::move(art));
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  DoLogNextLine("Publication: " + pbl->ObjName());
  AddObj(pbl);
}

void TASAParser::LinkPublications() {
  if (!Objs) return;
  for (const auto& entry : Objs->Pbl) {
    auto* pbl = entry.Obj.get();
    if (!pbl) continue;
    for (const auto& art : pbl->Articles()) {
      if (!art.Obj) continue;
      TTblData* tbl = Objs->GetTable(art.Name);
      if (!tbl) continue;
      AddDependency(pbl, tbl, "");
      for (const auto& fld : art.Obj->Flds())
        if (TFldData* column = tbl->Flds.FindObject(fld.Name)) AddDependency(pbl, column, "");
    }
  }
}

namespace {

bool IsASANameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '@' || u >= 0x80;
}

// Calls aName with every dotted name of a body ("t", "owner.t", "t.column",
// quoted parts unquoted); strings and comments are passed over. The body is
// not parsed: a name is whatever the model holds under it.
template <class F>
void ForEachBodyName(std::string_view aText, F&& aName) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  const std::size_t n = aText.size();
  const auto flush = [&] {
    if (!parts.empty()) aName(parts);
    parts.clear();
  };
  while (i < n) {
    const char c = aText[i];
    if (c == '\'') {
      for (++i; i < n; ++i)
        if (aText[i] == '\'') {
          if (i + 1 < n && aText[i + 1] == '\'') ++i;
          else break;
        }
      ++i;
      flush();
    } else if ((c == '-' && i + 1 < n && aText[i + 1] == '-') || (c == '/' && i + 1 < n && aText[i + 1] == '/') ||
               c == '%') {
      while (i < n && aText[i] != '\n') ++i;
      flush();
    } else if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
      const std::size_t end = aText.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      flush();
    } else if (c == '"' || c == '[' || IsASANameChar(c)) {
      std::string part;
      if (c == '"' || c == '[') {
        const char close = c == '"' ? '"' : ']';
        const std::size_t end = aText.find(close, i + 1);
        part = std::string(aText.substr(i + 1, (end == std::string_view::npos ? n : end) - i - 1));
        i = end == std::string_view::npos ? n : end + 1;
      } else {
        const std::size_t start = i;
        while (i < n && IsASANameChar(aText[i])) ++i;
        part = std::string(aText.substr(start, i - start));
      }
      // A number or a variable names no object.
      if (!part.empty() && (std::isdigit(static_cast<unsigned char>(part[0])) || part[0] == '@')) part.clear();
      if (part.empty()) {
        flush();
        continue;
      }
      parts.push_back(std::move(part));
      if (i < n && aText[i] == '.') {
        ++i;
        continue;
      }
      flush();
    } else {
      ++i;
      flush();
    }
  }
  flush();
}

}  // namespace

void TASAParser::LinkBodies() {
  if (!Objs) return;
  const auto link = [this](TDbObj* aObj, const std::string& aBody) {
    const std::string ownOwner = aObj->OwnUser();
    ForEachBodyName(aBody, [&](const std::vector<std::string>& aParts) {
      // owner.object[.column], object[.column], or an alias and its column.
      std::vector<std::string> keys;
      if (aParts.size() >= 2) keys.push_back(ASAFullName(aParts[0], aParts[1]));
      if (!ownOwner.empty()) keys.push_back(ASAFullName(ownOwner, aParts[0]));
      keys.push_back(ASAFullName("", aParts[0]));
      for (const std::string& key : keys) {
        TDbObj* used = Objs->GetTable(key);
        if (!used) used = Objs->GetView(key);
        if (!used) used = Objs->GetProcedure(key);
        if (used && used != aObj) {
          AddDependency(aObj, used, "");
          return;
        }
      }
    });
  };
  for (TCustomObjs::TObjList* list : TCustomObjs::TObjLists{&Objs->Viw, &Objs->Prc, &Objs->Trg})
    for (const auto& entry : *list)
      if (entry.Obj) link(entry.Obj.get(), entry.Obj->Body());
}

void TASAParser::Link_Depend() {
  LinkPublications();
  LinkBodies();
  TCustomSQLParser::Link_Depend();
}

// ---- grants ------------------------------------------------------------------------------

void TASAParser::ParseGrant() {
  Accept(syGrant);
  // Authorities, as dbunload writes them: several in one statement
  // ("GRANT CONNECT,DBA,RESOURCE TO "DBA" IDENTIFIED BY sql"), group
  // memberships, and a password per grantee, bare, quoted or ENCRYPTED.
  const auto isAuthority = [this] {
    return Sy == syConnect || Sy == syGroup || Sy == syRemote || Sy == syResource || Sy == syMembership ||
           IsWord("DBA") || IsWord("SCHEDULE");
  };
  if (isAuthority()) {
    for (;;) {
      if (Sy == syRemote) {
        NextSym();
        MustBe("DBA");
        NextSym();
      } else if (Sy == syMembership) {
        NextSym();
        Accept(syIn);
        Accept(syGroup);
        while (Sy != syTo && Sy != syTerminator && Sy != sySemicolon && !(Sy == syEOF && AtEnd())) {
          ReadNamePart();
          if (Sy != syComma) break;
          NextSym();
        }
      } else if (isAuthority()) {
        NextSym();
      } else {
        break;
      }
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syTo);
    ReadNamePart();
    while (Sy == syComma) {
      NextSym();
      ReadNamePart();
    }
    if (Sy == syIdentified) {
      NextCheck(syBy);
      do {
        NextSym();
        if (Sy == syEncrypted) NextSym();
        // The password: a string, a quoted name or a bare word.
        if (Sy != syTerminator && Sy != sySemicolon && !(Sy == syEOF && AtEnd())) NextSym();
      } while (Sy == syComma);
    }
    return;
  }
  const auto privilegeOf = [this](TGrantPrivilege& aPrivilege) {
    switch (Sy) {
      case syAll: aPrivilege = TGrantPrivilege::gntAll; return true;
      case syAlter: aPrivilege = TGrantPrivilege::gntAlter; return true;
      case syDelete: aPrivilege = TGrantPrivilege::gntDelete; return true;
      case syExecute: aPrivilege = TGrantPrivilege::gntExecute; return true;
      case syInsert: aPrivilege = TGrantPrivilege::gntInsert; return true;
      case syReferences: aPrivilege = TGrantPrivilege::gntReferences; return true;
      case sySelect: aPrivilege = TGrantPrivilege::gntSelect; return true;
      case syUpdate: aPrivilege = TGrantPrivilege::gntUpdate; return true;
      default: return false;
    }
  };
  TGrantPrivilege privilege{};
  if (Sy != syAll && privilegeOf(privilege)) {
    TGrantPrivilegeSet set;
    while (privilegeOf(privilege)) {
      set.Insert(privilege);
      NextSym();
      if (Sy == syLParen) ReadColumnList(nullptr);
      if (Sy == syComma) NextSym();
    }
    Accept(syOn);
    if (Sy == syTable) NextSym();
    ReadObjName(TDbObject::dboUnknown);
    if (Objs) {
      const std::string key = ASAFullName(IdentUsrName, IdentObjName);
      if (TTblData* tbl = Objs->GetTable(key)) tbl->Grant = set;
      if (TPrcData* prc = Objs->GetProcedure(key)) prc->Grant = set;
      if (TViwData* viw = Objs->GetView(key)) viw->Grant = set;
    }
    Accept(syTo);
    ReadObjName(TDbObject::dboUnknown);
    while (Sy == syComma) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
    }
    if (Sy == syWith) {
      NextCheck(syGrant);
      NextCheck(syOption);
      NextSym();
    }
    if (Sy == syFrom) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
    }
    return;
  }
  if (Sy == syAll) {
    NextSym();
    if (Sy == syPrivileges) NextSym();
    if (Sy == syOn) {
      NextSym();
      ReadObjName(TDbObject::dboUnknown);
    }
    Accept(syTo);
    Check(syIdent);
    NextSym();
    while (Sy == syComma) {
      NextSym();
      NextSym();
    }
    return;
  }
  // Rights of SQL Remote, sequences, roles and system privileges: the
  // comparison has no object for them.
  static const char* const kPassed[] = {"PUBLISH", "CONSOLIDATE", "USAGE", "ROLE", "BACKUP", "VALIDATE",
                                        "PROFILE", "READFILE", "WRITEFILE", "READCLIENTFILE", "WRITECLIENTFILE",
                                        "CREATE", "MANAGE", "MONITOR", "SERVER", "CHECKPOINT", "SET", "DROP",
                                        "LOAD", "TRUNCATE", "CHANGE", "ACCESS", "DEBUG", "UPGRADE"};
  const std::string word = UpperCase(Ident);
  for (const char* passed : kPassed)
    if (word == passed) {
      PassOver("GRANT " + word);
      return;
    }
  ErrMsg("Unknown GRANT-statement");
  SkipStatement();
}

// ---- comments ------------------------------------------------------------------------------

void TASAParser::ParseComment() {
  stType = TStatType::stDescription;
  Accept(syComment);
  bool format = false;
  if (Sy == syTo) {
    NextSym();
    MustBe("PRESERVE");
    NextSym();
    MustBe("FORMAT");
    NextSym();
    format = true;
  }
  Accept(syOn);
  TDbObj* target = nullptr;
  auto lookUp = [this](TCustomObjs::TObjList& aList) -> TDbObj* {
    return Objs ? aList.FindObject(ASAFullName(IdentUsrName, IdentObjName)) : nullptr;
  };
  if (Sy == syUser) {
    NextSym();
    ReadObjName(TDbObject::dboUnknown);
  } else if (IsWord("COLUMN")) {
    NextSym();
    ReadObjName(TDbObject::dboField);
    if (Objs)
      if (TTblData* tbl = Objs->GetTable(ASAFullName(IdentUsrName, IdentObjName)))
        target = tbl->Flds.FindObject(IdentFldName);
  } else if (Sy == syTable) {
    NextSym();
    ReadObjName(TDbObject::dboUnknown);
    if (Objs) target = lookUp(Objs->Tbl);
  } else if (Sy == syProcedure || IsWord("FUNCTION")) {
    NextSym();
    ReadObjName(TDbObject::dboUnknown);
    if (Objs) target = lookUp(Objs->Prc);
  } else if (Sy == syView) {
    NextSym();
    ReadObjName(TDbObject::dboUnknown);
    if (Objs) target = lookUp(Objs->Viw);
  } else if (Sy == syTrigger) {
    NextSym();
    ReadObjName(TDbObject::dboTrigger);
    if (Objs) target = Objs->Trg.FindObject(ASAFullName(IdentUsrName, IdentFldName));
  } else if (IsWord("EVENT") || Sy == syIndex || Sy == syPublication || Sy == syDbSpace || IsWord("DOMAIN") ||
             IsWord("DATATYPE") || IsWord("SERVICE") || IsWord("SEQUENCE") || IsWord("MESSAGE") ||
             Sy == syMessage || IsWord("LOGIN") || IsWord("JAVA") || IsWord("EXTERNAL") || IsWord("INTEGRATED") ||
             IsWord("KERBEROS") || IsWord("MATERIALIZED") || IsWord("SPATIAL") || IsWord("TEXT") ||
             IsWord("ROLE") || Sy == syForeign || Sy == syPrimary || Sy == syKey || IsWord("MIRROR") ||
             IsWord("LDAP") || IsWord("CERTIFICATE")) {
    // Comments on kinds that have no description in the model; their
    // names are read and passed over.
    while (Sy != syIs && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) NextSym();
  } else {
    ErrMsg("Invalid/Unknown COMMENT-statement");
    SkipStatement();
    return;
  }
  Check(syIs);
  if (format) {
    SkipComment();
    if (ch == '{') {
      while (ch != '}' && !AtEnd()) NextCh();
      if (ch == '}') NextCh();
    }
    NextSym();
    return;
  }
  NextSym();
  if (Sy == syNull) {
    // IS NULL removes the description.
    if (target) target->SetDescription("");
  } else if (Check(syStringValue)) {
    if (target) target->SetDescription(StrVal);
  }
  NextSym();
}

}  // namespace qor
