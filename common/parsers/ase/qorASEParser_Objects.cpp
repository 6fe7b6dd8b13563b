// Sybase ASE rules, defaults, user types, logins, users, roles, grants and
// procedure calls: what CREATE RULE, CREATE DEFAULT, CREATE ROLE and GRANT
// make, what the system procedures sp_addtype, sp_bindrule, sp_bindefault,
// sp_addlogin and sp_adduser make or change, and the text a procedure is
// given to run, read into the same model.
#include <optional>

#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {

namespace {

// A part of a name in a string: "[ab]" is ab, a shorter one keeps its brackets.
std::string ASEStripBrackets(const std::string& aPart) {
  if (aPart.size() > 3 && aPart.front() == '[' && aPart.back() == ']') return aPart.substr(1, aPart.size() - 2);
  return aPart;
}

}  // namespace

std::string TASEParser::SplitBindName(const std::string& aText, std::string& aTable) {
  std::string rest = Trim(aText);
  aTable.clear();
  for (std::size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
    aTable = ASEStripBrackets(rest.substr(0, dot));
    rest.erase(0, dot + 1);
  }
  return ASEStripBrackets(rest);
}

// ---- rules and defaults ------------------------------------------------------------------------

void TASEParser::ParseCreateRule(TRulData* aRule) {
  CheckAloneInBatch("CREATE RULE");
  Accept(syRule);
  std::unique_ptr<TRulData> created;
  if (!aRule) {
    created = std::make_unique<TRulData>(Objs);
    aRule = created.get();
  }
  std::string name;
  ReadSimpleName(name);
  // A stored text keeps the catalog's name: the text may carry an older one.
  if (created) aRule->SetObjName(name);
  Check(syAs);
  NextSym();
  const std::int32_t start = SyBegPos;
  ReadExpression(aRule);
  aRule->RuleExpr = TextFrom(start);
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE RULE' must be the only statement in the batch.");
  stDbObj = TDbObject::dboRule;
  stDbOper = TDbOperation::odbCreate;
  stObjName = name;
  DoLogNextLine("Rule: " + name);
  if (created && Objs) Objs->AddObj(std::move(created));
}

void TASEParser::ParseCreateDefault(TDefData* aDefault) {
  CheckAloneInBatch("CREATE DEFAULT");
  Accept(syDefault);
  std::unique_ptr<TDefData> created;
  if (!aDefault) {
    created = std::make_unique<TDefData>(Objs);
    aDefault = created.get();
  }
  std::string name;
  ReadSimpleName(name);
  if (created) aDefault->SetObjName(name);
  Check(syAs);
  NextSym();
  const std::int32_t start = SyBegPos;
  ReadExpression(aDefault);
  aDefault->DefExpr = TextFrom(start);
  if (Sy != syTerminator && Sy != syEOF) ErrMsg("'CREATE DEFAULT' must be the only statement in the batch.");
  stDbObj = TDbObject::dboDefault;
  stDbOper = TDbOperation::odbCreate;
  stObjName = name;
  DoLogNextLine("Default: " + name);
  if (created && Objs) Objs->AddObj(std::move(created));
}

// ---- system procedures --------------------------------------------------------------------------

void TASEParser::ParseAddType() {
  StringAsIdent();
  if (Sy != syIdent) {
    Check(syIdent);
    return;
  }
  auto dmn = ReadAddTypeHead();
  const std::string type = dmn->SysDataType;
  {
    // The base type's own fields, for comparisons and conversions.
    TASEParser sub;
    sub.SetObjs(Objs);
    sub.SetBuffer(type);
    sub.OnErrorMessage = [](TObject*, const std::string&) {};
    sub.NextSym();
    sub.ReadDataType(dmn->fData.get(), false, false);
    if (sub.MsgManager()->IsErr() || !(sub.Sy == syEOF && sub.AtEnd())) ErrMsg("Unknown data type: " + type);
    sub.SetBuffer("");
  }
  dmn->fData->Nullable = true;
  NextSym();
  if (Sy == syComma) {
    // 'null', 'not null' or 'nonull', quoted or not.
    NextSym();
    std::string nulls;
    if (Sy == syStringValue) {
      nulls = AnsiUpperCase(Trim(StrVal));
    } else if (Sy == syNull) {
      nulls = "NULL";
    } else if (Sy == syNot) {
      NextCheck(syNull);
      nulls = "NOT NULL";
    } else if (Sy == syIdent) {
      nulls = Ident;
    }
    if (nulls == "NULL")
      dmn->fData->Nullable = true;
    else if (nulls == "NOT NULL" || nulls == "NONULL")
      dmn->fData->Nullable = false;
    else
      ErrMsg("Must be: 'null' / 'not null'");
    NextSym();
    ReadAddTypeOwner();
  }
  NoteAddType(*dmn);
  AddObj(dmn);
}

