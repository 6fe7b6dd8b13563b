// The whole-database DDL script of a model, its per-object files, the
// database object and the splitting of InterBase/Firebird database strings.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "model/base/qorCodec.h"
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
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

using enum TDatabaseType;

// A name inside a comment of the script; "*/" in it cannot end the comment.

// The kind word that begins an object's file name.
std::string KindWord(const TDbObj* aObj) {
  if (ObjIs<TPrcData>(aObj)) return "procedure";
  if (ObjIs<TViwData>(aObj)) return "view";
  if (ObjIs<TTrgData>(aObj)) return "trigger";
  if (ObjIs<TTblData>(aObj)) return "table";
  if (ObjIs<TIdxData>(aObj)) return "index";
  if (ObjIs<TEvtData>(aObj)) return "event";
  if (ObjIs<TDmnData>(aObj)) return "domain";
  if (ObjIs<TRolData>(aObj)) return "role";
  if (ObjIs<TGntData>(aObj)) return "grant";
  if (ObjIs<TUdfData>(aObj)) return "udf";
  if (ObjIs<TExcData>(aObj)) return "exception";
  if (ObjIs<TCtrData>(aObj)) return "constraint";
  if (ObjIs<TGnrData>(aObj)) return "generator";
  if (ObjIs<TCltData>(aObj)) return "collation";
  if (ObjIs<TRulData>(aObj)) return "rule";
  if (ObjIs<TDefData>(aObj)) return "default";
  return {};
}

// An object name as one component of a file name: a path separator or a
// control character in it could lead out of the folder or fail to open, so
// each becomes "_". With the separators gone a name cannot climb out of the
// folder ("procedure_.._body.sql" is an ordinary name).
std::string SafeFileNamePart(const std::string& aName) {
  std::string s = aName;
  for (char& c : s)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
  return s;
}

// The file's bytes: UTF-16 little-endian code units without a byte-order mark.
std::string Utf16LEWithoutMark(const std::string& aText) {
  std::string bytes = EncodeText(aText, TqorEncode::encUnicode);
  return bytes.size() >= 2 ? bytes.substr(2) : std::string();
}

// Creates or overwrites the file; a failure is raised with the file's name.
void WriteObjectFile(const std::string& aFileName, const std::string& aText) {
  const std::string bytes = Utf16LEWithoutMark(aText);
  FILE* f = std::fopen(aFileName.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int error = errno;
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) throw std::runtime_error("Cannot write " + aFileName + ": " + std::strerror(error));
}

// The InterBase/Firebird versions whose description mode a DDL script
// replaces by COMMENT ON (the others by DESCRIBE), so that the script never
// updates the system tables.
bool Firebird2x(TIBSQLServerVersionType aVersion) {
  using enum TIBSQLServerVersionType;
  return aVersion == st_Firebird_20 || aVersion == st_Firebird_21 || aVersion == st_Firebird_25;
}

// Sets the description mode for the span of a script run and puts the
// remembered one back whatever happens.
class TDescriptionModeScope {
 public:
  explicit TDescriptionModeScope(TIBCompareOptions& aOptions)
      : fOptions(aOptions), fSaved(aOptions.UpdateDescriptionMode) {}
  ~TDescriptionModeScope() { fOptions.UpdateDescriptionMode = fSaved; }
  TDescriptionModeScope(const TDescriptionModeScope&) = delete;
  TDescriptionModeScope& operator=(const TDescriptionModeScope&) = delete;
  TUpdateDescriptionType Saved() const { return fSaved; }

 private:
  TIBCompareOptions& fOptions;
  TUpdateDescriptionType fSaved;
};

}  // namespace

// ---- the run -------------------------------------------------------------------------

