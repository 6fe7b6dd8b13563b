// Stored procedures and functions (with Oracle member routines), and the
// PostgreSQL operators and operator classes with their items. The texts of
// a routine are each dialect's (qorComp_Prc_<dialect>.cpp): a text asks the
// dialect's record once which routine writes it.
#include "model/kinds/qorComp_Prc.h"

#include <typeinfo>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

// The table of records is built once, on the first call, and shared by all routines. The lookup
// goes by the database type of the routine's model, with kOtherPrcRender handed over as the record
// for types outside the list.
const TPrcRender& RenderOf(const TPrcData& aPrc) {
  static const TDialectRenders<TPrcRender> kRenders({&kIBPrcRender, &kASAPrcRender, &kASEPrcRender, &kMySQLPrcRender,
                                                     &kOraclePrcRender, &kMSSQLPrcRender, &kPGPrcRender, &kDB2PrcRender},
                                                    kOtherPrcRender);
  return kRenders[aPrc.DatabaseType()];
}

}  // namespace

// The separator is three characters long, so "a,\r\nb,\r\n" becomes "a,\r\nb". What is cut is not
// checked: call it only on text that ends with the separator. Text shorter than three characters,
// such as that of an empty list, comes back unchanged.
std::string CutLastSeparator(std::string s) {
  if (s.size() >= 3) s.resize(s.size() - 3);
  return s;
}

// Each word carries its trailing space, so the caller can put the result straight before the
// parameter. A variadic parameter gets no word unless aVariadic is set.
std::string RoutineDirectionWord(const TFldData& aParam, bool aVariadic) {
  switch (aParam.InOut) {
    case TParamInOutType::ioIn: return "IN ";
    case TParamInOutType::ioOut: return "OUT ";
    case TParamInOutType::ioInout: return "INOUT ";
    case TParamInOutType::ioVariadic: return aVariadic ? "VARIADIC " : "";
    default: return "";
  }
}

// ---- TPrcData ---------------------------------------------------------------

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocPrc) { SetObjType(TDbObject::dboProcedure); }

TPrcData::~TPrcData() = default;

// The counterpart's field is written directly, not through this setter, because two routines that
// refer to each other would otherwise call back and forth without end.
void TPrcData::SetRestoreBody(bool aValue) {
  fRestoreBody = aValue;
  if (auto* ref = ObjAs<TPrcData>(RefObj())) ref->fRestoreBody = aValue;
}

// Only the first return value is looked at; a null entry there counts as no table.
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
  // A dialect without a key routine of its own keys the routine as the base class does.
  const TPrcRender& render = RenderOf(*this);
  return render.ObjKeyDef ? render.ObjKeyDef(*this) : TDbObj::ObjKeyDef();
}

// ParamDef, RoutineText and EmptyBody are called without a null test, so every dialect's record
// must set all three; the other routines of the record may stay null where they are tested first.
std::string TPrcData::ParamDef(bool ReturnsDef) const { return RenderOf(*this).ParamDef(*this, ReturnsDef); }

bool TPrcData::SameParamTextsAs(const TPrcData& aOther) const {
  const TPrcData& o = aOther;
  // The exact class is compared because TMemberPrcData hides Params with a text of its own, which
  // the lists compared below would miss.
  if (typeid(*this) != typeid(TPrcData) || typeid(o) != typeid(TPrcData) || !RenderAlike(*this, o)) return false;
  if (Func != o.Func || ReturnsTable != o.ReturnsTable || RetSetOf != o.RetSetOf || ASADialect != o.ASADialect ||
      Language != o.Language || RetValue != o.RetValue)
    return false;
  auto sameList = [](const TOwnedNamedList<TFldData>& a, const TOwnedNamedList<TFldData>& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
      const TFldData* x = a[i];
      const TFldData* y = b[i];
      // Two null entries count as equal, and a null against a column as different.
      if (!x || !y ? x != y : !x->SameTextsAs(*y)) return false;
    }
    return true;
  };
  return sameList(Params, o.Params) && sameList(Returns, o.Returns);
}

std::string TPrcData::RoutineText(const std::string& aBody) const { return RenderOf(*this).RoutineText(*this, aBody); }

// The dialect's own DefWith goes first, then its CREATE words before the routine text. With
// neither, the result is empty.
std::string TPrcData::DefWith(const std::string& aBody) const {
  const TPrcRender& render = RenderOf(*this);
  if (render.DefWith) return render.DefWith(*this, aBody);
  return render.CreateWords ? render.CreateWords + RoutineText(aBody) : std::string();
}

std::string TPrcData::Def() const { return DefWith(Body()); }

std::string TPrcData::AlterDef() const {
  const TPrcRender& render = RenderOf(*this);
  if (render.AlterDef) return render.AlterDef(*this);
  return render.AlterWords ? render.AlterWords + RoutineText(Body()) : std::string();
}

std::string TPrcData::ReplaceDef() const {
  const TPrcRender& render = RenderOf(*this);
  // An empty result tells AddAlterStatement to fall back to DROP and CREATE, so an excluded
  // routine never yields a replacing statement.
  return render.ReplaceDef && !CompExclude ? render.ReplaceDef(*this) : std::string();
}