void TASEParser::ParseBind(bool aRule) {
  // 'object', 'table.column' | 'type' [, futureonly]
  const char* const what = aRule ? "rule" : "default";
  std::string bound, table, target;
  auto value = [this](std::string& aValue) {
    if (Sy == syStringValue) {
      aValue = StrVal;
    } else if (Sy == syIdent) {
      aValue = Ident;
    } else {
      Check(syStringValue);
      return false;
    }
    NextSym();
    return true;
  };
  if (!value(bound)) return;
  std::string none;
  bound = NameCase(SplitBindName(bound, none));
  Accept(syComma);
  std::string text;
  if (!value(text)) return;
  target = NameCase(SplitBindName(text, table));
  table = NameCase(table);
  DoLogNextLine(target);
  if (Sy == syComma) {
    NextCheck(syStringValue);
    NextSym();
  }
  stObjName = target;
  stDbOper = TDbOperation::odbAlter;
  stDbObj = table.empty() ? TDbObject::dboDomain : TDbObject::dboField;
  stOwnName = table;
  if (!Objs) return;
  TDbObj* object = aRule ? static_cast<TDbObj*>(Objs->Rul.FindObject(bound)) : Objs->Def.FindObject(bound);
  if (!object) ErrMsg(std::string(aRule ? "Rule" : "Default") + " not found: " + bound + ".");
  TFldData* fld = nullptr;
  if (!table.empty()) {
    fld = Objs->GetTableField(table, target);
    if (!fld) ErrMsg("Table field: " + table + "." + target + " not found for " + what + ": " + bound + ".");
    DoLogNextLine(std::string(aRule ? "sp_bindrule: " : "sp_bindefault: ") + bound + " to " + table + "." + target);
  } else {
    if (TDmnData* dmn = Objs->GetDomain(target)) fld = dmn->fData.get();
    if (!fld) ErrMsg("User data type: " + target + " not found for " + what + ": " + bound + ".");
    DoLogNextLine(std::string(aRule ? "sp_bindrule: " : "sp_bindefault: ") + bound + " to " + target);
  }
  if (!fld || !object) return;
  if (aRule)
    fld->EditRare().RuleName = bound;
  else
    fld->EditRare().BoundDefault = bound;
}

void TASEParser::ParseAddLogin() {
  if (Sy != syIdent) {
    Check(syIdent);
    return;
  }
  auto login = std::make_unique<TRolData>(Objs);
  login->UserType = TUserType::usrLgn;
  login->SetObjName(NameCase(Ident));
  NextSym();
  if (Sy == syComma) {
    NextSym();
    if (Sy == syStringValue) {
      login->Password = StrVal;
      NextSym();
    } else {
      ReadExpression(nullptr);
    }
    if (Sy == syComma) {
      NextSym();
      while (CanStartExpression()) {
        ReadExpression(nullptr);
        if (Sy != syComma) break;
        NextSym();
      }
    }
  }
  DoLogNextLine("sp_addlogin: " + login->ObjName());
  AddObj(login);
}

void TASEParser::ParseAddUser() {
  // sp_adduser login [, name in the database [, group]]: the user is named
  // after its login unless a name is given.
  auto name = [this](std::string& aName) {
    if (Sy == syStringValue) {
      Ident = StrVal;
      Sy = syIdent;
    }
    if (Sy != syIdent) {
      Check(syIdent);
      return false;
    }
    aName = NameCase(Ident);
    NextSym();
    return true;
  };
  std::string login;
  if (!name(login)) return;
  auto user = std::make_unique<TRolData>(Objs);
  user->UserType = TUserType::usrUsr;
  user->LoginName = login;
  std::string inDb = login;
  if (Sy == syComma) {
    NextSym();
    if (!name(inDb)) return;
    if (Sy == syComma) {
      NextSym();
      std::string group;
      if (!name(group)) return;
    }
  }
  user->SetObjName(inDb);
  DoLogNextLine("sp_adduser: " + user->ObjName());
  AddObj(user);
}

