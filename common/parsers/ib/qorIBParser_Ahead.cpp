// Reading CREATE TABLE statements ahead: the scan that finds them, the
// threads that read them into objects of models of their own, and the
// statement loop's taking over of what they read (see qorIBParser_Ahead.h).
#include "parsers/ib/qorIBParser_Ahead.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/dialects/qorDialect.h"
#include "parsers/ib/qorIBExParser.h"
#include "parsers/ib/qorIBParser.h"
#include "model/runtime/qorSplitRun.h"

namespace qor {

namespace {

// The scanner's state, as a statement starts or ends.
struct TScanState {
  std::int32_t Line = 0, ChPos = 0, Ix = 0, SyBegPos = 0, IntVal = 0;
  char32_t Ch = 0, StrQuoteCh = 0;
  std::uint8_t Sy = 0;
  bool StatementOpen = false;
  double FloatVal = 0;
  std::string Ident, StrVal;

  void Take(const TCustomParser& p) {
    Line = p.Line;
    ChPos = p.ChPos;
    Ix = p.ix;
    SyBegPos = p.SyBegPos;
    IntVal = p.IntVal;
    Ch = p.ch;
    StrQuoteCh = p.StrQuoteCh;
    Sy = p.Sy;
    StatementOpen = p.StatementOpen;
    FloatVal = p.FloatVal;
    Ident = p.Ident;
    StrVal = p.StrVal;
  }
  // What the first symbol of a statement leaves (the rest is the symbol's
  // own or not read before it is set).
  bool StartsAs(const TCustomParser& p) const {
    return Line == p.Line && ChPos == p.ChPos && Ix == p.ix && SyBegPos == p.SyBegPos && Ch == p.ch && Sy == p.Sy &&
           StatementOpen == p.StatementOpen && Ident == p.Ident;
  }
  void Give(TCustomParser& p) const {
    p.Line = Line;
    p.ChPos = ChPos;
    p.ix = Ix;
    p.SyBegPos = SyBegPos;
    p.IntVal = IntVal;
    p.ch = Ch;
    p.StrQuoteCh = StrQuoteCh;
    p.Sy = Sy;
    p.StatementOpen = StatementOpen;
    p.FloatVal = FloatVal;
    p.Ident = Ident;
    p.StrVal = StrVal;
    p.SyResWord = TSymbolWord(p.SymbolName(Sy));
  }
};

// One thing a statement did, in the order it did it.
struct TAheadEvent {
  enum class TKind : std::uint8_t { Log, Progress, Object, Statement, Link } Kind = TKind::Log;
  std::int32_t Line = 0;      // Progress: the line; Statement: the symbol start; Link: the line
  std::int32_t ChPos = 0;     // Link: the column
  std::string Text;           // Log: the line; Statement: the object name
  std::string OwnName;        // Statement
  std::unique_ptr<TDbObj> Obj;  // Object
  TDbObj* From = nullptr;       // Link: the object that uses a table the reading could not look up
  TStatType Typ = TStatType::stStatement;
  TDbObject ObjType = TDbObject::dboUnknown;
  TDbOperation Operation = TDbOperation::odbUnknown;
};

// The events of a statement, in room that outlives it: a reader reads
// statement after statement into the same few results, and the events of
// the statement read last into one, their texts with them, are written over
// in place rather than made anew (a statement's log lines are longer than a
// string holds without room of its own).
class TAheadEvents {
 public:
  // The next event; only the fields its kind uses are set by its maker
  // (Obj is null but in the objects' events).
  TAheadEvent& Add(TAheadEvent::TKind aKind) {
    if (fUsed == fRoom.size()) fRoom.emplace_back();
    TAheadEvent& e = fRoom[fUsed++];
    e.Kind = aKind;
    return e;
  }
  // No events: the objects still held are freed, in their order.
  void Clear() {
    for (std::size_t k = 0; k < fUsed; ++k) fRoom[k].Obj.reset();
    fUsed = 0;
  }
  std::size_t size() const { return fUsed; }
  TAheadEvent* begin() { return fRoom.data(); }
  TAheadEvent* end() { return fRoom.data() + fUsed; }
  const TAheadEvent* begin() const { return fRoom.data(); }
  const TAheadEvent* end() const { return fRoom.data() + fUsed; }
  const TAheadEvent* data() const { return fRoom.data(); }
  const TAheadEvent& operator[](std::size_t k) const { return fRoom[k]; }

 private:
  std::vector<TAheadEvent> fRoom;
  std::size_t fUsed = 0;
};

// What reading a statement ahead gave, held until the statement loop
// takes it over or passes it.
struct TAheadResult {
  TScanState Start, End;
  TAheadEvents Events;
  // The table whose primary key the statement found not yet in the model.
  std::string KeyTable;
  bool HasKey = false;
  bool CommentRead = false;
  std::string Comment, TableName, FieldName;
  int ColumnsHint = 16;
  // The model the objects name as theirs: the reading's own (Home), or the
  // model the statement loop fills, given to them before the result is
  // published, so that taking them over writes nothing into them (nor into
  // their columns). What is not taken over is Home's again before it is freed.
  TCustomObjs* Owner = nullptr;
  TCustomObjs* Home = nullptr;