std::string TPrcData::DropDef() const {
  if (CompExclude) return {};
  const TPrcRender& render = RenderOf(*this);
  std::string s = Func ? "DROP FUNCTION " : "DROP PROCEDURE ";
  s += render.DropIfExists;
  // A qualifier is written only when there is one.
  const std::string& qualifier = render.DropQualifier == TNameQualifier::Owner    ? OwnUser()
                                 : render.DropQualifier == TNameQualifier::Schema ? Schema()
                                                                                  : std::string();
  if (!qualifier.empty()) s += QuoteIdent(qualifier) + ".";
  s += QuoteIdent(ObjName());
  if (render.DropSignature) s += render.DropSignature(*this);
  return s;
}

std::string TPrcData::EmptyBody() const { return RenderOf(*this).EmptyBody(*this); }

std::string TPrcData::EmptyDef() const {
  if (CompExclude) return {};
  const TPrcRender& render = RenderOf(*this);
  // EmptyDefIsDef is tested before the EmptyDef routine and wins where a record sets both; the
  // generic CREATE below serves records with neither.
  if (render.EmptyDefIsDef) return DefWith(EmptyBody());
  if (render.EmptyDef) return render.EmptyDef(*this);
  const std::string body = EmptyBody();
  if (Func) return "CREATE FUNCTION " + QuoteIdent(ObjName()) + ParamDef(true) + " AS\r\n" + body;
  return "CREATE PROCEDURE " + ObjFullName() + ParamDef(true) + " AS\r\n" + body;
}

std::string TPrcData::AlterEmptyDef() const {
  const TPrcRender& render = RenderOf(*this);
  if (render.AlterEmptyDef) return render.AlterEmptyDef(*this);
  return std::string(Func ? "ALTER FUNCTION " : "ALTER PROCEDURE ") + ObjFullName() + ParamDef(true) + " AS\r\n" +
         EmptyBody();
}

// A record without this test counts each of its routines as having a body.
bool TPrcData::HasBodyText() const {
  const TPrcRender& render = RenderOf(*this);
  return !render.HasBodyText || render.HasBodyText(*this);
}

// ---- dependency order -------------------------------------------------------------

void TPrcData::AddAlterStatement(TDbOperation aOperation) const {
  TCustomSQLExec* exec = SQLExec();
  if (!exec) return;
  const TPrcRender& render = RenderOf(*this);
  // Such a dialect gets one replacing statement if it has one, else two: the drop is filed as
  // odbDrop, and only the CREATE carries aOperation.
  if (render.AlterDropsFirst) {
    if (const std::string replace = ReplaceDef(); !replace.empty()) {
      exec->Add(replace, TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, aOperation);
      return;
    }
    exec->Add(DropDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, TDbOperation::odbDrop);
    exec->Add(Def(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, aOperation);
    return;
  }
  exec->Add(AlterDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure, aOperation);
}

void TPrcData::AssignEmptyBody(bool GenSQL) {
  // A routine that is not yet created, is already empty or has no body text is left alone, so a
  // second call does not write the statement again.
  if (!ObjCreated() || Body() == EmptyBody() || !HasBodyText()) return;
  if (DialectTraits(DatabaseType()).RoutinesWhole) return;
  // The body must be swapped before AddAlterStatement and Def below, since both render from
  // Body().
  SetBody(EmptyBody());
  // An empty routine uses nothing.
  for (auto& entry : UseOf()) entry.Obj->Active = false;
  // The master routine is the counterpart or, failing that, the one filed under the same key.
  // SetRestoreBody then marks its own counterpart too.
  if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr) {
    auto* mine = ObjAs<TPrcData>(RefObj());
    if (!mine) mine = master->Prc.FindObject(ObjKeyDef());
    if (mine) mine->SetRestoreBody(true);
  }
  if (GenSQL) {
    AddAlterStatement(TDbOperation::odbEmpty);
    // The recorded definition follows the statement just added, so it holds the empty body.
    SetCurrentDefinition(Def());
  }
}

void TPrcData::DoBeforeCreate() {
  // Creating a view below can lead back to this routine when the two depend on each other; the
  // flag ends that circle.
  if (fInBeforeCreate) return;
  TDbObj::DoBeforeCreate();
  if (const TPrcRender& render = RenderOf(*this); render.BeforeCreate) render.BeforeCreate(*this);
  TDependGuard guard(fInBeforeCreate);
  for (int i = 0; i < UseOf().Count(); ++i) {
    auto* viw = ObjAs<TViwData>(UseOf()[i]->Obj.get());
    if (!viw) continue;
    // A view still missing is created first, together with what it depends on; ReCreateChangedView
    // then runs for every view the routine uses, whether new or already there.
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
  // A column can be linked in two ways: as the using object itself, or as a table with the
  // column's name in ObjField. The link is made inactive after the drop, so a later pass over it
  // skips the column.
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
      // Only a computed column is dropped; a plain column, or a name the model does not find,
      // leaves the link active.
      if (fld && fld->Computed()) {
        fld->DropDependDef();
        link->Active = false;
      }
    }
  }
}

// Params here is the member's own text, parentheses included, so it follows the name without a
// space. Only a function with a first return value gets a RETURN clause.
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
