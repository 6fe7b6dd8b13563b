// MySQL keys, indexes, foreign keys and checks, written in CREATE TABLE or
// as statements of their own, and the indexes the server adds for foreign keys.
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

// A check's condition in one pair of parentheses: MySQL 8 writes it in a
// second pair. Every pair but the innermost that encloses the whole is dropped.
std::string TMySQLParser::CheckCondition(std::string aCondition) {
  if (const std::size_t pairs = EnclosingParens(aCondition, kMySQLQuotes); pairs > 1) {
    // As many as leave more than "(x)"; a deep nest is cut at once, not per pair.
    const std::size_t drop = std::min(pairs - 1, (aCondition.size() - 3) / 2);
    aCondition = aCondition.substr(drop, aCondition.size() - 2 * drop);
  }
  return aCondition;
}

// ---- keys and indexes ----------------------------------------------------------------

void TMySQLParser::ReadIndexColumns(TOwnedNamedList<TFldData>& aList, std::string* aElements,
                                    bool aColumnObjects) {
  if (Sy != syLParen) return;
  const std::int32_t start = SyBegPos;
  bool functional = false;
  NextSym();
  do {
    if (Sy == syComma) NextSym();
    if (Sy == syLParen && aElements) {
      // A functional key part (MySQL 8): an expression in parentheses, with
      // its order; the list is kept as written.
      functional = true;
      SkipParenthesized();
      if (Sy == syIdent && (IsWord("ASC") || IsWord("DESC"))) NextSym();
      continue;
    }
    if (!IsNameSymbol()) {
      Check(syIdent);
      break;
    }
    const std::string name = Ident;
    std::unique_ptr<TFldData> column;
    auto object = [&]() -> TFldData& {
      if (!column) {
        column = std::make_unique<TFldData>(Objs, nullptr);
        column->SetObjName(name);
      }
      return *column;
    };
    if (aColumnObjects) object();
    NextSym();
    if (Sy == syLParen) {
      NextCheck(syIntegerValue);
      object().CharLength = IntVal;
      NextCheck(syRParen);
      NextSym();
    }
    if (Sy == syIdent && (IsWord("ASC") || IsWord("DESC"))) {
      if (IsWord("DESC")) object().IndexSortType = 2;
      NextSym();
    }
    aList.Add(name, std::move(column));
  } while (Sy == syComma);
  if (functional && Sy == syRParen) *aElements = CopyText(start, SyBegPos + 1 - start);
  Accept(syRParen);
}

void TMySQLParser::ParsePrimaryKey(TTblData* aTbl, TFldData* aFld, std::unique_ptr<TCtrData> aCtr) {
  Accept(syPrimary);
  Accept(syKey);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctPKey);
  // The server calls every primary key PRIMARY, whatever the script says.
  ctr->SetObjName("");
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (aFld && Sy != syLParen) {
    ctr->Flds.Add(aFld->ObjName(), nullptr);
  } else {
    if (aFld) ColumnConstraintListsColumns(*aFld);
    if (Sy == syIdent && IsWord("USING")) {
      NextSym();
      NextSym();
    }
    Check(syLParen);
    ReadIndexColumns(ctr->Flds);
    ReadKeyOptions(*ctr);
  }
  // The server makes the key's columns NOT NULL whether the script says so
  // or not, and writes it so in SHOW CREATE TABLE.
  if (aFld && ctr->Flds.IndexOf(aFld->ObjName()) >= 0) aFld->Nullable = false;
  if (aTbl)
    for (int i = 0; i < ctr->Flds.Count(); ++i)
      if (TFldData* column = aTbl->Flds.FindObject(ctr->Flds.Names(i))) column->Nullable = false;
  LogDef("Primary Key: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ParseUnique(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syUnique);
  // Every unique key is a unique index to the server, named as written or
  // after its first column, and dropped by that name.
  if (Sy == syKey || Sy == syIndex || (!aCtr && aTbl)) {
    if (Sy == syKey || Sy == syIndex) NextSym();
    ParseCreateIndex(aTbl, false, false, true, aCtr ? aCtr->ObjName() : std::string());
    return;
  }
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctUnique);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (Sy == syIdent) {
    CheckObjectName();
    ctr->EditRare().UsingIndex = Ident;
    NextSym();
  }
  ReadIndexColumns(ctr->Flds);
  ReadKeyOptions(*ctr);
  LogDef("Unique: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ReadKeyOptions(TDbObj& aKey) {
  // The index options a key may carry after its columns: the comment is
  // kept, the storage options change nothing of the model.
  for (;;) {
    if (Sy == syIdent && StrQuoteCh != '`' && IsWord("USING")) {
      NextSym();
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COMMENT")) {
      NextCheck(syStringValue);
      aKey.SetDescription(StrVal);
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("KEY_BLOCK_SIZE")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("VISIBLE") || IsWord("INVISIBLE") || IsWord("IGNORED"))) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
    } else {
      return;
    }
  }
}