void TASEParser::ParseDbOption() {
  // sp_dboption database, 'option' [, true | false]. The server takes any
  // part of an option's name that names one option alone; an option the
  // model has no place for, or a call without a value (which lists the
  // options), changes nothing.
  if (Sy != syIdent && Sy != syStringValue) ErrMsg("Must be: <Ident> / <StrVal>");
  const std::string db = Sy == syIdent ? Ident : StrVal;
  NextCheck(syComma);
  NextCheck(syStringValue);
  const std::string given = AnsiLowerCase(Trim(StrVal));
  NextSym();
  stDbObj = TDbObject::dboDatabase;
  stDbOper = TDbOperation::odbAlter;
  stObjName = db;
  if (Sy != syComma) return;
  NextSym();
  std::string value;
  if (Sy == syStringValue)
    value = AnsiUpperCase(Trim(StrVal));
  else if (Sy == syIdent)
    value = AnsiUpperCase(Ident);
  NextSym();
  if (value != "TRUE" && value != "FALSE") {
    ErrMsg("Must be: TRUE / FALSE / <StrVal>");
    return;
  }
  std::optional<TASEDBOption> option;
  int matches = 0;
  for (std::size_t i = 0; i < EnumTraits<TASEDBOption>::Count && !given.empty(); ++i) {
    const auto o = static_cast<TASEDBOption>(i);
    const std::string name = TASEDatabaseOptions::DBOptionStr(o);
    if (name == given) {
      option = o;
      matches = 1;
      break;
    }
    if (name.find(given) != std::string::npos) {
      option = o;
      ++matches;
    }
  }
  if (!Objs || matches != 1) return;
  TASEDBOptions& options = Objs->ASEServerOptions().ASEDatabaseOptions().ASEDBOptions;
  if (value == "TRUE")
    options.Insert(*option);
  else
    options.Erase(*option);
  DoLogNextLine("sp_dboption: " + TASEDatabaseOptions::DBOptionStr(*option) + " " + value);
}

void TASEParser::ParseCreateRole() {
  MustBe("ROLE");
  NextCheck(syIdent);
  if (Sy != syIdent) return;
  auto role = std::make_unique<TRolData>(Objs);
  role->UserType = TUserType::usrRol;
  role->SetObjName(NameCase(Ident));
  NextSym();
  if (Sy == syWith) {
    NextSym();
    MustBe("PASSWD");
    NextSym();
    if (Sy == syIdent || Sy == syStringValue) {
      role->Password = Sy == syIdent ? Ident : StrVal;
      NextSym();
    } else {
      Check(syStringValue);
    }
  }
  stDbObj = TDbObject::dboRole;
  stDbOper = TDbOperation::odbCreate;
  stObjName = role->ObjName();
  AddObj(role);
}

// ---- procedure calls ------------------------------------------------------------------------------

void TASEParser::ParseExecute(TDbObj* aObj) {
  Accept(syExec);
  if (Sy == syLParen) {
    // EXEC ('...'): a text run when the statement runs; its name is not known here.
    NextSym();
    ReadExpression(aObj);
    Accept(syRParen);
    return;
  }
  if (Sy == syIdent && !Ident.empty() && Ident[0] == '@') {
    // EXEC @status = procedure.
    TParseContext saved(this);
    NextSym();
    if (Sy == syEqual)
      NextSym();
    else
      saved.GotoContext();
  }
  if (Sy != syIdent) {
    ErrMsg("Missing: procedure name (" + SymbolName(Sy) + ")");
    NextSym();
    return;
  }
  ReadQualifiedName();
  ParseProcedureCall(IdentObjName, aObj);
}