void TObjs::ExtractMetadata() {
  TIBCompareOptions& ibCompare = IBServerOptions().IBCompareOptions();
  TDescriptionModeScope modeScope(ibCompare);
  // The description mode is an option of InterBase/Firebird's alone: a
  // script writes no system tables, and takes the statement its server
  // version has instead.
  if (DatabaseType() == dbInterBase && modeScope.Saved() == TUpdateDescriptionType::udSysTables)
    ibCompare.UpdateDescriptionMode = Firebird2x(IBServerOptions().SQLServerVersion)
                                          ? TUpdateDescriptionType::udComment
                                          : TUpdateDescriptionType::udDescribe;
  struct TSettingsReset {
    TObjs& Model;
    ~TSettingsReset() { Model.MsQuotedIdent = Model.MsAnsiNulls = false; }
  } settingsReset{*this};

  MetaData.clear();
  const TDatabaseType type = DatabaseType();
  SetTermString(std::string(DialectTraits(type).Terminator));

  ExtractScriptHeader(MetaData);
  MetaData.emplace_back();
  ExtractSchemas();
  MetaData.emplace_back();
  ExtractFunctions();
  MetaData.emplace_back();
  ExtractCollations();
  MetaData.emplace_back();
  ExtractRulesAndDefaults();
  // Sequences come before the domains and tables whose defaults call them.
  ExtractGenerators();
  ExtractDomains();
  ExtractTables();
  ExtractSequenceOwners();
  ExtractBindings();
  ExtractIndexes();
  ExtractPackages();
  ExtractConstraints();
  ExtractExceptions();
  MetaData.emplace_back();
  MetaData.emplace_back();
  ExtractViews();
  ExtractProcedures();
  ExtractTriggers();
  ExtractPackageBodies();
  MetaData.emplace_back();
  ExtractEvents();
  ExtractRoles();
  MetaData.emplace_back();
  ExtractGrants();
  MetaData.emplace_back();
}

void TObjs::ExtractMetadata(std::vector<std::string>& aScript) {
  MetaData.clear();
  ExtractMetadata();
  aScript.insert(aScript.end(), MetaData.begin(), MetaData.end());
  MetaData.clear();
}

// ---- the head ------------------------------------------------------------------------