  // Gives every object of the statement (and its table's columns) to aObjs.
  void MoveObjsTo(TCustomObjs* aObjs) {
    for (TAheadEvent& e : Events) {
      if (e.Kind != TAheadEvent::TKind::Object || !e.Obj) continue;
      e.Obj->MoveToObjs(aObjs);
      if (auto* tbl = ObjAs<TTblData>(e.Obj.get()))
        for (auto& entry : tbl->Flds)
          if (entry.Obj) entry.Obj->MoveToObjs(aObjs);
    }
    Owner = aObjs;
  }
  ~TAheadResult() {
    if (Owner != Home) MoveObjsTo(Home);
  }
  // Empty again, for the next statement its reader reads (its events keep
  // their room).
  void Clear() {
    if (Owner != Home) MoveObjsTo(Home);
    Events.Clear();
    KeyTable.clear();
    HasKey = false;
    CommentRead = false;
  }
};

// A statement the scan found (a large script has a great many: they are
// kept small).
struct TAheadStatement {
  // Where it starts (0-based byte), on which line and column, with which
  // terminator (of those the scan met) and dialect in force.
  std::int32_t At = 0, Line = 0, ChPos = 0;
  std::uint8_t Term = 0, Dialect = 3;
  // What the statement's first words make it (the lists it files into).
  enum class TKind : std::uint8_t { Table, Index, Alter } Kind = TKind::Table;
  // Set once a thread has read it; Result then holds what may be taken over.
  // A 32-bit word, which the kernel waits on itself (see docs/performance.md,
  // "Reading ahead").
  std::atomic<std::int32_t> Ready{0};
  std::unique_ptr<TAheadResult> Result;
};

// The options of the model that reading a table consults.
struct TModelFacts {
  TDatabaseType Type = TDatabaseType::dbAbstract;
  TIBSQLServerVersionType Version{};
  std::string DBCharSet;
  bool IgnoreIBEObjects = false;
  std::bitset<256> IdentChars;
  TDebugLogOptions DebugLog;
  bool LogListened = false;

  bool SameLog(const TDebugLogOptions& o) const {
    for (TDebugLogOption d : {TDebugLogOption::dlSymbol, TDebugLogOption::dlComment, TDebugLogOption::dlExpr})
      if (DebugLog.Contains(d) != o.Contains(d)) return false;
    return true;
  }
};

const char kNoComment[] = "\x01\x02no comment read\x02\x01";

// The parser of a thread that reads ahead: the statement parser itself,
// over the main parser's text and a model of its own, with everything the
// statement does recorded instead of done.
class TAheadReader final : public TIbExParser {
 public:
  TAheadReader(const TIbParser& aMain, const TModelFacts& aFacts, const TIBServerOptions& aOptions) {
    SetObjs(&fModel);
    SetDatabaseType(aFacts.Type);
    fModel.IBServerOptions().Assign(aOptions);
    IdentCharSet = aFacts.IdentChars;
    DebugLogOptions = aFacts.DebugLog;
    fLogListened = aFacts.LogListened;
    ShareText(aMain);
  }
  ~TAheadReader() override {
    // What the parser still holds goes before the model it was made for.
    TempVar.reset();
    Objs = nullptr;
    ClearBuffer();
  }

  // Reads the statement; what may be taken over is given to aTarget, the
  // model the statement loop files into.
  void Read(TAheadStatement& aStatement, const std::string& aTerm, TCustomObjs* aTarget) {
    std::unique_ptr<TAheadResult> result;
    if (fSpare.empty()) {
      result = std::make_unique<TAheadResult>();
    } else {
      result = std::move(fSpare.back());
      fSpare.pop_back();
    }
    TAheadResult& aSt = *result;
    aSt.Owner = aSt.Home = &fModel;
    fOut = &aSt;
    fGiveUp = false;
    if (TermStr() != aTerm) SetTermStr(aTerm);
    fModel.IBServerOptions().SQLDialect = static_cast<TIBSQLDialectType>(aStatement.Dialect);
    MsgManager()->Clear();
    Comment = kNoComment;
    TableName.clear();
    FieldName.clear();
    fConstraintIsStatement = false;
    fPendingReport = {};
    // The reader on the statement's first character, as NextCh leaves it.
    ix = aStatement.At + 2;
    ch = static_cast<unsigned char>(NarrowBytes()[aStatement.At]);
    Line = aStatement.Line;
    ChPos = aStatement.ChPos;
    Sy = syEOF;
    NextSym();
    aSt.Start.Take(*this);
    StBegPos = SyBegPos;
    if (Sy == syCreate || Sy == syAlter) TIbParser::ParseStatement();
    aSt.End.Take(*this);
    aSt.CommentRead = Comment != kNoComment;
    if (aSt.CommentRead) aSt.Comment = Comment;
    aSt.TableName = TableName;
    aSt.FieldName = FieldName;
    aSt.ColumnsHint = fColumnsHint;
    fOut = nullptr;
    // What may not be taken over is dropped here, objects and all.
    if (!fGiveUp && !MsgManager()->IsMsg() && Acceptable(aSt) && (aSt.Start.Sy != syAlter || OneAction(aSt))) {
      aSt.MoveObjsTo(aTarget);
      aStatement.Result = std::move(result);
    } else {
      Recycle(std::move(result));
    }
  }

  // The byte where the statement this reader reads starts, kNotReading
  // between statements: the statement loop gives back no text from there.
  static constexpr std::int32_t kNotReading = INT32_MAX;
  std::atomic<std::int32_t> ReadingAt{kNotReading};

  // What this reader read, once done with: its objects freed, the rest kept
  // for the next statement, so that a statement allocates no result and no
  // room for its events of its own. A few batches' worth are kept: the
  // statements read ahead of the loop at most are not held on to as spares.
  void Recycle(std::unique_ptr<TAheadResult> aResult) {
    constexpr std::size_t kMostSpare = 128;
    if (!aResult) return;
    aResult->Clear();
    if (fSpare.size() < kMostSpare) fSpare.push_back(std::move(aResult));
  }

