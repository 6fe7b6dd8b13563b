// The statement level of the PostgreSQL parser: the statement loop with its
// reports, the CREATE, ALTER and DROP dispatchers, SET, transactions, COPY
// blocks, names with the search path, and the messages for stored texts.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

// ---- entry points ---------------------------------------------------------------------

void TPGSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  SetObjs(aObjs);
  if (Objs && !Objs->GetSchema("public")) {
    auto sch = std::make_unique<TSchData>(Objs);
    sch->SetObjName("public");
    AddObj(sch);
  }
  // A script split into statements for execution needs no dependencies:
  // its function bodies are not read.
  fReadBodies = false;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  fReadBodies = true;
}

namespace {

// Statement words of PostgreSQL that this parser passes over whole: the
// kinds it builds nothing from, and the commands that change no structure.
bool IsSkippedStatementWord(std::string_view aWord) {
  static constexpr std::string_view kWords[] = {
      "ABORT", "ANALYZE", "CALL", "CHECKPOINT", "CLOSE", "CLUSTER", "DEALLOCATE", "DECLARE",
      "DISCARD", "DO", "EXECUTE", "EXPLAIN", "FETCH", "IMPORT", "LISTEN", "LOAD", "LOCK", "MOVE", "NOTIFY",
      "PREPARE", "REASSIGN", "REFRESH", "REINDEX", "RELEASE", "RESET", "ROLLBACK", "SAVEPOINT",
      "SECURITY", "SHOW", "START", "TRUNCATE", "UNLISTEN", "VACUUM", "VALUES", "WITH", "PERFORM",
  };
  for (std::string_view w : kWords)
    if (SameText(w, aWord)) return true;
  return false;
}

}  // namespace

void TPGSQLParser::ReportPGDataStatement(TStatType aType, TDbOperation aOperation) {
  // Only a data script's statements (after its SET BLOBFILE) run with their
  // BLOB markers as parameters: elsewhere a ":name" in a statement (an array
  // slice a[1:n]) is the server's own and the text goes unchanged.
  if (!fBlobFileSet) return;
  stType = aType;
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboTable;
  stDbOper = aOperation;
}

namespace {

// The first line of a dump and the line that closes it.
constexpr std::string_view kPGDumpHead = "-- PostgreSQL database dump";
constexpr std::string_view kPGDumpTail = "-- PostgreSQL database dump complete";
constexpr std::string_view kPGClusterDumpHead = "-- PostgreSQL database cluster dump";
constexpr std::string_view kPGClusterDumpTail = "-- PostgreSQL database cluster dump complete";

}  // namespace

void TPGSQLParser::ParseText() {
  DefaultWithOids = false;
  fBlobFileSet = false;
  fBackslashStrings = false;
  fRestrictKey.clear();
  // A text whose reading stopped inside a statement left nothing to name.
  fUnnamed.clear();
  // A dump's closing line is looked for before the text is given back.
  const TDumpEnd dumpEnd = DumpEndAtTail(kPGDumpHead, kPGDumpTail);
  const TDumpEnd clusterDumpEnd = dumpEnd == TDumpEnd::NoDump
                                      ? DumpEndAtTail(kPGClusterDumpHead, kPGClusterDumpTail)
                                      : TDumpEnd::NoDump;
  NextSym();
  while (!(Sy == syEOF && AtEnd())) {
    StBegPos = SyBegPos;
    PassText();
    stType = TStatType::stStatement;
    stObjName.clear();
    stDbObj = TDbObject::dboUnknown;
    stDbOper = TDbOperation::odbUnknown;
    stOwnName.clear();
    fCopyData = false;
    switch (Sy) {
      case syIdent:
        if (IsWord("COMMIT") || IsWord("END")) {
          NextSym();
          stType = TStatType::st_Commit;
        } else if (IsWord("BEGIN")) {
          ParseBeginWork();
        } else if (IsWord("SET")) {
          ParseSet();
        } else if (IsWord("DROP")) {
          ParseDrop();
        } else if (IsWord("INSERT")) {
          ParseInsert(nullptr);
          ReportPGDataStatement(TStatType::stInsert, TDbOperation::odbInsert);
        } else if (IsWord("UPDATE")) {
          ParseUpdate(nullptr);
          ReportPGDataStatement(TStatType::stUpdate, TDbOperation::odbUpdate);
        } else if (IsWord("DELETE")) {
          ParseDelete(nullptr);
          ReportPGDataStatement(TStatType::stDelete, TDbOperation::odbDelete);
        } else if (IsWord("USE")) {
          NextCheck(syIdent);
          ConnectionOptions().DatabaseName = Ident;
          stType = TStatType::stConnect;
          stObjName = Ident;
          stDbObj = TDbObject::dboDatabase;
          NextSym();
        } else if (IsWord("ALTER")) {
          ParseAlter();
        } else if (IsWord("COPY")) {
          ParseCopy();
        } else if (IsWord("IF")) {
          ParseIf(TempVar.get());
        } else if (IsWord("COMMENT")) {
          ParseComment();
        } else if (IsWord("REVOKE")) {
          ParseGrant(true);
        } else if (IsSkippedStatementWord(Ident)) {
          SkipStatement();
        } else {
          ErrMsg("Missing: DDL-statement. <Proc: ParseText>");
          SkipStatement();
        }
        break;
      case sySlash:
        // A "/" inside a line: the rest of the line is no SQL.
        SkipRestOfLine();
        NextSym();
        continue;
      case syCreate: ParseCreate(); break;
      case syEnd:
        NextSym();
        if (IsWord("WORK") || IsWord("TRANSACTION")) NextSym();
        stType = TStatType::st_Commit;
        break;
      case syFor:
        ParseFor(TempVar.get());
        break;
      case syGrant:
        ParseGrant(false);
        break;
      case syTable:
        SkipStatement();
        break;
      case sySelect:
        NextSym();
        ParseSelect(nullptr, nullptr);
        break;
      case syTerminator:
        // An empty statement (";" alone, ";;"): psql passes it over, and so
        // does the script; it is no statement of its own.
        NextSym();
        continue;
      default:
        // ANALYZE and DO are reserved words.
        if (!IsSkippedStatementWord(SymbolName(Sy))) ErrMsg("Missing: DDL-statement. <Proc: ParseText>");
        SkipStatement();
        break;
    }
    // Constraints a statement left unnamed get their names by its end.
    NameConstraints(nullptr);
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
    if (Sy == syEOF && AtEnd()) {
      ErrMsg("Missing: <TERM> (the script ends inside a statement)");
    } else if (!fCopyData) {
      Accept(syTerminator);
    } else if (Check(syTerminator)) {
      // The data lines of COPY ... FROM stdin run to a line "\.".
      SkipRestOfLine();
      bool closed = false;
      while (!AtEnd() && !closed) {
        closed = ch == '\\' && PeekCh() == '.';
        SkipRestOfLine();
      }
      if (!closed) ErrMsg("COPY data is not ended by a line \"\\.\"");
      NextSym();
    }
  }
  if (!TerminateFlag) {
    // A dump carries its own end: one that lacks it was cut between two statements.
    if (!CheckDumpEnd(kPGDumpHead, kPGDumpTail, dumpEnd))
      CheckDumpEnd(kPGClusterDumpHead, kPGClusterDumpTail, clusterDumpEnd);
    if (!fRestrictKey.empty())
      ErrMsg("Unexpected end of script: the dump is cut short, its line \"\\unrestrict " + fRestrictKey +
             "\" is missing");
  }
  WarnPassedOver();
  if (fReadBodies) ParseBodies();
}

