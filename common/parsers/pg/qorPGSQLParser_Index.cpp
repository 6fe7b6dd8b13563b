// PostgreSQL CREATE INDEX and the index elements it shares with the EXCLUDE
// constraint: columns, expressions, collations, operator classes and orders.
#include <algorithm>
#include <cctype>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/dialects/qorPGForms.h"
#include "parsers/pg/qorPGSQLParser.h"

namespace qor {

std::string PGExprColumnName(std::string_view aText) {
  while (!aText.empty() && (aText.front() == '(' || aText.front() == ' ')) aText.remove_prefix(1);
  std::size_t end = 0;
  while (end < aText.size() && (std::isalnum(static_cast<unsigned char>(aText[end])) || aText[end] == '_')) ++end;
  if (end == 0 || std::isdigit(static_cast<unsigned char>(aText.front()))) return "expr";
  std::string_view rest = aText.substr(end);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.starts_with("(") || rest.starts_with("::") || rest.starts_with(")") || rest.empty())
    return LowerCase(std::string(aText.substr(0, end)));
  return "expr";
}

void TPGSQLParser::ReadIndexElements(TIdxData* aIdx, std::vector<std::string>* aNames) {
  // Plain columns, each with its sort, go to the index's columns; an index
  // on expressions keeps the whole element list as written.
  const std::int32_t start = SyBegPos;
  Accept(syLParen);
  bool plain = true;
  for (;;) {
    const std::int32_t elementStart = SyBegPos;
    if (Sy == syIdent) {
      const std::string name = Ident;
      NextSym();
      if (aNames) aNames->push_back(name);
      if (Sy == syLParen || Sy == syPeriod || Sy == syDoubleColon) {
        plain = false;
        // A function call or a qualified name: read it as an expression.
        fName = name;
        fQualifier.clear();
        if (Sy == syLParen) {
          ReadCallTail(aIdx);
        } else {
          ReadColumnRef(aIdx, true);
        }
      } else {
        // A name alone: a descending column is given an object for its
        // order below.
        aIdx->Flds.Add(name, nullptr);
      }
    } else {
      plain = false;
      ParseAdditive(aIdx);
      if (aNames) aNames->push_back(PGExprColumnName(TextFrom(elementStart)));
    }
    // ASC or DESC go with a column; COLLATE, an operator class with its
    // parameters and NULLS FIRST|LAST only with the text as written. The
    // server leaves out the operator class of the column's type and the
    // NULLS order of the sort (LAST ascending, FIRST descending): a column
    // with those is a plain column still.
    bool desc = false;
    for (;;) {
      if (Sy == syAsc) {
        NextSym();
      } else if (Sy == syDesc) {
        desc = true;
        if (const int count = aIdx->Flds.Count(); count > 0) {
          auto& last = *(aIdx->Flds.begin() + (count - 1));
          if (!last.Obj) {
            last.Obj = std::make_unique<TFldData>(Objs, nullptr);
            last.Obj->SetObjName(last.Name);
          }
          last.Obj->IndexSortType = 2;
        }
        NextSym();
      } else if (IsWord("NULLS")) {
        NextSym();
        if (!IsWord("FIRST") && !IsWord("LAST")) ErrMsg("Must be: NULLS FIRST / NULLS LAST (order by clause).");
        if (!IsWord(desc ? "FIRST" : "LAST")) plain = false;
        NextSym();
      } else if (Sy == syIdent && PGDefaultOpClass(LowerCase(Ident))) {
        NextSym();
        if (Sy == syLParen || Sy == syPeriod) plain = false;
      } else if (Sy == syCollate || Sy == syIdent || Sy == syPeriod || Sy == syStringValue) {
        plain = false;
        NextSym();
      } else if (Sy == syLParen) {
        plain = false;
        SkipParenthesized();
      } else {
        break;
      }
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  if (!plain) aIdx->SetBody(TextFrom(start));
}

void TPGSQLParser::ParseCreateIndex(TDbObj* aTable, bool aFullText) {
  auto idx = std::make_unique<TIdxData>(Objs);
  if (Sy == syUnique) {
    NextSym();
    idx->Unique = true;
  }
  if (IsWord("INDEX") || IsWord("KEY")) NextSym();
  if (IsWord("CONCURRENTLY")) NextSym();
  ReadIfExists(true);
  idx->FullText = aFullText;
  if (Sy != syOn) {
    ReadObjName(nullptr, TDbObject::dboIndex);
    idx->SetObjName(IdentObjName);
    if (!IdentSchName.empty()) idx->SetSchema(IdentSchName);
  }
  if (!aTable) {
    Accept(syOn);
    if (Sy == syOnly) NextSym();
    ReadObjName(nullptr, TDbObject::dboTable);
    idx->TblName = IdentObjName;
    idx->SetSchema(IdentSchName.empty() ? DefaultSchema() : IdentSchName);
    if (Objs)
      if (TTblData* tbl = Objs->GetTable(QualifiedName(idx->Schema(), idx->TblName))) AddDependency(idx.get(), tbl, "");
  } else {
    idx->TblName = aTable->ObjName();
    AddDependency(idx.get(), aTable, "");
  }
  if (Sy == syUsing) {
    NextCheck(syIdent);
    if (!SameText(Ident, "btree")) idx->EditRare().IndexType = Ident;
    NextSym();
  }
  std::vector<std::string> columns;
  ReadIndexElements(idx.get(), &columns);
  if (IsWord("INCLUDE")) {
    // The included columns are kept, and name the index as its columns do.
    NextSym();
    ReadColumnList(idx->EditRare().IncludeCols);
    for (const auto& included : idx->Rare().IncludeCols) columns.push_back(included.Name);
  }
  if (ReadNullsNotDistinct()) idx->EditRare().Parameters = "NULLS NOT DISTINCT";
  if (IsWord("WITH")) {
    // The storage options, in the server's form, after NULLS NOT DISTINCT.
    NextSym();
    const std::string with = PgWithOptions(ReadStorageOptions());
    if (!with.empty()) {
      std::string parameters = idx->Rare().Parameters.str();
      idx->EditRare().Parameters = parameters.empty() ? with : parameters + " " + with;
    }
  }
  ReadIndexParameters();
  if (IsWord("TABLESPACE")) {
    NextCheck(syIdent);
    NextSym();
  }
  if (Sy == syWhere) {
    NextSym();
    const std::int32_t start = SyBegPos;
    ParseExpression(idx.get());
    idx->EditRare().WhereCond = TextFrom(start);
  }
  if (idx->ObjName().empty()) {
    // The server's name: table_columns_idx, a repeated column numbered
    // (a, a1), the label numbered while the name is taken.
    std::string joined;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::string column = columns[i];
      for (int n = 1; std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(i), column) !=
                      columns.begin() + static_cast<std::ptrdiff_t>(i);
           ++n)
        column = columns[i] + IntToStr(n);
      columns[i] = column;
      if (joined.size() > 63) continue;
      joined += (joined.empty() ? "" : "_") + column;
    }
    idx->SetObjName(ChoosePGName(idx->TblName, joined, "idx", idx->Schema(), true, false));
  }
  fPGRelNames.insert(idx->Schema() + '\x01' + idx->ObjName());
  const std::string def = idx->Def();
  if (Objs) Objs->AddObj(std::move(idx));
  DoLogNextLine("Index: " + def);
}

}  // namespace qor