void TObjs::ExtractScriptHeader(std::vector<std::string>& aScript) {
  const std::string& db = ConnectionOptions().DatabaseName;
  const std::string& term = TermString();
  const bool connect = ScriptOptions().Connect;
  // Each dialect's head is a text of its own shape from the model's own
  // options and settings, a few lines each: they stay together here.
  switch (DatabaseType()) {
    case dbInterBase: {
      const TIBServerOptions& ib = IBServerOptions();
      const TIBDatabaseOptions& facts = ib.IBDatabaseOptions();
      if (ScriptOptions().DBCharSet && !ib.DBCharSetDef().empty()) aScript.push_back(ib.DBCharSetDef() + term + "\r\n");
      if (ScriptOptions().SQLDialect && (ib.SQLDialect == 2 || ib.SQLDialect == 3))
        aScript.push_back("SET SQL DIALECT " + IntToStr(ib.SQLDialect) + term + "\r\n");
      if (connect && !db.empty()) {
        const TConnectionOptions& conn = ConnectionOptions();
        std::string s = "CREATE DATABASE " + QuotedStr(db);
        // The password is never written: isql takes it from its -password
        // switch or ISC_PASSWORD.
        if (!conn.UserName.empty()) s += "\r\n USER " + QuotedStr(conn.UserName);
        if (facts.PageSize != 0) s += "\r\nPAGE_SIZE " + IntToStr(facts.PageSize);
        if (!ib.DBCharSet().empty()) s += "  DEFAULT CHARACTER SET " + ib.DBCharSet();
        aScript.push_back(s + term + "\r\n");
      }
      if (facts.ODSMajorVersion != 0)
        aScript.push_back(BlockComment("Server Version: " + facts.ServerVersion + ".  ODS Version: " +
                                       IntToStr(facts.ODSMajorVersion) + "." + IntToStr(facts.ODSMinorVersion) +
                                       ".") +
                          "\r\n");
      break;
    }
    case dbMSSQL:
      if (connect && !db.empty()) aScript.push_back("USE " + db + term + "\r\n");
      // The script starts from both settings off.
      MsQuotedIdent = true;
      MsAnsiNulls = true;
      AddMSSQLSetOptions(aScript, false, false);
      break;
    case dbMySQL:
      if (connect && !db.empty()) aScript.push_back("USE " + db + term + "\r\n");
      break;
    case dbOracle: {
      const TConnectionOptions& conn = ConnectionOptions();
      // The password itself is never written.
      if (connect && !conn.UserName.empty() && !conn.Password.empty())
        aScript.push_back(LineComment("CONNECT " + conn.UserName + "/*****@" + db + term) + "\r\n");
      break;
    }
    case dbPostgreSQL:
      if (!db.empty()) aScript.push_back(BlockComment("Database: " + db));
      break;
    case dbSybaseASE: {
      const TASEDatabaseOptions& facts = ASEServerOptions().ASEDatabaseOptions();
      if (!facts.ServerVersion.empty()) aScript.push_back(LineComment(facts.ServerVersion));
      if (!db.empty()) aScript.push_back(LineComment("Database: " + db));
      if (!facts.Db_Size.empty()) aScript.push_back(LineComment("Size    : " + facts.Db_Size));
      if (!facts.DbOwner.empty()) aScript.push_back(LineComment("Owner   : " + facts.DbOwner));
      if (!facts.DbCreated.empty()) aScript.push_back(LineComment("Created : " + facts.DbCreated));
      if (!facts.DbOptions.empty()) aScript.push_back(LineComment("Options : " + facts.DbOptions));
      if (!facts.ServerVersion.empty()) aScript.emplace_back();
      if (connect && !db.empty()) {
        aScript.push_back("use " + db + term + "\r\n");
        aScript.push_back("use master" + term + "\r\n");
        aScript.push_back("if exists( select 1 from master.dbo.sysdatabases where name = " + QuotedStr(db) +
                          ")\r\n  drop database " + db + term + "\r\n");
        aScript.push_back("create database " + db + term + "\r\n");
        aScript.push_back("use " + db + term + "\r\n");
        if (!facts.ASEDBOptions.Empty()) {
          for (std::size_t i = 0; i < EnumTraits<TASEDBOption>::Count; ++i) {
            const auto option = static_cast<TASEDBOption>(i);
            if (facts.ASEDBOptions.Contains(option))
              aScript.push_back("exec master.dbo.sp_dboption " + db + ", " +
                                QuotedStr(TASEDatabaseOptions::DBOptionStr(option)) + ", True" + term + "\r\n");
          }
          aScript.push_back("checkpoint" + term + "\r\n");
        }
      }
      break;
    }
    default: break;
  }
}

// ---- one object ------------------------------------------------------------------------

void TObjs::AddMSSQLSetOptions(bool aQuotedIdent, bool aAnsiNulls) {
  AddMSSQLSetOptions(MetaData, aQuotedIdent, aAnsiNulls);
}

void TObjs::AddMSSQLSetOptions(std::vector<std::string>& aList, bool aQuotedIdent, bool aAnsiNulls) {
  // Only MS SQL Server keeps these settings with each routine, trigger and
  // constraint, and reads its texts by them.
  if (DatabaseType() != dbMSSQL) return;
  if (aQuotedIdent != MsQuotedIdent) {
    aList.push_back(std::string("SET QUOTED_IDENTIFIER ") + (aQuotedIdent ? "ON" : "OFF") + TermString() + "\r\n");
    MsQuotedIdent = aQuotedIdent;
  }
  if (aAnsiNulls != MsAnsiNulls) {
    aList.push_back(std::string("SET ANSI_NULLS ") + (aAnsiNulls ? "ON" : "OFF") + TermString() + "\r\n");
    MsAnsiNulls = aAnsiNulls;
  }
}