  // ---- what the statement does, recorded ----------------------------------------
  void ErrMsg(const std::string&) override { fGiveUp = true; }
  void DoErrorMessage(const std::string&) override { fGiveUp = true; }
  void ReadBody(TDbObj* aObj, std::int32_t aStart) override {
    // A body's names are looked up in the model. It is still read as the
    // statement loop reads it, so that the statement ends where it ends.
    fGiveUp = true;
    TIbExParser::ReadBody(aObj, aStart);
  }
  std::string ReadDefault(TDbObj* aObj) override {
    if (Sy == syLParen) fGiveUp = true;
    return TIbExParser::ReadDefault(aObj);
  }
  void DoLogNextLine(const std::string& aText) override {
    if (!fOut) return;
    TAheadEvent& e = fOut->Events.Add(TAheadEvent::TKind::Log);
    e.Text = aText;
  }
  bool LogListened() const override { return fLogListened; }
  void DoProgressUpdate() override {
    if (!fOut) return;
    TAheadEvent& e = fOut->Events.Add(TAheadEvent::TKind::Progress);
    e.Line = Line;
  }
  TDbObj* AddObj(std::unique_ptr<TDbObj>& aObj, bool /*FreeNotAdded*/) override {
    if (!aObj) return nullptr;
    TDbObj* obj = aObj.get();
    if (!fOut) {
      fGiveUp = true;
      aObj.reset();
      return nullptr;
    }
    if (const auto* ctr = ObjAs<TCtrData>(obj); ctr && ctr->ctType() == TConstraintType::ctPKey) {
      // A second key of the statement would have found the first in the model.
      if (fOut->HasKey) fGiveUp = true;
      fOut->HasKey = true;
      fOut->KeyTable = ctr->TblName();
    }
    TAheadEvent& e = fOut->Events.Add(TAheadEvent::TKind::Object);
    e.Obj = std::move(aObj);
    return obj;
  }
  void AddDependency(TDbObj* aObj, TDbObj* aUsed, const std::string& aField) override {
    // The tables a foreign key added by ALTER TABLE uses are in the whole
    // model only: the link is made there, at the place it is made here.
    if (!aUsed && aObj && fOut) {
      TAheadEvent& e = fOut->Events.Add(TAheadEvent::TKind::Link);
      e.Line = PosY();
      e.ChPos = PosX() + 1;
      e.From = aObj;
    }
    TIbExParser::AddDependency(aObj, aUsed, aField);
  }
  void AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                    const std::string& aOwnName, TObject*& Statement) override {
    Statement = nullptr;
    if (!fOut) return;
    TAheadEvent& e = fOut->Events.Add(TAheadEvent::TKind::Statement);
    e.Line = SyBegPos;
    e.Text = aObjName;
    e.OwnName = aOwnName;
    e.Typ = aTyp;
    e.ObjType = aObjType;
    e.Operation = aOperation;
  }

 private:
  // What may be taken over: a table and its primary or unique keys read
  // without a lookup that the whole model could have answered otherwise, an
  // index on columns, or a foreign key ALTER TABLE adds (its two tables
  // looked up as the statement is taken over).
  static bool Acceptable(const TAheadResult& aSt) {
    // The objects and links are counted, and the first of them kept: what
    // is taken over has one object, or one table and its keys.
    const TDbObj* first = nullptr;
    std::array<const TDbObj*, 2> linked{};
    std::size_t objects = 0, links = 0;
    int statements = 0;
    TDbObject reported = TDbObject::dboUnknown;
    for (const TAheadEvent& e : aSt.Events) {
      if (e.Kind == TAheadEvent::TKind::Object && objects++ == 0) first = e.Obj.get();
      if (e.Kind == TAheadEvent::TKind::Link) {
        // The links come before the key is filed.
        if (objects > 0) return false;
        if (links < linked.size()) linked[links] = e.From;
        ++links;
      }
      if (e.Kind == TAheadEvent::TKind::Statement) {
        ++statements;
        reported = e.ObjType;
      }
    }
    if (aSt.Start.Sy == syAlter) {
      const auto* ctr = objects == 1 ? ObjAs<const TCtrData>(first) : nullptr;
      return ctr && ctr->ctType() == TConstraintType::ctFKey && statements == 1 && reported == TDbObject::dboFKey &&
             links == 2 && linked[0] == ctr && linked[1] == ctr;
    }
    if (links > 0) return false;
    if (const auto* idx = objects == 1 ? ObjAs<const TIdxData>(first) : nullptr)
      return idx->Body().empty() && statements == 1 && reported == TDbObject::dboIndex;
    const TTblData* table = nullptr;
    for (const TAheadEvent& e : aSt.Events) {
      if (e.Kind != TAheadEvent::TKind::Object) continue;
      if (table) return false;  // the table is the statement's last object
      if (const auto* ctr = ObjAs<const TCtrData>(e.Obj.get())) {
        if (ctr->ctType() != TConstraintType::ctPKey && ctr->ctType() != TConstraintType::ctUnique) return false;
      } else if (const auto* tbl = ObjAs<const TTblData>(e.Obj.get())) {
        table = tbl;
      } else {
        return false;
      }
    }
    if (!table) return false;
    for (const auto& entry : table->Flds) {
      const TFldData* fld = entry.Obj.get();
      if (!fld || !fld->DomainName.empty() || fld->TypeOf || fld->Identity || !fld->Body().empty()) return false;
    }
    return true;
  }

