// Stored procedures and functions (with Oracle member routines), and the
// PostgreSQL operators and operator classes with their items.
#include "model/kinds/qorComp_Prc.h"

#include <cctype>
#include <typeinfo>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"
#include "model/dialects/qorPGForms.h"

namespace qor {

namespace {

using enum TDatabaseType;

// ", \r\n"-joined items: every item followed by ",\r\n", the last one cut.
std::string CutLastSeparator(std::string s) {
  if (s.size() >= 3) s.resize(s.size() - 3);
  return s;
}

// A dollar quote that the body cannot end early: "$$" unless the body holds
// it (or ends in "$"), else "$body$", "$body1$", ...
std::string DollarTag(const std::string& aBody) {
  auto fits = [&](const std::string& tag) { return (aBody + tag).find(tag) == aBody.size(); };
  if (fits("$$")) return "$$";
  for (int n = 0;; ++n) {
    std::string tag = "$body" + (n ? IntToStr(n) : std::string()) + "$";
    if (fits(tag)) return tag;
  }
}

bool IsTransact(TDatabaseType aType) { return DialectTraits(aType).TransactSQL; }

bool IsOracleWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// An Oracle routine keeps its parameter list, RETURN clause and options in
// its body: the header is the text before the AS or IS that opens the
// declarations, outside parentheses, strings and comments; empty when the
// text has no such word.
std::string OracleRoutineHeader(std::string_view aBody) {
  int depth = 0;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view aEnd) {
    const std::size_t at = aBody.find(aEnd, i);
    i = at == std::string_view::npos ? aBody.size() : at + aEnd.size();
  };
  while (i < aBody.size()) {
    const char c = aBody[i];
    const char next = i + 1 < aBody.size() ? aBody[i + 1] : '\0';
    if (c == '\'' || c == '"') {
      ++i;
      skipPast(std::string_view(&c, 1));
    } else if (c == '-' && next == '-') {
      skipPast("\n");
    } else if (c == '/' && next == '*') {
      i += 2;
      skipPast("*/");
    } else if (IsOracleWordChar(c)) {
      const std::size_t start = i;
      while (i < aBody.size() && IsOracleWordChar(aBody[i])) ++i;
      const std::string_view word = aBody.substr(start, i - start);
      if (depth == 0 && (SameText(word, "AS") || SameText(word, "IS"))) return TrimRight(aBody.substr(0, start));
    } else {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      ++i;
    }
  }
  return {};
}

// PostgreSQL's SQL-standard routine body: BEGIN ATOMIC ... END or RETURN
// expression, written as it stands rather than as a string.
bool StandardBody(const std::string& aBody) {
  auto startsWord = [&](std::string_view aWord) {
    return aBody.size() > aWord.size() && SameText(std::string_view(aBody).substr(0, aWord.size()), aWord) &&
           std::isspace(static_cast<unsigned char>(aBody[aWord.size()])) != 0;
  };
  if (startsWord("RETURN")) return true;
  if (!startsWord("BEGIN")) return false;
  const std::string rest = UpperCase(TrimLeft(aBody.substr(5)));
  return rest.rfind("ATOMIC", 0) == 0 && (rest.size() == 6 || std::isspace(static_cast<unsigned char>(rest[6])) != 0);
}

}  // namespace

// ---- TPrcData ---------------------------------------------------------------

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocPrc) { SetObjType(TDbObject::dboProcedure); }

TPrcData::~TPrcData() = default;

void TPrcData::SetRestoreBody(bool aValue) {
  fRestoreBody = aValue;
  if (auto* ref = ObjAs<TPrcData>(RefObj())) ref->fRestoreBody = aValue;
}

bool TPrcData::HasReturnsTable() const {
  if (ReturnsTable) return true;
  return !Returns.Empty() && Returns[0] != nullptr && Returns[0]->FieldType == TDBFieldType::iftTable;
}

