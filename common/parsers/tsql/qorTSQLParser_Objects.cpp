// The Transact-SQL reader's pieces of columns, constraints and objects that
// both servers read alike: a column's name and its place in its table, a
// user type's name, the VARYING of a two-word type, a character type's
// length, a key written after a column, the clustering and columns of a
// constraint, the name of a filegroup or segment after ON, a template's
// placeholders in ALTER TABLE ... ADD and sp_addtype's head, its owner
// argument and its report. Each dialect (qor<D>Parser_Table.cpp, its sp_addtype) reads
// the rest and calls these where its server reads the same.
#include "model/kinds/qorComp_Dmn.h"
#include "model/objects/qorCompObj.h"
#include "parsers/ase/qorASEParser.h"
#include "parsers/mssql/qorMSSQLParser.h"
#include "parsers/tsql/qorTSQLParser.h"

namespace qor {

// ---- columns and data types ----------------------------------------------------------------

template <class TDialect>
TFldData* TTSQLParser<TDialect>::ReadColumnName(TTblData* aTable, std::unique_ptr<TFldData>& aOwned) {
  aOwned = std::make_unique<TFldData>(Objs, aTable);
  TFldData* fld = aOwned.get();
  if (aTable) {
    fld->OwnName = aTable->ObjName();
    fld->OwnObj = aTable;
  }
  fld->FieldType = Self().FieldTypeOfWord();
  fld->SetObjName(Ident);
  // A column written as the one word TIMESTAMP is a column of that name
  // and type: the word is read again as the type.
  if (fld->FieldType != TDBFieldType::iftTimeStamp) NextSym();
  if (aTable) {
    if (aTable->Flds.IndexOf(fld->ObjName()) >= 0)
      ErrMsg("Duplicate column name: " + fld->ObjName());
    else
      fld->Position = aTable->Flds.Add(fld->ObjName(), std::move(aOwned));
  }
  return fld;
}

template <class TDialect>
void TTSQLParser<TDialect>::UnknownTypeAsDomain(TFldData& aFld) {
  if (aFld.FieldType != TDBFieldType::iftUnknown) return;
  if (Sy == syIdent) {
    aFld.FieldType = TDBFieldType::iftDomain;
    aFld.DomainName = Self().NameCase(Ident);
  } else {
    ErrMsg("Unknown DataType: " + SymbolName(Sy));
  }
}

template <class TDialect>
bool TTSQLParser<TDialect>::ReadVarying(TFldData& aFld) {
  using T = TDBFieldType;
  if (!(Sy == TDialect::syVarying && (aFld.FieldType == T::iftChar || aFld.FieldType == T::iftNChar ||
                            aFld.FieldType == T::iftCursor)))
    return false;
  aFld.FieldType = aFld.FieldType == T::iftChar    ? T::iftVarchar
                   : aFld.FieldType == T::iftNChar ? T::iftNVarChar
                                                   : T::iftCursorVarying;
  NextSym();
  return true;
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadCharLength(TFldData& aFld) {
  using T = TDBFieldType;
  if (aFld.FieldType != T::iftBinary && aFld.FieldType != T::iftVarBinary) aFld.CharLength = 1;
  if (Sy != syLParen) return;
  NextSym();
  if (Sy == syIntegerValue) {
    aFld.CharLength = IntVal;
  } else if (IsWord("MAX")) {
    aFld.CharLength = -1;
    Self().MaxLengthRead();
  } else {
    ErrMsg("Unknown data-length");
  }
  NextSym();
  Accept(syRParen);
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadColumnKey(TFldData& aFld, TTblData* aTable, bool aAdd) {
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetTblName(aFld.OwnName);
  if constexpr (TDialect::kReading.Schemas)
    if (aTable) ctr->SetSchema(aTable->Schema());
  ctr->Flds.Add(aFld.ObjName(), nullptr);
  Self().ReadConstraintClause(aAdd, std::move(ctr), nullptr);
}

// ---- constraints and storage ----------------------------------------------------------------

template <class TDialect>
TConstraintType TTSQLParser<TDialect>::ReadConstraintColumns(TCtrData& aCtr) {
  ReadClusteredWord(aCtr);
  const TConstraintType type = aCtr.ctType();
  if (Sy == syLParen) {
    // A key listed after a column without the comma between them is the
    // table's constraint on the columns listed, as the server reads it,
    // not the column's own on the column as well.
    if (type == TConstraintType::ctPKey || type == TConstraintType::ctUnique || type == TConstraintType::ctFKey)
      aCtr.Flds.Clear();
    ReadColumnList(&aCtr.Flds, true);
  }
  return type;
}

template <class TDialect>
bool TTSQLParser<TDialect>::ReadFileGroupName(std::string& aName) {
  NextSym();
  bool named = true;
  if (Sy == syIdent) {
    aName = Ident;
  } else if (Sy == syStringValue) {
    aName = StrVal;
  } else {
    named = false;
    if (Sy != TDialect::syDefault) ErrMsg("Must be: FileGroup/DEFAULT.");
  }
  NextSym();
  return named;
}

template <class TDialect>
bool TTSQLParser<TDialect>::SkipPlaceholders() {
  auto atPlaceholder = [this] { return Sy == syIdent && !Ident.empty() && Ident[0] == '<'; };
  if (!atPlaceholder()) return false;
  while (atPlaceholder()) NextSym();
  return true;
}

// ---- sp_addtype --------------------------------------------------------------------------------

template <class TDialect>
void TTSQLParser<TDialect>::StringAsIdent() {
  if (Sy == syStringValue) {
    Ident = AnsiUpperCase(StrVal);
    Sy = syIdent;
  }
}

template <class TDialect>
std::unique_ptr<TDmnData> TTSQLParser<TDialect>::ReadAddTypeHead() {
  auto dmn = std::make_unique<TDmnData>(Objs);
  dmn->SetObjName(Self().NameCase(Ident));
  NextCheck(syComma);
  NextCheck(syStringValue);
  std::string type;
  for (char c : AnsiUpperCase(StrVal))
    if (c != ' ') type.push_back(c);
  dmn->SysDataType = type;
  return dmn;
}

template <class TDialect>
void TTSQLParser<TDialect>::ReadAddTypeOwner() {
  if (Sy != syComma) return;
  NextCheck(syStringValue);
  NextSym();
}

template <class TDialect>
void TTSQLParser<TDialect>::NoteAddType(const TDmnData& aDmn) {
  stDbObj = TDbObject::dboDomain;
  stDbOper = TDbOperation::odbCreate;
  stObjName = aDmn.ObjName();
  DoLogNextLine("sp_addtype: " + aDmn.ObjName());
}

// Both dialects' parsers are built from these.
#define QOR_TSQL_OBJECT_READERS(D)                                                                  \
  template TFldData* TTSQLParser<D>::ReadColumnName(TTblData*, std::unique_ptr<TFldData>&);        \
  template void TTSQLParser<D>::UnknownTypeAsDomain(TFldData&);                                     \
  template bool TTSQLParser<D>::ReadVarying(TFldData&);                                             \
  template void TTSQLParser<D>::ReadCharLength(TFldData&);                                          \
  template void TTSQLParser<D>::ReadColumnKey(TFldData&, TTblData*, bool);                          \
  template TConstraintType TTSQLParser<D>::ReadConstraintColumns(TCtrData&);                        \
  template bool TTSQLParser<D>::ReadFileGroupName(std::string&);                                    \
  template bool TTSQLParser<D>::SkipPlaceholders();                                                 \
  template void TTSQLParser<D>::StringAsIdent();                                                    \
  template std::unique_ptr<TDmnData> TTSQLParser<D>::ReadAddTypeHead();                              \
  template void TTSQLParser<D>::ReadAddTypeOwner();                                                 \
  template void TTSQLParser<D>::NoteAddType(const TDmnData&);
QOR_TSQL_OBJECT_READERS(TMSSQLParser)
QOR_TSQL_OBJECT_READERS(TASEParser)
#undef QOR_TSQL_OBJECT_READERS

}  // namespace qor
