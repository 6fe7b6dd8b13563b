// The MS SQL Server parser's system-procedure calls and permissions: user
// types, rule and default bindings and descriptions made by sp_addtype,
// sp_bindrule, sp_bindefault and sp_addextendedproperty (with or without
// EXEC, positional or named arguments), the text run by sp_executesql, and
// GRANT, REVOKE and DENY.
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {

// ---- names in strings -------------------------------------------------------------------------

std::string TMSSQLParser::StripBrackets(const std::string& aPart) {
  // "[t]" is a name of one letter, as SSMS writes every name.
  if (aPart.size() >= 3 && aPart.front() == '[' && aPart.back() == ']') return aPart.substr(1, aPart.size() - 2);
  return aPart;
}

void TMSSQLParser::SplitDottedName(const std::string& aText, std::string& aBefore, std::string& aLast) {
  std::string rest = Trim(aText);
  aBefore.clear();
  // Every part before the last is kept: 'sales.t.qty' names the column of
  // table t in schema sales, as SSMS writes it.
  for (std::size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
    if (!aBefore.empty()) aBefore += ".";
    aBefore += StripBrackets(rest.substr(0, dot));
    rest.erase(0, dot + 1);
  }
  aLast = StripBrackets(rest);
}

// ---- user types, rules and defaults by system procedures ----------------------------------------

void TMSSQLParser::ParseAddType() {
  StringAsIdent();
  auto dmn = ReadAddTypeHead();
  const std::string type = dmn->SysDataType;
  // The base type's own fields, for comparisons and conversions.
  {
    TMSSQLParser sub;
    sub.SetObjs(Objs);
    sub.LoadScriptBytes(type);
    sub.NextSym();
    sub.ReadDataType(dmn->fData.get(), false, false);
  }
  dmn->fData->Nullable = true;
  NextSym();
  if (Sy == syComma) {
    NextSym();
    if (Sy == syStringValue) {
      const std::string nulls = AnsiUpperCase(Trim(StrVal));
      if (nulls == "NULL")
        dmn->fData->Nullable = true;
      else if (nulls == "NOT NULL" || nulls == "NONULL")
        dmn->fData->Nullable = false;
      NextSym();
    } else {
      Check(syStringValue);
    }
    ReadAddTypeOwner();
  }
  NoteAddType(*dmn);
  AddObj(dmn, true);
}

void TMSSQLParser::ParseDropType() {
  // sp_droptype [@typename =] 'name': the type is gone, and a later
  // sp_addtype makes it anew.
  if (Sy == syIdent && AnsiLowerCase(Ident) == "@typename") {
    NextCheck(syEqual);
    NextSym();
  }
  StringAsIdent();
  if (!Check(syIdent)) return;
  const std::string name = Ident;
  NextSym();
  stDbObj = TDbObject::dboDomain;
  stDbOper = TDbOperation::odbDrop;
  stObjName = NameCase(name);
  DropTypeFromModel("", NameCase(name));
}

void TMSSQLParser::DropTypeFromModel(const std::string& aSchema, const std::string& aName) {
  if (!Objs) return;
  // sp_addtype's type has no schema of its own: it is the default schema's.
  for (int i = 0; i < Objs->Dmn.Count(); ++i) {
    TDmnData* dmn = Objs->Dmn[i];
    if (!dmn || !SameText(dmn->ObjName(), aName) ||
        !(aSchema.empty() || dmn->Schema().empty() || SameText(dmn->Schema(), aSchema)))
      continue;
    Objs->RemoveDepend(dmn);
    Objs->Dmn.Delete(i);
    return;
  }
}

bool TMSSQLParser::ReadBindingValue(std::string& aValue) {
  if (Sy == syStringValue) {
    aValue = StrVal;
    NextSym();
    return true;
  }
  if (Sy != syIdent) return false;
  aValue = Ident;
  for (NextSym(); Sy == syPeriod; NextSym()) {
    NextCheck(syIdent);
    aValue += "." + Ident;
  }
  return true;
}

void TMSSQLParser::ReadBindingArguments(std::string& aBound, std::string& aTable, std::string& aTarget) {
  // 'object', 'table.column' | 'type' [, futureonly], positional or named
  // (@rulename, @defname, @objname, @futureonly); each value quoted, N'',
  // or bare as old scripts write it (booleanRule, dbo.booleanRule).
  std::string values[2];
  for (int position = 0;; ++position) {
    int slot = position;
    if (Sy == syIdent && !Ident.empty() && Ident.front() == '@') {
      const std::string name = AnsiLowerCase(Ident);
      NextCheck(syEqual);
      NextSym();
      slot = name == "@objname" ? 1 : name == "@futureonly" ? 2 : 0;
    }
    std::string value;
    if (!ReadBindingValue(value)) {
      if (slot < 2)
        Check(syStringValue);
      else if (Sy != syComma && Sy != syTerminator && Sy != syEOF && Sy != sySemicolon)
        NextSym();
    }
    if (slot < 2) values[slot] = value;
    if (Sy != syComma) break;
    NextSym();
  }
  std::string before;
  SplitDottedName(values[0], before, aBound);
  SplitDottedName(values[1], aTable, aTarget);
  aBound = NameCase(aBound);
  aTable = NameCase(aTable);
  aTarget = NameCase(aTarget);
  if (!aTable.empty()) {
    stDbObj = TDbObject::dboField;
    stOwnName = aTable;
  } else {
    stDbObj = TDbObject::dboDomain;
  }
  stObjName = aTarget;
  stDbOper = TDbOperation::odbAlter;
}

TFldData* TMSSQLParser::BoundColumn(const std::string& aTable, const std::string& aTarget) const {
  if (!Objs) return nullptr;
  // A table named without its owner belongs to dbo.
  if (aTable.find('.') != std::string::npos) return Objs->GetTableField(aTable, aTarget);
  TFldData* fld = Objs->GetTableField(QualifyName(aTable, "", true), aTarget);
  return fld ? fld : Objs->GetTableField(aTable, aTarget);
}

void TMSSQLParser::ParseBindRule() {
  std::string rule, table, target;
  ReadBindingArguments(rule, table, target);
  DoLogNextLine(target);
  if (!Objs) return;
  if (!Objs->Rul.FindObject(rule)) ErrMsg("Rule not found: " + rule + ".");
  if (!table.empty()) {
    if (TFldData* fld = BoundColumn(table, target))
      fld->EditRare().RuleName = rule;
    else
      ErrMsg("Table field: " + table + "." + target + " not found for rule: " + rule + ".");
    DoLogNextLine("sp_bindrule: " + rule + " to " + table + "." + target);
  } else {
    if (TDmnData* dmn = Objs->GetDomain(target))
      dmn->fData->EditRare().RuleName = rule;
    else
      ErrMsg("User data type: " + target + " not found for rule: " + rule + ".");
    DoLogNextLine("sp_bindrule: " + rule + " to " + target);
  }
}

void TMSSQLParser::ParseBindDefault() {
  // The column or type uses the default object, which must exist before it.
  // The column keeps no default value of its own: a bound default is no
  // DEFAULT clause of the column.
  std::string def, table, target;
  ReadBindingArguments(def, table, target);
  if (!Objs) return;
  TDbObj* defObj = Objs->Def.FindObject(def);
  if (!defObj) ErrMsg("Default not found: " + def + ".");
  TDbObj* user = nullptr;
  if (!table.empty()) {
    user = BoundColumn(table, target);
    if (!user) ErrMsg("Table field: " + table + "." + target + " not found for default: " + def + ".");
    DoLogNextLine("sp_bindefault: " + def + " to " + table + "." + target);
  } else {
    user = Objs->GetDomain(target);
    if (!user) ErrMsg("User data type: " + target + " not found for default: " + def + ".");
    DoLogNextLine("sp_bindefault: " + def + " to " + target);
  }
  if (user && defObj) AddDependency(user, defObj, "");
  // The binding itself is compared and written; the dependency orders it.
  TFldData* bound = nullptr;
  if (!table.empty())
    bound = BoundColumn(table, target);
  else if (TDmnData* dmn = Objs->GetDomain(target))
    bound = dmn->fData.get();
  if (bound) bound->EditRare().BoundDefault = def;
}

void TMSSQLParser::ParseUnbind(bool aRule) {
  // 'table.column' | 'type' [, futureonly]: the binding goes.
  std::string value;
  if (Sy == syIdent && !Ident.empty() && Ident.front() == '@') {
    NextCheck(syEqual);
    NextSym();
  }
  if (!ReadBindingValue(value)) Check(syStringValue);
  if (Sy == syComma) {
    NextSym();
    if (Sy == syIdent && !Ident.empty() && Ident.front() == '@') {
      NextCheck(syEqual);
      NextSym();
    }
    NextSym();
  }
  std::string table, target;
  SplitDottedName(value, table, target);
  table = NameCase(table);
  target = NameCase(target);
  stDbObj = table.empty() ? TDbObject::dboDomain : TDbObject::dboField;
  stOwnName = table;
  stObjName = target;
  stDbOper = TDbOperation::odbAlter;
  if (!Objs) return;
  TFldData* fld = nullptr;
  if (!table.empty()) {
    fld = BoundColumn(table, target);
  } else if (TDmnData* dmn = Objs->GetDomain(target)) {
    fld = dmn->fData.get();
  }
  if (!fld) {
    ErrMsg((table.empty() ? "User data type: " + target : "Table field: " + table + "." + target) + " not found.");
    return;
  }
  if (aRule)
    fld->EditRare().RuleName = std::string();
  else
    fld->EditRare().BoundDefault = std::string();
}

// ---- roles ---------------------------------------------------------------------------------------

void TMSSQLParser::ParseAddRoleCall(bool aMember) {
  // sp_addrole 'role' [, 'owner'] and sp_addrolemember 'role', 'member',
  // positional or named (@rolename, @ownername, @membername).
  std::string values[2];
  for (int position = 0; position < 8; ++position) {
    int slot = position;
    if (Sy == syIdent && !Ident.empty() && Ident.front() == '@') {
      slot = SameText(Ident, "@rolename") ? 0 : 1;
      NextCheck(syEqual);
      NextSym();
    }
    std::string value;
    if (!ReadBindingValue(value)) Check(syStringValue);
    if (slot < 2) values[slot] = value;
    if (Sy != syComma) break;
    NextSym();
  }
  std::string before, role, member;
  SplitDottedName(values[0], before, role);
  role = NameCase(role);
  if (aMember) {
    SplitDottedName(values[1], before, member);
    AddRoleMember(role, NameCase(member));
  } else {
    AddRole(role);
  }
}

void TMSSQLParser::AddRole(const std::string& aName) {
  stDbObj = TDbObject::dboRole;
  stDbOper = TDbOperation::odbCreate;
  stObjName = aName;
  if (aName.empty() || !Objs) return;
  auto rol = std::make_unique<TRolData>(Objs);
  rol->UserType = TUserType::usrRol;
  rol->SetObjName(aName);
  DoLogNextLine("Role: " + aName);
  AddObj(rol);
}

void TMSSQLParser::AddRoleMember(const std::string& aRole, const std::string& aMember) {
  stDbObj = TDbObject::dboRole;
  stDbOper = TDbOperation::odbAlter;
  stObjName = aRole;
  if (!Objs || aRole.empty() || aMember.empty()) return;
  // A user of the model keeps its roles, as the database's are read.
  if (TRolData* user = Objs->GetUser(aMember)) {
    user->OwnName += (user->OwnName.empty() ? "" : ", ") + aRole;
    return;
  }
  WrnMsg("Not compared: the membership of " + aMember + " in role " + aRole + " (" + aMember +
         " is no user the script creates)");
}

bool TMSSQLParser::ParseSystemProcedure(const std::string& aProc, TDbObj* aObj) {
  if (aProc == "sp_addtype")
    ParseAddType();
  else if (aProc == "sp_droptype")
    ParseDropType();
  else if (aProc == "sp_bindrule")
    ParseBindRule();
  else if (aProc == "sp_bindefault")
    ParseBindDefault();
  else if (aProc == "sp_unbindrule" || aProc == "sp_unbindefault")
    ParseUnbind(aProc == "sp_unbindrule");
  else if (aProc == "sp_addmessage")
    ParseAddMessage();
  else if (aProc == "sp_dboption")
    ParseDbOption();
  else if (aProc == "sp_executesql")
    ParseExecuteSql(aObj);
  else if (aProc == "sp_addextendedproperty")
    ParseAddExtendedProperty();
  else if (aProc == "sp_addrole" || aProc == "sp_addrolemember")
    ParseAddRoleCall(aProc == "sp_addrolemember");
  else if (aProc == "sp_rename")
    ParseRename();
  else
    return false;
  return true;
}

void TMSSQLParser::ParseAddMessage() { ReadArgumentList(nullptr); }

void TMSSQLParser::ParseRename() {
  // sp_rename [@objname =] 'old', [@newname =] 'new' [, [@objtype =] 'COLUMN' | 'INDEX' | 'OBJECT' ...]:
  // the server renames in place, so the model does too, or the update
  // would drop the table of the new name with its rows.
  static const char* const kNames[] = {"@objname", "@newname", "@objtype"};
  std::string args[3];
  for (int position = 0;; ++position) {
    int slot = position;
    if (Sy == syIdent && !Ident.empty() && Ident.front() == '@') {
      slot = -1;
      for (int i = 0; i < 3; ++i)
        if (AnsiLowerCase(Ident) == kNames[i]) slot = i;
      if (slot < 0) ErrMsg("Unknown parameter of sp_rename: " + Ident);
      NextCheck(syEqual);
      NextSym();
    }
    if (Sy == syStringValue || Sy == syIdent) {
      if (slot >= 0 && slot < 3) args[slot] = Sy == syStringValue ? StrVal : Ident;
      NextSym();
    } else {
      Check(syStringValue);
    }
    if (Sy != syComma) break;
    NextSym();
  }
  if (!Objs || args[0].empty() || args[1].empty()) return;
  const std::string kind = AnsiUpperCase(Trim(args[2]));
  // The old name is read as a name of the script: brackets and quotes, the
  // default schema and the letter case of the model's rule. The new one is
  // taken as it stands, as the server takes it.
  TMSSQLParser sub;
  sub.SetObjs(Objs);
  sub.LoadScriptBytes(args[0]);
  sub.NextSym();
  const bool column = kind == "COLUMN", index = kind == "INDEX";
  sub.ReadObjName(column || index ? TDbObject::dboField : TDbObject::dboUnknown);
  const std::string newName = NameCase(args[1]);
  const std::string key = QualifiedName(sub.IdentUsrName, sub.IdentObjName);
  if (column) {
    TTblData* table = Objs->GetTable(key);
    if (table && !RenameTableColumn(*Objs, *table, sub.IdentFldName, newName))
      ErrMsg("sp_rename: the table " + key + " has no column " + sub.IdentFldName);
  } else if (index) {
    for (int i = 0; i < Objs->Idx.Count(); ++i)
      if (TIdxData* idx = Objs->Idx[i]; idx && SameText(std::string_view(idx->TblName), sub.IdentObjName) &&
                                       SameText(idx->ObjName(), sub.IdentFldName)) {
        RefileInModel(Objs->Idx, *idx, "", newName);
        break;
      }
  } else if (kind.empty() || kind == "OBJECT") {
    if (TTblData* table = Objs->GetTable(key)) {
      if (!RenameTableInModel(*Objs, *table, "", newName))
        ErrMsg("sp_rename: an object named " + newName + " already exists");
    } else if (TViwData* viw = Objs->GetView(key)) {
      RefileInModel(Objs->Viw, *viw, "", newName);
    } else if (TPrcData* prc = Objs->GetProcedure(key)) {
      RefileInModel(Objs->Prc, *prc, "", newName);
    } else if (Objs->GetConstraint(key) || Objs->GetConstraint(sub.IdentObjName)) {
      TCtrData* ctr = Objs->GetConstraint(key);
      if (!ctr) ctr = Objs->GetConstraint(sub.IdentObjName);
      if (TTblData* table = Objs->GetTable(QualifiedName(ctr->Schema(), ctr->TblName())))
        RenameTableConstraint(*Objs, *table, ctr->ObjName(), newName);
    }
  } else if (kind != "DATABASE" && kind != "USERDATATYPE" && kind != "STATISTICS") {
    ErrMsg("Unknown object type of sp_rename: " + args[2]);
  }
}

void TMSSQLParser::ParseDbOption() {
  if (Sy != syIdent && Sy != syStringValue) ErrMsg("Must be: <Ident> / <StrVal>");
  NextCheck(syComma);
  NextCheck(syStringValue);
  NextSym();
  if (Sy == syComma) {
    NextSym();
    if (Sy != syStringValue && !IsWord("FALSE") && !IsWord("TRUE")) ErrMsg("Must be: TRUE / FALSE / <StrVal>");
    NextSym();
  }
}

void TMSSQLParser::ParseExecuteSql(TDbObj* aObj) {
  std::string text;
  bool hasText = false;
  if (Sy == syIdent) {
    TParseContext saved(this);
    NextSym();
    if (Sy == syEqual) {
      NextSym();
      if (Sy == syStringValue) {
        text = StrVal;
        hasText = true;
        NextSym();
      } else {
        ReadExpression(aObj);
      }
    } else {
      // A variable: its text is not known here.
      saved.GotoContext();
      ReadExpression(aObj);
    }
  } else if (Sy == syStringValue) {
    text = StrVal;
    hasText = true;
    NextSym();
  } else {
    ReadExpression(aObj);
  }
  if (hasText && ParseBody && Objs) {
    // Only the first statement of the text is read, into the same model.
    TMSSQLParser child(fExtractor);
    child.SetObjs(Objs);
    // Only the first error of the whole parse is announced.
    child.OnErrorMessage = [this](TObject*, const std::string& aText) {
      if (!MsgManager()->IsErr()) DoErrorMessage(aText);
    };
    child.OnLogNextLine = OnLogNextLine;
    child.OnDebugMessage = OnDebugMessage;
    child.SetScriptFileName(ScriptFileName());
    child.SetQuotedIdent(fQuotedIdent);
    child.AnsiNulls = AnsiNulls;
    child.ParseBody = true;
    child.SetBuffer(text);
    child.NextSym();
    if (child.IsStatementStart()) child.ParseStatement(nullptr);
    child.SetBuffer("");
    MsgManager()->CopyFrom(child.MsgManager());
  }
  if (Sy == syComma) {
    NextSym();
    ReadArgumentList(aObj);
  }
}

void TMSSQLParser::ParseAddExtendedProperty() {
  static const char* const kNames[] = {"@name",       "@value",      "@level0type", "@level0name",
                                       "@level1type", "@level1name", "@level2type", "@level2name"};
  std::string args[8];
  bool taken[8] = {};
  auto indexOf = [](const std::string& aName) {
    for (int i = 0; i < 8; ++i)
      if (aName == kNames[i]) return i;
    return -1;
  };
  int position = 0;
  for (;;) {
    int slot = position;
    bool valueTaken = false;
    if (Sy == syIdent) {
      const std::string word = Ident;
      NextSym();
      if (Sy == syEqual) {
        slot = indexOf(AnsiLowerCase(word));
        NextSym();
      } else if (slot < 8) {
        // A bare word as a value (NULL-like words and such).
        args[slot] = AnsiLowerCase(word);
        taken[slot] = true;
        valueTaken = true;
      }
    }
    if (!valueTaken) {
      std::string value;
      if (Sy == syFloatValue || Sy == syStringValue || Sy == syIntegerValue) value = StrVal;
      if (slot >= 0 && slot < 8 && !taken[slot]) {
        args[slot] = value;
        taken[slot] = true;
      }
      if (Sy != syComma && Sy != syTerminator && Sy != syEOF && Sy != sySemicolon) NextSym();
    }
    ++position;
    if (Sy != syComma) break;
    NextSym();
  }
  if (args[0] != "MS_Description" || !Objs) return;
  const std::string& value = args[1];
  const std::string t0 = args[2], t1 = args[4], t2 = args[6];
  const std::string n0 = NameCase(args[3]), n1 = NameCase(args[5]), n2 = NameCase(args[7]);
  const std::string n01 = n0 + "." + n1;
  TDbObj* obj = nullptr;
  bool known = true;
  if (t0.empty() && n0.empty() && t1.empty() && n1.empty() && t2.empty() && n2.empty()) {
    Objs->DBDescription = value;
    return;
  }
  if (t0 == "SCHEMA" && !n0.empty()) {
    // Level 0 SCHEMA came with 2005; 2000 names the user there.
    ShowsVersion(TMSSQLServerVersionType::st_MSSQL2005);
    if (t1.empty() && n1.empty() && t2.empty() && n2.empty()) {
      obj = Objs->GetSchema(n0);
    } else if (!n1.empty() && t2.empty() && n2.empty() &&
               (t1 == "XML SCHEMA COLLECTION" || t1 == "TYPE")) {
      obj = Objs->GetDomain(n01);
      if (!obj) obj = Objs->GetDomain(n1);
    } else if (!n1.empty() && (t1 == "PROCEDURE" || t1 == "FUNCTION") && t2.empty() && n2.empty()) {
      obj = Objs->GetProcedure(n01);
    } else if (!n1.empty() && (t1 == "PROCEDURE" || t1 == "FUNCTION") && t2 == "PARAMETER" && !n2.empty()) {
      obj = Objs->GetProcParam(n01, n2);
    } else if (!n1.empty() && t1 == "TABLE" && t2.empty() && n2.empty()) {
      obj = Objs->GetTable(n01);
    } else if (!n1.empty() && t1 == "VIEW" && t2.empty() && n2.empty()) {
      obj = Objs->GetView(n01);
    } else if (!n1.empty() && t1 == "TABLE" && t2 == "COLUMN" && !n2.empty()) {
      obj = Objs->GetTableField(n01, n2);
    } else if (!n1.empty() && t1 == "VIEW" && t2 == "COLUMN" && !n2.empty()) {
      obj = Objs->GetViewField(n01, n2);
    } else if (!n1.empty() && t1 == "TABLE" && t2 == "CONSTRAINT" && !n2.empty()) {
      obj = Objs->GetConstraint(n0 + "." + n2);
    } else if (!n1.empty() && (t1 == "TABLE" || t1 == "VIEW") && t2 == "INDEX" && !n2.empty()) {
      // Indexes are filed under their table.
      obj = Objs->GetIndex(n01 + "." + n2);
      if (!obj) obj = Objs->GetIndex(n0 + "." + n2);
    } else if (!n1.empty() && t1 == "TABLE" && t2 == "TRIGGER" && !n2.empty()) {
      obj = Objs->GetTrigger(n0 + "." + n2);
    } else {
      known = false;
    }
  } else if (t0 == "TRIGGER" && !n0.empty() && t1.empty() && n1.empty() && t2.empty() && n2.empty()) {
    obj = Objs->GetTrigger(n0);
  } else {
    known = false;
  }
  if (!known) {
    DoDebugMessage("? Unknown MS_Description: [" + t0 + "] [" + t1 + "] [" + t2 + "]");
    return;
  }
  if (obj) obj->SetDescription(value);
}

// ---- GRANT, REVOKE, DENY ----------------------------------------------------------------------

bool TMSSQLParser::ReadOwnPrivilege(TGrantPrivilegeSet& aSet) {
  if (IsWord("CONNECT")) {
    aSet.Insert(TGrantPrivilege::gntConnect);
  } else if (Sy == syView) {
    // VIEW ANY DATABASE; VIEW DEFINITION and the like have no privilege
    // of their own in the model.
    NextSym();
    if (Sy == syAny) {
      NextCheck(syDatabase);
      aSet.Insert(TGrantPrivilege::gntViewAnyDatabase);
    }
  } else if (IsWord("CONTROL") || IsWord("IMPERSONATE")) {
    // Permissions the model keeps no element for: read and passed over.
  } else if (IsWord("TAKE")) {
    NextSym();
    MustBe("OWNERSHIP");
  } else if (Sy == syAlter) {
    aSet.Insert(TGrantPrivilege::gntAlter);
  } else {
    return false;
  }
  return true;
}

void TMSSQLParser::ParseGrant() {
  Accept(syGrant);
  auto gnt = std::make_unique<TGntData>(Objs);
  std::vector<std::string> columns;
  gnt->Privilege = ReadPrivileges(&columns);
  gnt->Flds = std::move(columns);
  const bool connectOnly = gnt->Privilege.Size() == 1 && gnt->Privilege.Contains(TGrantPrivilege::gntConnect);
  if (Sy == syOn) {
    NextSym();
    // OBJECT::name and SCHEMA::name, as scripting tools write them.
    if ((Sy == syIdent || Sy == sySchema) && NextIsDoubleColon()) {
      NextSym();
      NextSym();
    }
    ReadObjName();
    const std::string name = QualifyName(IdentObjName, IdentUsrName, true);
    gnt->GntObjName = IdentObjName;
    if (Objs) {
      if (Objs->GetTable(name)) {
        gnt->GntObjType = TDbObject::dboTable;
      } else if (Objs->GetView(name)) {
        gnt->GntObjType = TDbObject::dboView;
      } else if (Objs->GetProcedure(name)) {
        gnt->GntObjType = TDbObject::dboProcedure;
      }
    }
    // The schema stays apart from the name: written as [dbo].[T], not [dbo.T].
    gnt->SetSchema(IdentUsrName);
  }
  Accept(syTo);
  if (Sy != syNull && Sy != syPublic) Check(syIdent);
  // The grantee in the model's case, bracketed or not, as the roles and the
  // live reader's grants hold it.
  // public, bracketed or not, is the one role every user is in.
  const std::string grantee = Sy == syPublic || SameText(Ident, "public") ? std::string("public") : NameCase(Ident);
  if (connectOnly)
    gnt->GntObjName = grantee;
  else
    gnt->User = grantee;
  NextSym();
  // Further grantees are granted the same.
  while (Sy == syComma) {
    NextSym();
    NextSym();
  }
  if (Sy == syWith) {
    // WITH GRANT OPTION: the grantee may grant it on.
    NextSym();
    if (Sy == syGrant) {
      NextSym();
      gnt->Option = 1;
    }
    if (Sy == syOption) NextSym();
  }
  if (Sy == syAs) {
    NextSym();
    if (Sy != syNull && Sy != syPublic) Check(syIdent);
    if (connectOnly) gnt->User = NameCase(Ident);
    NextSym();
  }
  stDbObj = TDbObject::dboGrant;
  stDbOper = TDbOperation::odbCreate;
  if (Objs) Objs->AddGrant(std::move(gnt));
}

void TMSSQLParser::ParseRevoke() {
  Accept(syRevoke);
  ReadGrantOptionFor();
  ReadPrivileges(nullptr);
  if (Sy == syOn) {
    NextSym();
    if ((Sy == syIdent || Sy == sySchema) && NextIsDoubleColon()) {
      NextSym();
      NextSym();
    }
    ReadObjName();
  }
  if (Sy == syFrom || Sy == syTo) {
    NextSym();
  } else {
    Check(syFrom);
  }
  if (Sy != syNull && Sy != syPublic) Check(syIdent);
  NextSym();
  if (Sy == syCascade) NextSym();
  stDbObj = TDbObject::dboGrant;
  stDbOper = TDbOperation::odbDrop;
}

void TMSSQLParser::ParseDeny() {
  Accept(syDeny);
  ReadPrivileges(nullptr);
  if (Sy == syOn) {
    NextSym();
    if ((Sy == syIdent || Sy == sySchema) && NextIsDoubleColon()) {
      NextSym();
      NextSym();
    }
    ReadObjName();
  }
  Accept(syTo);
  if (Sy != syNull && Sy != syPublic) Check(syIdent);
  NextSym();
  if (Sy == syCascade) NextSym();
  stDbObj = TDbObject::dboGrant;
  stDbOper = TDbOperation::odbCreate;
}

}  // namespace qor