  // ALTER TABLE with one action: no comma outside parentheses and quotes
  // before the terminator. A comment there could hide one: not taken over.
  bool OneAction(const TAheadResult& aSt) const {
    const auto* t = reinterpret_cast<const unsigned char*>(NarrowBytes());
    const std::string& term = TermStr();
    const std::int32_t end = aSt.End.SyBegPos - 1;
    int depth = 0;
    for (std::int32_t i = aSt.Start.SyBegPos - 1; i < end; ++i) {
      const unsigned char c = t[i];
      if (c == '\'' || c == '"') {
        const void* close = std::memchr(t + i + 1, c, static_cast<std::size_t>(std::max(end - i - 1, 0)));
        if (!close) return false;
        i = static_cast<std::int32_t>(static_cast<const unsigned char*>(close) - t);
      } else if ((c == '-' && t[i + 1] == '-') || (c == '/' && t[i + 1] == '*')) {
        return false;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (depth == 0 && c == ',') {
        return false;
      } else if (!term.empty() &&
                 std::string_view(reinterpret_cast<const char*>(t) + i,
                                  std::min<std::size_t>(term.size(), static_cast<std::size_t>(end - i))) == term) {
        return true;
      }
    }
    return true;
  }

  TObjs fModel;
  // Results read and done with, for the next statements (see Recycle).
  std::vector<std::unique_ptr<TAheadResult>> fSpare;
  TAheadResult* fOut = nullptr;
  bool fGiveUp = false;
  bool fLogListened = false;
};

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool IsBlankByte(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 26; }

// The word aWord (upper case) at aAt, not continued by a name byte.
bool WordAt(const unsigned char* t, std::int32_t n, std::int32_t aAt, std::string_view aWord) {
  if (aAt + static_cast<std::int32_t>(aWord.size()) > n) return false;
  for (std::size_t k = 0; k < aWord.size(); ++k) {
    unsigned char c = t[aAt + k];
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (c != static_cast<unsigned char>(aWord[k])) return false;
  }
  return !IsNameByte(t[aAt + aWord.size()]);
}

// The first index from aFrom on whose byte may matter to the scan below: a
// quote, a comment opener or the terminator's first byte (aTerm); aEnd when
// none does.
std::int32_t SkipPlain(const unsigned char* t, std::int32_t aFrom, std::int32_t aEnd, unsigned char aTerm) {
  std::int32_t i = aFrom;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('\''), dquote = _mm_set1_epi8('"'), minus = _mm_set1_epi8('-'),
                slash = _mm_set1_epi8('/'), term = _mm_set1_epi8(static_cast<char>(aTerm));
  for (; i + 16 <= aEnd; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, dquote)),
                                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, minus), _mm_cmpeq_epi8(v, slash)),
                                                  _mm_cmpeq_epi8(v, term)));
    if (const int mask = _mm_movemask_epi8(hit)) return i + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; i < aEnd; ++i) {
    const unsigned char c = t[i];
    if (c == '\'' || c == '"' || c == '-' || c == '/' || c == aTerm) return i;
  }
  return aEnd;
}

// Counts the line feeds of [aFrom, aTo) into aLine, and keeps the index of
// the last one in aLastFeed.
void CountFeeds(const unsigned char* t, std::int32_t aFrom, std::int32_t aTo, std::int32_t& aLine,
                std::int32_t& aLastFeed) {
  std::int32_t i = aFrom;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; i + 16 <= aTo; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, feed))) {
      aLine += __builtin_popcount(static_cast<unsigned>(mask));
      aLastFeed = i + 31 - __builtin_clz(static_cast<unsigned>(mask));
    }
  }
#endif
  for (; i < aTo; ++i)
    if (t[i] == '\n') {
      ++aLine;
      aLastFeed = i;
    }
}

}  // namespace

// ---- the parse ahead --------------------------------------------------------------

