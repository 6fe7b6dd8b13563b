// The round trip of a live database read from recorded catalog rows: a
// script of the same dialect as the master, the live extractor as the
// target, and the update script the comparison writes.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/qorSorvaneExec.h"
#include "model/base/qorUtils.h"
#include "model/compare/qorSorvane.h"
#include "model/objects/qorDBStructure.h"

namespace testutil {

// aText without its carriage returns.
inline std::string Plain(std::string aText) {
  aText.erase(std::remove(aText.begin(), aText.end(), '\r'), aText.end());
  return aText;
}

// The update script (lines joined by "\n", CR dropped) that makes the live
// database aLive reads match the script aMaster, read by a TScriptExtract
// and written by a TExec; aDir holds the script file.
template <class TScriptExtract, class TExec>
std::string CompareScriptWithLive(qor::TDatabaseType aType, const std::string& aMaster, qor::TCustomExtract& aLive,
                                  const std::string& aDir) {
  qor::InstallSorvaneSQLExec();
  const std::string path = aDir + "/master.sql";
  std::ofstream(path, std::ios::binary) << aMaster;
  qor::TDBStructure master, target;
  master.SetDatabaseType(aType);
  target.SetDatabaseType(aType);
  TScriptExtract masterExtract;
  masterExtract.SetScriptFileName(path);
  TExec exec;
  qor::TSorvane sorvane;
  sorvane.SetDBStructureMaster(&master);
  sorvane.SetDBStructureTarget(&target);
  sorvane.SetExtractorMaster(&masterExtract);
  sorvane.SetExtractorTarget(&aLive);
  sorvane.SetSQLExec(&exec);
  sorvane.SetCompareObjects(qor::TCmpObjSetType::All());
  EXPECT_TRUE(sorvane.ExtractAndCompareDatabases());
  std::vector<std::string> lines;
  exec.GetScript(lines, false);
  sorvane.SetSQLExec(nullptr);
  return Plain(qor::JoinLines(lines, "\n"));
}

}  // namespace testutil