std::string TObjs::PGOwnerDef(const TDbObj& aObj, const std::string& aOwner) {
  std::string word, signature;
  if (ObjIs<TSchData>(&aObj)) {
    if (aObj.ObjName() != "public") word = "ALTER SCHEMA";
  } else if (ObjIs<TTblData>(&aObj)) {
    word = "ALTER TABLE";
  } else if (auto* dmn = ObjAs<TDmnData>(&aObj)) {
    word = dmn->PGOptions && dmn->PGOptions->PGType ? "ALTER TYPE" : "ALTER DOMAIN";
  } else if (auto* prc = ObjAs<TPrcData>(&aObj)) {
    // The argument list names the routine; ALTER FUNCTION takes no RETURNS,
    // and a procedure is altered as one.
    word = prc->Func ? "ALTER FUNCTION" : "ALTER PROCEDURE";
    signature = prc->ParamDef(false);
  } else if (auto* opr = ObjAs<TOprData>(&aObj)) {
    word = "ALTER OPERATOR";
    signature = opr->ParamDef();
  } else if (auto* opc = ObjAs<TOpcData>(&aObj)) {
    word = "ALTER OPERATOR CLASS";
    signature = " USING " + opc->IdxMethod;
  } else if (ObjIs<TViwData>(&aObj)) {
    word = "ALTER VIEW";
  } else if (ObjIs<TGnrData>(&aObj)) {
    word = "ALTER SEQUENCE";
  }
  if (word.empty()) return {};
  return word + " " + aObj.ObjFullName() + signature + " OWNER TO " + aOwner;
}

void TObjs::AddOwnerDef(TDbObj* aObj, std::vector<std::string>& aList) {
  if (!aObj) return;
  // Only PostgreSQL's model keeps an owner apart from the schema, set by
  // ALTER ... OWNER TO once the object stands.
  if (DatabaseType() == dbPostgreSQL && !aObj->OwnUser().empty() && !ObjIs<TGnrData>(aObj)) {
    if (std::string def = PGOwnerDef(*aObj, aObj->OwnUser()); !def.empty()) {
      aList.push_back(def + TermString());
      aList.emplace_back();
    }
  }
  if (!aObj->Description().empty()) {
    aList.push_back(aObj->DescriptionDef() + TermString());
    aList.emplace_back();
  }
  auto described = [this, &aList](TOwnedNamedList<TFldData>& aFlds) {
    for (auto& entry : aFlds)
      if (entry.Obj && !entry.Obj->Description().empty()) AddOwnerDef(entry.Obj.get(), aList);
  };
  if (auto* tbl = ObjAs<TTblData>(aObj)) {
    described(tbl->Flds);
  } else if (auto* prc = ObjAs<TPrcData>(aObj)) {
    described(prc->Params);
    described(prc->Returns);
  }
}

void TObjs::SaveObjectFile(TDbObj* aObj) {
  if (MetadataSaveDir.empty() || !aObj) return;
  try {
    const std::string body = aObj->Def();
    std::string header;
    if (ObjIs<TPrcData>(aObj) || ObjIs<TTrgData>(aObj)) header = aObj->EmptyDef();
    const std::string name = aObj->ObjName().empty() ? aObj->ObjKeyDef() : aObj->ObjName();
    const std::string base = MetadataSaveDir + "/" + KindWord(aObj) + "_" + SafeFileNamePart(name) + "_";
    // Each file on its own: a header that fails does not keep the body back.
    const std::pair<const char*, const std::string*> files[] = {{"header.sql", &header}, {"body.sql", &body}};
    for (const auto& [suffix, text] : files) {
      if (text->empty()) continue;
      try {
        WriteObjectFile(base + suffix, *text);
      } catch (const std::exception& e) {
        LogNextLineProc(e.what());
      }
    }
  } catch (const std::exception& e) {
    LogNextLineProc(e.what());
  }
}

