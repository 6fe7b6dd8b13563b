// Conversion of the master model to the target's dialect before matching,
// so that types, defaults and name lengths compare alike.
#include "model/dialects/qorDialect.h"
#include "model/convert/qorSorvane_Convert.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>


namespace qor {

namespace conv {

using enum TDatabaseType;
using T = TDBFieldType;

// ---- finding objects of the master model ------------------------------------------

TTblData* FindTable(const TObjs& aModel, const std::string& aSchema, const std::string& aName) {
  if (aName.empty()) return nullptr;
  if (!aSchema.empty())
    if (TTblData* t = aModel.GetTable(QualifiedName(aSchema, aName))) return t;
  if (TTblData* t = aModel.GetTable(aName)) return t;
  // The keys may carry a schema the reference lacks, or an object-name
  // prefix: the table is then found by its name, and a name that several
  // tables share only within the schema asked for.
  TTblData* caseless = nullptr;
  int caselessCount = 0;
  for (const auto& entry : aModel.Tbl) {
    auto* t = entry.Obj.get();
    if (!t) continue;
    if (t->ObjName() == aName && (aSchema.empty() || t->Schema() == aSchema)) return t;
    if (SameText(t->ObjName(), aName) && (aSchema.empty() || SameText(t->Schema(), aSchema))) {
      caseless = t;
      ++caselessCount;
    }
  }
  return caselessCount == 1 ? caseless : nullptr;
}

TFldData* FindColumn(const TTblData* aTable, const std::string& aName) {
  if (!aTable) return nullptr;
  if (TFldData* f = aTable->Flds.FindObject(aName)) return f;
  for (const auto& entry : aTable->Flds)
    if (SameText(entry.Name, aName)) return entry.Obj.get();
  return nullptr;
}

TDmnData* FindDomain(const TObjs& aModel, const std::string& aSchema, const std::string& aName) {
  if (aName.empty()) return nullptr;
  if (!aSchema.empty())
    if (TDmnData* d = aModel.GetDomain(QualifiedName(aSchema, aName))) return d;
  if (TDmnData* d = aModel.GetDomain(aName)) return d;
  for (const auto& entry : aModel.Dmn)
    if (auto* d = entry.Obj.get(); d && d->ObjName() == aName) return d;
  return nullptr;
}

void RefileByKey(TCustomObjs::TObjList& aList) {
  aList.SetSorted(false);
  for (auto& entry : aList) entry.Name = entry.Obj->ObjKeyDef();
  aList.SetSorted(true);
}

void RefileByName(TCustomObjs::TObjList& aList) {
  aList.SetSorted(false);
  for (auto& entry : aList) entry.Name = entry.Obj->ObjName();
  aList.SetSorted(true);
}

void RenameEntries(TOwnedNamedList<TFldData>& aList, const std::function<std::string(const std::string&)>& aNewName) {
  for (auto& entry : aList) {
    const std::string name = aNewName(entry.Name);
    if (name == entry.Name) continue;
    entry.Name = name;
    if (entry.Obj) entry.Obj->SetObjName(name);
  }
}

// ---- default values -----------------------------------------------------------------

std::string WithoutParens(std::string_view aDefault) {
  const std::string s = Trim(aDefault);
  // What Trim takes off.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // The leading "(", blanks between them passed over.
  std::size_t lead = 0;
  for (std::size_t i = 0; i < s.size() && s[i] == '('; ++lead)
    for (++i; i < s.size() && blank(s[i]);) ++i;
  const std::vector<std::size_t> ends = LeadingPairEnds(s, lead);
  // Only a pair that encloses the whole rest may go: "(1)+(2)" stays.
  std::size_t begin = 0, end = s.size();
  for (std::size_t k = 0; k < lead && ends[k] == end - 1; ++k) {
    for (++begin; begin < end && blank(s[begin]);) ++begin;
    for (--end; end > begin && blank(s[end - 1]);) --end;
  }
  return s.substr(begin, end - begin);
}

bool IsIntegerText(std::string_view aText) {
  std::int32_t value;
  return TryStrToInteger(aText, value);
}

std::string PlainDefault(std::string_view aDefault, bool aKeepNewId) {
  std::string s = WithoutParens(aDefault);
  // N'...' is a Unicode literal of MS SQL Server; elsewhere the quotes say it all.
  if (s.size() >= 3 && (s[0] == 'N' || s[0] == 'n') && s[1] == '\'') s.erase(0, 1);
  const std::string upper = UpperCase(s);
  if (upper == "GETDATE()") return "CURRENT_TIMESTAMP";
  if (upper == "NEWID()" && !aKeepNewId) return {};
  return s;
}

bool TransactSQLMaster(TDatabaseType aMasterType) { return DialectTraits(aMasterType).TransactSQL; }

void MoveDefaultsIntoColumns(TObjs& aModel, bool aPlain, bool aKeepNewId) {
  for (auto& entry : aModel.Ctr) {
    auto* ctr = entry.Obj.get();
    if (!ctr || ctr->ctType() != TConstraintType::ctDefault || ctr->Flds.Empty()) continue;
    TTblData* table = FindTable(aModel, ctr->Schema(), ctr->TblName());
    if (TFldData* fld = FindColumn(table, ctr->Flds.Names(0)))
      fld->SetDefValue(aPlain ? PlainDefault(ctr->Body(), aKeepNewId) : ctr->Body());
    // The target writes defaults into the column: a default constraint has
    // no text in its dialect and must not reach the script.
    ctr->CompExclude = true;
    ctr->SetObjCreated(true);
  }
}

void NormalizeColumnDefault(TFldData& aFld, TDatabaseType aMasterType, bool aKeepNewId) {
  if (!TransactSQLMaster(aMasterType) || aFld.DefValue().empty()) return;
  aFld.SetDefValue(PlainDefault(aFld.DefValue(), aKeepNewId));
}

// ---- types ----------------------------------------------------------------------------

std::string SysDataTypeOf(const TFldData& aFld) {
  std::string s = aFld.FieldType == T::iftInteger ? std::string("INT") : FieldTypeName(aFld.FieldType);
  switch (aFld.FieldType) {
    case T::iftVarchar:
    case T::iftChar:
    case T::iftNChar:
    case T::iftNVarChar:
    case T::iftBinary:
    case T::iftVarBinary:
      if (aFld.CharLength == -1)
        s += "(MAX)";
      else if (aFld.CharLength > 0)
        s.append("(").append(IntToStr(aFld.CharLength)).append(")");
      break;
    case T::iftNumeric:
    case T::iftDecimal:
      if (aFld.Precision > 0)
        s.append("(").append(IntToStr(aFld.Precision)).append(",").append(IntToStr(aFld.Scale)).append(")");
      break;
    default: break;
  }
  return s;
}

bool UnicodeCharSet(std::string_view aCharSet) {
  const std::string cs = UpperCase(Trim(aCharSet));
  return cs == "UNICODE_FSS" || cs == "UTF8";
}

void KeepPrecisionOfDecimalsOnly(TFldData& aFld) {
  if (aFld.FieldType == T::iftNumeric || aFld.FieldType == T::iftDecimal) return;
  aFld.Precision = 0;
  aFld.Scale = 0;
}

void DescToColumnOrder(TIdxData& aIdx) {
  if (!aIdx.Desc) return;
  for (auto& entry : aIdx.Flds) {
    if (!entry.Obj) {
      entry.Obj = std::make_unique<TFldData>(aIdx.Objs(), nullptr);
      entry.Obj->SetObjName(entry.Name);
    }
    entry.Obj->IndexSortType = entry.Obj->IndexSortType == 2 ? 1 : 2;
  }
  aIdx.Desc = false;
}

// ---- foreign-key actions ------------------------------------------------------------------

TUDAction MSSQLAction(TUDAction aAction, TMSSQLServerVersionType aVersion) {
  switch (aAction) {
    // MS SQL Server has no RESTRICT; NO ACTION refuses the change the same way.
    case TUDAction::udaRestrict: return TUDAction::udaNoAction;
    // SET NULL and SET DEFAULT arrived with MS SQL Server 2005.
    case TUDAction::udaNull:
    case TUDAction::udaDefault:
      return aVersion == TMSSQLServerVersionType::st_MSSQL2000 ? TUDAction::udaNoAction : aAction;
    default: return aAction;
  }
}

// ---- names that must fit the target ---------------------------------------------------

std::vector<std::string> FitNames(const std::vector<TNameSlot>& aSlots, std::size_t aLimit,
                                  const std::function<void(const std::string&)>& aWarn) {
  std::vector<std::string> result(aSlots.size());
  std::set<std::string> used;
  std::vector<std::size_t> pending;
  // Names that fit keep them, the first holder of a name first; the others
  // are cut and made unique afterwards, so that no fitting name is taken
  // away by a cut one.
  for (std::size_t i = 0; i < aSlots.size(); ++i) {
    const std::string& name = aSlots[i].Name;
    if (name.empty()) continue;
    if (Utf8Length(name) <= aLimit && used.insert(name).second)
      result[i] = name;
    else
      pending.push_back(i);
  }
  for (std::size_t i : pending) {
    const TNameSlot& slot = aSlots[i];
    const std::string cut = Utf8Substr(slot.Name, 0, aLimit);
    std::string name = cut;
    for (int n = 1; used.count(name); ++n) {
      const std::string suffix = std::string("_").append(IntToStr(n));
      name = Utf8Substr(slot.Name, 0, aLimit - suffix.size()) + suffix;
    }
    if (name != cut)
      aWarn(std::string(slot.Kind) + " " + QualifiedName(slot.Schema, slot.Name) + " is named " + name +
            " in the target: " + cut + " is already in use");
    used.insert(name);
    result[i] = name;
  }
  return result;
}

void TRenames::Add(const std::string& aSchema, const std::string& aOld, const std::string& aNew) {
  const std::size_t ix = fNew.size();
  fNew.push_back(aNew);
  fExact[QualifiedName(aSchema, aOld)].push_back(ix);
  fByName[aOld].push_back(ix);
  fCaseless[UpperCase(QualifiedName(aSchema, aOld))].push_back(ix);
  fCaselessByName[UpperCase(aOld)].push_back(ix);
}

std::optional<std::string> TRenames::Find(const std::string& aSchema, const std::string& aName) const {
  auto unique = [this](const std::map<std::string, std::vector<std::size_t>>& aMap,
                       const std::string& aKey) -> std::optional<std::string> {
    auto it = aMap.find(aKey);
    if (it == aMap.end() || it->second.size() != 1) return std::nullopt;
    return fNew[it->second.front()];
  };
  if (!aSchema.empty())
    if (auto n = unique(fExact, QualifiedName(aSchema, aName))) return n;
  if (auto n = unique(fByName, aName)) return n;
  if (!aSchema.empty())
    if (auto n = unique(fCaseless, UpperCase(QualifiedName(aSchema, aName)))) return n;
  return unique(fCaselessByName, UpperCase(aName));
}

}  // namespace conv

// ---- the comparer's part ------------------------------------------------------------------

void TSorvane::ConvertMasterModel() {
  if (!fDBMaster || !fDBTarget || fDBMaster->DatabaseType() == fDBTarget->DatabaseType()) return;
  // An OLE DB source's catalog (ODBC's, an Access file's) gives its tables,
  // columns, primary keys, indexes and views only: what else the target
  // holds was never read from the master, and is no difference of theirs.
  // Those kinds are left alone, never dropped, and a warning says so.
  if (fDBMaster->DatabaseType() == TDatabaseType::dbCustomOLEDB) {
    using enum TCmpObjType;
    const TCmpObjSetType read{coTable, coView, coIndex, coPrimaryKey};
    const TCmpObjSetType unread = TCmpObjSetType::All() - read;
    if (!(fCompareObjects - read).Empty()) {
      fNotCarriedKinds += unread;
      ExcludeNotCarriedKinds();
      AddConversionWarning("The master's OLE DB source gives no foreign keys, unique or check constraints, triggers, "
                           "routines, sequences, domains, grants or descriptions: the target's are left as they are.");
    }
  }
  // Each conversion is a step of the comparer's own (virtual, as a test
  // watches which runs), in its target's qorSorvane_Convert_<dialect>.cpp:
  // the switch only picks the target's.
  switch (fDBTarget->DatabaseType()) {
    case TDatabaseType::dbInterBase: ConvertMasterToIB(); break;
    case TDatabaseType::dbSybaseASA: ConvertMasterToASA(); break;
    case TDatabaseType::dbMySQL: ConvertMasterToMySQL(); break;
    case TDatabaseType::dbMSSQL: ConvertMasterToMSSQL(); break;
    case TDatabaseType::dbPostgreSQL: ConvertMasterToPG(); break;
    // Every other target type compares the master model as extracted.
    default: break;
  }
}

void TSorvane::BeginConversion(const std::string& aLogLine, TCmpObjSetType aNotCarried) {
  DoLogNextLine(aLogLine);
  fNotCarriedKinds += aNotCarried;
  ExcludeNotCarriedKinds();
}

void TSorvane::ExcludeNotCarriedKinds() {
  if (fNotCarriedKinds.Empty()) return;
  const TCmpObjSetType chosen = fCompareObjectsBeforeConversion.value_or(fCompareObjects);
  SetCompareObjects(chosen - fNotCarriedKinds);
  fCompareObjectsBeforeConversion = chosen;
}

void TSorvane::RestoreCompareObjects() {
  if (!fCompareObjectsBeforeConversion) return;
  fCompareObjects = *fCompareObjectsBeforeConversion;
  fCompareObjectsBeforeConversion.reset();
}

void TSorvane::AddConversionWarning(const std::string& aText) {
  fConversionWarnings.push_back(aText);
  fWrnScript.Add(aText, nullptr);
  DoLogNextLine(aText);
}

}  // namespace qor