void TMySQLParser::ParseKeyIndex(TTblData* aTbl) { ParseCreateIndex(aTbl, false, false, false); }

void TMySQLParser::ParseCreateIndex(TTblData* aTbl, bool aFullText, bool aSpatial, bool aUnique,
                                    const std::string& aDefaultName) {
  if (Sy == syKey || Sy == syIndex) NextSym();
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->FullText = aFullText;
  idx->Spatial = aSpatial;
  idx->Unique = aUnique;
  auto readUsing = [&] {
    if (Sy == syIdent && IsWord("USING")) {
      NextSym();
      if (Sy == syIdent && (IsWord("BTREE") || IsWord("HASH") || IsWord("RTREE")))
        idx->EditRare().IndexOptions.Using = AnsiUpperCase(Ident);
      else
        ErrMsg("Must be: BTREE/HASH");
      NextSym();
    }
  };
  if (Sy == syIdent && !IsWord("USING")) {
    CheckObjectName();
    idx->SetObjName(Ident);
    NextSym();
  }
  if (aTbl) {
    idx->TblName = aTbl->ObjName();
  } else {
    readUsing();
    Accept(syOn);
    // The table may be named behind its database; another database's index
    // is no part of this one.
    idx->TblName = ReadObjectName();
    if (SkippedOtherDatabase()) return;
  }
  readUsing();
  std::string elements;
  ReadIndexColumns(idx->Flds, &elements);
  if (!elements.empty()) idx->SetBody(elements);
  // Index options after the columns.
  for (;;) {
    if (Sy == syIdent && IsWord("USING")) {
      readUsing();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("WITH")) {
      // A full-text index's parser (MySQL 8 writes it in a versioned comment).
      NextSym();
      MustBe("PARSER");
      NextSym();
      if (Sy == syIdent) idx->EditRare().Parser = AnsiLowerCase(StrQuoteCh == '`' ? StrVal : Ident);
      Check(syIdent);
      NextSym();
    } else if (Sy == syIdent && IsWord("COMMENT")) {
      NextCheck(syStringValue);
      idx->SetDescription(StrVal);
      NextSym();
    } else if (Sy == syIdent && IsWord("KEY_BLOCK_SIZE")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      NextSym();
    } else if (Sy == syIdent && (IsWord("VISIBLE") || IsWord("INVISIBLE") || IsWord("IGNORED") || IsWord("NOT"))) {
      NextSym();
    } else if (Sy == syNot) {
      NextSym();
    } else {
      break;
    }
  }
  if (idx->ObjName().empty()) idx->SetObjName(aDefaultName);
  // The server's name of an unnamed index that begins with an expression.
  if (const std::string& body = idx->Body();
      idx->ObjName().empty() && body.size() > 1 && body[body.find_first_not_of(" \t\r\n", 1)] == '(') {
    std::string name = "functional_index";
    for (int n = 2; Objs && Objs->Idx.Contains(idx->TblName + "." + name); ++n) name = "functional_index_" + IntToStr(n);
    idx->SetObjName(name);
  }
  // An index written without a name gets the server's: its first column's
  // name, numbered on when the table has an index of that name already.
  if (idx->ObjName().empty() && !idx->Flds.Empty()) {
    const std::string base = idx->Flds.Names(0);
    std::string name = base;
    for (int n = 2; Objs && Objs->Idx.Contains(idx->TblName + "." + name); ++n) name = base + "_" + IntToStr(n);
    idx->SetObjName(name);
  }
  LogDef("Index: ", *idx);
  AddObj(idx);
}

const TFKActionWords TMySQLParser::kFKActionWords = [] {
  TFKActionWords w;
  w.On = {syOn};
  w.Update = {syUpdate};
  w.Delete = {syDelete};
  w.EventMsg = "Missing: UPDATE/DELETE";
  w.Cascade = {syCascade};
  // RESTRICT is NO ACTION to the server, which writes neither.
  w.Restrict = {syRestrict};
  w.RestrictAs = TUDAction::udaNoAction;
  w.No = {"NO"};
  w.Action = {"ACTION"};
  w.Set = {sySet};
  w.Null = {syNull};
  w.Default = {syDefault};
  w.SetMsg = "Missing: DEFAULT/NULL";
  w.UnknownMsg = "Unknown action into UPDATE/DELETE rule.";
  return w;
}();