template <class TextOf>
void TObjs::ExtractList(TObjList& aList, bool aSetOptions, bool aBlankAfter, TextOf&& aText) {
  for (auto& entry : aList) {
    TDbObj* obj = entry.Obj.get();
    if (!obj) continue;
    SaveObjectFile(obj);
    if (aSetOptions) AddMSSQLSetOptions(obj->MsQuotedIdent, obj->MsAnsiNulls);
    // A MySQL view made in its own session character set: the SETs around it.
    const std::string text = aText(*obj);
    const std::optional<TMySQLModeApart> apart = MySQLModeApart(text);
    if (apart)
      for (const std::string& on : apart->On) MetaData.push_back(on + TermString());
    MetaData.push_back((apart ? apart->Create : text) + TermString());
    if (apart)
      for (const std::string& off : apart->Off) MetaData.push_back(off + TermString());
    if (aBlankAfter) MetaData.emplace_back();
    AddOwnerDef(obj, MetaData);
  }
}

// ---- the kinds ---------------------------------------------------------------------------

namespace {

std::string DefOf(TDbObj& aObj) { return aObj.Def(); }
std::string CreateDefOf(TDbObj& aObj) { return aObj.CreateDef(); }

}  // namespace

void TObjs::ExtractSchemas() {
  const TDatabaseType type = DatabaseType();
  for (auto& entry : Sch) {
    TDbObj* sch = entry.Obj.get();
    if (!sch) continue;
    SaveObjectFile(sch);
    // The schemas every database has are not created again.
    if (!IsBuiltInSchema(type, sch->ObjName(), sch->SysName())) {
      MetaData.push_back(sch->Def() + TermString());
      MetaData.emplace_back();
    }
    AddOwnerDef(sch, MetaData);
  }
  // PostgreSQL's extensions, in their schemas, before the types and tables
  // that use what they bring: no other dialect has extensions.
  if (type == dbPostgreSQL) ExtractList(Ext, false, true, DefOf);
}

void TObjs::ExtractFunctions() { ExtractList(Udf, false, true, DefOf); }
void TObjs::ExtractCollations() { ExtractList(Clt, true, false, CreateDefOf); }
// Where the dialect writes its rules, defaults and their bindings whole:
// the server binds by name, so each comes after what it names.
void TObjs::ExtractRulesAndDefaults() {
  if (!DialectTraits(DatabaseType()).WholeScriptBindsRules) return;
  ExtractList(Rul, false, true, DefOf);
  ExtractList(Def, false, true, DefOf);
}

void TObjs::ExtractBindings() {
  if (!DialectTraits(DatabaseType()).WholeScriptBindsRules) return;
  const std::vector<std::string> bindings = RuleAndDefaultBindings(*this);
  for (const std::string& binding : bindings) MetaData.push_back(binding + TermString());
  if (!bindings.empty()) MetaData.emplace_back();
}

void TObjs::ExtractDomains() { ExtractList(Dmn, true, true, DefOf); }
void TObjs::ExtractTables() {
  ExtractList(Tbl, true, true, DefOf);
  // PostgreSQL: a child's own defaults of the columns it inherits, once
  // every parent stands (no other dialect has table inheritance).
  if (DatabaseType() != dbPostgreSQL) return;
  for (const auto& entry : Tbl)
    if (const auto* tbl = ObjAs<TTblData>(entry.Obj.get()); tbl && tbl->HasRare())
      for (const auto& [column, value] : tbl->Rare().ChildDefaults) {
        MetaData.push_back(PGChildDefaultDef(*tbl, column, value) + TermString());
        MetaData.emplace_back();
      }
}
void TObjs::ExtractIndexes() {
  if (!DialectTraits(DatabaseType()).TableHoldsKeys) {
    ExtractList(Idx, true, false, DefOf);
    return;
  }
  // Only an index whose table the model lacks is not written with a table.
  for (auto& entry : Idx) {
    auto* idx = ObjAs<TIdxData>(entry.Obj.get());
    if (!idx || Tbl.Contains(idx->TblName)) continue;
    SaveObjectFile(idx);
    MetaData.push_back(idx->Def() + TermString());
    AddOwnerDef(idx, MetaData);
  }
}
void TObjs::ExtractExceptions() { ExtractList(Exc, true, true, DefOf); }
void TObjs::ExtractGenerators() {
  const std::size_t before = MetaData.size();
  if (!GnrRenderOf(DatabaseType()).ColumnOwned) {
    ExtractList(Gnr, true, false, DefOf);
  } else {
    // A sequence's owning column does not exist yet: its OWNED BY follows
    // the tables (ExtractSequenceOwners).
    ExtractList(Gnr, true, false, [](TDbObj& aObj) {
      auto* gnr = ObjAs<TGnrData>(&aObj);
      return gnr ? gnr->UnownedDef() : aObj.Def();
    });
  }
  if (MetaData.size() != before) MetaData.emplace_back();
}

