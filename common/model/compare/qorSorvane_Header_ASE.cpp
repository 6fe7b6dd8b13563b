// The head of Sybase ASE's update script: the database's facts as comments,
// use, and the database options that the master sets otherwise.
#include "model/compare/qorSorvane_Header.h"

#include <string>

#include "model/compare/qorSorvane.h"
#include "model/objects/qorCompObj.h"

namespace qor {

namespace {

// Adds in order the target's known facts as comments, the use statement, then one sp_dboption call
// per option on which master and target differ.
void ASEScriptHead(TSorvane& sorvane, TCustomSQLExec& exec, const TCustomObjs& master,
                   const TCustomObjs& target) {
  const std::string& dbName = sorvane.ConnectionOptions().DatabaseName;
  const TASEDatabaseOptions& ase = target.ASEServerOptions().ASEDatabaseOptions();
  const std::pair<const char*, const std::string*> lines[] = {
      {"", &ase.ServerVersion},          {"Database: ", &dbName},        {"Size    : ", &ase.Db_Size},
      {"Owner   : ", &ase.DbOwner},      {"Created : ", &ase.DbCreated}, {"Options : ", &ase.DbOptions}};
  // A fact the target model lacks is an empty string and gets no line, rather than a bare label.
  for (const auto& [label, value] : lines)
    if (!value->empty()) exec.AddComment(LineComment(label + *value));
  if (!ase.ServerVersion.empty()) exec.AddComment("\r\n");
  if (!dbName.empty()) exec.Add("use " + dbName, TStatType::stConnect);

  const TASEDBOptions& mOpts = master.ASEServerOptions().ASEDatabaseOptions().ASEDBOptions;
  const TASEDBOptions& tOpts = ase.ASEDBOptions;
  // Without a database name neither the sp_dboption calls nor the checkpoint has a target; equal
  // sets need no checkpoint either.
  if (!sorvane.ASECompareOptions().CompareDBOptions || mOpts == tOpts || dbName.empty()) return;
  for (std::size_t i = 0; i < EnumTraits<TASEDBOption>::Count; ++i) {
    const auto option = static_cast<TASEDBOption>(i);
    // The master's state is what gets written: an option set only in the master yields True, one
    // set only in the target yields False.
    if (mOpts.Contains(option) != tOpts.Contains(option)) sorvane.AddASEDBOptions(option, mOpts.Contains(option));
  }
  // ASE puts changed options into effect at a checkpoint in that database, so this follows the
  // loop and relies on the use above.
  exec.Add("checkpoint", TStatType::stStatement, dbName, TDbObject::dboDatabase);
}

}  // namespace

constinit const TScriptHead kASEScriptHead{
    .Type = TDatabaseType::dbSybaseASE,
    .Write = &ASEScriptHead,
};

}  // namespace qor
