// User-defined data types of every dialect (domains, user types, Oracle
// object types, PostgreSQL types) and PostgreSQL conversions.
#include "model/kinds/qorComp_Dmn.h"

#include "model/dialects/qorPGForms.h"

#include <algorithm>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Viw.h"

namespace qor {

// ---- TDmnData -------------------------------------------------------------------

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocDmn) {
  // The base type exists from construction on, so TypeDef and Def use fData without testing it.
  // OwnObj points back to this domain, which marks the field as belonging to a type.
  fData = std::make_unique<TFldData>(aObjs, nullptr);
  fData->OwnObj = this;
  SetObjType(TDbObject::dboDomain);
  PGOptions = std::make_unique<TPGTypeOptions>(this);
}

TDmnData::~TDmnData() = default;

// The dialect's renderer decides first; without one, the base type's text stands for the domain.
std::string TDmnData::TypeDef() const {
  if (const TDmnRender& render = DmnRenderOf(DatabaseType()); render.TypeDef) return render.TypeDef(*this);
  return fData->TypeDef();
}

std::string TDmnData::Def() const {
  if (const TDmnRender& render = DmnRenderOf(DatabaseType()); render.Def) return render.Def(*this);
  return "CREATE DOMAIN " + QuoteIdent(ObjName()) + " " + fData->Def();
}

std::string TDmnData::DropDef() const {
  if (const TDmnRender& render = DmnRenderOf(DatabaseType()); render.DropDef) return render.DropDef(*this);
  return TDbObj::DropDef();
}

// Dialects outside the list share an empty renderer, so each caller tests the function it wants
// and falls back to the generic text.
const TDmnRender& DmnRenderOf(TDatabaseType aType) {
  static constexpr TDmnRender kOtherDmnRender{};
  static const TDialectRenders<TDmnRender> kRenders(
      {&kIBDmnRender, &kASEDmnRender, &kOracleDmnRender, &kMSSQLDmnRender, &kPGDmnRender}, kOtherDmnRender);
  return kRenders[aType];
}

// A type with attributes added after it is made by two statements where
// the server runs one statement at a time: the ALTER TYPE is a statement
// of its own after the CREATE.
std::string TDmnData::CreateDef() const {
  std::string s = TDbObj::CreateDef();
  if (!DmnRenderOf(DatabaseType()).AttributesApart || Attribute.Empty() || s.empty()) return s;
  // Cuts the ADD ATTRIBUTE text and the five characters before it off the end. This relies on the
  // dialect's Def closing with exactly that separator and text; a change to either must be matched
  // here, or the CREATE is cut at the wrong place.
  s.resize(s.size() - AddAttributeDef().size() - 5);
  return s;
}