void TObjs::ExtractSequenceOwners() {
  if (!GnrRenderOf(DatabaseType()).ColumnOwned) return;
  bool any = false;
  for (auto& entry : Gnr) {
    auto* gnr = ObjAs<TGnrData>(entry.Obj.get());
    if (!gnr || gnr->OwnedBy.empty()) continue;
    MetaData.push_back(gnr->OwnedByDef() + TermString());
    any = true;
  }
  if (any) MetaData.emplace_back();
}
void TObjs::ExtractViews() {
  ExtractList(Viw, true, true, DefOf);
  // PostgreSQL's rules, once the tables and views they act on exist (the
  // rules of MS SQL Server and Sybase ASE are bound values, written whole
  // with the defaults: ExtractRulesAndDefaults).
  if (DatabaseType() == dbPostgreSQL) ExtractList(Rul, false, true, DefOf);
}
void TObjs::ExtractEvents() { ExtractList(Evt, true, false, CreateDefOf); }
void TObjs::ExtractRoles() { ExtractList(Rol, true, false, CreateDefOf); }
void TObjs::ExtractGrants() { ExtractList(Gnt, false, false, CreateDefOf); }
void TObjs::ExtractProcedures() { ExtractBodies(Prc); }
void TObjs::ExtractTriggers() { ExtractBodies(Trg); }

void TObjs::ExtractBodies(TObjList& aList) {
  const TDialectTraits& dialect = DialectTraits(DatabaseType());
  const std::string bodyTerm = "\r\n" + std::string(dialect.BodyTerm);
  const bool oneSwitch = dialect.WholeScriptBodies == TScriptBodies::OneSwitch && !aList.Empty();
  if (oneSwitch) {
    if (!dialect.BodyTermOn.empty()) MetaData.push_back(std::string(dialect.BodyTermOn) + "\r\n");
    SetTermString(bodyTerm);
  }
  const bool eachSwitched = dialect.WholeScriptBodies == TScriptBodies::EachSwitched;
  for (auto& entry : aList) {
    TDbObj* obj = entry.Obj.get();
    if (!obj) continue;
    SaveObjectFile(obj);
    AddMSSQLSetOptions(obj->MsQuotedIdent, obj->MsAnsiNulls);
    if (eachSwitched) {
      // A body made under its own sql_mode is read under it by the client
      // too: the mode is set before the switch and restored after it.
      const std::string def = obj->Def();
      const std::optional<TMySQLModeApart> apart = MySQLModeApart(def);
      if (apart)
        for (const std::string& on : apart->On) MetaData.push_back(on + ";");
      const std::string& create = apart ? apart->Create : def;
      const std::string term = BodyTermFor(dialect, create);
      MetaData.push_back(term == dialect.BodyTerm ? std::string(dialect.BodyTermOn)
                                                  : std::string(dialect.BodyTermSwitch) + term);
      MetaData.push_back(create + "\r\n" + term);
      MetaData.emplace_back(dialect.BodyTermOff);
      if (apart)
        for (const std::string& off : apart->Off) MetaData.push_back(off + ";");
    } else {
      MetaData.push_back(obj->Def() + TermString());
    }
    MetaData.emplace_back();
    AddOwnerDef(obj, MetaData);
  }
  if (oneSwitch) {
    if (!dialect.BodyTermOff.empty()) MetaData.push_back(std::string(dialect.BodyTermOff) + "\r\n");
    SetTermString(";");
  }
}

