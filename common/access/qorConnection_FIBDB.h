// The InterBase/Firebird connection kind, registered as "FIB6", on the
// Firebird client library (which also runs the embedded engine for a local
// database file when no server is named).
#pragma once

#include <memory>
#include <string>

#include "access/qorDBEngine.h"

namespace qor {

class TConnectionFIB : public TQORAbstractConnection {
 public:
  TConnectionFIB();
  std::string ClassName() const override { return "TConnectionFIB"; }

  std::unique_ptr<TQORDatabase> CreateDatabase(TQORCustomConnection& aOwner) override;
  // Creates the owner connection's database with its user, password, page
  // size (IBDatabaseOptions.PageSize) and character set (DBCharSet).
  bool Create_Database() override;
  std::unique_ptr<TQORQuery> CreateQuery() override;
};

// The statement Create_Database sends: every name and value quoted, never
// pasted. The character set must be a plain name (EDatabaseError otherwise).
std::string FIBCreateDatabaseSQL(const std::string& aDatabase, const std::string& aUserName,
                                 const std::string& aPassword, std::int32_t aPageSize, const std::string& aCharSet);

// The wrapper: one attachment and its one transaction (concurrency, no wait).
class TQORFIBDatabase : public TQORDatabase {
 public:
  explicit TQORFIBDatabase(TQORCustomConnection* aConnection);
  ~TQORFIBDatabase() override;
  std::string ClassName() const override { return "TQORFIBDatabase"; }

  // False too once a call found the attachment gone (the server went away
  // or shut it down).
  bool Connected() const override;
  // Connecting attaches with the facade's options, records the database's
  // facts in IBServerOptions.IBDatabaseOptions, and attaches once more
  // when the database's character set or dialect must be adopted.
  void SetConnected(bool aValue) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  // Attaches again; with a character set, under that one. The options and
  // the recorded facts stay as they are.
  void ReConnect(const std::string& aCharSet) override;

  // The database's default character set, trimmed.
  std::string ReadCharSet();
  // How many attachments this wrapper made (each connect, re-attach and
  // ReConnect counts one).
  int AttachCount() const { return fAttachCount; }

  struct TImpl;
  TImpl& Impl() { return *fImpl; }

 private:
  void Attach(const std::string& aCharSet);
  void Detach();
  // Lets go of the handles of an attachment that is gone.
  void DropLost();
  void ReadDatabaseFacts();
  void ReadServerFacts();
  // Lets every query over this wrapper close its cursor (end of the
  // transaction) or free its statement (end of the attachment).
  void CloseQueries(bool aFreeStatements);

  std::unique_ptr<TImpl> fImpl;
  int fAttachCount = 0;
};

}  // namespace qor
