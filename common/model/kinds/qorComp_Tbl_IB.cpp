// The InterBase/Firebird column type text, which also serves every database
// type without a form of its own, and the external file of its CREATE TABLE.
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Tbl_Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qor {

namespace {

using V = TIBSQLServerVersionType;

// Firebird 2.0 and later take a parameter's default after its other clauses,
// as "= value".
bool ParameterDefaultLast(V aVersion) {
  // The versions are named one by one, so a version added to the enumeration falls to the default
  // branch, and its parameter defaults are then written before NOT NULL, CHECK and COLLATE until
  // it is listed here.
  switch (aVersion) {
    case V::st_Firebird_20:
    case V::st_Firebird_21:
    case V::st_Firebird_25:
    case V::st_Firebird_30:
    case V::st_Firebird_40: return true;
    default: return false;
  }
}

// InterBase 7 and later know no parameter defaults.
bool NoParameterDefault(V aVersion) {
  return aVersion == V::st_InterBase_7x || aVersion == V::st_InterBase_75 || aVersion == V::st_InterBase_2020;
}

// The collations Firebird ships, each with the one character set it belongs
// to (a collation's name is unique among all sets), sorted by name.
constexpr std::pair<std::string_view, std::string_view> kIBCollationCharSets[] = {
    {"ASCII", "ASCII"}, {"BIG_5", "BIG_5"}, {"BS_BA", "WIN1250"}, {"CP943C", "CP943C"}, {"CP943C_UNICODE", "CP943C"},
    {"CS_CZ", "ISO8859_2"}, {"CYRL", "CYRL"}, {"DA_DA", "ISO8859_1"}, {"DB_CSY", "DOS852"}, {"DB_DAN865", "DOS865"},
    {"DB_DEU437", "DOS437"}, {"DB_DEU850", "DOS850"}, {"DB_ESP437", "DOS437"}, {"DB_ESP850", "DOS850"},
    {"DB_FIN437", "DOS437"}, {"DB_FRA437", "DOS437"}, {"DB_FRA850", "DOS850"}, {"DB_FRC850", "DOS850"},
    {"DB_FRC863", "DOS863"}, {"DB_ITA437", "DOS437"}, {"DB_ITA850", "DOS850"}, {"DB_NLD437", "DOS437"},
    {"DB_NLD850", "DOS850"}, {"DB_NOR865", "DOS865"}, {"DB_PLK", "DOS852"}, {"DB_PTB850", "DOS850"},
    {"DB_PTG860", "DOS860"}, {"DB_RUS", "CYRL"}, {"DB_SLO", "DOS852"}, {"DB_SVE437", "DOS437"},
    {"DB_SVE850", "DOS850"}, {"DB_TRK", "DOS857"}, {"DB_UK437", "DOS437"}, {"DB_UK850", "DOS850"},
    {"DB_US437", "DOS437"}, {"DB_US850", "DOS850"}, {"DE_DE", "ISO8859_1"}, {"DOS437", "DOS437"},
    {"DOS737", "DOS737"}, {"DOS775", "DOS775"}, {"DOS850", "DOS850"}, {"DOS852", "DOS852"}, {"DOS857", "DOS857"},
    {"DOS858", "DOS858"}, {"DOS860", "DOS860"}, {"DOS861", "DOS861"}, {"DOS862", "DOS862"}, {"DOS863", "DOS863"},
    {"DOS864", "DOS864"}, {"DOS865", "DOS865"}, {"DOS866", "DOS866"}, {"DOS869", "DOS869"}, {"DU_NL", "ISO8859_1"},
    {"EN_UK", "ISO8859_1"}, {"EN_US", "ISO8859_1"}, {"ES_ES", "ISO8859_1"}, {"ES_ES_CI_AI", "ISO8859_1"},
    {"EUCJ_0208", "EUCJ_0208"}, {"FI_FI", "ISO8859_1"}, {"FR_CA", "ISO8859_1"}, {"FR_CA_CI_AI", "ISO8859_1"},
    {"FR_FR", "ISO8859_1"}, {"FR_FR_CI_AI", "ISO8859_1"}, {"GB18030", "GB18030"}, {"GB18030_UNICODE", "GB18030"},
    {"GBK", "GBK"}, {"GBK_UNICODE", "GBK"}, {"GB_2312", "GB_2312"}, {"ISO8859_1", "ISO8859_1"},
    {"ISO8859_13", "ISO8859_13"}, {"ISO8859_2", "ISO8859_2"}, {"ISO8859_3", "ISO8859_3"}, {"ISO8859_4", "ISO8859_4"},
    {"ISO8859_5", "ISO8859_5"}, {"ISO8859_6", "ISO8859_6"}, {"ISO8859_7", "ISO8859_7"}, {"ISO8859_8", "ISO8859_8"},
    {"ISO8859_9", "ISO8859_9"}, {"ISO_HUN", "ISO8859_2"}, {"ISO_PLK", "ISO8859_2"}, {"IS_IS", "ISO8859_1"},
    {"IT_IT", "ISO8859_1"}, {"KOI8R", "KOI8R"}, {"KOI8R_RU", "KOI8R"}, {"KOI8U", "KOI8U"}, {"KOI8U_UA", "KOI8U"},
    {"KSC_5601", "KSC_5601"}, {"KSC_DICTIONARY", "KSC_5601"}, {"LT_LT", "ISO8859_13"}, {"NEXT", "NEXT"},
    {"NONE", "NONE"}, {"NO_NO", "ISO8859_1"}, {"NXT_DEU", "NEXT"}, {"NXT_ESP", "NEXT"}, {"NXT_FRA", "NEXT"},
    {"NXT_ITA", "NEXT"}, {"NXT_US", "NEXT"}, {"OCTETS", "OCTETS"}, {"PDOX_ASCII", "DOS437"}, {"PDOX_CSY", "DOS852"},
    {"PDOX_CYRL", "CYRL"}, {"PDOX_HUN", "DOS852"}, {"PDOX_INTL", "DOS437"}, {"PDOX_ISL", "DOS861"},
    {"PDOX_NORDAN4", "DOS865"}, {"PDOX_PLK", "DOS852"}, {"PDOX_SLO", "DOS852"}, {"PDOX_SWEDFIN", "DOS437"},
    {"PT_BR", "ISO8859_1"}, {"PT_PT", "ISO8859_1"}, {"PXW_CSY", "WIN1250"}, {"PXW_CYRL", "WIN1251"},
    {"PXW_GREEK", "WIN1253"}, {"PXW_HUN", "WIN1250"}, {"PXW_HUNDC", "WIN1250"}, {"PXW_INTL", "WIN1252"},
    {"PXW_INTL850", "WIN1252"}, {"PXW_NORDAN4", "WIN1252"}, {"PXW_PLK", "WIN1250"}, {"PXW_SLOV", "WIN1250"},
    {"PXW_SPAN", "WIN1252"}, {"PXW_SWEDFIN", "WIN1252"}, {"PXW_TURK", "WIN1254"}, {"SJIS_0208", "SJIS_0208"},
    {"SV_SV", "ISO8859_1"}, {"TIS620", "TIS620"}, {"TIS620_UNICODE", "TIS620"}, {"UCS_BASIC", "UTF8"},
    {"UNICODE", "UTF8"}, {"UNICODE_CI", "UTF8"}, {"UNICODE_CI_AI", "UTF8"}, {"UNICODE_FSS", "UNICODE_FSS"},
    {"UTF8", "UTF8"}, {"WIN1250", "WIN1250"}, {"WIN1251", "WIN1251"}, {"WIN1251_UA", "WIN1251"},
    {"WIN1252", "WIN1252"}, {"WIN1253", "WIN1253"}, {"WIN1254", "WIN1254"}, {"WIN1255", "WIN1255"},
    {"WIN1256", "WIN1256"}, {"WIN1257", "WIN1257"}, {"WIN1257_EE", "WIN1257"}, {"WIN1257_LT", "WIN1257"},
    {"WIN1257_LV", "WIN1257"}, {"WIN1258", "WIN1258"}, {"WIN_CZ", "WIN1250"}, {"WIN_CZ_CI_AI", "WIN1250"},
    {"WIN_PTBR", "WIN1252"},
};

}  // namespace

// Finds the set by a binary search over the table, so the entries must stay in byte order of their
// upper-case names. The underscore sorts after digits and capitals there: GBK_UNICODE comes before
// GB_2312, and WIN1258 before WIN_CZ. An entry put elsewhere could be missed, or hide its
// neighbours. The result points into string literals and so outlives the call.
std::string_view IBCollationCharSet(std::string_view aCollation) {
  const std::string upper = UpperCase(aCollation);
  const auto* end = std::end(kIBCollationCharSets);
  const auto* it = std::lower_bound(std::begin(kIBCollationCharSets), end, std::string_view(upper),
                                    [](const auto& entry, std::string_view name) { return entry.first < name; });
  // The search stops at the first entry not below the name, which need not be the name itself:
  // DE_D stops at DE_DE. Hence the test for equality, and an empty result for a collation the
  // table does not hold.
  return it != end && it->first == upper ? it->second : std::string_view();
}

namespace {

// Copies the character set from the field that states one to the field that leaves it out, in
// whichever direction that is, so both later give the same type text. Nothing changes when the
// names already agree (two empty ones included), when either field is no character type, or when
// SameCharSet tells the two apart.
void AgreeIBCharSet(TFldData& a, TFldData& b) {
  if (SameText(a.CharSet, b.CharSet) || !a.IsCharType() || !b.IsCharType() || !a.SameCharSet(b)) return;
  TFldData& unstated = a.CharSet.empty() ? a : b;
  const TFldData& stated = a.CharSet.empty() ? b : a;
  // With a set stated on both sides the choice above falls on b, whose own set must not be
  // overwritten: two different names that SameCharSet accepts both stay as they are.
  if (!unstated.CharSet.empty()) return;
  unstated.CharSet = stated.CharSet.str();
  // The ID goes along with the name, so that the field does not keep an ID belonging to another
  // state of its character set.
  unstated.CharSetID = stated.CharSetID;
}

// Pairs the parameters by position, and only between lists of equal length. A parameter whose name
// differs from the one at its position is passed over, while the others are still brought into
// agreement.
void AgreeIBCharSets(TOwnedNamedList<TFldData>& a, TOwnedNamedList<TFldData>& b) {
  if (a.Count() != b.Count()) return;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] && b[i] && SameText(a.Names(i), b.Names(i))) AgreeIBCharSet(*a[i], *b[i]);
}

}  // namespace