// The state is read before the inherited call, so the ALTER is added only by the call that
// actually creates the type. A later call, made for another dependent object, finds it created and
// adds nothing.
void TDmnData::CreateDependDef() {
  const bool made = ObjCreated();
  TDbObj::CreateDependDef();
  if (made || !ObjCreated() || !DmnRenderOf(DatabaseType()).AttributesApart || Attribute.Empty() || CompExclude)
    return;
  if (TCustomSQLExec* exec = SQLExec())
    exec->Add(AddAttributeDef(), TStatType::stStatement, ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
}

void TDmnData::DoBeforeCreate() {
  // The flag ends the recursion when types refer to each other in a circle: a nested call for the
  // same type returns at once.
  if (fInBeforeCreate) return;
  TDbObj::DoBeforeCreate();
  TDependGuard guard(fInBeforeCreate);
  for (int i = 0; i < UseOf().Count(); ++i) {
    TDependObj* link = UseOf()[i];
    auto* dmn = ObjAs<TDmnData>(link->Obj.get());
    if (!link->Active || !dmn) continue;
    dmn->CreateDependDef();
    // A used link is switched off so that no later pass follows it again.
    link->Active = false;
  }
  // PostgreSQL checks a domain's CHECK and default as it creates the domain:
  // the routines they call are created before it.
  if (DatabaseType() == TDatabaseType::dbPostgreSQL && fData) {
    for (const TPGCheck& check : PGChecks) PGCreateRoutinesCalledBy(*this, check.Expr);
    PGCreateRoutinesCalledBy(*this, fData->CheckDef());
    PGCreateRoutinesCalledBy(*this, fData->DefValue());
  }
}

void TDmnData::DoBeforeDrop() {
  if (fInBeforeDrop) return;
  TDbObj::DoBeforeDrop();
  TDependGuard guard(fInBeforeDrop);
  // Without an owning collection there is no target, and column links of tables are then skipped.
  auto* target = Objs() ? AsObjs(Objs()->ObjsTarget()) : nullptr;
  for (int i = 0; i < UseIn().Count(); ++i) {
    TDependObj* link = UseIn()[i];
    TDbObj* obj = link->Obj.get();
    if (!link->Active || !obj) continue;
    // Domains and views built on this type must go first, since the server won't drop a type still
    // in use.
    if (ObjAs<TDmnData>(obj) || ObjAs<TViwData>(obj)) {
      obj->DropDependDef();
      link->Active = false;
    } else if (ObjAs<TTblData>(obj)) {
      // Columns stay linked: the table passes still alter them.
      if (!link->ObjField().empty() && target)
        if (TFldData* fld = target->GetTableField(obj->ObjKeyDef(), link->ObjField())) fld->DoBeforeDrop();
    } else if (auto* fld = ObjAs<TFldData>(obj)) {
      fld->DoBeforeDrop();
    }
  }
}

// For a domain "price", both "price_check" and "price_check12" match, while "price_check_a"
// doesn't. The bare base name passes because the digit loop has nothing to look at.
bool TDmnData::IsGeneratedCheckName(const std::string& aName) const {
  const std::string base = ObjName() + "_check";
  if (aName.compare(0, base.size(), base) != 0) return false;
  for (std::size_t i = base.size(); i < aName.size(); ++i)
    if (aName[i] < '0' || aName[i] > '9') return false;
  return true;
}

void TDmnData::AddPGCheck(const std::string& aName, const std::string& aExpr) {
  // A name that was given but has the server's pattern also counts as generated, and so moves the
  // number of the next unnamed check.
  TPGCheck check{aName, aExpr, aName.empty() || IsGeneratedCheckName(aName)};
  if (aName.empty()) {
    // Counted before the new check is filed, so it doesn't count itself. With "price_check" and a
    // user's "positive" already there, the count is 1 and the next unnamed check becomes
    // "price_check1".
    const auto generated =
        std::count_if(PGChecks.begin(), PGChecks.end(), [](const TPGCheck& c) { return c.Generated; });
    check.Name = ObjName() + "_check" + (generated == 0 ? std::string() : std::to_string(generated));
  }
  PGChecks.push_back(std::move(check));
}

// ---- TPGTypeOptions --------------------------------------------------------------

std::string TPGTypeOptions::Def() const {
  // The first non-empty group decides the kind of type: range, then enum, then composite. Only
  // when all three are empty are the base type options below written.
  if (!RangeOptions.empty()) return " AS RANGE (" + Trim(RangeOptions) + ")";
  if (!EnumLabels.empty()) {
    std::string labels;
    // The labels are written in list order, which fixes the sort order of the enum's values on the
    // server.
    for (const std::string& label : EnumLabels)
      labels += (labels.empty() ? "" : ",\r\n  ") + SQLQuotedStr(label, TDatabaseType::dbPostgreSQL);
    return " AS ENUM (\r\n  " + labels + ")";
  }
  if (!Flds.Empty()) {
    std::string s = " AS (\r\n";
    for (int i = 0; i < Flds.Count(); ++i) {
      if (i > 0) s += ",\r\n";
      s += Flds[i]->Def();
    }
    return s + ")";
  }
  std::string options;
  // Each option brings its own comma and line break, so any of them can be missing without the
  // others having to know.
  auto option = [&options](const std::string& aText) { options += aText + ",\r\n"; };
  if (!Input.empty()) option("INPUT = " + Input);
  if (!Output.empty()) option("OUTPUT = " + Output);
  if (!Receive.empty()) option("RECEIVE = " + Receive);
  if (!Send.empty()) option("SEND = " + Send);
  if (!Analyze.empty()) option("ANALYZE = " + Analyze);
  // Zero is written as a length; only a negative value means that none was given.
  if (InternalLength >= 0) option("INTERNALLENGTH = " + IntToStr(InternalLength));
  if (ExternalLength >= 0) option("EXTERNALLENGTH = " + IntToStr(ExternalLength));
  if (PassedByValue) option("PASSEDBYVALUE");
  if (Alignment != TDBFieldType::iftUnknown) option("ALIGNMENT = " + LowerCase(FieldTypeName(Alignment)));
  if (!Storage.empty()) option("STORAGE = " + Storage);
  if (!Default.empty()) option("DEFAULT = " + Default);
  if (Element) option("ELEMENT = " + Element->Def());
  if (!Delimiter.empty()) option("DELIMITER = " + SQLQuotedStr(Delimiter, TDatabaseType::dbPostgreSQL));
  // The last option has no comma after it.
  if (!options.empty()) options.erase(options.size() - 3);
  return "(\r\n" + options + ")";
}

// ---- TCnvData --------------------------------------------------------------------

TCnvData::TCnvData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocCnv) { SetObjType(TDbObject::dboConversion); }