struct TIbAheadParse::TImpl {
  // The statements the scan finds, in blocks that never move: the scan
  // publishes each one through Published while the threads and the
  // statement loop already use those before it.
  static constexpr std::size_t kBlock = 256;
  static constexpr std::size_t kLead = 1024;
  std::vector<std::unique_ptr<TAheadStatement[]>> Blocks;
  TAheadStatement& Statement(std::size_t i) { return Blocks[i / kBlock][i % kBlock]; }
  // The terminators the scan met, each written before the first statement
  // that names it is published.
  static constexpr std::size_t kTerms = 32;
  std::array<std::string, kTerms> Terms;
  // The count of statements published, with kScanned once the scan is over.
  static constexpr std::size_t kScanned = std::size_t{1} << 63;
  // What the threads share apart, each on a cache line of its own (see
  // docs/performance.md, "Reading ahead").
  alignas(64) std::atomic<std::size_t> Published{0};
  TModelFacts Facts;
  TIBServerOptions Options;
  // The model the statement loop files into, as the reading started.
  TCustomObjs* Target = nullptr;
  int Batch = 32;
  bool WaitForAll = false;
  // Per batch: 0 free, 1 read by a thread, 3 read in order instead.
  std::unique_ptr<std::atomic<int>[]> State;
  std::size_t Batches = 0;  // room in State: as many as the text can hold
  alignas(64) std::atomic<std::size_t> NextBatch{0};
  alignas(64) std::atomic<bool> Stop{false};
  // The published count, once it covers aCount statements or the scan is
  // over (unless aWait, at once).
  std::size_t PublishedUpTo(std::size_t aCount, bool aWait) {
    std::size_t p = Published.load(std::memory_order_acquire);
    while (aWait && (p & ~kScanned) < aCount && !(p & kScanned)) {
      Published.wait(p, std::memory_order_acquire);
      p = Published.load(std::memory_order_acquire);
    }
    return p;
  }
  std::vector<std::unique_ptr<TAheadReader>> Readers;
  std::vector<std::thread> Threads;
  // The statement loop's own: where it is, and the batch it last looked at
  // (a batch is read by a thread or in order for good once it is claimed,
  // so the loop claims or looks at each batch once).
  alignas(64) std::size_t Cursor = 0;
  std::size_t SeenBatch = ~std::size_t{0};
  bool SeenInOrder = false;
  bool Reserved = false;
  // Once the scan is over: room in the model's lists for what the
  // statements still ahead of the loop file, made at once rather than by
  // growing each list step by step.
  void ReserveLists(TIbParser& aMain, std::size_t aFound);
  // What the loop reads of the statements after aIndex (published up to
  // aPublished), read already by another thread, is fetched into the cache
  // a stage at a time, one statement further each stage, so that no stage
  // waits for memory: the statement's record, its result, its events, their
  // objects and lines, the objects' names.
  void FetchAhead(std::size_t aIndex, std::size_t aPublished) {
    auto result = [&](std::size_t s) -> const TAheadResult* {
      if (s >= aPublished) return nullptr;
      const TAheadStatement& st = Statement(s);
      return st.Ready.load(std::memory_order_acquire) != 0 ? st.Result.get() : nullptr;
    };
    auto fetch = [](const void* p, std::size_t aBytes) {
      const auto* b = static_cast<const char*>(p);
      for (std::size_t k = 0; k < aBytes; k += 64) __builtin_prefetch(b + k);
    };
    constexpr std::size_t kMostEvents = 24;
    if (aIndex + 5 < aPublished) __builtin_prefetch(&Statement(aIndex + 5));
    if (const TAheadResult* r = result(aIndex + 4)) fetch(r, sizeof(TAheadResult));
    if (const TAheadResult* r = result(aIndex + 3))
      fetch(r->Events.data(), std::min(r->Events.size(), kMostEvents) * sizeof(TAheadEvent));
    if (const TAheadResult* r = result(aIndex + 2))
      for (std::size_t k = 0, n = std::min(r->Events.size(), kMostEvents); k < n; ++k) {
        const TAheadEvent& e = r->Events[k];
        if (e.Obj) fetch(e.Obj.get(), 128);
        __builtin_prefetch(e.Text.data());
      }
    if (const TAheadResult* r = result(aIndex + 1))
      for (std::size_t k = 0, n = std::min(r->Events.size(), kMostEvents); k < n; ++k)
        if (const TAheadEvent& e = r->Events[k]; e.Obj) __builtin_prefetch(e.Obj->ObjName().data());
  }
  // The statement the loop has come to: the batches before it are no longer
  // worth reading. The threads look at whole batches only, so it moves on
  // once per batch.
  alignas(64) std::atomic<std::size_t> Reached{0};
  // The text the statement loop gives back: no statement starting before
  // Floor is read from then on (the loop has passed it). The scan reads
  // from ScanAt on (kNotReading once it is over), and the readers each from
  // their ReadingAt.
  alignas(64) std::atomic<std::int32_t> Floor{0};
  alignas(64) std::atomic<std::int32_t> ScanAt{0};

  void Scan(const unsigned char* t, std::int32_t n, std::string aTerm, int aDialect);
  void Work(TAheadReader& aReader);
  void Finish() {
    Stop = true;
    for (std::thread& th : Threads) th.join();
    Threads.clear();
    // What was not taken over goes before the models its objects were made for.
    Blocks.clear();
    Readers.clear();
  }
};