void TPrcData::ClearParams() {
  Params.Clear();
  Returns.Clear();
}

// ---- keys and texts ---------------------------------------------------------------

std::string TPrcData::ObjKeyDef() const {
  switch (DatabaseType()) {
    case dbPostgreSQL: {
      // OUT parameters are no part of a function's identity, nor the schema
      // first on the search path of a parameter's type.
      std::string types;
      for (int i = 0; i < Params.Count(); ++i) {
        if (Params[i] && Params[i]->InOut == TParamInOutType::ioOut) continue;
        if (!types.empty()) types += ", ";
        if (Params[i]) types += PGBareTypeName(LowerCase(Params[i]->FieldTypeDef()));
      }
      return (Schema().empty() ? std::string() : Schema() + ".") + ObjName() + "(" + types + ")";
    }
    // The procedures of a numbered group share a name.
    case dbMSSQL:
    case dbSybaseASE: return Number != 0 ? TDbObj::ObjKeyDef() + ";" + IntToStr(Number) : TDbObj::ObjKeyDef();
    // Routines of one name differ by their parameters' types.
    case dbDB2: return (Schema().empty() ? std::string() : Schema() + ".") + ObjName() + DB2Signature();
    default: return TDbObj::ObjKeyDef();
  }
}

namespace {

// A parameter's direction word as the dialect writes it.
std::string DirectionWord(TDatabaseType aType, const TFldData& aParam) {
  switch (aParam.InOut) {
    case TParamInOutType::ioIn: return aType == dbSybaseASA ? "In " : "IN ";
    case TParamInOutType::ioOut: return aType == dbSybaseASA ? "Out " : "OUT ";
    case TParamInOutType::ioInout: return aType == dbSybaseASA ? "InOut " : "INOUT ";
    case TParamInOutType::ioVariadic: return aType == dbPostgreSQL ? "VARIADIC " : "";
    default: return "";
  }
}

}  // namespace

std::string TPrcData::ParamDef(bool ReturnsDef) const {
  switch (DatabaseType()) {
    case dbSybaseASA: return ASAParamDef();
    case dbPostgreSQL:
    case dbMySQL: return PGMySQLParamDef(ReturnsDef);
    case dbMSSQL:
    case dbSybaseASE: return TransactParamDef();
    case dbDB2: return DB2ParamDef(ReturnsDef);
    default: return IBParamDef();
  }
}

bool TPrcData::SameParamTextsAs(const TPrcData& aOther) const {
  const TPrcData& o = aOther;
  if (typeid(*this) != typeid(TPrcData) || typeid(o) != typeid(TPrcData) || !RenderAlike(*this, o)) return false;
  if (Func != o.Func || ReturnsTable != o.ReturnsTable || RetSetOf != o.RetSetOf || ASADialect != o.ASADialect ||
      Language != o.Language || RetValue != o.RetValue)
    return false;
  auto sameList = [](const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
      const TFldData* x = a[i];
      const TFldData* y = b[i];
      if (!x || !y ? x != y : !x->SameTextsAs(*y)) return false;
    }
    return true;
  };
  return sameList(Params, o.Params) && sameList(Returns, o.Returns);
}

std::string TPrcData::ASAParamDef() const {
  if (ASADialect == TASASQLDialect::asaTransactSQL) return ASATransactParamDef();
  std::string items;
  for (auto& e : Params) {
    if (!e.Obj) continue;
    items += DirectionWord(dbSybaseASA, *e.Obj) + QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef();
    if (!e.Obj->DefValue().empty()) items += " DEFAULT " + e.Obj->DefValue();
    items += ",\r\n";
  }
  std::string s = "(" + CutLastSeparator(items) + ")\r\n";
  if (Returns.Empty() || !Returns[0]) return s;
  if (Func) return s + "RETURNS " + Returns[0]->FieldTypeDef() + "\r\n";
  std::string result;
  for (auto& e : Returns)
    if (e.Obj) result += QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef() + ",\r\n";
  return s + " Result(" + CutLastSeparator(result) + ")\r\n";
}

