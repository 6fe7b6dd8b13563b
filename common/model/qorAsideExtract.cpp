// A side read on a thread of its own: its reports held back and handed on,
// or the reading dropped with the model's settings restored.
#include "qorAsideExtract.h"

#include <utility>

#include "qorMsg.h"

namespace qor {

struct TAsideExtraction::TReport {
  enum class TKind : std::uint8_t { Log, Debug, Error, Progress, ProgressEx, Box };
  TKind Kind;
  TObject* Sender = nullptr;
  std::string Text;
  int Value = 0;
  int MaxValue = 0;
  bool Detailed = false;
};

// What an extraction may change in a model besides its objects.
struct TAsideExtraction::TSavedModel {
  TCustomObjs Model;
  std::string DbPrefix;
};

namespace {

void CopyModelSettings(const TCustomObjs& aFrom, TCustomObjs& aTo) {
  aTo.SetDatabaseType(aFrom.DatabaseType());
  aTo.ExtractFrom = aFrom.ExtractFrom;
  aTo.SetTermString(aFrom.TermString());
  aTo.SetCompareObjects(aFrom.CompareObjects());
  aTo.SetIdentQuote(aFrom.IdentQuote());
  aTo.SetGenTargetDef(aFrom.GenTargetDef());
  aTo.MetaData = aFrom.MetaData;
  aTo.CurrentSchema = aFrom.CurrentSchema;
  aTo.CurrentSchemaPath = aFrom.CurrentSchemaPath;
  aTo.DBDescription = aFrom.DBDescription;
  aTo.ConnectionOptions().Assign(aFrom.ConnectionOptions());
  aTo.IBServerOptions().Assign(aFrom.IBServerOptions());
  // Assign leaves UseRECONNECT.
  aTo.IBServerOptions().IBCompareOptions().UseRECONNECT = aFrom.IBServerOptions().IBCompareOptions().UseRECONNECT;
  aTo.MSSQLServerOptions().Assign(aFrom.MSSQLServerOptions());
  aTo.MySQLServerOptions().Assign(aFrom.MySQLServerOptions());
  aTo.ASAServerOptions().Assign(aFrom.ASAServerOptions());
  aTo.ASEServerOptions().Assign(aFrom.ASEServerOptions());
  aTo.OracleServerOptions().Assign(aFrom.OracleServerOptions());
  aTo.PGSQLServerOptions().Assign(aFrom.PGSQLServerOptions());
  aTo.DB2ServerOptions().Assign(aFrom.DB2ServerOptions());
}

}  // namespace

TAsideExtraction::TAsideExtraction(TCustomExtract& aExtractor, TCustomDBStructure& aStructure)
    : fExtractor(aExtractor), fStructure(aStructure), fSaved(std::make_unique<TSavedModel>()) {
  if (const TCustomObjs* model = aStructure.Objs()) CopyModelSettings(*model, fSaved->Model);
  fSaved->DbPrefix = aStructure.db_prefix();

  using K = TReport::TKind;
  fLog = aExtractor.OnLogNextLine();
  fDebug = aExtractor.OnDebugMessage;
  fErrorMsg = aExtractor.OnErrorMessage();
  fProgress = aExtractor.OnProgressUpdate();
  fProgressEx = aExtractor.OnProgressUpdateEx;
  // Set before the extractor is attached: a script extractor's parser takes
  // its handlers over then.
  aExtractor.SetOnLogNextLine([this](TObject* s, const std::string& t) { Record({K::Log, s, t}); });
  aExtractor.OnDebugMessage = [this](TObject* s, const std::string& t) { Record({K::Debug, s, t}); };
  aExtractor.SetOnErrorMessage([this](TObject* s, const std::string& t) { Record({K::Error, s, t}); });
  aExtractor.SetOnProgressUpdate([this](TObject* s, int v, int m) { Record({K::Progress, s, {}, v, m}); });
  aExtractor.OnProgressUpdateEx = [this](TObject* s, bool d, const std::string& t, int v, int m) {
    Record({K::ProgressEx, s, t, v, m, d});
  };
}

TAsideExtraction::~TAsideExtraction() {
  if (!fDone) Drop();
}

void TAsideExtraction::Record(TReport aReport) { fReports.push_back(std::move(aReport)); }

void TAsideExtraction::Start(std::function<void()> aOnEnd) {
  fOnEnd = std::move(aOnEnd);
  fReporter = fExtractor.Reporter();
  fThread = std::thread([this] {
    TThreadMsgCapture boxes([this](const std::string& t) { Record({TReport::TKind::Box, nullptr, t}); });
    try {
      // The Boolean result is not used: success is judged by the messages.
      fExtractor.ExtractDatabase();
    } catch (...) {
      fError = std::current_exception();
    }
  });
}

void TAsideExtraction::Wait() {
  if (fThread.joinable()) fThread.join();
  if (fOnEnd) std::exchange(fOnEnd, nullptr)();
}

void TAsideExtraction::Release() {
  fExtractor.SetDBStructure(nullptr);
  fExtractor.SetOnLogNextLine(std::move(fLog));
  fExtractor.OnDebugMessage = std::move(fDebug);
  fExtractor.SetOnErrorMessage(std::move(fErrorMsg));
  fExtractor.SetOnProgressUpdate(std::move(fProgress));
  fExtractor.OnProgressUpdateEx = std::move(fProgressEx);
  fDone = true;
}

void TAsideExtraction::HandOver(TCustomExtract& aTo) {
  Wait();
  aTo.TakeMessagesOf(fExtractor);
  Release();
  // The reports go out as aTo reports when it reads the side itself: its
  // handlers with aTo (or its parser) as sender, and without an error
  // handler the message box an extractor or a parser shows.
  auto sender = [&](TObject* aSender) -> TObject* {
    if (aSender == &fExtractor) return &aTo;
    if (aSender && aSender == fReporter && aTo.Reporter()) return aTo.Reporter();
    return aSender;
  };
  using K = TReport::TKind;
  for (const TReport& r : fReports) {
    switch (r.Kind) {
      case K::Log:
        // The model's lines take the model's way again (to the statement
        // list's handler where the extractor has none).
        if (r.Sender && r.Sender == fStructure.Objs())
          fStructure.Objs()->DoLogNextLine(r.Text);
        else if (aTo.OnLogNextLine())
          aTo.OnLogNextLine()(sender(r.Sender), r.Text);
        break;
      case K::Debug:
        if (aTo.OnDebugMessage) aTo.OnDebugMessage(sender(r.Sender), r.Text);
        break;
      case K::Error:
        if (aTo.OnErrorMessage())
          aTo.OnErrorMessage()(sender(r.Sender), r.Text);
        else
          ShowMsg(r.Sender == &fExtractor ? r.Text : "Error: " + r.Text);
        break;
      case K::Progress:
        if (aTo.OnProgressUpdate()) aTo.OnProgressUpdate()(sender(r.Sender), r.Value, r.MaxValue);
        break;
      case K::ProgressEx:
        if (aTo.OnProgressUpdateEx) aTo.OnProgressUpdateEx(sender(r.Sender), r.Detailed, r.Text, r.Value, r.MaxValue);
        break;
      case K::Box: ShowMsg(r.Text); break;
    }
  }
  fReports.clear();
  if (fError) std::rethrow_exception(std::exchange(fError, nullptr));
}

void TAsideExtraction::Drop() {
  Wait();
  Release();
  fReports.clear();
  fError = nullptr;
  if (TCustomObjs* model = fStructure.Objs()) {
    model->Clear();
    CopyModelSettings(fSaved->Model, *model);
  }
  fStructure.Setdb_prefix(fSaved->DbPrefix);
}

}  // namespace qor