void TMySQLParser::ParseForeignKey(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syForeign);
  Accept(syKey);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctFKey);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  // FOREIGN KEY may name the index it makes.
  if (Sy == syIdent) {
    if (ctr->ObjName().empty()) ctr->SetObjName(Ident);
    NextSym();
  }
  // The server names an unnamed foreign key <table>_ibfk_<n>, numbered on
  // from the highest such name of the table.
  if (aTbl) {
    const std::string prefix = aTbl->ObjName() + "_ibfk_";
    int& last = fForeignKeyNumbers[aTbl->ObjName()];
    if (ctr->ObjName().empty()) {
      ctr->SetObjName(NameCase(prefix + IntToStr(++last)));
    } else if (ctr->ObjName().size() > prefix.size() && SameText(ctr->ObjName().substr(0, prefix.size()), prefix)) {
      std::int32_t number = 0;
      if (TryStrToInteger(ctr->ObjName().substr(prefix.size()), number) && number > last) last = number;
    }
  }
  Check(syLParen);
  ReadIndexColumns(ctr->Flds);
  Accept(syReferences);
  ctr->SetRefTblName(ReadObjectName());
  if (Sy == syLParen) {
    ReadIndexColumns(ctr->RefFlds);
  } else if (Objs) {
    // Without a list the key refers to the referenced table's primary key.
    for (const auto& entry : Objs->Ctr) {
      auto* key = entry.Obj.get();
      if (!key || key->ctType() != TConstraintType::ctPKey || key->TblName() != ctr->RefTblName()) continue;
      for (const auto& column : key->Flds) ctr->RefFlds.Add(column.Name, nullptr);
      break;
    }
  }
  if (Sy == syIdent && IsWord("MATCH")) {
    NextSym();
    NextSym();
  }
  ReadFKActions(*ctr, kFKActionWords);
  LogDef("Foreign Key: ", *ctr);
  AddObj(ctr);
}

void TMySQLParser::ParseReferences(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr) {
  Accept(syReferences);
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctReferences);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  Check(syIdent);
  ctr->SetRefTblName(Ident);
  NextSym();
  ReadIndexColumns(ctr->RefFlds);
  LogDef("References: ", *ctr);
  AddObj(ctr);
}

namespace {

// n of a check named <table>_chk_<n> (MySQL 8's name of an unnamed check),
// the table's name taken without case; 0 for any other name.
int MySQL8CheckNumber(const std::string& aName, const std::string& aTable) {
  const std::size_t digits = aTable.size() + 5;
  if (aName.size() <= digits || !SameText(std::string_view(aName).substr(0, aTable.size()), aTable) ||
      !SameText(std::string_view(aName).substr(aTable.size(), 5), "_chk_") ||
      aName.find_first_not_of("0123456789", digits) != std::string::npos || aName.size() - digits > 9)
    return 0;
  return std::stoi(aName.substr(digits));
}

}  // namespace

void TMySQLParser::ParseCheck(TTblData* aTbl, std::unique_ptr<TCtrData> aCtr, const TFldData* aFld) {
  NextSym();
  std::unique_ptr<TCtrData> ctr = aCtr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(TConstraintType::ctCheck);
  if (aTbl) ctr->SetTblName(aTbl->ObjName());
  if (!Check(syLParen)) return;
  ctr->SetBody(" " + CheckCondition(SkipParenthesized()));
  // MariaDB names an unnamed check by its column, written in the column, or
  // CONSTRAINT_<n>, the n-th of the table; MySQL 8 names each
  // <table>_chk_<n>, one past the highest n the table has: the name it is
  // dropped by.
  if (ctr->ObjName().empty() && ctr->SysName().empty()) {
    if (aTbl && Objs && Objs->MySQLServerOptions().MySQL8) {
      int n = 0;
      for (const auto& entry : Objs->Ctr)
        if (const auto* other = entry.Obj.get();
            other && other->ctType() == TConstraintType::ctCheck && other->TblName() == aTbl->ObjName())
          n = std::max(n, MySQL8CheckNumber(other->SysName(), aTbl->ObjName()));
      ctr->SetSysName(aTbl->ObjName() + "_chk_" + IntToStr(n + 1));
    } else if (aFld) {
      ctr->SetSysName(aFld->ObjName());
    } else if (aTbl && Objs) {
      int n = 1;
      for (const auto& entry : Objs->Ctr)
        if (const auto* other = entry.Obj.get(); other && other->ctType() == TConstraintType::ctCheck &&
                                                  other->TblName() == aTbl->ObjName() &&
                                                  SameText(other->SysName().substr(0, 11), "CONSTRAINT_"))
          ++n;
      ctr->SetSysName("CONSTRAINT_" + IntToStr(n));
    }
  }
  AddObj(ctr);
}