void TASEParser::ParseProcedureCall(const std::string& aName, TDbObj* aObj) {
  const std::string proc = AnsiLowerCase(aName);
  if (proc == "sp_addtype") {
    ParseAddType();
    return;
  }
  if (proc == "sp_bindrule" || proc == "sp_bindefault") {
    ParseBind(proc == "sp_bindrule");
    return;
  }
  if (proc == "sp_addlogin") {
    ParseAddLogin();
    return;
  }
  if (proc == "sp_adduser") {
    ParseAddUser();
    return;
  }
  if (proc == "sp_dboption") {
    ParseDbOption();
    return;
  }
  if (Sy == sySemicolon) {
    // A numbered procedure of a group: p;2.
    TParseContext saved(this);
    NextSym();
    if (Sy == syIntegerValue)
      NextSym();
    else
      saved.GotoContext();
  }
  // The arguments: values, names or variables, each perhaps after
  // "@parameter =" and before OUTPUT, separated by commas. A first string
  // may be a text the procedure runs: it is read into the same model.
  bool first = true;
  for (;;) {
    if (Sy == syIdent && !Ident.empty() && Ident[0] == '@') {
      TParseContext saved(this);
      NextSym();
      if (Sy == syEqual)
        NextSym();
      else
        saved.GotoContext();
    }
    if (first && Sy == syStringValue) {
      const std::string text = StrVal;
      NextSym();
      if (Sy != syComma || proc == "sp_executesql") ParseDynamicSql(text, aName);
    } else if (Sy == syDefault) {
      NextSym();
    } else if (Sy == syIdent && (Ident.empty() || Ident[0] != '@')) {
      // A bare name, as old scripts pass object names.
      ReadQualifiedName();
    } else if (CanStartExpression()) {
      ReadExpression(aObj);
    } else {
      if (!first) ErrMsg("Missing: argument of " + aName + " (" + SymbolName(Sy) + ")");
      break;
    }
    if (IsWord("OUTPUT") || IsWord("OUT")) NextSym();
    first = false;
    if (Sy != syComma) break;
    NextSym();
  }
}

void TASEParser::ParseDynamicSql(const std::string& aText, const std::string& aProc) {
  if (!Objs || Trim(aText).empty()) return;
  TASEParser child(fExtractor);
  child.SetObjs(Objs);
  // Its refusals are no errors of the script (below).
  child.OnErrorMessage = [](TObject*, const std::string&) {};
  child.OnLogNextLine = OnLogNextLine;
  child.SetScriptFileName(ScriptFileName());
  child.SetQuotedIdent(fQuotedIdent);
  child.AnsiNulls = AnsiNulls;
  child.SetBuffer(aText);
  child.NextSym();
  // The text is a statement of its own: the first of its own batch.
  if (child.IsStatementStart()) child.ParseStatement(nullptr);
  child.SetBuffer("");
  // A procedure's argument may be any text, a message as well as a
  // statement: the server refuses none of them, so a text that does not
  // read as a statement is only said.
  for (const auto& m : child.MsgManager()->Messages()) {
    if (m->MsgType != TMsgType::mt_Err) continue;
    WrnMsg("The text given to " + aProc + " is no statement read into the model: " + m->Msg);
    break;
  }
}

// ---- permissions --------------------------------------------------------------------------------------

bool TASEParser::ReadOwnPrivilege(TGrantPrivilegeSet& aSet) {
  if (Sy == syUpdate || Sy == syDelete) {
    // UPDATE STATISTICS and DELETE STATISTICS; without the second word
    // the shared reader takes the privilege.
    const bool update = Sy == syUpdate;
    TParseContext saved(this);
    NextSym();
    if (Sy != syStatistics) {
      saved.GotoContext();
      return false;
    }
    aSet.Insert(update ? TGrantPrivilege::gntUpdateStatistics : TGrantPrivilege::gntDeleteStatistics);
    return true;
  }
  if (Sy == syTruncate) {
    NextCheck(syTable);
    aSet.Insert(TGrantPrivilege::gntTruncateTable);
    return true;
  }
  if (Sy == syView) {
    NextCheck(syAny);
    NextCheck(syDatabase);
    aSet.Insert(TGrantPrivilege::gntViewAnyDatabase);
    return true;
  }
  return false;
}

void TASEParser::ParseGrantee(std::string* aUser) {
  if (Sy != syNull && Sy != syPublic && Sy != syIdent) {
    Check(syIdent);
    return;
  }
  if (aUser) *aUser = Ident;
  NextSym();
}