std::string TPrcData::ASATransactParamDef() const {
  // The "@" names are variables: never quoted.
  std::string items;
  for (auto& e : Params) {
    if (!e.Obj) continue;
    items += e.Obj->ObjName() + " " + e.Obj->FieldTypeDef();
    if (!e.Obj->DefValue().empty()) items += " = " + e.Obj->DefValue();
    if (e.Obj->InOut == TParamInOutType::ioOut || e.Obj->InOut == TParamInOutType::ioInout) items += " OUTPUT";
    items += ",\r\n";
  }
  items = CutLastSeparator(items);
  // A function's list stands in parentheses before its RETURNS; a
  // procedure's stands bare after the name.
  if (!Func) return (items.empty() ? std::string() : " " + items) + "\r\n";
  std::string s = "(" + items + ")\r\n";
  if (!Returns.Empty() && Returns[0]) s += "RETURNS " + Returns[0]->FieldTypeDef() + "\r\n";
  return s;
}

std::string TPrcData::PGMySQLParamDef(bool ReturnsDef) const {
  const TDatabaseType type = DatabaseType();
  std::string items;
  for (auto& e : Params) {
    if (!e.Obj) continue;
    items += DirectionWord(type, *e.Obj);
    if (!e.Obj->ObjName().empty()) items += QuoteIdent(e.Obj->ObjName()) + " ";
    // MySQL's own type text keeps what the generic one has no words for (UNSIGNED).
    items += type == dbMySQL ? e.Obj->TypeDef() : e.Obj->FieldTypeDef();
    // A default belongs to the routine's header: the server refuses one in
    // the signature that names the routine (DROP FUNCTION f(integer DEFAULT 1)).
    if (type == dbPostgreSQL && ReturnsDef && !e.Obj->DefValue().empty()) items += " DEFAULT " + e.Obj->DefValue();
    items += ",\r\n";
  }
  std::string s = "(" + CutLastSeparator(items) + ")";
  if (!ReturnsDef) return s;
  if (type == dbMySQL) {
    if (!Returns.Empty() && Returns[0]) s += "\r\nRETURNS " + Returns[0]->TypeDef();
    return s;
  }
  if (ReturnsTable) {
    std::string columns;
    for (auto& e : Returns)
      if (e.Obj) columns += (columns.empty() ? "" : ", ") + QuoteIdent(e.Obj->ObjName()) + " " + e.Obj->FieldTypeDef();
    return s + "\r\nRETURNS TABLE(" + columns + ")";
  }
  std::string returned = RetValue;
  if (returned.empty() && !Returns.Empty() && Returns[0]) returned = Returns[0]->FieldTypeDef();
  // A routine without a result type (a procedure) has no RETURNS clause.
  if (!returned.empty()) s += "\r\nRETURNS " + std::string(RetSetOf ? "SETOF " : "") + returned;
  return s;
}

std::string TPrcData::TransactParamDef() const {
  const bool parens = Func || !Language.empty();
  std::string items;
  for (auto& e : Params)
    if (e.Obj) items += e.Obj->Def() + ",\r\n";
  std::string s = " " + std::string(parens ? "(" : "") + CutLastSeparator(items) + (parens ? ")" : "") + "\r\n";
  if (ReturnsTable)
    s += " RETURNS TABLE\r\n";
  else if (Returns.Count() == 1 && Returns[0])
    s += " RETURNS " + Returns[0]->Def() + "\r\n";
  return s;
}