void TMySQLParser::ParseConstraint(TTblData* aTbl) {
  Accept(syConstraint);
  auto ctr = std::make_unique<TCtrData>(Objs);
  // The name is optional: CONSTRAINT FOREIGN KEY ... is unnamed.
  std::string name;
  if (Sy == syIdent && !(StrQuoteCh != '`' && IsWord("CHECK"))) {
    CheckObjectName();
    name = Ident;
    ctr->SetObjName(name);
    NextSym();
  }
  // The server names an unnamed check CONSTRAINT_<n> (MariaDB) or
  // <table>_chk_<n> (MySQL 8): such a check pairs with an unnamed one by its
  // condition, and keeps the name to be dropped by.
  if (Sy == syIdent && IsWord("CHECK")) {
    const bool mySQL8 = aTbl && MySQL8CheckNumber(name, aTbl->ObjName()) > 0;
    if (mySQL8 || (name.size() > 11 && SameText(name.substr(0, 11), "CONSTRAINT_") &&
                   name.find_first_not_of("0123456789", 11) == std::string::npos)) {
      ctr->SetObjName("");
      ctr->SetSysName(name);
      // Only MySQL 8 names checks so: the script's unnamed ones are named alike.
      if (mySQL8 && Objs) Objs->MySQLServerOptions().MySQL8 = true;
    }
  }
  if (Sy == syPrimary)
    ParsePrimaryKey(aTbl, nullptr, std::move(ctr));
  else if (Sy == syForeign)
    ParseForeignKey(aTbl, std::move(ctr));
  else if (Sy == syUnique) {
    // A named unique constraint is the unique index of that name.
    NextSym();
    if (Sy == syKey || Sy == syIndex) NextSym();
    ParseCreateIndex(aTbl, false, false, true, ctr->ObjName());
  } else if (Sy == syIdent && IsWord("CHECK"))
    ParseCheck(aTbl, std::move(ctr));
}

void TMySQLParser::AddForeignKeyIndexes() {
  if (!Objs) return;
  // The column lists of each table's keys and indexes, and the foreign keys.
  std::unordered_map<std::string, std::vector<const TOwnedNamedList<TFldData>*>> keys;
  std::vector<TCtrData*> foreignKeys;
  for (const auto& entry : Objs->Ctr) {
    TCtrData* ctr = entry.Obj.get();
    if (!ctr) continue;
    if (ctr->ctType() == TConstraintType::ctFKey && !ctr->Flds.Empty())
      foreignKeys.push_back(ctr);
    else if (ctr->ctType() == TConstraintType::ctPKey || ctr->ctType() == TConstraintType::ctUnique)
      keys[ctr->TblName()].push_back(&ctr->Flds);
  }
  if (foreignKeys.empty()) return;
  for (const auto& entry : Objs->Idx)
    if (const TIdxData* idx = entry.Obj.get()) keys[idx->TblName].push_back(&idx->Flds);
  auto begins = [](const TOwnedNamedList<TFldData>& aKey, const TOwnedNamedList<TFldData>& aColumns) {
    if (aKey.Count() < aColumns.Count()) return false;
    for (int i = 0; i < aColumns.Count(); ++i)
      if (!SameText(aKey.Names(i), aColumns.Names(i))) return false;
    return true;
  };
  for (TCtrData* fk : foreignKeys) {
    std::vector<const TOwnedNamedList<TFldData>*>& tableKeys = keys[fk->TblName()];
    bool covered = false;
    for (const TOwnedNamedList<TFldData>* key : tableKeys) covered = covered || begins(*key, fk->Flds);
    if (covered) continue;
    // Named as the constraint, or else (a name the server gave it) as its
    // first column.
    auto idx = std::make_unique<TIdxData>(Objs);
    idx->TblName = fk->TblName();
    std::string name = fk->ObjName();
    const std::string serverPrefix = fk->TblName() + "_ibfk_";
    if (name.size() > serverPrefix.size() && SameText(name.substr(0, serverPrefix.size()), serverPrefix) &&
        name.find_first_not_of("0123456789", serverPrefix.size()) == std::string::npos)
      name.clear();
    if (name.empty()) {
      const std::string base = fk->Flds.Names(0);
      name = base;
      for (int n = 2; Objs->Idx.Contains(idx->TblName + "." + name); ++n) name = base + "_" + IntToStr(n);
    }
    idx->SetObjName(name);
    for (int i = 0; i < fk->Flds.Count(); ++i) {
      auto column = std::make_unique<TFldData>(Objs, nullptr);
      column->SetObjName(fk->Flds.Names(i));
      idx->Flds.Add(fk->Flds.Names(i), std::move(column));
    }
    LogDef("Index: ", *idx);
    if (const TIdxData* filed = AddObj(idx)) tableKeys.push_back(&filed->Flds);
  }
}

}  // namespace qor