void TPGSQLParser::SkipRestOfLine() {
  while (ch != 0 && ch != '\n') NextCh();
  NextCh();
}

void TPGSQLParser::FoldSerialColumns() {
  if (!Objs || Objs->Gnr.Empty()) return;
  using T = TDBFieldType;
  // The sequences that serial would have made: owned by a column, named
  // <table>_<column>_seq in its schema, with serial's options.
  std::unordered_map<std::string, int> owned;
  for (int i = 0; i < Objs->Gnr.Count(); ++i) {
    const auto* gnr = Objs->Gnr[i];
    if (!gnr || gnr->OwnedBy.empty() || gnr->Cycle || gnr->Temporary) continue;
    auto oneOrNone = [](const std::string& aValue) { return aValue.empty() || aValue == "1"; };
    if (!oneOrNone(gnr->IncrementBy) || !oneOrNone(gnr->StartWith) || (!gnr->NoMinValue && !oneOrNone(gnr->MinValue)) ||
        (!gnr->NoMaxValue && !gnr->MaxValue().empty()))
      continue;
    owned.emplace(gnr->OwnedBy, i);
  }
  if (owned.empty()) return;
  std::vector<int> folded;
  for (const auto& entry : Objs->Tbl) {
    auto* tbl = entry.Obj.get();
    if (!tbl) continue;
    for (auto& column : tbl->Flds) {
      TFldData& fld = *column.Obj;
      if (fld.FieldType != T::iftSmallInt && fld.FieldType != T::iftInteger && fld.FieldType != T::iftBigInt) continue;
      const std::string def = LowerCase(fld.DefValue());
      if (def.rfind("nextval(", 0) != 0) continue;
      const auto it =
          owned.find(PGQuoteIdent(tbl->Schema()) + "." + PGQuoteIdent(tbl->ObjName()) + "." + PGQuoteIdent(fld.ObjName()));
      if (it == owned.end()) continue;
      const auto* gnr = Objs->Gnr[it->second];
      // serial's sequence has its column's type: another is a sequence of its own.
      const T serial = fld.FieldType == T::iftSmallInt  ? T::iftSmallSerial
                       : fld.FieldType == T::iftInteger ? T::iftSerial
                                                        : T::iftBigSerial;
      if (PGSequenceType(*gnr) != LowerCase(FieldTypeName(fld.FieldType))) continue;
      const std::string implicitName = tbl->ObjName() + "_" + fld.ObjName() + "_seq";
      // The server shortens a longer name its own way: such a sequence stays.
      if (implicitName.size() > 63 || gnr->ObjName() != implicitName || gnr->Schema() != tbl->Schema() ||
          def.find(LowerCase(implicitName)) == std::string::npos)
        continue;
      fld.FieldType = serial;
      fld.SetDefValue("");
      folded.push_back(it->second);
      owned.erase(it);
    }
  }
  std::sort(folded.begin(), folded.end(), std::greater<>());
  for (const int index : folded) Objs->Gnr.Delete(index);
}

void TPGSQLParser::Link_Depend() {
  // The files are read and their bodies with them: where each body lay is
  // needed no more (one place per function, and the parser lives on).
  std::unordered_map<const TDbObj*, TBodyPlace>().swap(fBodyPlaces);
  FoldSerialColumns();
  if (Objs) PGKeepOwnChildDefaults(*Objs);
  TCustomSQLParser::Link_Depend();
  LinkFunctionNames();
  LinkGrants();
  PartitionKeysNotNull();
  if (!Objs || Objs->Viw.Empty()) return;
  std::unordered_map<const TDbObj*, TCtrData*> keys;
  for (const auto& entry : Objs->Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctPKey) continue;
    if (TTblData* tbl = Objs->GetTable(QualifiedName(ctr->Schema(), ctr->TblName()))) keys.emplace(tbl, ctr);
  }
  for (const auto& entry : Objs->Viw) {
    TDbObj* viw = entry.Obj.get();
    if (UpperCase(viw->Body()).find("GROUP BY") == std::string::npos) continue;
    std::vector<TCtrData*> used;
    for (const auto& link : viw->UseOf()) {
      const TDbObj* obj = link.Obj ? link.Obj->Obj.get() : nullptr;
      if (auto* fld = ObjAs<const TFldData>(obj)) obj = fld->OwnObj.get();
      if (auto it = keys.find(obj); it != keys.end()) used.push_back(it->second);
    }
    for (TCtrData* key : used) AddDependency(viw, key, "");
  }
}