// A Firebird package is written in two parts: its header here, where the
// tables and domains its declarations name exist, its body after the
// routines and triggers the body may call. Only the dialects with a body
// terminator have packages.
void TObjs::ExtractPackages() {
  const TDialectTraits& dialect = DialectTraits(DatabaseType());
  if (dialect.PackageBodiesLater) {
    WritePackageParts([](const TPkgData& aPkg) { return aPkg.HeaderDef(); });
    return;
  }
  if (dialect.WholeScriptBodies != TScriptBodies::OneSwitch) return;
  const std::string terminator = "\r\n" + std::string(dialect.BodyTerm);
  for (auto& entry : Pkg) {
    auto* pkg = entry.Obj.get();
    if (!pkg) continue;
    SaveObjectFile(pkg);
    MetaData.push_back(pkg->HeaderDef() + terminator);
    MetaData.emplace_back();
    // A package may have no body at all.
    if (!pkg->Body().empty()) {
      MetaData.push_back(pkg->BodyDef() + terminator);
      MetaData.emplace_back();
    }
    AddOwnerDef(pkg, MetaData);
  }
}

void TObjs::ExtractPackageBodies() {
  if (!DialectTraits(DatabaseType()).PackageBodiesLater) return;
  WritePackageParts([](const TPkgData& aPkg) { return aPkg.Body().empty() ? std::string() : aPkg.BodyDef(); });
}

void TObjs::WritePackageParts(const std::function<std::string(const TPkgData&)>& aPart) {
  if (Pkg.Empty()) return;
  const TDialectTraits& dialect = DialectTraits(DatabaseType());
  MetaData.push_back(std::string(dialect.BodyTermOn) + "\r\n");
  for (auto& entry : Pkg) {
    auto* pkg = entry.Obj.get();
    if (!pkg) continue;
    const std::string text = aPart(*pkg);
    if (text.empty()) continue;
    MetaData.push_back(text + "\r\n" + std::string(dialect.BodyTerm));
    MetaData.emplace_back();
  }
  MetaData.push_back(std::string(dialect.BodyTermOff) + "\r\n");
}

void TObjs::ExtractConstraints() {
  auto write = [this](TCtrData& ctr) {
    if (!ctr.ObjName().empty()) MetaData.push_back(BlockComment(ctr.ObjName()));
    if (!ctr.SysName().empty()) MetaData.push_back(BlockComment(ctr.SysName()));
    AddMSSQLSetOptions(ctr.MsQuotedIdent, ctr.MsAnsiNulls);
    MetaData.push_back(ctr.Def() + TermString());
    MetaData.emplace_back();
  };
  auto run = [&](auto&& aSelect) {
    for (auto& entry : Ctr)
      if (auto* ctr = entry.Obj.get()) aSelect(*ctr);
  };
  // MS SQL Server default constraints come first; their run files every
  // constraint's text.
  if (DialectTraits(DatabaseType()).DefaultConstraintsFirst)
    run([&](TCtrData& ctr) {
      SaveObjectFile(&ctr);
      if (ctr.ctType() == TConstraintType::ctDefault) write(ctr);
    });
  // The keys a table's CREATE TABLE holds are written there.
  const bool keysInTable = DialectTraits(DatabaseType()).TableHoldsKeys;
  auto inTable = [&](const TCtrData& aCtr) {
    return keysInTable && (aCtr.ctType() == TConstraintType::ctPKey || aCtr.ctType() == TConstraintType::ctUnique) &&
           Tbl.Contains(aCtr.TblName());
  };
  // A named NOT NULL (Oracle) is a constraint of its own, not a column's word.
  for (TConstraintType type : {TConstraintType::ctPKey, TConstraintType::ctUnique, TConstraintType::ctFKey,
                               TConstraintType::ctCheck, TConstraintType::ctNotNull})
    run([&](TCtrData& ctr) {
      if (ctr.ctType() != type || inTable(ctr)) return;
      SaveObjectFile(&ctr);
      write(ctr);
    });
}

// ---- the database object ------------------------------------------------------------------

TDataBaseObj::TDataBaseObj(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocDataBase) {
  SetObjType(TDbObject::dboDatabase);
}