// Visits the domains, table columns and procedure parameters of aMaster and evens out each with
// its counterpart from RefObj. The pairing must therefore be done before this call: an object
// without a counterpart is left alone. Both models can change, not just aMaster.
void AgreeIBCharSets(TCustomObjs& aMaster) {
  for (const auto& entry : aMaster.Dmn)
    if (TDmnData *dmn = entry.Obj.get(), *ref = ObjAs<TDmnData>(dmn->RefObj()); ref && dmn->fData && ref->fData)
      AgreeIBCharSet(*dmn->fData, *ref->fData);
  for (const auto& tbl : aMaster.Tbl)
    for (const auto& entry : tbl.Obj->Flds)
      if (TFldData* ref = ObjAs<TFldData>(entry.Obj->RefObj())) AgreeIBCharSet(*entry.Obj, *ref);
  for (const auto& entry : aMaster.Prc)
    if (TPrcData* prc = entry.Obj.get(), *ref = ObjAs<TPrcData>(prc->RefObj()); ref) {
      AgreeIBCharSets(prc->Params, ref->Params);
      AgreeIBCharSets(prc->Returns, ref->Returns);
    }
}

// The default of the domain this field names, looked up in the field's own model. It is empty when
// there is no model, no such domain or no field data in it, and IBTypeDef then writes any default
// the column has.
std::string TFldData::DomainDefault() const {
  if (Objs())
    if (auto* dmn = Objs()->Dmn.FindObject(DomainName); dmn && dmn->fData)
      return dmn->fData->DefValue();
  return {};
}

