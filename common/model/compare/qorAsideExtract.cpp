// A side read on a thread of its own: its reports held back and handed on,
// or the reading dropped with the model's settings restored.
#include "model/compare/qorAsideExtract.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "model/runtime/qorArena.h"
#include "model/base/qorMsg.h"
#include "model/base/qorTextSpill.h"
#include "model/objects/qorCompObj.h"

namespace qor {

struct TAsideExtraction::TReport {
  enum class TKind : std::uint8_t { Log, Debug, Error, Progress, ProgressEx, Box };
  TKind Kind;
  TObject* Sender = nullptr;
  std::string_view Text;
  int Value = 0;
  int MaxValue = 0;
  bool Detailed = false;
};

// The held reports in their order. A large side sends several reports per
// object (a log line, progress), and they are held until the other side is
// read: each held with a string of its own in a growing array, they cost
// several times their text, and twice that while the array moves. Here a
// report is its kind, its sender (its place in the list of the few senders
// there are), its numbers and the length of its text, each in as few bytes
// as it needs, then the text; written one after the other into blocks that
// never move. They are held at the run's peak of memory, and the lines of
// one kind repeat most of the line before (a table's name, a statement's
// words): a text is held as the first byte it starts with, the lengths of
// the head and the tail it shares with the last text that started with
// that byte, and the bytes between. Once they take more than a few
// megabytes, each block filled goes to a temporary file (a side of 100 MB
// held some 15 MB of reports), to be read back once, in its order.
class TAsideExtraction::TReports {
 public:
  void Add(const TReport& aReport) {
    // The longest head: the kind, four numbers of up to five bytes, the
    // text's first byte and two more numbers.
    constexpr std::size_t kLongestHead = 1 + 4 * 5 + 1 + 2 * 5;
    const std::size_t size = kLongestHead + aReport.Text.size();
    if (fBlocks.empty() || fBlocks.back().Bytes.capacity() - fBlocks.back().Bytes.size() < size) {
      if (!fBlocks.empty()) SetAside(fBlocks.back());
      fBlocks.emplace_back();
      fBlocks.back().Bytes.reserve(std::max(kBlock, size));
    }
    std::string& block = fBlocks.back().Bytes;
    // The head is put together here and appended at once.
    std::array<char, kLongestHead> bytes;
    char* at = bytes.data();
    *at++ = static_cast<char>(static_cast<unsigned>(aReport.Kind) << 1 | (aReport.Detailed ? 1 : 0));
    at = PutNumber(at, SenderIndex(aReport.Sender));
    if (HasCounts(aReport.Kind)) {
      at = PutNumber(at, static_cast<std::uint32_t>(aReport.Value));
      at = PutNumber(at, static_cast<std::uint32_t>(aReport.MaxValue));
    }
    at = PutNumber(at, static_cast<std::uint32_t>(aReport.Text.size()));
    if (aReport.Text.empty()) {
      block.append(bytes.data(), at);
      return;
    }
    const std::string_view text = aReport.Text;
    const auto key = static_cast<unsigned char>(text.front());
    std::string& last = fLast[key];
    const std::size_t most = std::min(text.size(), last.size());
    const std::size_t head = SharedHead(text.data(), last.data(), most);
    const std::size_t tail = SharedTail(text.data() + text.size(), last.data() + last.size(), most - head);
    *at++ = static_cast<char>(key);
    at = PutNumber(at, static_cast<std::uint32_t>(head));
    at = PutNumber(at, static_cast<std::uint32_t>(tail));
    block.append(bytes.data(), at);
    block.append(text.substr(head, text.size() - head - tail));
    // The last text keeps its head and tail in place: only the bytes
    // between are written.
    last.replace(head, last.size() - head - tail, text.data() + head, text.size() - head - tail);
  }

  // Calls aDo(report, text) with each report in its order; the report's
  // text, also given as a string, lives until aDo returns.
  template <class F>
  void ForEach(F&& aDo) const {
    std::array<std::string, 256> last;
    static const std::string kNoText;
    for (const THeld& held : fBlocks) {
      const std::string readBack = held.At ? fSpill.Read(*held.At) : std::string();
      const std::string& block = held.At ? readBack : held.Bytes;
      const char* at = block.data();
      const char* const end = at + block.size();
      while (at != end) {
        const auto first = static_cast<unsigned char>(*at++);
        TReport report{static_cast<TReport::TKind>(first >> 1), fSenders[ReadNumber(at)], {}, 0, 0, (first & 1) != 0};
        if (HasCounts(report.Kind)) {
          report.Value = static_cast<int>(ReadNumber(at));
          report.MaxValue = static_cast<int>(ReadNumber(at));
        }
        const std::uint32_t size = ReadNumber(at);
        if (size == 0) {
          aDo(report, kNoText);
          continue;
        }
        // The text is the last one of its first byte with the bytes
        // between the shared head and tail replaced, in place.
        std::string& text = last[static_cast<unsigned char>(*at++)];
        const std::uint32_t head = ReadNumber(at);
        const std::uint32_t tail = ReadNumber(at);
        const std::uint32_t own = size - head - tail;
        text.replace(head, text.size() - head - tail, at, own);
        at += own;
        report.Text = text;
        aDo(report, text);
      }
    }
  }

