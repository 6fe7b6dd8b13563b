// A test fixture for a dialect parser: a model of the dialect, the parser,
// the statements it reports, and a text parsed as a script file (whose line
// breaks the reader makes CR LF).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessTempDir.h"
#include "model/objects/qorCompObj.h"

namespace qor {

// Runs a parser for one SQL dialect on a script text and collects what it reports. SetUp gives the
// model its dialect and hooks the parser's callbacks; Parse then writes the text to a file and has
// the parser read it into the model. Statements land in reports, which grows over several Parse
// calls until a test clears it, while messages stay with the parser's MsgManager.
struct TReportedStatement {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
};

template <class TParser, TDatabaseType Dialect>
class DialectParserFixture : public testing::Test {
 protected:
  void SetUp() override {
    model.SetDatabaseType(Dialect);
    parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                   TDbObject aObjType, TDbOperation aOperation, const std::string&,
                                   TObject*&) { reports.push_back({aText, aTyp, aObjName, aObjType, aOperation}); };
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
  }

  void Parse(const std::string& aText) {
    // The directory carries the parser's class and the test's name, so tests do not overwrite each
    // other's script.
    const auto dir = testutil::ProcessTempDir(parser.ClassName()) /
                     testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "script.sql").generic_string();
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // ParseFile opens it.
    std::ofstream(file, std::ios::binary) << aText;
    parser.SetScriptFileName(file);
    parser.ParseFile(file, &model);
  }

  std::vector<std::string> Messages(TMsgType aType) const {
    std::vector<std::string> result;
    for (const auto& m : parser.MsgManager()->Messages())
      if (m->MsgType == aType) result.push_back(m->Msg);
    return result;
  }
  std::vector<std::string> Errors() const { return Messages(TMsgType::mt_Err); }
  static std::vector<std::string> Names(const TOwnedNamedList<TFldData>& aList) {
    std::vector<std::string> result;
    for (const auto& e : aList) result.push_back(e.Name);
    return result;
  }

  TObjs model;
  TParser parser;
  std::vector<TReportedStatement> reports;
};

}  // namespace qor