// One pass over the text: statement starts after each terminator (outside
// comments and quoted text), the terminators SET TERM makes and the
// dialects SET SQL DIALECT sets. A wrong guess costs only the reading: the
// statement loop takes over nothing that does not start as it stands.
void TIbAheadParse::TImpl::Scan(const unsigned char* t, std::int32_t n, std::string aTerm, int aDialect) {
  std::string term = std::move(aTerm), pendingTerm;
  std::size_t found = 0, termCount = 1, termIndex = 0;
  Terms[0] = term;
  // Lines are counted up to a statement found, not byte by byte.
  std::int32_t line = 1, lastFeed = -1, counted = 0, i = 0;
  auto lineAt = [&](std::int32_t aAt) {
    CountFeeds(t, counted, aAt, line, lastFeed);
    counted = aAt;
  };
  bool atStart = true;
  while (i < n) {
    if (!atStart) {
      i = SkipPlain(t, i, n, term.empty() ? '\'' : static_cast<unsigned char>(term[0]));
      if (i >= n) break;
    }
    const unsigned char c = t[i];
    if (IsBlankByte(c)) {
      ++i;
      continue;
    }
    if (c == '-' && t[i + 1] == '-') {
      const void* feed = std::memchr(t + i, '\n', static_cast<std::size_t>(n - i));
      i = feed ? static_cast<std::int32_t>(static_cast<const unsigned char*>(feed) - t) : n;
      continue;
    }
    if (c == '/' && t[i + 1] == '*') {
      i += 2;
      while (i < n && !(t[i] == '*' && t[i + 1] == '/')) ++i;
      i += 2;
      continue;
    }
    if (!term.empty() && c == static_cast<unsigned char>(term[0]) &&
        (term.size() == 1 || std::string_view(reinterpret_cast<const char*>(t) + i,
                                              std::min<std::size_t>(term.size(), n - i)) == term)) {
      i += static_cast<std::int32_t>(term.size());
      atStart = true;
      // The lines are counted from the last statement found.
      ScanAt.store(std::min(counted, i), std::memory_order_release);
      if (!pendingTerm.empty()) {
        term = std::move(pendingTerm);
        pendingTerm.clear();
        termIndex = std::find(Terms.begin(), Terms.begin() + termCount, term) - Terms.begin();
        // A script of more terminators than there is room for is read in
        // order from here on.
        if (termIndex == kTerms) break;
        if (termIndex == termCount) Terms[termCount++] = term;
      }
      continue;
    }
    if (atStart) {
      atStart = false;
      if (const bool create = WordAt(t, n, i, "CREATE"); create || WordAt(t, n, i, "ALTER")) {
        std::int32_t k = i + (create ? 6 : 5);
        auto skipWord = [&](std::string_view aWord) {
          if (!WordAt(t, n, k, aWord)) return false;
          k += static_cast<std::int32_t>(aWord.size());
          while (k < n && IsBlankByte(t[k])) ++k;
          return true;
        };
        while (k < n && IsBlankByte(t[k])) ++k;
        bool wanted = WordAt(t, n, k, "TABLE");
        auto kind = create ? TAheadStatement::TKind::Table : TAheadStatement::TKind::Alter;
        // CREATE [UNIQUE] [ASC[ENDING] | DESC[ENDING]] INDEX
        if (create && !wanted) {
          skipWord("UNIQUE");
          if (!skipWord("ASCENDING") && !skipWord("ASC") && !skipWord("DESCENDING")) skipWord("DESC");
          wanted = WordAt(t, n, k, "INDEX");
          kind = TAheadStatement::TKind::Index;
        }
        if (wanted) {
          lineAt(i);
          if (found % kBlock == 0) Blocks[found / kBlock] = std::make_unique<TAheadStatement[]>(kBlock);
          TAheadStatement& st = Statement(found);
          st.At = i;
          st.Line = line;
          st.ChPos = i - lastFeed + 1;
          st.Dialect = static_cast<std::uint8_t>(aDialect);
          st.Term = static_cast<std::uint8_t>(termIndex);
          st.Kind = kind;
          Published.store(++found, std::memory_order_release);
          // Those who wait are woken a batch at a time.
          if (found % static_cast<std::size_t>(Batch) == 0) Published.notify_all();
        }
      } else if (WordAt(t, n, i, "SET")) {
        std::int32_t k = i + 3;
        while (k < n && IsBlankByte(t[k])) ++k;
        if (WordAt(t, n, k, "TERM")) {
          k += 4;
          while (k < n && IsBlankByte(t[k])) ++k;
          std::string next;
          while (k < n && !IsBlankByte(t[k]) && t[k] != static_cast<unsigned char>(term.empty() ? 0 : term[0]))
            next += static_cast<char>(t[k++]);
          pendingTerm = next;
        } else if (WordAt(t, n, k, "SQL")) {
          k += 3;
          while (k < n && IsBlankByte(t[k])) ++k;
          if (WordAt(t, n, k, "DIALECT")) {
            k += 7;
            while (k < n && (IsBlankByte(t[k]) || t[k] == '=')) ++k;
            if (k < n && t[k] >= '1' && t[k] <= '3' && !IsNameByte(t[k + 1])) aDialect = t[k] - '0';
          }
        }
      }
      // The rest of the statement's first word is no terminator.
      while (i < n && IsNameByte(t[i])) ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      const void* close = i + 1 < n ? std::memchr(t + i + 1, c, static_cast<std::size_t>(n - i - 1)) : nullptr;
      i = close ? static_cast<std::int32_t>(static_cast<const unsigned char*>(close) - t) + 1 : n;
      continue;
    }
    ++i;
  }
  ScanAt.store(TAheadReader::kNotReading, std::memory_order_release);
  Published.store(found | kScanned, std::memory_order_release);
  Published.notify_all();
}