void TASEParser::ParseGrant() {
  if (Sy == syRevoke || Sy == syDeny) {
    const bool revoke = Sy == syRevoke;
    NextSym();
    if (revoke) ReadGrantOptionFor();
    ReadPrivileges(nullptr);
    if (Sy == syOn) {
      NextSym();
      ReadQualifiedName();
      if (Sy == syLParen) ReadPrivileges(nullptr);
    }
    if (revoke)
      Accept(syFrom);
    else
      Accept(syTo);
    ParseGrantee(nullptr);
    while (Sy == syComma) {
      NextSym();
      ParseGrantee(nullptr);
    }
    if (Sy == syCascade) NextSym();
    stDbObj = TDbObject::dboGrant;
    stDbOper = revoke ? TDbOperation::odbDrop : TDbOperation::odbCreate;
    return;
  }
  Accept(syGrant);
  auto gnt = std::make_unique<TGntData>(Objs);
  bool roleGrant = Sy == syIdent;
  if (roleGrant && !IsWord("ROLE")) {
    // A word before ON is no privilege the server knows.
    TParseContext saved(this);
    NextSym();
    roleGrant = Sy != syOn && Sy != syLParen;
    saved.GotoContext();
  }
  if (roleGrant) {
    // GRANT ROLE r TO u: a role given to a user.
    if (IsWord("ROLE")) NextCheck(syIdent);
    gnt->GntObjName = NameCase(Ident);
    gnt->GntObjType = TDbObject::dboRole;
    NextSym();
  } else {
    std::vector<std::string> columns;
    gnt->Privilege = ReadPrivileges(&columns);
    gnt->Flds = std::move(columns);
  }
  if (Sy == syOn) {
    NextSym();
    ReadQualifiedName();
    gnt->GntObjName = IdentObjName;
    // GRANT SELECT ON t (a, b): the columns after the table.
    if (Sy == syLParen) {
      NextSym();
      gnt->Flds.clear();
      for (;;) {
        Check(syIdent);
        if (Sy != syIdent) break;
        gnt->Flds.push_back(NameCase(Ident));
        NextSym();
        if (Sy != syComma) break;
        NextSym();
      }
      Accept(syRParen);
    }
    if (Objs) {
      if (Objs->GetTable(QualifiedName(IdentUsrName, IdentObjName)) || Objs->GetTable(IdentObjName))
        gnt->GntObjType = TDbObject::dboTable;
      else if (Objs->GetView(IdentObjName))
        gnt->GntObjType = TDbObject::dboView;
      else if (Objs->GetProcedure(IdentObjName))
        gnt->GntObjType = TDbObject::dboProcedure;
    }
    if (gnt->GntObjType == TDbObject::dboUnknown) {
      const auto& p = gnt->Privilege;
      if (p.Contains(TGrantPrivilege::gntExecute))
        gnt->GntObjType = TDbObject::dboProcedure;
      else if (p.Contains(TGrantPrivilege::gntInsert) || p.Contains(TGrantPrivilege::gntUpdate) ||
               p.Contains(TGrantPrivilege::gntDelete) || p.Contains(TGrantPrivilege::gntSelect) ||
               p.Contains(TGrantPrivilege::gntReferences) || p.Contains(TGrantPrivilege::gntTruncateTable) ||
               p.Contains(TGrantPrivilege::gntUpdateStatistics) || p.Contains(TGrantPrivilege::gntDeleteStatistics))
        gnt->GntObjType = TDbObject::dboTable;
    }
  }
  Accept(syTo);
  std::string grantee;
  ParseGrantee(&grantee);
  gnt->User = grantee;
  std::vector<std::string> more;
  while (Sy == syComma) {
    NextSym();
    std::string user;
    ParseGrantee(&user);
    if (!user.empty()) more.push_back(user);
  }
  if (Sy == syWith) {
    NextCheck(syGrant);
    NextCheck(syOption);
    NextSym();
    gnt->Option = 1;
  }
  stDbObj = TDbObject::dboGrant;
  stDbOper = TDbOperation::odbCreate;
  if (!Objs) return;
  // Each grantee of a list holds a grant of its own.
  for (const std::string& user : more) {
    auto copy = std::make_unique<TGntData>(Objs);
    copy->Privilege = gnt->Privilege;
    copy->Flds = gnt->Flds;
    copy->GntObjName = gnt->GntObjName;
    copy->GntObjType = gnt->GntObjType;
    copy->Option = gnt->Option;
    copy->User = user;
    Objs->AddGrant(std::move(copy));
  }
  Objs->AddGrant(std::move(gnt));
}

}  // namespace qor
