// The InterBase/Firebird script executor: "SET TERM" blocks and "^" body
// terminators in its script text, and scripts loaded through the Firebird parser.
#pragma once

#include <string>
#include <vector>

#include "access/qorSQL_Exec.h"

namespace qor {

class TIBSQLExec : public TSQLExec {
 public:
  TIBSQLExec() { fDatabaseType = TDatabaseType::dbInterBase; }
  std::string ClassName() const override { return "TIBSQLExec"; }

  // Parses the script into statements. The script starts in SQL dialect 1
  // with the executor's server version; afterwards the connection, dialect
  // and character set the script named are the executor's.
  void LoadScript(const std::vector<std::string>& aScript) override;

  // Reads CONNECT 'database' USER 'user' PASSWORD 'password' ROLE 'role'
  // by keyword: each clause may be missing, values may be quoted with
  // doubled quotes inside, or bare words.
  void ParseConnect(const std::string& Str) override;
  // SET NAMES is kept as the character set of the next attachment, not sent.
  bool ExecStatement(TStatement* st) override;
  // Gives the connection only the connection options and the
  // InterBase/Firebird options, then opens it.
  void ConnectToDatabase() override;
  // One statement in its own transaction: committed (and disabled) or
  // rolled back; a transaction is open again afterwards.
  void ExecuteStatement(TStatement* st) override;
  // The COMMENT ON statement of a description, for the servers (Firebird 3
  // and later) that refuse updates of their system tables; empty for an
  // object kind without one.
  std::string CommentOnText(const TStatement& st) const;

 protected:
  bool ExecDescription() override;
};

}  // namespace qor