void TPGSQLParser::PartitionKeysNotNull() {
  // The partitions of each partitioned table, found once.
  if (!Objs) return;
  std::unordered_map<const TTblData*, std::vector<TTblData*>> partitions;
  for (const auto& entry : Objs->Tbl) {
    TTblData* tbl = entry.Obj.get();
    if (!tbl || tbl->Rare().Partition2.empty()) continue;
    if (const TTblData* parent = Objs->GetTable(PGTableKey(PGPartitionParts(tbl->Rare().Partition2).first)))
      partitions[parent].push_back(tbl);
  }
  if (partitions.empty()) return;
  // The columns of a partitioned table's primary key are NOT NULL in each
  // of its partitions, as the server makes them, down the tree.
  for (const auto& entry : Objs->Ctr) {
    const TCtrData* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctPKey) continue;
    std::vector<const TTblData*> todo{Objs->GetTable(QualifiedName(ctr->Schema(), ctr->TblName()))};
    for (std::size_t i = 0; i < todo.size() && i < 4096; ++i) {
      const auto it = todo[i] ? partitions.find(todo[i]) : partitions.end();
      if (it == partitions.end()) continue;
      for (TTblData* part : it->second) {
        for (const auto& key : ctr->Flds)
          if (TFldData* fld = part->Flds.FindObject(key.Name)) fld->Nullable = false;
        todo.push_back(part);
      }
    }
  }
}