std::string TDataBaseObj::GetCaption() const {
  return fConnectionOptions.DatabaseName.empty() ? std::string("Database") : fConnectionOptions.DatabaseName;
}

// Only an InterBase/Firebird database is a file that a script creates with
// its page size and character set; the other servers' databases stand.
std::string TDataBaseObj::Def() const {
  if (DatabaseType() != dbInterBase) return {};
  const TIBDatabaseOptions& facts = fIBServerOptions.IBDatabaseOptions();
  const std::string& charSet = fIBServerOptions.DBCharSet();
  std::string s;
  if (!charSet.empty()) s += "SET NAMES " + charSet + ";\r\n";
  if (fIBServerOptions.SQLDialect == 2 || fIBServerOptions.SQLDialect == 3)
    s += "SET SQL DIALECT " + IntToStr(fIBServerOptions.SQLDialect) + ";\r\n";
  if (!fConnectionOptions.DatabaseName.empty()) {
    // Names are literals: a quote in them is doubled. The password is never
    // shown nor written.
    s += "CREATE DATABASE " + QuotedStr(fConnectionOptions.DatabaseName) + "\r\nUSER " +
         QuotedStr(fConnectionOptions.UserName);
    if (facts.PageSize != 0) s += "\r\nPAGE_SIZE " + IntToStr(facts.PageSize);
    if (!charSet.empty()) s += "  DEFAULT CHARACTER SET " + charSet;
    s += ";\r\n";
  }
  if (!facts.ServerVersion.empty()) {
    std::string text = "Server: " + facts.ServerVersion + ".  ODS: " + IntToStr(facts.ODSMajorVersion) + "." +
                       IntToStr(facts.ODSMinorVersion) + ".";
    if (facts.ForcedWrites == 0)
      text += " Forced Writes: Disabled.";
    else if (facts.ForcedWrites == 1)
      text += " Forced Writes: Enabled. ";
    s += BlockComment(text);
  }
  return s;
}

// ---- database strings -----------------------------------------------------------------------

void SplitDatabaseName(const std::string& aDatabaseName, std::string& aServerName, std::string& aPath,
                       TQORProtocol& aProtocol) {
  aProtocol = TQORProtocol::ptLocal;
  aServerName.clear();
  aPath = aDatabaseName;
  std::size_t first = 0, last = aDatabaseName.size();
  while (first < last && static_cast<unsigned char>(aDatabaseName[first]) < 33) ++first;
  while (last > first && static_cast<unsigned char>(aDatabaseName[last - 1]) < 33) --last;
  const std::string s = aDatabaseName.substr(first, last - first);

  const std::size_t colon = s.find(':');
  const bool twoColons = colon != std::string::npos && s.find(':', colon + 1) != std::string::npos;
  // A lone colon after a host name (srv:/db/a.fdb, the usual form for a Unix
  // server) is TCP too; one letter before it is a drive, and a part that
  // reads as a path or an SPX address is not a host.
  bool hostColon = false;
  if (colon != std::string::npos && !twoColons && colon > 1) {
    const std::string host = s.substr(0, colon);
    hostColon = host.find_first_of("\\@") == std::string::npos && host[0] != '/' && host[0] != '.';
  }
  if (twoColons || hostColon) {
    aProtocol = TQORProtocol::ptTCP;
    aServerName = s.substr(0, colon);
    aPath = s.substr(colon + 1);
  } else if (s.find("\\\\") != std::string::npos) {
    aProtocol = TQORProtocol::ptNamedPipe;
    const std::string rest = s.substr(2);
    if (const std::size_t slash = rest.find('\\'); slash != std::string::npos) {
      aServerName = rest.substr(0, slash);
      aPath = rest.substr(slash + 1);
    } else {
      aPath = rest;
    }
  } else if (const std::size_t at = s.find('@'); at != std::string::npos) {
    aProtocol = TQORProtocol::ptSPX;
    aServerName = s.substr(0, at);
    aPath = s.substr(at + 1);
  }
}

}  // namespace qor
