// What the parser fuzz targets share: the entry that feeds a script whole and
// then cut short, and a parser on its own model, fed through the executor's or
// the extractor's entry, that checks the promises every dialect keeps: each
// reported statement trimmed, each message placed in the file with a line and
// a column, only the first error announced, and a second linking adding
// nothing. A target adds its dialect's options, rereads and checks around
// these steps, in the order it needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "model/objects/qorCompObj.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace fuzz {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The first byte of an input holds the target's options; this bit of it
// chooses the executor's entry (the script as lines) over the extractor's
// (the script as file bytes).
inline constexpr std::uint8_t kScriptEntry = 0x40;

// The name the scripts are read under.
inline const std::string kFileName = "fuzz.sql";

// The use links of the objects of aLists, counted both ways.
inline std::size_t LinkCount(std::initializer_list<const qor::TCustomObjs::TObjList*> aLists) {
  std::size_t n = 0;
  for (const qor::TCustomObjs::TObjList* list : aLists)
    for (const auto& e : *list) n += static_cast<std::size_t>(e.Obj->UseOf().Count() + e.Obj->UseIn().Count());
  return n;
}

// The libFuzzer entry of a target: the first byte is handed on as the
// options, the rest is the script, parsed whole and then cut short at a
// point the options and the script's own length choose.
inline int FeedWholeAndCut(const std::uint8_t* aData, std::size_t aSize,
                           void (*aParseOnce)(std::uint8_t aFlags, std::string_view aBytes)) {
  if (aSize < 2) return 0;
  const std::uint8_t flags = aData[0];
  const std::string_view bytes(reinterpret_cast<const char*>(aData + 1), aSize - 1);
  aParseOnce(flags, bytes);
  const std::size_t cut = (static_cast<std::size_t>(flags) * 131 + bytes.size()) % bytes.size();
  aParseOnce(flags, bytes.substr(0, cut));
  return 0;
}

// A parser of one dialect on a model of its own (the model outlives it), with
// its events checked. Without a type the model keeps its default one.
template <class TParser>
class TParserFuzz {
 public:
  qor::TObjs Model;
  TParser Parser;
  // Further checks on the text of every reported statement.
  std::function<void(const std::string&)> CheckStatement;

  explicit TParserFuzz(std::optional<qor::TDatabaseType> aType, const std::string& aFileName = kFileName)
      : fFileName(aFileName) {
    if (aType) Model.SetDatabaseType(*aType);
    Parser.SetScriptFileName(fFileName);
    Parser.OnErrorMessage = [this](qor::TObject*, const std::string&) { ++fAnnounced; };
    Parser.OnAddStatement = [this](qor::TObject*, const std::string& aText, qor::TStatType, const std::string&,
                                   qor::TDbObject, qor::TDbOperation, const std::string&, qor::TObject*& Statement) {
      if (CheckStatement) CheckStatement(aText);
      Require(aText == qor::Trim(aText));
      Statement = nullptr;
    };
  }
  TParserFuzz(const TParserFuzz&) = delete;
  TParserFuzz& operator=(const TParserFuzz&) = delete;

  // Every line the parser logs is valid UTF-8.
  void CheckLoggedLines() {
    Parser.OnLogNextLine = [](qor::TObject*, const std::string& s) { Require(qor::IsValidUtf8(s)); };
  }

  // Parses aBytes into the model through the entry aFlags chooses.
  void Parse(std::uint8_t aFlags, std::string_view aBytes) {
    if (aFlags & kScriptEntry) {
      Parser.ParseScript(qor::SplitLines(aBytes), &Model);
    } else {
      Parser.LoadScriptBytes(aBytes);
      Parser.SetObjs(&Model);
      Parser.ParseText();
    }
  }

  // Only the first error is announced.
  void CheckAnnounced() const { Require(fAnnounced == (Parser.MsgManager()->IsErr() ? 1u : 0u)); }

  // Every message so far is placed in the file the script was read under,
  // with a line and a column, and only the first error is announced.
  void CheckMessages() const {
    for (const auto& m : Parser.MsgManager()->Messages()) {
      Require(m->FileName == fFileName);
      Require(m->PosY >= 1 && m->PosX >= 1);
    }
    CheckAnnounced();
  }

  // Linking the model once more adds no link among the objects of aLists.
  void CheckRelinkAddsNothing(std::initializer_list<const qor::TCustomObjs::TObjList*> aLists) {
    const std::size_t links = LinkCount(aLists);
    Parser.Link_Depend();
    Require(LinkCount(aLists) == links);
  }

 private:
  const std::string fFileName;
  std::size_t fAnnounced = 0;
};

}  // namespace fuzz