// Builds the text in the order the server's grammar takes the clauses, so the steps cannot be
// moved freely. A NOT NULL parameter of type INTEGER with default 5 becomes "INTEGER NOT NULL = 5"
// for Firebird 3.0, "INTEGER = 5 NOT NULL" for a version in neither list above, and "INTEGER NOT
// NULL" for InterBase 7.
std::string TFldData::IBTypeDef() const {
  std::string s = FieldTypeDef();
  // A field with a nonzero FncParameter is its type text alone; none of the clauses below is
  // added.
  if (Rare().FncParameter != 0) return s;
  if (FncByDescriptor) s += " BY DESCRIPTOR";
  if (FncByValue) s += " BY VALUE";
  const TIBServerOptions& ib = IBserverOptions();
  // This one option governs both CHARACTER SET and COLLATE. With it off neither is written, so
  // fields that differ only in these give the same text.
  const bool charsetCompare = ib.IBCompareOptions().FldCharsetCompare;
  // The database's own character set is implied, unless a collation of it is named.
  if (!CharSet.empty() && DomainName.empty() && !Computed() && charsetCompare &&
      (!SameText(CharSet, ib.DBCharSet()) || !Collation().empty()))
    s += " CHARACTER SET " + CharSet;
  // A collation belongs to one character set, which the server looks it up
  // in: a COLLATE alone would be looked for in the database's default set.
  else if (CharSet.empty() && DomainName.empty() && !Computed() && charsetCompare && !Collation().empty())
    if (const std::string_view implied = IBCollationCharSet(Collation()); !implied.empty())
      s += " CHARACTER SET " + std::string(implied);
  // The identity clause implies NOT NULL; where the version has no identity
  // columns, the column stays NOT NULL.
  // Before Firebird 4.0 every identity is BY DEFAULT.
  const bool identity = Identity && ib.IdentityColumns();
  // Where the version lacks identity columns this is false, and the field is written as an
  // ordinary column, with its default and NOT NULL if it has them.
  if (identity) {
    s += GeneratedAlways() && ib.IdentityAlways() ? " GENERATED ALWAYS AS IDENTITY"
                                                  : " GENERATED BY DEFAULT AS IDENTITY";
    // A seed of 0 counts as not stated and leaves the server its own start value; a seed of 100
    // gives " (START WITH 100)".
    if (Rare().IdentitySeed != 0) s += " (START WITH " + std::to_string(Rare().IdentitySeed) + ")";
  }
  // Read once, because a default can be written at two places: here, or at the very end for the
  // versions that want it last.
  const std::string def = DefValue();
  const bool parameter = ProcedureOwner();
  const bool defaultLast = parameter && ParameterDefaultLast(ib.SQLServerVersion);
  if (!def.empty()) {
    if (parameter) {
      if (!defaultLast && !NoParameterDefault(ib.SQLServerVersion)) s += " = " + def;
    } else {
      // A default the domain already gives is not repeated on the column.
      if (TypeOf || def != DomainDefault()) s += " DEFAULT " + def;
    }
  }
  // The test is on the local flag and not on Identity, which also holds where no identity clause
  // could be written.
  if (!identity && !Nullable) s += " NOT NULL";
  // No space follows the keyword, so the check's text has to bring its own opening parenthesis.
  if (!CheckDef().empty()) s += " CHECK" + CheckDef();
  // Unlike CHARACTER SET, the collation is also written for a column of a domain, since a column
  // may override the collation of its domain but not its character set.
  if (charsetCompare && !Collation().empty()) s += " COLLATE " + Collation();
  // Takes up the default that was held back above; defaultLast holds for parameters only, so a
  // column never gets a second default.
  if (defaultLast && !def.empty()) s += " = " + def;
  return s;
}

// ---- CREATE TABLE

namespace {

// Adds the clause directly after the table's name, ahead of the column list, where the server
// expects it. The file name goes in as a quoted literal, and a table without one adds nothing. The
// result is false in both cases.
bool IBTableExternalFile(const TTblData& aTable, std::string& s) {
  if (!aTable.Rare().ExternalFile.empty()) s += "\r\nEXTERNAL FILE " + QuotedStr(aTable.Rare().ExternalFile) + "\r\n";
  return false;
}

}  // namespace

// Being constinit, the record is complete before any dynamic initialisation runs, so other static
// objects can read it at start-up. It sets no TypeDef, unlike the Transact-SQL records.
constinit const TTblRender kIBTblRender{
    .Type = TDatabaseType::dbInterBase,
    .AfterName = &IBTableExternalFile,
    .SameOptions = &SameTemporaryKind,
};

}  // namespace qor
