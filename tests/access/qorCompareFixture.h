// A comparer wired to two models built in code and to the statement list of
// the target's dialect, with the script as its file holds it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/qorASASQLExec.h"
#include "access/qorASESQLExec.h"
#include "model/objects/qorDBStructure.h"
#include "access/qorIBSQLExec.h"
#include "access/qorMSSQLExec.h"
#include "access/qorOracleSQLExec.h"
#include "access/qorPGSQLExec.h"
#include "model/dialects/qorQuoteIdent.h"
#include "access/qorSQL_Exec.h"
#include "model/compare/qorSorvane.h"
#include "access/qorSorvaneExec.h"

namespace qor {

// The general executor speaking one dialect: its terminators and, for
// InterBase/Firebird, its RECONNECT statements.
class TDialectExec : public TSQLExec {
 public:
  explicit TDialectExec(TDatabaseType aType) { fDatabaseType = aType; }
};

// Each statement's text with its terminator; a comment stands on its own line.
inline std::string StatementsText(const TSQLExec& aExec, int aFrom = 0) {
  std::string s;
  for (int i = aFrom; i < aExec.StatementsCount(); ++i) {
    const TStatement& st = *aExec.StatSeq[i];
    s += JoinLines(st.Text()) + (st.Typ == TStatType::stComment ? "\r\n" : st.Term());
  }
  return s;
}

class CompareFixture : public ::testing::Test {
 protected:
  CompareFixture() {
    InstallSorvaneSQLExec();
    cmp.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  }
  ~CompareFixture() override {
    cmp.SetSQLExec(nullptr);
    TSorvane::SetSQLExecHooks({});
  }

  void Wire(TDatabaseType aType) {
    switch (aType) {
      case TDatabaseType::dbInterBase: Wire(aType, std::make_unique<TIBSQLExec>()); break;
      case TDatabaseType::dbMSSQL: Wire(aType, std::make_unique<TMSSQLExec>()); break;
      case TDatabaseType::dbOracle: Wire(aType, std::make_unique<TOracleSQLExec>()); break;
      case TDatabaseType::dbPostgreSQL: Wire(aType, std::make_unique<TPGSQLExec>()); break;
      case TDatabaseType::dbSybaseASE: Wire(aType, std::make_unique<TASESQLExec>()); break;
      case TDatabaseType::dbSybaseASA: Wire(aType, std::make_unique<TASASQLExec>()); break;
      default: Wire(aType, std::make_unique<TSQLExec>()); break;
    }
  }
  // Both models of one type, written into the given statement list.
  void Wire(TDatabaseType aType, std::unique_ptr<TSQLExec> aExec) {
    master.SetDatabaseType(aType);
    target.SetDatabaseType(aType);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetSQLExec(nullptr);
    exec = std::move(aExec);
    cmp.SetSQLExec(exec.get());
  }

  // The script as its file holds it: every line ends with CR LF.
  std::string ScriptText() {
    std::vector<std::string> lines;
    exec->GetScript(lines, false);
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
  }

  // Compares; gives the index of the first statement the passes after the
  // comparer's header wrote.
  int CompareFromPasses() {
    int first = 0;
    cmp.OnComparePass = [&](TObject*, const std::string& pass) {
      if (pass == "CreateCollations") first = exec->StatementsCount();
    };
    EXPECT_TRUE(cmp.CompareDatabases());
    cmp.OnComparePass = nullptr;
    return first;
  }

  // What the passes after the comparer's header wrote, the header left out.
  std::string PassesScript() {
    const int first = CompareFromPasses();
    exec->StatSeq.erase(exec->StatSeq.begin(), exec->StatSeq.begin() + first);
    return ScriptText();
  }

  // The same, and no error reported on the way.
  std::string ComparePasses() {
    const std::string script = PassesScript();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return script;
  }

  // Each statement's caption, in script order (comments left out).
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const auto& st : exec->StatSeq)
      if (st->Typ != TStatType::stComment) out.push_back(st->Caption());
    return out;
  }

  template <class T>
  T* Add(TCustomObjs& aModel, const std::string& aName, const std::string& aSchema = "") {
    auto obj = std::make_unique<T>(&aModel);
    obj->SetSchema(aSchema);
    obj->SetObjName(aName);
    T* filed = aModel.AddObj(std::move(obj));
    EXPECT_NE(filed, nullptr) << aName;
    return filed;
  }

  TCustomObjs& M() { return *master.Objs(); }
  TCustomObjs& Tg() { return *target.Objs(); }

  TDBStructure master, target;
  TSorvane cmp;
  std::unique_ptr<TSQLExec> exec;
  std::vector<std::string> errors;
};

}  // namespace qor