  // Frees what the reports held.
  void Clear() {
    fBlocks = {};
    fSpill.Clear();
    fLast = {};
    fSenders.clear();
    fLastSender = 0;
  }

 private:
  static constexpr std::size_t kBlock = 256 * 1024;
  static bool HasCounts(TReport::TKind aKind) {
    return aKind == TReport::TKind::Progress || aKind == TReport::TKind::ProgressEx;
  }
  // The bytes a and b share from their starts, and from their ends back,
  // up to n; eight at a time where they can.
  static constexpr bool kWords = std::endian::native == std::endian::little;
  static std::size_t SharedHead(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    for (; kWords && i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
  }
  static std::size_t SharedTail(const char* aEnd, const char* bEnd, std::size_t n) {
    std::size_t i = 0;
    for (; kWords && i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, aEnd - i - 8, 8);
      std::memcpy(&y, bEnd - i - 8, 8);
      if (x != y) return i + static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
    }
    while (i < n && aEnd[-1 - static_cast<std::ptrdiff_t>(i)] == bEnd[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
    return i;
  }
  // Seven bits a byte, low bits first; the high bit says that more follow.
  // Gives the place after the number.
  static char* PutNumber(char* aAt, std::uint32_t aValue) {
    for (; aValue >= 0x80; aValue >>= 7) *aAt++ = static_cast<char>(aValue | 0x80);
    *aAt++ = static_cast<char>(aValue);
    return aAt;
  }
  static std::uint32_t ReadNumber(const char*& aAt) {
    std::uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*aAt++);
      value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
  }
  std::uint32_t SenderIndex(TObject* aSender) {
    if (fLastSender < fSenders.size() && fSenders[fLastSender] == aSender) return fLastSender;
    auto it = std::find(fSenders.begin(), fSenders.end(), aSender);
    if (it == fSenders.end()) it = fSenders.insert(it, aSender);
    fLastSender = static_cast<std::uint32_t>(it - fSenders.begin());
    return fLastSender;
  }

  // A block of reports, in memory or where it lies in the file.
  struct THeld {
    std::string Bytes;
    std::optional<std::uint64_t> At;
  };
  // Below its threshold, or where no file can be made or written, the
  // blocks stay in memory.
  void SetAside(THeld& aHeld) {
    if (const std::optional<std::uint64_t> at = fSpill.Keep(aHeld.Bytes)) {
      aHeld.At = at;
      std::string().swap(aHeld.Bytes);
    }
  }

  std::vector<THeld> fBlocks;
  TTextSpill fSpill;
  // The last text held that started with each byte.
  std::array<std::string, 256> fLast;
  std::vector<TObject*> fSenders;
  std::uint32_t fLastSender = 0;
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
    : fExtractor(aExtractor),
      fStructure(aStructure),
      fSaved(std::make_unique<TSavedModel>()),
      fReports(std::make_unique<TReports>()) {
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

void TAsideExtraction::Record(const TReport& aReport) { fReports->Add(aReport); }

void TAsideExtraction::Start(std::function<void()> aOnEnd) {
  fOnEnd = std::move(aOnEnd);
  fReporter = fExtractor.Reporter();
  fThread = std::thread([this, stop = CurrentRunStop()] {
    // Read for the run that started it: that run's Terminate stops it.
    TCurrentRunStop run(stop);
    // The side read here builds a model as large as the other side's.
    AdviseThreadHeapHugePages();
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
  fReports->ForEach([&](const TReport& r, const std::string& text) {
    switch (r.Kind) {
      case K::Log:
        // The model's lines take the model's way again (to the statement
        // list's handler where the extractor has none).
        if (r.Sender && r.Sender == fStructure.Objs())
          fStructure.Objs()->DoLogNextLine(text);
        else if (aTo.OnLogNextLine())
          aTo.OnLogNextLine()(sender(r.Sender), text);
        break;
      case K::Debug:
        if (aTo.OnDebugMessage) aTo.OnDebugMessage(sender(r.Sender), text);
        break;
      case K::Error:
        if (aTo.OnErrorMessage())
          aTo.OnErrorMessage()(sender(r.Sender), text);
        else
          ShowMsg(r.Sender == &fExtractor ? text : "Error: " + text);
        break;
      case K::Progress:
        if (aTo.OnProgressUpdate()) aTo.OnProgressUpdate()(sender(r.Sender), r.Value, r.MaxValue);
        break;
      case K::ProgressEx:
        if (aTo.OnProgressUpdateEx) aTo.OnProgressUpdateEx(sender(r.Sender), r.Detailed, text, r.Value, r.MaxValue);
        break;
      case K::Box: ShowMsg(text); break;
    }
  });
  fReports->Clear();
  if (fError) std::rethrow_exception(std::exchange(fError, nullptr));
}

void TAsideExtraction::Drop() {
  Wait();
  Release();
  fReports->Clear();
  fError = nullptr;
  if (TCustomObjs* model = fStructure.Objs()) {
    model->Clear();
    CopyModelSettings(fSaved->Model, *model);
  }
  fStructure.Setdb_prefix(fSaved->DbPrefix);
}

}  // namespace qor