std::string TPrcData::IBParamDef() const {
  // Written in place: each item followed by ",\r\n", the last one cut (as
  // CutLastSeparator does to the items from aFrom on).
  std::string s;
  auto cutLast = [&s](std::size_t aFrom) {
    if (s.size() - aFrom >= 3) s.resize(s.size() - 3);
  };
  if (!Params.Empty()) {
    s += '(';
    const std::size_t from = s.size();
    for (auto& e : Params)
      if (e.Obj) {
        s += e.Obj->Def();
        s += ",\r\n";
      }
    cutLast(from);
    s += ")\r\n";
  }
  if (!Returns.Empty()) {
    s += Func ? " RETURNS " : " RETURNS(";
    const std::size_t from = s.size();
    for (auto& e : Returns)
      if (e.Obj) {
        s += e.Obj->Def();
        if (e.Obj->FncDeterministic) s += " DETERMINISTIC";
        s += ",\r\n";
      }
    cutLast(from);
    if (!Func) s += ')';
    s += "\r\n";
  }
  return s;
}

std::string TPrcData::RoutineText(const std::string& aBody) const {
  std::string s = Func ? "FUNCTION " : "PROCEDURE ";
  switch (DatabaseType()) {
    case dbSybaseASA:
      if (ASADialect == TASASQLDialect::asaTransactSQL) return s + ObjFullName() + ParamDef(true) + "AS\r\n" + aBody;
      return s + ObjFullName() + ParamDef(true) + aBody;
    case dbMySQL: {
      s += ObjFullName() + ParamDef(true) + "\r\n";
      if (!Description().empty()) s += "     COMMENT " + SQLQuotedStr(Description(), dbMySQL) + "\r\n";
      static const std::pair<TMySQLProcOptions, const char*> kOptions[] = {
          {TMySQLProcOptions::mpLanguageSql, "     LANGUAGE SQL"},
          {TMySQLProcOptions::mpDeterministic, "     DETERMINISTIC"},
          {TMySQLProcOptions::mpNotDeterministic, "     NOT DETERMINISTIC"},
          {TMySQLProcOptions::mpNoSql, "     NO SQL"},
          {TMySQLProcOptions::mpReadsSqlData, "     READS SQL DATA"},
          {TMySQLProcOptions::mpModifiesSqlData, "     MODIFIES SQL DATA"},
          {TMySQLProcOptions::mpSqlSecurityDefiner, "     SQL SECURITY DEFINER"},
          {TMySQLProcOptions::mpSqlSecurityInvoker, "     SQL SECURITY INVOKER"}};
      for (const auto& [option, text] : kOptions)
        if (MySqlOptions.Contains(option)) s += std::string(text) + "\r\n";
      return s + aBody;
    }
    case dbMSSQL:
    case dbSybaseASE: {
      s += ObjFullName() + (Number != 0 ? ";" + IntToStr(Number) : std::string()) + ParamDef(true);
      if (!Language.empty()) {
        if (ModifiesSqlData) s += "  modifies sql data\r\n";
        if (ProcStrict) s += "  returns null on null input\r\n";
        if (DynamicResultSets > 0) s += "  dynamic result sets " + IntToStr(DynamicResultSets) + "\r\n";
        if (Deterministic) s += "  deterministic\r\n";
        if (Exportable) s += "  exportable\r\n";
        return s + "  language " + Language + "\r\n  parameter style " + ParameterStyle + "\r\n  external name " +
               QuotedStr(ExternalName);
      }
      if (!ProcOption.empty()) s += " WITH " + ProcOption + "\r\n";
      // A stored body carries its own AS; the empty body needs one.
      return s + (aBody == EmptyBody() ? " AS " + Trim(aBody) : " " + aBody);
    }
    case dbOracle: return s + StoredIdent(ObjName()) + "\r\n" + aBody;
    case dbDB2: return DB2RoutineText(aBody);
    case dbPostgreSQL: {
      s += (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") + QuoteIdent(ObjName()) + ParamDef(true);
      // An SQL-standard body is no string: it follows every option.
      const bool standard = StandardBody(aBody);
      if (!standard && !aBody.empty()) {
        const std::string tag = DollarTag(aBody);
        s += "\r\nAS " + tag + aBody + tag;
      } else if (!standard) {
        s += "\r\nAS " + SQLQuotedStr(ObjFile, dbPostgreSQL) + ", " + SQLQuotedStr(LinkSymbol, dbPostgreSQL);
      }
      // The empty body is PL/pgSQL whatever the routine's own language: an
      // SQL body must return a value of the right type, PL/pgSQL needs none.
      if (aBody == EmptyBody())
        s += "\r\nLANGUAGE 'plpgsql'";
      else if (!Language.empty())
        s += "\r\nLANGUAGE " + QuotedStr(Language);
      if (!Volatile.empty()) s += " " + Volatile;
      if (ProcStrict) s += " STRICT";
      if (!ProcOption.empty()) s += " " + ProcOption;
      return standard ? s + "\r\n" + aBody : s;
    }
    default: return s + QuoteIdent(ObjName()) + ParamDef(true) + " AS\r\n" + aBody;
  }
}

std::string TPrcData::DefWith(const std::string& aBody) const {
  switch (DatabaseType()) {
    case dbMySQL: return MySQLContext.CreateWords(*this) + " " + RoutineText(aBody);
    case dbInterBase:
    case dbSybaseASA:
    case dbPostgreSQL:
    case dbDB2: return "CREATE " + RoutineText(aBody);
    case dbMSSQL:
    case dbSybaseASE: return (!aBody.empty() || !Language.empty()) ? "CREATE " + RoutineText(aBody) : Text();
    case dbOracle: return "CREATE OR REPLACE " + RoutineText(aBody);
    default: return {};
  }
}

std::string TPrcData::Def() const { return DefWith(Body()); }

bool TPrcData::PGStandardBody() const { return DatabaseType() == dbPostgreSQL && StandardBody(Body()); }

std::string TPrcData::AlterDef() const {
  switch (DatabaseType()) {
    case dbInterBase:
    case dbSybaseASA:
    case dbMySQL: return "ALTER " + RoutineText(Body());
    case dbMSSQL:
    case dbSybaseASE:
      // A body that holds the whole stored statement is altered by its own text.
      if (UpperCase(Body().substr(0, 6)) == "CREATE") return "ALTER" + Body().substr(6);
      return "ALTER " + RoutineText(Body());
    // The signature stays (the passes drop and create a routine whose
    // parameters change): OR REPLACE keeps the grants and the dependent
    // objects.
    case dbOracle:
    case dbDB2: return "CREATE OR REPLACE " + RoutineText(Body());
    case dbPostgreSQL:
      if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
      return "CREATE OR REPLACE " + RoutineText(Body());
    default: return {};
  }
}

std::string TPrcData::DropDef() const {
  if (CompExclude) return {};
  const TDatabaseType type = DatabaseType();
  std::string s = Func ? "DROP FUNCTION " : "DROP PROCEDURE ";
  if (type == dbMySQL) s += " IF EXISTS ";
  // A qualifier is written only when there is one.
  auto prefix = [this](const std::string& q) { return q.empty() ? std::string() : QuoteIdent(q) + "."; };
  switch (type) {
    case dbSybaseASA: return s + prefix(OwnUser()) + QuoteIdent(ObjName());
    case dbPostgreSQL: return s + prefix(Schema()) + QuoteIdent(ObjName()) + ParamDef(false);
    case dbOracle:
    case dbMSSQL: return s + prefix(Schema()) + QuoteIdent(ObjName());
    // The types tell one routine of the name from the others.
    case dbDB2: return s + prefix(Schema()) + QuoteIdent(ObjName()) + DB2Signature();
    default: return s + QuoteIdent(ObjName());
  }
}

std::string TPrcData::EmptyBody() const {
  const TDatabaseType type = DatabaseType();
  if (IsTransact(type)) {
    if (ReturnsTable) return "Return (select 0 as Result)";
    if (Returns.Count() == 1 && Returns[0]) {
      if (Returns[0]->FieldType == TDBFieldType::iftTable) return "begin Return end";
      if (Returns[0]->FieldType == TDBFieldType::iftUniqueIdent) return "begin Return Null end";
    }
    return "begin Return 0 end";
  }
  if (type == dbSybaseASA) return " begin Return end";
  // A MySQL function must return: one without RETURN is refused.
  if (type == dbMySQL) return Func ? " RETURN NULL" : " BEGIN END";
  if (type == dbPostgreSQL) return PGEmptyBody();
  // PL/SQL knows no EXIT outside a loop: an empty procedure does nothing.
  // The header stays, since the server refuses a function without its
  // RETURN clause and callers compile against the parameters.
  if (type == dbOracle) {
    const std::string header = OracleRoutineHeader(Body());
    return (header.empty() ? std::string() : header + " ") + "AS\r\n" +
           (Func ? "BEGIN RETURN NULL; END;" : "BEGIN NULL; END;");
  }
  return Func ? " BEGIN RETURN NULL; END" : Returns.Empty() ? " BEGIN EXIT; END" : " BEGIN SUSPEND; END";
}

// PL/pgSQL refuses RETURN with a value in a procedure, in a function of
// void, of a set or with OUT parameters, and RETURN NULL is the one value
// that fits every other result type (a trigger function's included).
std::string TPrcData::PGEmptyBody() const {
  std::string returned = RetValue;
  if (returned.empty() && !Returns.Empty() && Returns[0]) returned = Returns[0]->FieldTypeDef();
  if (!Func || SameText(returned, "void") || SameText(returned, "event_trigger")) return " BEGIN END ";
  bool out = RetSetOf || ReturnsTable;
  for (auto& e : Params)
    if (e.Obj && (e.Obj->InOut == TParamInOutType::ioOut || e.Obj->InOut == TParamInOutType::ioInout)) out = true;
  return out ? " BEGIN RETURN; END " : " BEGIN RETURN NULL; END ";
}

// A routine written in C or built in calls nothing: its link stays as it is.
bool TPrcData::HasBodyText() const {
  return DatabaseType() != dbPostgreSQL || !(SameText(Language, "c") || SameText(Language, "internal"));
}

std::string TPrcData::EmptyDef() const {
  if (CompExclude) return {};
  const TDatabaseType type = DatabaseType();
  if (type == dbPostgreSQL) return DefWith(EmptyBody());
  const std::string eb = EmptyBody();
  if (type == dbOracle) return DefWith(eb);
  const std::string asaName = (OwnUser().empty() ? std::string() : QuoteIdent(OwnUser()) + ".") + QuoteIdent(ObjName());
  if (Func) {
    if (IsTransact(type)) return "CREATE FUNCTION " + ObjFullName() + ParamDef(true) + "as\r\n" + eb;
    if (type == dbSybaseASA) {
      // With a result the parameter list already ends in its RETURNS clause.
      if (Returns.Empty()) return "CREATE FUNCTION " + asaName + ParamDef(true) + "returns integer as\r\n" + eb;
      return "CREATE FUNCTION " + asaName + ParamDef(true) + "as\r\n" + eb;
    }
    if (type == dbMySQL) return "CREATE FUNCTION " + ObjFullName() + ParamDef(true) + "\r\n" + eb;
    return "CREATE FUNCTION " + QuoteIdent(ObjName()) + ParamDef(true) + " AS\r\n" + eb;
  }
  std::string s = type == dbOracle ? "CREATE OR REPLACE PROCEDURE " : "CREATE PROCEDURE ";
  if (type == dbSybaseASA) return s + asaName + ParamDef(true) + "as\r\n" + eb;
  if (type == dbMySQL) return s + ObjFullName() + ParamDef(true) + "\r\n" + eb;
  return s + ObjFullName() + ParamDef(true) + " AS\r\n" + eb;
}

std::string TPrcData::AlterEmptyDef() const {
  if (DatabaseType() == dbPostgreSQL) return "CREATE OR REPLACE " + RoutineText(EmptyBody());
  return std::string(Func ? "ALTER FUNCTION " : "ALTER PROCEDURE ") + ObjFullName() + ParamDef(true) + " AS\r\n" +
         EmptyBody();
}

// ---- dependency order -------------------------------------------------------------

void TPrcData::AddAlterStatement(TDbOperation aOperation) const {
  TCustomSQLExec* exec = SQLExec();
  if (!exec) return;
  if (DatabaseType() == dbMySQL) {
    exec->Add(DropDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, TDbOperation::odbDrop);
    exec->Add(Def(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, aOperation);
    return;
  }
  exec->Add(AlterDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, aOperation);
}

void TPrcData::AssignEmptyBody(bool GenSQL) {
  if (!ObjCreated() || Body() == EmptyBody() || !HasBodyText()) return;
  if (DialectTraits(DatabaseType()).RoutinesWhole) return;
  SetBody(EmptyBody());
  // An empty routine uses nothing.
  for (auto& entry : UseOf()) entry.Obj->Active = false;
  if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr) {
    auto* mine = ObjAs<TPrcData>(RefObj());
    if (!mine) mine = master->Prc.FindObject(ObjKeyDef());
    if (mine) mine->SetRestoreBody(true);
  }
  if (GenSQL) {
    AddAlterStatement(TDbOperation::odbEmpty);
    SetCurrentDefinition(Def());
  }
}

void TPrcData::DoBeforeCreate() {
  if (fInBeforeCreate) return;
  TDbObj::DoBeforeCreate();
  if (DatabaseType() == dbDB2) DB2SetSchemaAndPath();
  TDependGuard guard(fInBeforeCreate);
  for (int i = 0; i < UseOf().Count(); ++i) {
    auto* viw = ObjAs<TViwData>(UseOf()[i]->Obj.get());
    if (!viw) continue;
    if (!viw->ObjCreated()) {
      if (TCustomSQLExec* exec = SQLExec())
        exec->AddComment(GenComment("Create view: " + viw->ObjName() + " for procedure: " + ObjName()));
      viw->CreateDependDef();
    }
    ReCreateChangedView(*viw, *this, "procedure");
  }
}

void TPrcData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  TDbObj::DoBeforeDrop();
  TDependGuard guard(fInBeforeDrop);
  // Computed columns that call the routine go before it.
  auto* model = AsObjs(Objs());
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDependObj* link = UseIn()[i];
    TDbObj* obj = link->Obj.get();
    if (!obj) continue;
    if (link->Active && ObjAs<TFldData>(obj) && !obj->Body().empty()) {
      obj->DropDependDef();
      link->Active = false;
    }
    if (link->Active && ObjAs<TTblData>(obj) && !link->ObjField().empty() && model) {
      TFldData* fld = model->GetTableField(obj->ObjName(), link->ObjField());
      if (fld && fld->Computed()) {
        fld->DropDependDef();
        link->Active = false;
      }
    }
  }
}

std::string TMemberPrcData::Def() const {
  std::string s = "   " + ProcDirective.Def() + "MEMBER " + (Func ? "FUNCTION " : "PROCEDURE ") + ObjName() + Params;
  if (Func && !Returns.Empty() && Returns[0]) s += " RETURN " + Returns[0]->Def();
  return s;
}

// ---- operators --------------------------------------------------------------

TOprData::TOprData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocOpr) { SetObjType(TDbObject::dboOperator); }

TOpcData::TOpcData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocOpc) { SetObjType(TDbObject::dboOperatorClass); }

TOpcData::~TOpcData() = default;

}  // namespace qor
