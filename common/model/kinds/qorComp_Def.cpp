// Bound defaults (MS SQL Server, Sybase ASE and ASA) and InterBase/Firebird
// collations: their texts and the passes that create, re-create and drop them.
#include "model/kinds/qorComp_Def.h"

#include <algorithm>

#include "model/objects/qorCompObj.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"
#include "model/kinds/qorComp_Render.h"

namespace qor {

// ---- TDefData ------------------------------------------------------------------

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocDef) { SetObjType(TDbObject::dboDefault); }

// The dialect's own renderer wins when it sets DefaultDef; every other dialect gets the generic
// text, where QuoteIdent decides how the name is quoted.
std::string TDefData::Def() const {
  if (const TDefRender& render = DefRenderOf(DatabaseType()); render.DefaultDef) return render.DefaultDef(*this);
  return "CREATE DEFAULT " + QuoteIdent(ObjName()) + " AS " + DefExpr;
}

// A type with no entry in the list gets kOtherDefRender, which sets no function, so callers must
// test a function pointer before calling it, as Def does here and in TCltData.
const TDefRender& DefRenderOf(TDatabaseType aType) {
  static constexpr TDefRender kOtherDefRender{};
  static const TDialectRenders<TDefRender> kRenders({&kIBDefRender, &kMSSQLDefRender}, kOtherDefRender);
  return kRenders[aType];
}

std::string TDefData::CreateDef() const { return Def(); }

// ---- TCltData ------------------------------------------------------------------

TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocClt) { SetObjType(TDbObject::dboCollation); }

// A dialect without a CollationDef function yields an empty text rather than a generic statement,
// unlike TDefData::Def.
std::string TCltData::Def() const {
  const TDefRender& render = DefRenderOf(DatabaseType());
  return render.CollationDef ? render.CollationDef(*this) : std::string();
}

std::string TCltData::CreateDef() const { return Def(); }

// Splits the list at semicolons and joins the kept items again. For example,
// "A=1;COLL-VERSION=5;B=2" becomes "A=1;B=2". Blank items are dropped as well, so doubled or
// trailing semicolons disappear. Trim serves only the tests: a kept item retains its own spaces.
std::string TCltData::OwnAttributes(std::string_view aStored) {
  std::string attributes;
  std::size_t start = 0;
  while (start <= aStored.size()) {
    // Without a further semicolon find returns npos, which min turns into the length; start then
    // becomes length + 1 and ends the loop.
    const std::size_t end = std::min(aStored.find(';', start), aStored.size());
    const std::string item(aStored.substr(start, end - start));
    if (!Trim(item).empty() && !StartsText("COLL-VERSION=", Trim(item)))
      attributes += (attributes.empty() ? "" : ";") + item;
    start = end + 1;
  }
  return attributes;
}

// ---- passes --------------------------------------------------------------------

void CreateDefaults(TSorvane& s) { CreateKind(s, &TCustomObjs::Def, "Create Default..."); }
void AlterDefaults(TSorvane& s) { AlterKind(s, &TCustomObjs::Def, "Alter Default..."); }
void DropDefaults(TSorvane& s) { DropKind(s, &TCustomObjs::Def, "Drop Default..."); }
void CreateCollations(TSorvane& s) { CreateKind(s, &TCustomObjs::Clt, "Create Collation..."); }
void AlterCollations(TSorvane& s) { AlterKind(s, &TCustomObjs::Clt, "Alter Collation..."); }
void DropCollations(TSorvane& s) { DropKind(s, &TCustomObjs::Clt, "Drop Collation..."); }

}  // namespace qor