void TPGSQLParser::ErrMsg(const std::string& msg) {
  if (!ParsedObj) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  if (fQuiet) return;
  std::string prefix = ParsedObj->ObjName() + ": ";
  if (ObjAs<TPrcData>(ParsedObj))
    prefix = "Procedure " + prefix;
  else if (ObjAs<TTrgData>(ParsedObj))
    prefix = "Trigger " + prefix;
  else if (ObjAs<TViwData>(ParsedObj))
    prefix = "View " + prefix;
  else if (ObjAs<TIdxData>(ParsedObj))
    prefix = "Index " + prefix;
  else if (auto* ctr = ObjAs<TCtrData>(ParsedObj); ctr && ctr->ctType() == TConstraintType::ctCheck)
    prefix = "Check-constraint " + prefix;
  else if (auto* fld = ObjAs<TFldData>(ParsedObj); fld && !fld->Body().empty())
    prefix = "Field " + fld->OwnName + "/" + fld->ObjName() + ": ";
  if (!MsgManager()->IsErr()) DoErrorMessage(prefix + msg + GetScriptInfo());
  if (!ScriptFileName().empty())
    MsgManager()->AddScriptMsg(prefix + msg, ScriptFileName(), std::max(MsgCol(), 1), MsgLine(), TMsgType::mt_Err);
  else
    MsgManager()->AddObjMsg(prefix + msg, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

std::int32_t TPGSQLParser::MsgLine() const { return fBodyPlace ? fBodyPlace->Line + PosY() - 1 : PosY(); }

std::int32_t TPGSQLParser::MsgCol() const {
  return fBodyPlace && PosY() == 1 ? fBodyPlace->Col + PosX() - 1 : PosX();
}

std::string TPGSQLParser::GetScriptInfo() {
  if (!fBodyPlace) return TCustomSQLParser::GetScriptInfo();
  return "\r\nScript: " + ScriptFileName() + " Line:" + IntToStr(MsgLine()) + " Pos:" + IntToStr(MsgCol() + 1) + "\r\n";
}

// ---- names ------------------------------------------------------------------------------

std::string TPGSQLParser::ReadNamePart() {
  std::string part;
  if (Sy == syLBracket) {
    NextSym();
    part = Sy == syIdent ? Ident : SymbolName(Sy);
    NextCheck(syRBracket);
    NextSym();
  } else if (Sy == syIdent) {
    part = Ident;
    NextSym();
  } else if (Sy == syStar) {
    part = "*";
    NextSym();
  } else if (Sy == syLess) {
    const std::int32_t start = SyBegPos;
    NextSym();
    while (Sy != syGreater && !(Sy == syEOF && AtEnd())) NextSym();
    Check(syGreater);
    NextSym();
    part = TextFrom(start);
  } else {
    Check(syPeriod);
  }
  return part;
}

void TPGSQLParser::ReadObjName(TDbObj* aObj, TDbObject aKind) {
  if (aKind == TDbObject::dboUnknown && aObj) aKind = aObj->ObjType();
  IdentSchName.clear();
  IdentObjName.clear();
  IdentFldName.clear();
  IdentObjName = ReadNamePart();
  if (Sy == syPeriod) {
    IdentSchName = IdentObjName;
    NextSym();
    IdentObjName = ReadNamePart();
  } else {
    IdentSchName = DefaultSchema();
  }
  if (aKind == TDbObject::dboField) {
    if (Sy == syPeriod) {
      NextSym();
      IdentFldName = ReadNamePart();
    } else {
      IdentFldName = IdentObjName;
      IdentObjName = IdentSchName;
      IdentSchName.clear();
    }
  }
  if (aObj) {
    aObj->SetObjName(IdentObjName);
    aObj->SetSchema(IdentSchName);
  }
}

void TPGSQLParser::AssignNameSchema(TDbObj* aObj) {
  aObj->SetObjName(IdentObjName);
  aObj->SetSchema(IdentSchName.empty() && !SearchPath.empty() ? SearchPath.front() : IdentSchName);
}

void TPGSQLParser::ReadTwoPartName(std::string& aSchema, std::string& aName) {
  Check(syIdent);
  aSchema.clear();
  aName = Ident;
  NextSym();
  if (Sy == syPeriod) {
    NextCheck(syIdent);
    aSchema = aName;
    aName = Ident;
    NextSym();
  }
}

TDbObj* TPGSQLParser::FindTableOrView(const std::string& aName) const {
  if (!Objs) return nullptr;
  if (TDbObj* o = Objs->GetTable(aName)) return o;
  if (TDbObj* o = Objs->GetView(aName)) return o;
  // A bare name is looked for on the search path.
  if (aName.find('.') == std::string::npos)
    for (const std::string& schema : SearchPath) {
      if (TDbObj* o = Objs->GetTable(QualifiedName(schema, aName))) return o;
      if (TDbObj* o = Objs->GetView(QualifiedName(schema, aName))) return o;
    }
  return nullptr;
}

// ---- statements ------------------------------------------------------------------------

void TPGSQLParser::SkipStatement() {
  // Dollar-quoted bodies are single strings, so a body's semicolons never
  // end the statement early.
  SkipTo({syTerminator});
}

void TPGSQLParser::ReadIfExists(bool aNot) {
  if (!IsWord("IF")) return;
  NextSym();
  if (aNot) Accept(syNot);
  MustBe("EXISTS");
  NextSym();
}

void TPGSQLParser::ParseCreate() {
  Accept(syCreate);
  bool replace = false;
  if (Sy == syOr) {
    NextSym();
    MustBe("REPLACE");
    NextSym();
    replace = true;
  }
  fOrReplace = replace;
  const bool isDefault = Sy == syDefault;
  if (isDefault) NextSym();
  bool temporary = false, unlogged = false;
  while (IsWord("TEMP") || IsWord("TEMPORARY") || IsWord("UNLOGGED") || IsWord("GLOBAL") || IsWord("LOCAL")) {
    temporary = temporary || IsWord("TEMP") || IsWord("TEMPORARY");
    unlogged = unlogged || IsWord("UNLOGGED");
    NextSym();
  }
  if (Sy == syTable) {
    auto table = std::make_unique<TTblData>(Objs);
    table->Temporary = temporary;
    table->NoLogging = unlogged;
    ParseCreateTable(table.get());
    const std::string name = table->ObjName();
    // A table is filed by the model itself: the extractor's filter sees the
    // names of tables through the model's accept hook. A second table of a
    // filed name is refused and freed there.
    TTblData* filed = table.get();
    if (Objs && !Objs->AddObj(std::move(table))) filed = nullptr;
    if (Objs && filed) {
      ApplyPGDefaultPrivileges(filed->Schema(), name, {}, TDbObject::dboTable, PosY());
      // A serial or identity column's sequence is made with the table.
      for (const auto& column : filed->Flds) {
        const TFldData& fld = *column.Obj;
        const bool serial = fld.FieldType == TDBFieldType::iftSerial || fld.FieldType == TDBFieldType::iftBigSerial ||
                            fld.Identity;
        const std::string sequence = name + "_" + fld.ObjName() + "_seq";
        if (serial && sequence.size() <= 63)
          ApplyPGDefaultPrivileges(filed->Schema(), sequence, {}, TDbObject::dboGenerator, PosY());
      }
    }
    DoLogNextLine("Table: " + name);
    return;
  }
  if (Sy == syUnique) {
    ParseCreateIndex(nullptr, false);
    return;
  }
  if (Sy == syConstraint) {
    // A constraint trigger: a trigger the model keeps as such.
    NextSym();
    ParseCreateTrigger(nullptr);
    return;
  }
  if (Sy != syIdent) {
    // CREATE CAST, CREATE USER, CREATE GROUP,
    // CREATE FOREIGN ... belong to the routines and security statements.
    if (Sy != syConstraint && Sy != syCast && Sy != syUser && Sy != syGroup && Sy != syForeign)
      ErrMsg("Unknown/Invalid CREATE-statement.");
    SkipStatement();
    return;
  }
  if (IsWord("INDEX")) {
    ParseCreateIndex(nullptr, false);
  } else if (IsWord("FUNCTION") || IsWord("PROCEDURE")) {
    ParseCreateFunction(nullptr);
  } else if (IsWord("TRIGGER")) {
    ParseCreateTrigger(nullptr);
  } else if (IsWord("RULE")) {
    ParseCreateRule(nullptr);
  } else if (IsWord("TYPE")) {
    ParseCreateType(false);
  } else if (IsWord("DOMAIN")) {
    ParseCreateDomain(false);
  } else if (IsWord("SEQUENCE")) {
    ParseCreateSequence(nullptr, temporary);
  } else if (IsWord("SCHEMA")) {
    ParseSchema(false);
  } else if (IsWord("CONVERSION")) {
    ParseCreateConversion(isDefault);
  } else if (IsWord("OPERATOR")) {
    ParseCreateOperator();
  } else if (IsWord("EXTENSION")) {
    ParseCreateExtension();
  } else if (IsWord("DATABASE")) {
    ParseCreateDatabase();
  } else if (IsWord("VIEW") || IsWord("RECURSIVE")) {
    if (IsWord("RECURSIVE")) NextSym();
    // CREATE OR REPLACE VIEW of a view the script made before gives that
    // view its new text (pg_dump writes a placeholder view first when the
    // query needs a key made later).
    TViwData* existing = nullptr;
    if (replace && Objs) {
      TParseContext here(this);
      NextSym();
      ReadObjName(nullptr, TDbObject::dboView);
      existing = Objs->GetView(QualifiedName(IdentSchName, IdentObjName));
      here.GotoContext();
    }
    if (existing) {
      existing->Flds.Clear();
      ParseCreateView(existing);
      DoLogNextLine("View: " + existing->ObjName());
    } else {
      auto viw = std::make_unique<TViwData>(Objs);
      ParseCreateView(viw.get());
      const std::string name = viw->ObjName();
      if (TDbObj* filed = AddObj(viw)) ApplyPGDefaultPrivileges(filed->Schema(), name, {}, TDbObject::dboTable, PosY());
      DoLogNextLine("View: " + name);
    }
  } else {
    static constexpr std::string_view kOtherKinds[] = {
        "SCHEMA", "CONVERSION", "DATABASE", "FUNCTION", "PROCEDURE", "TRIGGER", "PROCEDURAL", "LANGUAGE",
        "TRUSTED", "TYPE", "DOMAIN", "OPERATOR", "RULE", "SEQUENCE", "EXTENSION", "AGGREGATE", "COLLATION",
        "EVENT", "SERVER", "ROLE", "POLICY", "PUBLICATION", "SUBSCRIPTION", "STATISTICS", "TABLESPACE",
        "TEXT", "TRANSFORM", "ACCESS", "MATERIALIZED",
    };
    bool known = false;
    for (std::string_view w : kOtherKinds) known = known || IsWord(w);
    if (!known) ErrMsg("Unknown/Invalid CREATE-statement.");
    // Kinds the model does not hold are named, so that no object goes
    // unseen without a word.
    if (IsWord("MATERIALIZED") || IsWord("POLICY")) {
      const std::string kind = IsWord("MATERIALIZED") ? "MATERIALIZED VIEW" : "POLICY";
      NextSym();
      if (kind == "MATERIALIZED VIEW" && IsWord("VIEW")) NextSym();
      ReadIfExists(true);
      std::string name;
      if (Sy == syIdent) {
        ReadObjName(nullptr, TDbObject::dboUnknown);
        name = IdentSchName.empty() || kind == "POLICY" ? IdentObjName : IdentSchName + "." + IdentObjName;
        // The views over it are left out where the target lacks it.
        if (kind == "MATERIALIZED VIEW" && Objs)
          Objs->PGMatViews.push_back((IdentSchName.empty() ? std::string("public") : IdentSchName) + "." +
                                     IdentObjName);
        // A policy is named with its table.
        if (kind == "POLICY" && Sy == syOn) {
          NextSym();
          ReadObjName(nullptr, TDbObject::dboTable);
          name += " ON " + (IdentSchName.empty() ? IdentObjName : IdentSchName + "." + IdentObjName);
        }
      }
      NotePassedOver("CREATE " + kind, name);
    }
    SkipStatement();
  }
}

void TPGSQLParser::ParseAlter() {
  MustBe("ALTER");
  NextSym();
  if (Sy == syDefault) {
    ParseAlterDefaultPrivileges();
    return;
  }
  if (Sy == syTable) {
    ParseAlterTable();
    return;
  }
  if (IsWord("FUNCTION") || IsWord("PROCEDURE") || IsWord("ROUTINE")) {
    ParseAlterFunction();
    return;
  }
  if (IsWord("TYPE")) {
    ParseCreateType(true);
    return;
  }
  if (IsWord("DOMAIN")) {
    ParseCreateDomain(true);
    return;
  }
  if (IsWord("SCHEMA")) {
    ParseSchema(true);
    return;
  }
  if (IsWord("OPERATOR")) {
    ParseAlterOperator();
    return;
  }
  if (IsWord("INDEX") && Objs) {
    // ALTER INDEX parent ATTACH PARTITION child: the partition's index, or
    // the key that owns it, is its parent's, which the server makes on
    // every partition.
    NextSym();
    ReadIfExists(false);
    ReadObjName(nullptr, TDbObject::dboUnknown);
    if (AtRenameOrSetSchema()) {
      ParseAlterIndexRename(IdentSchName, IdentObjName);
    } else if (IsWord("ATTACH")) {
      NextSym();
      MustBe("PARTITION");
      NextSym();
      ReadObjName(nullptr, TDbObject::dboUnknown);
      const std::string schema = IdentSchName, name = IdentObjName;
      for (TDbObj* obj : PGSelected(Objs->Idx, [&](const TIdxData& i) { return i.Schema() == schema && i.ObjName() == name; }))
        RemoveFromModel(Objs->Idx, obj);
      for (TDbObj* obj : PGSelected(Objs->Ctr, [&](const TCtrData& c) {
             return c.Schema() == schema && (c.ObjName() == name || c.SysName() == name);
           }))
        RemoveFromModel(Objs->Ctr, obj);
    }
    SkipStatement();
    return;
  }
  if (IsWord("SEQUENCE")) {
    // ALTER SEQUENCE ... OWNED BY, and the other options, change the
    // script's sequence.
    TParseContext here(this);
    NextSym();
    ReadIfExists(false);
    ReadObjName(nullptr, TDbObject::dboGenerator);
    TGnrData* gnr = Objs ? Objs->GetGenerator(QualifiedName(IdentSchName, IdentObjName)) : nullptr;
    if (gnr && ReadObjectRename(&Objs->Gnr, gnr)) {
      SkipStatement();
      return;
    }
    if (gnr) {
      here.GotoContext();
      ParseCreateSequence(gnr, false);
      // OWNER TO changes nothing the model keeps.
      if (IsWord("OWNER")) ReadOwnerTo(gnr);
    }
    SkipStatement();
    return;
  }
  if (IsWord("VIEW")) {
    ParseAlterView();
    return;
  }
  static constexpr std::string_view kOtherKinds[] = {
      "SCHEMA", "FUNCTION", "PROCEDURE", "ROUTINE", "AGGREGATE", "TYPE", "DOMAIN", "OPERATOR", "DATABASE",
      "TRUSTED", "PROCEDURAL", "LANGUAGE", "SEQUENCE", "VIEW", "INDEX", "MATERIALIZED", "ROLE", "EXTENSION",
      "TRIGGER", "RULE", "POLICY", "PUBLICATION", "SUBSCRIPTION", "SERVER", "STATISTICS", "TABLESPACE",
      "TEXT", "CONVERSION", "COLLATION", "EVENT", "LARGE", "SYSTEM",
  };
  bool known = Sy == syDefault || Sy == syUser || Sy == syGroup || Sy == syForeign;
  for (std::string_view w : kOtherKinds) known = known || IsWord(w);
  if (!known) ErrMsg("Unknown/Invalid ALTER statement.");
  SkipStatement();
}

void TPGSQLParser::ParseAlterView() {
  // ALTER VIEW v SET (option, ...) | RESET (option, ...) | ALTER [COLUMN] c
  // SET DEFAULT x | DROP DEFAULT change the script's view; the rest
  // (OWNER TO, RENAME ...) nothing the model keeps.
  MustBe("VIEW");
  NextSym();
  ReadIfExists(false);
  ReadObjName(nullptr, TDbObject::dboView);
  TViwData* viw = Objs ? Objs->GetView(QualifiedName(IdentSchName, IdentObjName)) : nullptr;
  if (ReadObjectRename(Objs ? &Objs->Viw : nullptr, viw)) {
  } else if (AtStorageOptionChange()) {
    const bool set = IsWord("SET");
    NextSym();
    const std::vector<std::string> options = ReadStorageOptions();
    if (viw) viw->Options = PgChangedOptions(viw->Options, options, set);
  } else if (IsWord("ALTER")) {
    NextSym();
    if (Sy == syColumn) NextSym();
    Check(syIdent);
    TFldData* fld = viw ? viw->Flds.FindObject(Ident) : nullptr;
    NextSym();
    const bool set = IsWord("SET");
    if (set || IsWord("DROP")) NextSym();
    if (Sy == syDefault) {
      if (set) {
        const std::string def = ReadDefaultText(viw);
        if (fld) fld->SetDefValue(NormalizePGColumnDefault(def, *fld));
      } else {
        NextSym();
        if (fld) fld->SetDefValue("");
      }
    }
  } else if (IsWord("OWNER") && viw) {
    ReadOwnerTo(viw);
  }
  SkipStatement();
}

void TPGSQLParser::NotePassedOver(const std::string& aKind, const std::string& aName) {
  auto kind =
      std::find_if(fPassedOver.begin(), fPassedOver.end(), [&](const TPassedOver& p) { return p.Kind == aKind; });
  if (kind == fPassedOver.end())
    kind = fPassedOver.insert(fPassedOver.end(),
                              TPassedOver{aKind, {}, {}, ScriptFileName(), Line, std::max(ChPos - 1, 1)});
  // A schema of thousands of tables is named by its first few.
  constexpr std::size_t kNamed = 10;
  if (!aName.empty() && kind->Seen.insert(aName).second && kind->Names.size() < kNamed) kind->Names.push_back(aName);
}

void TPGSQLParser::WarnPassedOver() {
  for (const TPassedOver& p : fPassedOver) {
    std::string names;
    for (const std::string& name : p.Names) names += (names.empty() ? " " : ", ") + name;
    const std::size_t more = p.Seen.size() - p.Names.size();
    if (more > 0) names += " and " + std::to_string(more) + " more";
    fMsgMngr->AddScriptMsg("Not compared: " + p.Kind + names + " passed over", p.FileName, p.Col, p.Line,
                           TMsgType::mt_Wrn);
  }
  fPassedOver.clear();
}

void TPGSQLParser::ReadOwnerTo(TDbObj* aObj) {
  if (!IsWord("OWNER")) return;
  // The owner of a relation, routine, type or domain is given back to the
  // object an update makes; the others' owners are not compared.
  const bool kept = ObjIs<TTblData>(aObj) || ObjIs<TViwData>(aObj) || ObjIs<TGnrData>(aObj) ||
                    ObjIs<TPrcData>(aObj) || ObjIs<TDmnData>(aObj);
  if (aObj && !kept)
    NotePassedOver("OWNER TO of", aObj->Schema().empty() ? aObj->ObjName() : aObj->Schema() + "." + aObj->ObjName());
  NextCheck(syTo);
  NextSym();
  // CURRENT_USER and SESSION_USER are reserved words, not names.
  if (Sy != syCurrentUser && Sy != sySessionUser && Sy != syCurrentRole) {
    Check(syIdent);
    if (aObj) aObj->SetOwnUser(Ident);
  }
  NextSym();
}

void TPGSQLParser::RemoveFromModel(TCustomObjs::TObjList& aList, TDbObj* aObj) {
  const int index = aObj ? aList.IndexOfObject(aObj) : -1;
  if (index < 0 || !Objs) return;
  // A constraint of the statement still waiting for its name waits no more.
  std::erase_if(fUnnamed, [aObj](const TCtrData* aCtr) { return aCtr == aObj; });
  Objs->RemoveDepend(aObj);
  aList.Delete(index);
}

void TPGSQLParser::DropTable(TTblData* aTable) {
  const std::string schema = aTable->Schema(), name = aTable->ObjName();
  // Its keys, checks, indexes, triggers and rules go with it, as do the
  // foreign keys that refer to it (CASCADE) and the sequences its columns own.
  const std::string ownedBy = PGQuoteIdent(schema) + "." + PGQuoteIdent(name) + ".";
  for (TDbObj* obj : PGSelected(Objs->Ctr, [&](const TCtrData& c) {
         return (c.Schema() == schema && c.TblName() == name) ||
                (c.ctType() == TConstraintType::ctFKey && c.RefTblName() == name && c.RefSchema() == schema);
       }))
    RemoveFromModel(Objs->Ctr, obj);
  for (TDbObj* obj : PGSelected(Objs->Idx, [&](const TIdxData& i) { return i.Schema() == schema && i.TblName == name; }))
    RemoveFromModel(Objs->Idx, obj);
  for (TDbObj* obj : PGSelected(Objs->Trg, [&](const TTrgData& t) { return t.Schema() == schema && t.OwnName() == name; }))
    RemoveFromModel(Objs->Trg, obj);
  for (TDbObj* obj : PGSelected(Objs->Rul, [&](const TRulData& r) { return r.Schema() == schema && r.TblName == name; }))
    RemoveFromModel(Objs->Rul, obj);
  for (TDbObj* obj : PGSelected(Objs->Gnr, [&](const TGnrData& g) { return g.OwnedBy.starts_with(ownedBy); }))
    RemoveFromModel(Objs->Gnr, obj);
  RemoveFromModel(Objs->Tbl, aTable);
}

void TPGSQLParser::DropColumn(TTblData* aTable, const std::string& aColumn) {
  const int index = aTable->Flds.IndexOf(aColumn);
  if (index < 0) return;
  // The keys, checks and indexes over the column go with it.
  auto uses = [&](const TOwnedNamedList<TFldData>& aFlds) { return aFlds.IndexOf(aColumn) >= 0; };
  const std::string& schema = aTable->Schema();
  const std::string& name = aTable->ObjName();
  for (TDbObj* obj : PGSelected(Objs->Ctr, [&](const TCtrData& c) {
         return c.Schema() == schema && c.TblName() == name && uses(c.Flds);
       }))
    RemoveFromModel(Objs->Ctr, obj);
  for (TDbObj* obj : PGSelected(Objs->Idx, [&](const TIdxData& i) {
         return i.Schema() == schema && i.TblName == name && uses(i.Flds);
       }))
    RemoveFromModel(Objs->Idx, obj);
  Objs->RemoveDepend(aTable->Flds.Objects(index));
  aTable->Flds.Delete(index);
  for (int i = index; i < aTable->Flds.Count(); ++i) aTable->Flds.Objects(i)->Position = i;
}

void TPGSQLParser::DropNamedObjects(std::string_view aKind) {
  // DROP kind [IF EXISTS] name [, name ...] [CASCADE | RESTRICT]: each
  // object the script made goes from the model, so that a script that
  // migrates a schema reads as the schema it leaves.
  NextSym();
  if (aKind == "INDEX" && IsWord("CONCURRENTLY")) NextSym();
  ReadIfExists(false);
  for (;;) {
    ReadObjName(nullptr, TDbObject::dboUnknown);
    const std::string schema = IdentSchName, name = IdentObjName, key = QualifiedName(schema, name);
    if (aKind == "TABLE") {
      if (TTblData* tbl = Objs->GetTable(key)) DropTable(tbl);
    } else if (aKind == "VIEW") {
      if (TViwData* viw = Objs->GetView(key)) {
        for (TDbObj* obj : PGSelected(Objs->Rul, [&](const TRulData& r) { return r.Schema() == schema && r.TblName == name; }))
          RemoveFromModel(Objs->Rul, obj);
        for (TDbObj* obj :
             PGSelected(Objs->Trg, [&](const TTrgData& t) { return t.Schema() == schema && t.OwnName() == name; }))
          RemoveFromModel(Objs->Trg, obj);
        RemoveFromModel(Objs->Viw, viw);
      }
    } else if (aKind == "INDEX") {
      // An index is filed under its table; its name is unique in its schema.
      for (TDbObj* obj : PGSelected(Objs->Idx, [&](const TIdxData& i) { return i.Schema() == schema && i.ObjName() == name; }))
        RemoveFromModel(Objs->Idx, obj);
    } else if (aKind == "SEQUENCE") {
      RemoveFromModel(Objs->Gnr, Objs->GetGenerator(key));
    } else if (aKind == "TYPE" || aKind == "DOMAIN") {
      RemoveFromModel(Objs->Dmn, Objs->GetDomain(key));
    } else {
      // FUNCTION, PROCEDURE, ROUTINE: by its argument types, or the one
      // routine of the name.
      TPrcData* prc = nullptr;
      if (Sy == syLParen) {
        TPrcData scratch(Objs);
        scratch.SetObjName(name);
        scratch.SetSchema(schema);
        ReadRoutineParams(&scratch, true);
        prc = Objs->GetProcedure(scratch.ObjKeyDef());
      } else {
        const std::vector<TDbObj*> named =
            PGSelected(Objs->Prc, [&](const TPrcData& p) { return p.Schema() == schema && p.ObjName() == name; });
        if (named.size() == 1) prc = ObjAs<TPrcData>(named.front());
      }
      RemoveFromModel(Objs->Prc, prc);
    }
    if (Sy != syComma) break;
    NextSym();
  }
}

void TPGSQLParser::ParseDrop() {
  MustBe("DROP");
  NextSym();
  if (Objs && (Sy == syTable || IsWord("VIEW") || IsWord("INDEX") || IsWord("SEQUENCE") || IsWord("TYPE") ||
               IsWord("DOMAIN") || IsWord("FUNCTION") || IsWord("PROCEDURE") || IsWord("ROUTINE"))) {
    DropNamedObjects(Sy == syTable ? "TABLE" : UpperCase(Ident));
    SkipStatement();
    return;
  }
  if (Sy == syTable || Sy == syUser || Sy == syGroup || Sy == syCast) {
    NextSym();
  } else if (Sy == syForeign) {
    NextSym();
    if (IsWord("DATA")) {
      NextSym();
      MustBe("WRAPPER");
      NextSym();
    } else if (Sy == syTable) {
      NextSym();
    } else {
      ErrMsg("Unknown DROP-statement (FOREIGN...).");
      NextSym();
    }
  } else if (IsWord("ACCESS") || IsWord("EVENT") || IsWord("PROCEDURAL") || IsWord("MATERIALIZED") ||
             IsWord("OWNED")) {
    const char* second = IsWord("ACCESS")         ? "METHOD"
                         : IsWord("EVENT")        ? "TRIGGER"
                         : IsWord("PROCEDURAL")   ? "LANGUAGE"
                         : IsWord("MATERIALIZED") ? "VIEW"
                                                  : "BY";
    NextSym();
    MustBe(second);
    NextSym();
  } else if (IsWord("TEXT")) {
    NextSym();
    MustBe("SEARCH");
    NextSym();
    if (!(IsWord("DICTIONARY") || IsWord("CONFIGURATION") || IsWord("PARSER") || IsWord("TEMPLATE")))
      ErrMsg("Must be: CONFIGURATION / DICTIONARY / PARSER / TEMPLATE");
    NextSym();
  } else if (Sy == syIdent) {
    static constexpr std::string_view kKinds[] = {
        "CONVERSION", "DATABASE", "COLLATION", "DOMAIN", "LANGUAGE", "SUBSCRIPTION", "TABLESPACE",
        "TRANSFORM", "EXTENSION", "INDEX", "PUBLICATION", "ROLE", "SCHEMA", "SEQUENCE", "SERVER",
        "STATISTICS", "TYPE", "VIEW", "AGGREGATE", "FUNCTION", "PROCEDURE", "ROUTINE", "OPERATOR",
        "POLICY", "RULE", "TRIGGER",
    };
    bool known = false;
    for (std::string_view w : kKinds) known = known || IsWord(w);
    if (!known) {
      ErrMsg("Unknown DROP-statement.");
      SkipStatement();
      return;
    }
    NextSym();
  } else {
    ErrMsg("Unknown DROP-statement.");
    SkipStatement();
    return;
  }
  // The rest (names, ON table, argument lists of routines, CASCADE) builds
  // nothing: the statement removes nothing from the model.
  SkipStatement();
}

void TPGSQLParser::ParseSet() {
  MustBe("SET");
  NextSym();
  // SET SESSION and SET LOCAL act as SET for what a script means.
  if (IsWord("SESSION") || IsWord("LOCAL")) NextSym();
  auto readValue = [this](const char* aError) {
    std::string value;
    if (Sy == syStringValue)
      value = "'" + ReplaceAll(StrVal, "'", "''") + "'";
    else if (Sy == syIdent)
      value = Ident;
    else
      ErrMsg(aError);
    return value;
  };
  if (IsWord("BLOBFILE")) {
    NextCheck(syStringValue);
    stType = TStatType::stSetBlobFile;
    stObjName = StrVal;
    fBlobFileSet = true;
    NextSym();
  } else if (IsWord("NAMES")) {
    NextSym();
    const std::string value = readValue("Unknown/Invalid SET NAMES-statement.");
    if (Objs) Objs->MySQLServerOptions().Names = value;
    NextSym();
    stType = TStatType::stSetNames;
    stObjName = value;
  } else if (IsWord("CHAR") || IsWord("CHARACTER")) {
    NextSym();
    MustBe("SET");
    NextSym();
    const std::string value = readValue("Unknown/Invalid SET CHARACTER SET-statement.");
    if (Objs) Objs->MySQLServerOptions().CharSet = value;
    NextSym();
    stType = TStatType::stCharSet;
    stObjName = value;
  } else if (IsWord("DEFAULT_WITH_OIDS")) {
    NextSym();
    if (Sy == syTo) NextSym(); else Accept(syEqual);
    if (Sy == syTrue) DefaultWithOids = true;
    else if (Sy == syFalse) DefaultWithOids = false;
    NextSym();
  } else if (IsWord("STANDARD_CONFORMING_STRINGS")) {
    // Off, the scanner reads a backslash in '...' as psql and the server
    // do: 'x\'' is one literal.
    NextSym();
    if (Sy == syTo) NextSym(); else Accept(syEqual);
    const std::string value = AnsiLowerCase(Sy == syStringValue ? StrVal : Sy == syIdent ? Ident : SymbolName(Sy));
    if (value == "off" || value == "false" || value == "0")
      fBackslashStrings = true;
    else if (value == "on" || value == "true" || value == "1" || value == "default")
      fBackslashStrings = false;
    SkipTo({syTerminator});
    stType = TStatType::stSet;
  } else if (IsWord("SEARCH_PATH")) {
    // "=" and TO both assign the path; names may be written as strings.
    NextSym();
    if (Sy == syTo) NextSym(); else Accept(syEqual);
    SearchPath.clear();
    while (Sy == syIdent || Sy == syStringValue) {
      const std::string schema = Sy == syIdent ? Ident : StrVal;
      if (!schema.empty()) SearchPath.push_back(schema);
      NextSym();
      if (Sy != syComma) break;
      NextSym();
    }
  } else {
    SkipTo({syTerminator});
    stType = TStatType::stSet;
  }
}

void TPGSQLParser::ParseBeginWork() {
  MustBe("BEGIN");
  NextSym();
  if (IsWord("WORK") || IsWord("TRANSACTION")) NextSym();
  SkipTo({syTerminator});
}

void TPGSQLParser::ParseCopy() {
  MustBe("COPY");
  NextSym();
  // COPY table [(columns)] FROM stdin: the data follows the statement.
  bool from = false;
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    if (Sy == syFrom) from = true;
    else if (from && IsWord("STDIN")) fCopyData = true;
    else if (Sy != syIdent) from = false;
    NextSym();
  }
}

}  // namespace qor
