// IBM DB2 procedures and functions: SQL PL routines with their compound
// bodies, SQL functions that RETURN an expression, and external routines
// (LANGUAGE C, JAVA ...) without a body; and the compound bodies of
// routines and triggers, with the terminator the script sets.
#include <unordered_map>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/db2/qorDB2Parser.h"

namespace qor {

namespace {

// The options between a routine's header and its body, one line each as
// written, without the blanks around them and without empty lines: what
// the update script writes back reads the same.
std::string DB2OptionLines(const std::string& aText) {
  std::string out;
  std::size_t start = 0;
  while (start <= aText.size()) {
    std::size_t end = aText.find('\n', start);
    if (end == std::string::npos) end = aText.size();
    const std::string line = Trim(aText.substr(start, end - start));
    if (!line.empty()) out += (out.empty() ? "" : "\r\n") + line;
    start = end + 1;
  }
  return out;
}

}  // namespace

bool TDB2Parser::AtBodyStart() {
  // A label before the compound statement: "name:".
  if (Sy == syIdent && ch == ':') return true;
  return IsWord("BEGIN") || IsWord("RETURN") || Sy == syInsert || Sy == syUpdate || Sy == syDelete ||
         Sy == sySelect || Sy == sySet || IsWord("VALUES") || IsWord("CALL") || IsWord("MERGE");
}

std::int32_t TDB2Parser::SkipCompoundBody(const char* aWhat, std::vector<std::string>* aNames) {
  // Names as the body writes them: "A" or "S.A".
  bool afterPeriod = false;
  auto note = [&] {
    if (!aNames) return;
    if (Sy == syIdent) {
      if (afterPeriod && !aNames->empty())
        aNames->back() += "." + Ident;
      else
        aNames->push_back(Ident);
    }
    afterPeriod = Sy == syPeriod;
  };
  std::string label;
  if (Sy == syIdent && ch == ':') {
    label = Ident;
    NextSym();
    NextSym();
  }
  if (!IsWord("BEGIN")) {
    // One statement up to the terminator.
    std::int32_t end = SyBegPos;
    while (Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
      note();
      NextSym();
      end = SyBegPos;
    }
    return end;
  }
  const bool semicolon = TermStr() == ";";
  int depth = 0;
  while (!(Sy == syEOF && AtEnd())) {
    if (Sy == syTerminator && !semicolon) break;
    if (IsWord("BEGIN") || IsWord("CASE")) {
      ++depth;
      NextSym();
    } else if (IsWord("END")) {
      std::int32_t end = ix - 1;
      NextSym();
      if (IsWord("IF") || Sy == syFor || IsWord("WHILE") || IsWord("LOOP") || IsWord("REPEAT")) {
        NextSym();
      } else if (IsWord("CASE")) {
        // END CASE closes a CASE statement as END closes a CASE expression.
        --depth;
        NextSym();
      } else if (--depth == 0) {
        if (!label.empty() && Sy == syIdent && SameText(Ident, label)) {
          end = ix - 1;
          NextSym();
        }
        return end;
      }
    } else {
      note();
      NextSym();
    }
  }
  ErrMsg(std::string("Missing: END (the ") + aWhat + "'s body is cut " +
         (Sy == syTerminator ? "by its terminator)" : "by the end of the script)"));
  return SyBegPos;
}

void TDB2Parser::ParseCreateRoutine(bool aFunc, bool aReplace) {
  NextSym();
  ReadQualifiedName();
  const std::string schema = SchemaOfName();
  stObjName = IdentObjName;
  stDbObj = TDbObject::dboProcedure;
  stType = TStatType::stProcedure;
  auto created = std::make_unique<TPrcData>(Objs);
  TPrcData* prc = created.get();
  prc->Func = aFunc;
  prc->SetObjName(IdentObjName);
  prc->SetSchema(schema);
  if (Objs) prc->SetSchemaPath(Objs->CurrentSchemaPath);

  // A parameter, a result column: name and type.
  auto readItem = [&](TOwnedNamedList<TFldData>& aList, TParamInOutType aInOut) {
    auto fld = std::make_unique<TFldData>(Objs, prc);
    fld->OwnObj = prc;
    fld->InOut = aInOut;
    // The parameters of an external function may be types alone: a name is
    // one that a type follows.
    bool named = IsNameSymbol() && Sy != syDouble && Sy != syLong && Sy != syChar && Sy != syGraphic;
    if (named) {
      TParseContext saved(this);
      NextSym();
      named = IsNameSymbol();
      saved.GotoContext();
    }
    if (named) {
      fld->SetObjName(Ident);
      NextSym();
    }
    ReadDataType(fld.get());
    if (Sy == syDefault) {
      // DEFAULT of a parameter: the expression up to the next "," or ")".
      NextSym();
      const std::int32_t start = SyBegPos;
      int depth = 0;
      while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator &&
             !(depth == 0 && (Sy == syComma || Sy == syRParen))) {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen) --depth;
        NextSym();
      }
      fld->SetDefValue(TextFrom(start));
    }
    const std::string name = fld->ObjName();
    if (!name.empty() && aList.IndexOf(name) >= 0)
      ErrMsg("Duplicate parameter name: " + name);
    else
      aList.Add(name, std::move(fld));
  };
  auto readList = [&](TOwnedNamedList<TFldData>& aList, bool aParams) {
    Accept(syLParen);
    while (Sy != syRParen && !(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
      TParamInOutType inOut = TParamInOutType::ioUnknown;
      if (aParams) {
        if (Sy == syIn) {
          inOut = TParamInOutType::ioIn;
          NextSym();
        } else if (IsWord("OUT")) {
          inOut = TParamInOutType::ioOut;
          NextSym();
        } else if (IsWord("INOUT")) {
          inOut = TParamInOutType::ioInout;
          NextSym();
        }
      }
      readItem(aList, inOut);
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  };

  if (Sy == syLParen) readList(prc->Params, true);
  if (aFunc && IsWord("RETURNS")) {
    NextSym();
    if (Sy == syTable || Sy == syRow) {
      prc->ReturnsTable = Sy == syTable;
      NextSym();
      readList(prc->Returns, false);
    } else {
      auto ret = std::make_unique<TFldData>(Objs, prc);
      ret->OwnObj = prc;
      ReadDataType(ret.get());
      prc->Returns.Add("", std::move(ret));
    }
  }

  // The options up to the body, or up to the terminator of an external
  // routine. A statement that starts at a line start ends them: the
  // terminator is missing.
  const std::int32_t optStart = SyBegPos;
  std::int32_t optEnd = SyBegPos;
  while (!AtBodyStart() && Sy != syTerminator && !(Sy == syEOF && AtEnd()) && !IsStatementAtLineStart()) {
    if (IsWord("LANGUAGE")) {
      NextSym();
      prc->Language = UpperCase(Ident);
    }
    NextSym();
    optEnd = SyBegPos;
  }
  prc->ProcOption = DB2OptionLines(NormalizeLineBreaks(CopyText(optStart, optEnd - optStart)));

  std::vector<std::string> names;
  if (AtBodyStart()) {
    const std::int32_t start = SyBegPos;
    const std::int32_t end = SkipCompoundBody(aFunc ? "function" : "procedure", &names);
    prc->SetBody(NormalizeLineBreaks(Trim(CopyText(start, end - start))));
  } else {
    prc->SetBody("");
  }
  // A routine ends only at its terminator: a script cut just after the body
  // has lost it.
  if (Sy == syEOF && AtEnd()) Check(syTerminator);
  DoLogNextLine(std::string(aFunc ? "Function: " : "Procedure: ") + QualifiedName(prc->Schema(), prc->ObjName()));
  // A later CREATE OR REPLACE of the same routine (name and parameter
  // types) replaces the earlier one; without OR REPLACE the server refuses
  // the second.
  if (TPrcData* earlier = Objs ? Objs->GetProcedure(prc->ObjKeyDef()) : nullptr) {
    if (!aReplace) {
      ErrMsg("Duplicate routine: " + prc->ObjKeyDef());
      return;
    }
    std::erase_if(fRoutineNames, [earlier](const auto& aEntry) { return aEntry.first == earlier; });
    Objs->RemoveDepend(earlier);
    Objs->Prc.Delete(Objs->Prc.IndexOfObject(earlier));
  }
  fRoutineNames.emplace_back(prc, std::move(names));
  // Kept only when the model takes it (the extractor's filter).
  if (!AddObj(created)) fRoutineNames.pop_back();
}

namespace {

// The specific name among a routine's options ("SPECIFIC ADD_T_1"), as the
// scanner gives a name: unquoted upper-cased, quoted as written.
std::string DB2SpecificName(const std::string& aOptions) {
  std::size_t pos = 0;
  while ((pos = aOptions.find_first_not_of(" \t\r\n", pos)) != std::string::npos) {
    const std::size_t end = std::min(aOptions.find_first_of(" \t\r\n", pos), aOptions.size());
    if (SameText(std::string_view(aOptions).substr(pos, end - pos), "SPECIFIC")) {
      const std::size_t start = aOptions.find_first_not_of(" \t\r\n", end);
      if (start == std::string::npos) return {};
      std::string name;
      if (aOptions[start] == '"') {
        // Blanks may stand inside a quoted name.
        const std::size_t close = aOptions.find('"', start + 1);
        name = aOptions.substr(start + 1, (close == std::string::npos ? aOptions.size() : close) - start - 1);
        std::size_t dot = close == std::string::npos ? std::string::npos : close + 1;
        if (dot < aOptions.size() && aOptions[dot] == '.') return DB2SpecificName("SPECIFIC " + aOptions.substr(dot + 1));
        return name;
      }
      name = aOptions.substr(start, std::min(aOptions.find_first_of(" \t\r\n", start), aOptions.size()) - start);
      // The schema before the name is the routine's own.
      if (const std::size_t dot = name.find('.'); dot != std::string::npos)
        return DB2SpecificName("SPECIFIC " + name.substr(dot + 1));
      return UpperCase(name);
    }
    pos = end;
  }
  return {};
}

}  // namespace

void TDB2Parser::ParseDropRoutine() {
  const bool specific = IsWord("SPECIFIC");
  if (specific) NextSym();
  if (!IsWord("PROCEDURE") && !IsWord("FUNCTION")) {
    ErrMsg("Must be: PROCEDURE / FUNCTION");
    SkipStatement();
    return;
  }
  const bool func = IsWord("FUNCTION");
  NextSym();
  ReadQualifiedName();
  const std::string schema = SchemaOfName(), name = IdentObjName;
  stObjName = name;
  stDbObj = TDbObject::dboProcedure;
  // The types tell the routine from the others of its name; "VARCHAR()"
  // stands for every length. Without types the name must be the one
  // routine's (of its specific name with SPECIFIC).
  struct TArg {
    std::string type;  // as the model writes it, or the type's name alone
    bool anyLength = false;
  };
  std::vector<TArg> args;
  const bool typed = !specific && Sy == syLParen;
  if (typed) {
    NextSym();
    while (Sy != syRParen && Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
      TArg arg;
      // A "()" in the type: only its name counts.
      TParseContext start(this);
      const std::int32_t from = SyBegPos;
      std::int32_t to = from;
      bool empty = false;
      for (int depth = 0; !(Sy == syEOF && AtEnd()) && Sy != syTerminator &&
                          !(depth == 0 && (Sy == syComma || Sy == syRParen));) {
        if (Sy == syLParen) {
          if (depth == 0) to = SyBegPos;
          ++depth;
          NextSym();
          if (Sy == syRParen && depth == 1) empty = true;
          continue;
        }
        if (Sy == syRParen) --depth;
        NextSym();
      }
      if (empty) {
        arg.type = UpperCase(Trim(CopyText(from, to - from)));
        arg.anyLength = true;
      } else {
        start.GotoContext();
        TFldData fld(Objs, nullptr);
        ReadDataType(&fld);
        arg.type = fld.DB2DataType();
      }
      args.push_back(std::move(arg));
      if (Sy != syComma) break;
      NextSym();
    }
    Accept(syRParen);
  }
  if (!Objs) return;
  auto matches = [&](const TPrcData& p) {
    if (p.Func != func || p.Schema() != schema) return false;
    if (specific) return DB2SpecificName(p.ProcOption) == name;
    if (p.ObjName() != name) return false;
    if (!typed) return true;
    if (p.Params.Count() != static_cast<int>(args.size())) return false;
    for (int i = 0; i < p.Params.Count(); ++i) {
      const std::string type = p.Params[i] ? p.Params[i]->DB2DataType() : std::string();
      const TArg& arg = args[static_cast<std::size_t>(i)];
      if (arg.anyLength ? !SameText(Trim(type.substr(0, type.find('('))), arg.type) : type != arg.type) return false;
    }
    return true;
  };
  std::vector<TPrcData*> found;
  for (int i = 0; i < Objs->Prc.Count(); ++i)
    if (TPrcData* p = Objs->Prc[i]; p && matches(*p)) found.push_back(p);
  // A routine the script did not make, or a name that several share, is
  // the server's to refuse: the model stays.
  if (found.size() != 1) return;
  TPrcData* dropped = found.front();
  std::erase_if(fRoutineNames, [dropped](const auto& aEntry) { return aEntry.first == dropped; });
  Objs->RemoveDepend(dropped);
  Objs->Prc.Delete(Objs->Prc.IndexOfObject(dropped));
}

void TDB2Parser::LinkRoutineBodies() {
  if (!Objs) {
    fRoutineNames.clear();
    return;
  }
  // A call names a routine without its parameters: it may be any of the
  // routines of that name.
  std::unordered_map<std::string, std::vector<TPrcData*>> routines;
  for (const auto& [prc, names] : fRoutineNames) routines[QualifiedName(prc->Schema(), prc->ObjName())].push_back(prc);
  for (auto& [prc, names] : fRoutineNames) {
    for (const std::string& name : names) {
      // An unqualified name is the routine's own schema's.
      const std::string key = name.find('.') == std::string::npos ? QualifiedName(prc->Schema(), name) : name;
      if (const auto found = routines.find(key); found != routines.end()) {
        for (TPrcData* used : found->second)
          if (used != prc) AddDependency(prc, used, "");
        continue;
      }
      TDbObj* used = Objs->GetTable(key);
      if (!used) used = Objs->GetView(key);
      if (!used) used = Objs->GetGenerator(key);
      if (used) AddDependency(prc, used, "");
    }
  }
  fRoutineNames.clear();
}

}  // namespace qor