void TIbAheadParse::TImpl::Work(TAheadReader& aReader) {
  // The statements this thread read, oldest first: it frees what the loop
  // has passed itself, where it allocated it, rather than the loop.
  std::vector<std::pair<std::size_t, std::size_t>> read;
  auto freePassed = [&] {
    const std::size_t reached = Reached.load(std::memory_order_acquire);
    std::size_t k = 0;
    for (; k < read.size() && read[k].second <= reached; ++k)
      for (std::size_t s = read[k].first; s < read[k].second; ++s) aReader.Recycle(std::move(Statement(s).Result));
    read.erase(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(k));
  };
  for (;;) {
    if (Stop) return;
    freePassed();
    const std::size_t b = NextBatch.fetch_add(1);
    if (b >= Batches) return;
    const std::size_t first = b * static_cast<std::size_t>(Batch), last = first + static_cast<std::size_t>(Batch);
    // The batch is read once the scan has found it whole (or found all).
    const std::size_t published = PublishedUpTo(last, true);
    const std::size_t end = std::min(published & ~kScanned, last);
    if (first >= end) return;  // the scan is over and found no more
    if (!WaitForAll && last <= Reached.load(std::memory_order_relaxed)) continue;
    // What is read ahead waits in memory for the loop: the threads keep
    // within a stretch of statements ahead of it.
    while (!Stop && first > Reached.load(std::memory_order_relaxed) + kLead) {
      freePassed();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int free = 0;
    if (!State[b].compare_exchange_strong(free, 1)) continue;
    read.emplace_back(first, end);
    for (std::size_t s = first; s < end; ++s) {
      TAheadStatement& st = Statement(s);
      // The start is published before the floor is looked at, and the
      // loop sets the floor before it looks at the starts (both in one
      // order of all): one of the two sees the other.
      aReader.ReadingAt.store(st.At);
      if (!Stop && st.At >= Floor.load()) aReader.Read(st, Terms[st.Term], Target);
      aReader.ReadingAt.store(TAheadReader::kNotReading, std::memory_order_release);
      st.Ready.store(1, std::memory_order_release);
      st.Ready.notify_one();
    }
  }
}

class TIbAheadAccess {
 public:
  static bool Eligible(TIbParser& p) {
    return p.Objs && !p.OwnParser() && !p.OnAddStatement && p.AsciiText() && typeid(p) == typeid(TIbExParser) &&
           !p.Objs->GenTargetDef() && p.Objs->db_prefix().empty() &&
           !DialectTraits(p.Objs->DatabaseType()).FoldsNameCase && p.DatabaseType() == p.Objs->DatabaseType();
  }
  // The facts a reading depends on, as they stand when it starts; SameFacts
  // compares the same ones (a fact added here is added there too).
  static TModelFacts Facts(TIbParser& p) {
    TModelFacts f;
    f.Type = p.Objs->DatabaseType();
    const TIBServerOptions& o = p.Objs->IBServerOptions();
    f.Version = o.SQLServerVersion;
    f.DBCharSet = o.DBCharSet();
    f.IgnoreIBEObjects = o.IBCompareOptions().IgnoreIBEObjects;
    f.IdentChars = p.IdentCharSet;
    f.DebugLog = p.DebugLogOptions;
    f.LogListened = p.LogListened();
    return f;
  }
  // Whether the parser's facts are still aFacts (compared where they are,
  // once per statement taken over).
  static bool SameFacts(const TModelFacts& aFacts, TIbParser& p) {
    const TIBServerOptions& o = p.Objs->IBServerOptions();
    return aFacts.Type == p.Objs->DatabaseType() && aFacts.Version == o.SQLServerVersion &&
           aFacts.DBCharSet == o.DBCharSet() && aFacts.IgnoreIBEObjects == o.IBCompareOptions().IgnoreIBEObjects &&
           aFacts.IdentChars == p.IdentCharSet && aFacts.SameLog(p.DebugLogOptions) &&
           aFacts.LogListened == p.LogListened();
  }
  static const unsigned char* Text(TIbParser& p) { return reinterpret_cast<const unsigned char*>(p.NarrowBytes()); }
  static bool Idle(TIbParser& p) { return !p.fConstraintIsStatement && !p.fPendingReport.Waiting; }
  // Room for the names of aMore indexes and constraints the parser notes
  // as it files them (the parser reads into its own model: see Eligible).
  static void ReserveFiledNames(TIbParser& p, std::size_t aMore) {
    if (!p.fFiledNames) p.fFiledNames = std::make_unique<TIbParser::TFiledNames>();
    p.fFiledNames->Reserve(p.Objs, aMore);
  }
};

void TIbAheadParse::TImpl::ReserveLists(TIbParser& aMain, std::size_t aFound) {
  TCustomObjs& objs = *aMain.Objs;
  Reserved = true;
  int tables = 0, indexes = 0, alters = 0;
  for (std::size_t s = Cursor; s < aFound; ++s) switch (Statement(s).Kind) {
      case TAheadStatement::TKind::Table: ++tables; break;
      case TAheadStatement::TKind::Index: ++indexes; break;
      case TAheadStatement::TKind::Alter: ++alters; break;
    }
  // A table brings its key, ALTER TABLE the key it adds; the names of the
  // keys and indexes are noted as they are filed.
  objs.Tbl.Reserve(objs.Tbl.Count() + tables);
  objs.Idx.Reserve(objs.Idx.Count() + indexes);
  objs.Ctr.Reserve(objs.Ctr.Count() + tables + alters);
  TIbAheadAccess::ReserveFiledNames(aMain, static_cast<std::size_t>(tables + indexes + alters));
}

std::unique_ptr<TIbAheadParse> TIbAheadParse::Start(TIbParser& aMain, const TIbAheadSettings& aSettings) {
  if (aSettings.Threads == 0 || static_cast<std::size_t>(aMain.BufLength()) < aSettings.MinTextSize ||
      !TIbAheadAccess::Eligible(aMain))
    return nullptr;
  // The two sides are read at once, each in order on a thread: the threads
  // that read ahead take what the processors have beside them.
  int threads = aSettings.Threads;
  if (threads < 0) threads = std::min((UsableProcessors() - 2) / 2, 4);
  if (threads <= 0) return nullptr;
  auto impl = std::make_unique<TImpl>();
  impl->Facts = TIbAheadAccess::Facts(aMain);
  impl->Options.Assign(aMain.Objs->IBServerOptions());
  impl->Target = aMain.Objs;
  impl->Batch = std::max(aSettings.Batch, 1);
  impl->WaitForAll = aSettings.WaitForAll;
  // A statement takes more than "CREATE TABLE;" of the text: room for as
  // many as the text can hold, made before any thread runs.
  const std::size_t most = static_cast<std::size_t>(aMain.BufLength()) / 13 + 1;
  impl->Blocks.resize(most / TImpl::kBlock + 1);
  impl->Batches = most / static_cast<std::size_t>(impl->Batch) + 1;
  impl->State = std::make_unique<std::atomic<int>[]>(impl->Batches);
  for (int k = 0; k < threads; ++k)
    impl->Readers.push_back(std::make_unique<TAheadReader>(aMain, impl->Facts, impl->Options));
  // The first thread finds the statements, the others read them as they
  // are found, and so does the first once the scan is over.
  TImpl* self = impl.get();
  impl->Threads.emplace_back([self, text = TIbAheadAccess::Text(aMain), length = aMain.BufLength(),
                              term = aMain.TermStr(), dialect = static_cast<int>(impl->Options.SQLDialect)] {
    self->Scan(text, length, term, dialect);
    self->Work(*self->Readers[0]);
  });
  for (int k = 1; k < threads; ++k)
    impl->Threads.emplace_back([self, reader = impl->Readers[k].get()] { self->Work(*reader); });
  return std::unique_ptr<TIbAheadParse>(new TIbAheadParse(std::move(impl)));
}

TIbAheadParse::TIbAheadParse(std::unique_ptr<TImpl> aImpl) : fImpl(std::move(aImpl)) {}

TIbAheadParse::~TIbAheadParse() {
  if (fImpl) fImpl->Finish();
}

std::int32_t TIbAheadParse::NeededFrom(std::int32_t aFrom) {
  TImpl& m = *fImpl;
  std::int32_t at = aFrom - 1;
  m.Floor.store(at);
  for (const auto& reader : m.Readers) at = std::min(at, reader->ReadingAt.load());
  at = std::min(at, m.ScanAt.load());
  return at + 1;
}

std::size_t TIbAheadParse::Found() const { return fImpl->Published.load() & ~TImpl::kScanned; }

bool TIbAheadParse::Adopt(TIbParser& aMain) {
  TImpl& m = *fImpl;
  // The statement loop's position: SyBegPos is 1-based, At 0-based.
  const std::int32_t at = aMain.SyBegPos - 1;
  // Where the scan has not come yet the loop reads on in order.
  std::size_t published = m.PublishedUpTo(m.Cursor + 1, m.WaitForAll) & ~TImpl::kScanned;
  for (;;) {
    while (m.Cursor < published && m.Statement(m.Cursor).At < at) ++m.Cursor;
    if (m.Cursor < published || !m.WaitForAll) break;
    const std::size_t more = m.PublishedUpTo(m.Cursor + 1, true);
    if ((more & ~TImpl::kScanned) == published) break;  // the scan is over
    published = more & ~TImpl::kScanned;
  }
  if (!m.Reserved)
    if (const std::size_t p = m.Published.load(std::memory_order_acquire); p & TImpl::kScanned)
      m.ReserveLists(aMain, p & ~TImpl::kScanned);
  if (m.Cursor >= published || m.Statement(m.Cursor).At != at) return false;
  const std::size_t index = m.Cursor++;
  const std::size_t b = index / static_cast<std::size_t>(m.Batch);
  if (b != m.SeenBatch) {
    // What the loop did with the statements before this one is done: their
    // readers may free them.
    m.Reached.store(index, std::memory_order_release);
    m.SeenBatch = b;
    int state = 0;
    // A batch no thread has begun is read in order: waiting for it would be slower.
    m.SeenInOrder = !m.WaitForAll && (m.State[b].compare_exchange_strong(state, 3) || state == 3);
  }
  if (m.SeenInOrder) return false;
  // The thread that has the batch reads its statements in order: the loop
  // waits for this one only, and only when it is not read yet.
  TAheadStatement& statement = m.Statement(index);
  if (statement.Ready.load(std::memory_order_acquire) == 0) statement.Ready.wait(0, std::memory_order_acquire);
  // Taken over or not, the reading is done with once the loop passes it;
  // the thread that read it frees it then (see Work).
  TAheadResult* const result = statement.Result.get();
  if (!result || !result->Start.StartsAs(aMain) || aMain.TermStr() != m.Terms[statement.Term] ||
      !TIbAheadAccess::Idle(aMain) || !TIbAheadAccess::SameFacts(m.Facts, aMain) ||
      aMain.Objs->IBServerOptions().SQLDialect != statement.Dialect)
    return false;
  TAheadResult& st = *result;
  m.FetchAhead(index, published);
  // The key the statement read would have been kept as a unique key had the
  // model held one of the table already.
  if (st.HasKey && aMain.Objs->PrimaryKeyOf(st.KeyTable)) return false;
  // A foreign key ALTER TABLE adds uses its table and the table it refers
  // to, as the model holds them now; one the model holds under another
  // spelling, or a key the model holds already, is read in order.
  std::array<TTblData*, 2> linkTo{};
  if (st.Start.Sy == TIbParser::syAlter) {
    const auto link = std::find_if(st.Events.begin(), st.Events.end(),
                                   [](const TAheadEvent& e) { return e.Kind == TAheadEvent::TKind::Link; });
    auto* ctr = static_cast<TCtrData*>(link->From);
    linkTo = {aMain.Objs->GetTable(ctr->TblName()), aMain.Objs->GetTable(ctr->RefTblName())};
    // The key's text is the model's (the reading's model is in use).
    TCustomObjs* const own = ctr->Objs();
    ctr->MoveToObjs(aMain.Objs);
    if ((linkTo[0] && linkTo[0]->ObjName() != ctr->TblName()) || aMain.Objs->Ctr.Contains(ctr->ObjKeyDef())) {
      ctr->MoveToObjs(own);
      return false;
    }
  }
  // The objects are the model's from here on (the reading gave them to it
  // already, unless the loop fills another model now).
  if (st.Owner != aMain.Objs) st.MoveObjsTo(aMain.Objs);
  std::size_t links = 0;
  for (TAheadEvent& e : st.Events) {
    switch (e.Kind) {
      case TAheadEvent::TKind::Log:
        aMain.DoLogNextLine(e.Text);
        break;
      case TAheadEvent::TKind::Progress:
        aMain.Line = e.Line;
        aMain.DoProgressUpdate();
        break;
      case TAheadEvent::TKind::Object:
        aMain.AddObj(e.Obj);
        break;
      case TAheadEvent::TKind::Link:
        aMain.Line = e.Line;
        aMain.ChPos = e.ChPos;
        aMain.AddDependency(e.From, linkTo[links++], {});
        break;
      case TAheadEvent::TKind::Statement: {
        const std::int32_t symbol = aMain.SyBegPos;
        aMain.SyBegPos = e.Line;
        aMain.AddStatement(e.Typ, e.Text, e.ObjType, e.Operation, e.OwnName, aMain.fStatement);
        aMain.SyBegPos = symbol;
        break;
      }
    }
  }
  st.End.Give(aMain);
  if (st.CommentRead) aMain.Comment = st.Comment;
  aMain.TableName = st.TableName;
  aMain.FieldName = st.FieldName;
  aMain.fColumnsHint = st.ColumnsHint;
  ++fAdopted;
  return true;
}

}  // namespace qor