std::string TCnvData::SchemaPrefix() const { return Schema().empty() ? std::string() : QuoteIdent(Schema()) + "."; }

// With the conversion in schema "a" and no ConvFuncSchema, the function is written with the prefix
// of "a" too.
std::string TCnvData::Def() const {
  // The function lives in its own schema, else in the conversion's.
  return std::string("CREATE ") + (DefConv ? "DEFAULT " : "") + "CONVERSION " + SchemaPrefix() +
         QuoteIdent(ObjName()) + " FOR " + QuotedStr(ForSource) + " TO " + QuotedStr(ToDest) + " FROM " +
         (ConvFuncSchema.empty() || ConvFuncSchema == Schema() ? SchemaPrefix() : QuoteIdent(ConvFuncSchema) + ".") +
         QuoteIdent(ConvFunc);
}

std::string TCnvData::DropDef() const { return "DROP CONVERSION " + SchemaPrefix() + QuoteIdent(ObjName()); }

// ---- TExtData --------------------------------------------------------------------

TExtData::TExtData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocExt) { SetObjType(TDbObject::dboExtension); }

// IF NOT EXISTS leaves an installed extension as it is, whatever schema or version is named here;
// AlterDefs makes those changes.
std::string TExtData::Def() const {
  std::string s = "CREATE EXTENSION IF NOT EXISTS " + QuoteIdent(ObjName());
  if (!InSchema.empty()) s += " WITH SCHEMA " + QuoteIdent(InSchema);
  if (!Version.empty()) s += " VERSION " + QuotedStr(Version);
  return s;
}

std::string TExtData::DropDef() const { return "DROP EXTENSION " + QuoteIdent(ObjName()); }

// This object is the wanted state and aTarget the present one. An empty schema or version on
// either side means it isn't known or is left to the server, so it is not compared. With version
// 1.3 here and 1.2 in the target, the result is one UPDATE TO '1.3'.
std::vector<std::string> TExtData::AlterDefs(const TExtData& aTarget) const {
  std::vector<std::string> defs;
  const std::string head = "ALTER EXTENSION " + QuoteIdent(ObjName());
  if (!InSchema.empty() && !aTarget.InSchema.empty() && InSchema != aTarget.InSchema)
    defs.push_back(head + " SET SCHEMA " + QuoteIdent(InSchema));
  if (!Version.empty() && !aTarget.Version.empty() && Version != aTarget.Version)
    defs.push_back(head + " UPDATE TO " + QuotedStr(Version));
  return defs;
}

}  // namespace qor
