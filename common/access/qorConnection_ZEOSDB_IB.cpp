// The multi-database kind's InterBase/Firebird driver: the Firebird client
// as the "FIB6" kind uses it, so that both kinds attach, adopt the
// database's character set and dialect, and read its facts alike.
#include "access/qorConnection_FIBDB.h"
#include "access/qorConnection_ZEOSDB.h"

namespace qor {

namespace {

class TFirebirdDriver : public TZEOSDriver {
 public:
  explicit TFirebirdDriver(TQORCustomConnection& aConnection) : fDatabase(&aConnection) {}

  void Connect(const TZEOSLogin& /*aLogin*/) override {
    // The Firebird wrapper reads the facade's options itself (it attaches to
    // DBConnectionString, which holds the host and the port) and asks for
    // the login when the user name or the password is empty.
    fDatabase.SetConnected(true);
  }
  void Disconnect() override { fDatabase.SetConnected(false); }
  bool Connected() const override { return fDatabase.Connected(); }
  // The attachment always has its transaction: it starts with the connect
  // and again after each commit or rollback.
  void StartTransaction() override { fDatabase.StartTransaction(); }
  void Commit() override { fDatabase.Commit(); }
  void Rollback() override { fDatabase.Rollback(); }
  bool InTransaction() const override { return fDatabase.InTransaction(); }

  std::unique_ptr<TZEOSResult> Execute(std::string_view aSQL, bool aParamCheck, const TParams& aParams) override {
    std::unique_ptr<TQORQuery> query = MakeQuery(aSQL, aParamCheck, aParams);
    fRowsAffected = -1;
    if (!IsSelectSQL(aSQL)) {
      query->ExecSQL();
      fRowsAffected = query->RowsAffected();
      return nullptr;
    }
    query->Open();
    auto result = std::make_unique<TZEOSRowsResult>();
    TFields& fields = query->Fields();
    for (int i = 0; i < fields.Count(); ++i)
      result->Columns.push_back({fields[i].FieldName, fields[i].DataType, fields[i].Size});
    for (; !query->Eof(); query->Next()) {
      std::vector<TDataValue>& row = result->Rows.emplace_back();
      for (int i = 0; i < fields.Count(); ++i) row.push_back(fields[i].Value());
    }
    query->Close();
    return result;
  }

  std::int64_t RowsAffected() const override { return fRowsAffected; }

  // The client fetches row by row by itself: the open statement is the result.
  std::unique_ptr<TZEOSResult> ExecuteForward(std::string_view aSQL, bool aParamCheck, const TParams& aParams,
                                              int /*aBatchRows*/) override {
    if (!IsSelectSQL(aSQL)) return Execute(aSQL, aParamCheck, aParams);
    std::unique_ptr<TQORQuery> query = MakeQuery(aSQL, aParamCheck, aParams);
    query->Open();
    return std::make_unique<TFirebirdForwardResult>(std::move(query));
  }

 private:
  // A forward result on the open statement: the current row only.
  class TFirebirdForwardResult : public TZEOSResult {
   public:
    explicit TFirebirdForwardResult(std::unique_ptr<TQORQuery> aQuery) : fQuery(std::move(aQuery)) {}
    std::size_t RowCount() const override { return 0; }
    void DefineFields(TFields& aFields) const override {
      TFields& fields = fQuery->Fields();
      for (int i = 0; i < fields.Count(); ++i) aFields.Add(fields[i].FieldName, fields[i].DataType, fields[i].Size);
    }
    void ReadRow(std::size_t /*aRow*/, TFields& /*aFields*/) const override {}
    bool Forward() const override { return true; }
    bool FetchRow(TFields& aFields) override {
      // Open stood on the first row.
      if (fStarted) fQuery->Next();
      fStarted = true;
      if (fQuery->Eof()) return false;
      TFields& fields = fQuery->Fields();
      for (int i = 0; i < fields.Count(); ++i) aFields[i].MutableValue() = fields[i].Value();
      return true;
    }

   private:
    std::unique_ptr<TQORQuery> fQuery;
    bool fStarted = false;
  };

  std::unique_ptr<TQORQuery> MakeQuery(std::string_view aSQL, bool aParamCheck, const TParams& aParams) {
    std::unique_ptr<TQORQuery> query = fKind.CreateQuery();
    query->SetDatabase(&fDatabase);
    // Parameters given through ParamByName to a text set without ParamCheck
    // are markers all the same.
    query->SetParamCheck(aParamCheck || !aParams.Empty());
    query->SetSQL(aSQL);
    if (query->Params().Count() != aParams.Count())
      ZEOSParamCountError(static_cast<std::size_t>(query->Params().Count()), static_cast<std::size_t>(aParams.Count()));
    for (int i = 0; i < aParams.Count(); ++i) query->Params()[i] = aParams.ValueAt(i);
    return query;
  }

  TConnectionFIB fKind;
  TQORFIBDatabase fDatabase;
  std::int64_t fRowsAffected = -1;
};

}  // namespace

std::unique_ptr<TZEOSDriver> NewFirebirdDriver(TQORCustomConnection& aConnection) {
  return std::make_unique<TFirebirdDriver>(aConnection);
}

}  // namespace qor
