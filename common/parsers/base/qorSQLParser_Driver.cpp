// The parser driver: construction, the links to extractor and model, messages
// and events, expectation checks, object hand-over, statement reports, the
// terminator and the entry operations.
#include <algorithm>
#include <cstring>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/base/qorMsg.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

TCustomSQLParser::TCustomSQLParser(TCustomExtract* aExtractor)
    : fExtractor(aExtractor),
      fMsgMngr(std::make_unique<TMsgManager>()),
      fConnectionOptions(std::make_unique<TConnectionOptions>()) {
  UpdateProgress = true;
  TCustomObjs* model = nullptr;
  if (fExtractor && fExtractor->DBStructure()) model = fExtractor->DBStructure()->Objs();
  SetObjs(model);
  DebugLogOptions.Clear();
  SetTermStr(";");
  TempVar = std::make_unique<TFldData>(model, nullptr);
}

TCustomSQLParser::~TCustomSQLParser() = default;

void TCustomSQLParser::SetObjs(TCustomObjs* aObjs) { Objs = AsObjs(aObjs); }

std::string TCustomSQLParser::db_prefix() const {
  if (Objs && Objs->DBStructure()) return Objs->DBStructure()->db_prefix();
  return {};
}

void TCustomSQLParser::SetDatabaseType(TDatabaseType Value) {
  TCustomParser::SetDatabaseType(Value);
  // A model of this type has its lists ordered by its rule already; setting
  // it again would sort every list anew, and a parser is made for each side
  // read, also over a model that holds a whole script's objects.
  if (Objs && (Objs->DatabaseType() != Value || Value == TDatabaseType::dbAbstract)) Objs->SetDatabaseType(Value);
}

TCustomExtract* TCustomSQLParser::ModelExtractor() const {
  if (Objs && Objs->DBStructure()) return Objs->DBStructure()->Extractor();
  return nullptr;
}

// ---- messages and events ------------------------------------------------------

void TCustomSQLParser::DoProgressUpdate() {
  if (!UpdateProgress) return;
  if (OnProgressUpdate) {
    OnProgressUpdate(this, Line, fLinesCount);
    return;
  }
  if (TCustomExtract* extractor = ModelExtractor(); extractor && extractor->OnProgressUpdate())
    extractor->OnProgressUpdate()(extractor, Line, fLinesCount);
}

void TCustomSQLParser::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) {
    OnLogNextLine(this, aText);
    return;
  }
  if (TCustomExtract* extractor = ModelExtractor(); extractor && extractor->OnLogNextLine())
    extractor->OnLogNextLine()(extractor, aText);
}

bool TCustomSQLParser::LogListened() const {
  if (OnLogNextLine) return true;
  const TCustomExtract* extractor = ModelExtractor();
  return extractor && extractor->OnLogNextLine();
}

void TCustomSQLParser::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage)
    OnErrorMessage(this, aText);
  else
    ShowMsg("Error: " + aText);
}

void TCustomSQLParser::DoDebugMessage(const std::string& aText) {
  if (OnDebugMessage) OnDebugMessage(this, aText);
}

void TCustomSQLParser::DoAddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                      TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                      TObject*& Statement) {
  if (OnAddStatement) OnAddStatement(this, aText, aTyp, aObjName, aObjType, aOperation, aOwnName, Statement);
}

namespace {

// Columns count from 1; the line feed that starts a line stands at column 0
// of it, which a message reports as the line's first column.
std::int32_t MsgColumn(std::int32_t aPosX) { return aPosX < 1 ? 1 : aPosX; }

}  // namespace

void TCustomSQLParser::ErrMsg(const std::string& msg) {
  // Only the first error of a run is announced; the rest are recorded.
  if (!fMsgMngr->IsErr()) DoErrorMessage(msg + GetScriptInfo());
  // A long erroneous statement can give an error at each of its symbols:
  // past a limit they are no longer kept, so that memory follows the input
  // and not the count of its symbols.
  constexpr std::size_t kMaxKept = 1000;
  const std::size_t kept = fMsgMngr->Messages().size();
  if (kept > kMaxKept) return;
  if (kept == kMaxKept) {
    fMsgMngr->AddScriptMsg("Too many errors: the rest are not listed", ScriptFileName(), MsgColumn(PosX()), PosY(),
                           TMsgType::mt_Err);
    return;
  }
  fMsgMngr->AddScriptMsg(msg, ScriptFileName(), MsgColumn(PosX()), PosY(), TMsgType::mt_Err);
}

void TCustomSQLParser::ObjectErrMsg(TDbObj* aObj, const std::string& msg, bool aScriptInfo) {
  std::string prefix;
  if (ObjAs<TPrcData>(aObj))
    prefix = "Procedure ";
  else if (ObjAs<TTrgData>(aObj))
    prefix = "Trigger ";
  else if (ObjAs<TViwData>(aObj))
    prefix = "View ";
  else if (ObjAs<TIdxData>(aObj))
    prefix = "Index ";
  else if (auto* ctr = ObjAs<TCtrData>(aObj); ctr && ctr->ctType() == TConstraintType::ctCheck)
    prefix = "Check-constraint ";
  else if (auto* fld = ObjAs<TFldData>(aObj); fld && !fld->Body().empty())
    prefix = "Field " + fld->OwnName + "/";
  prefix += aObj->ObjName() + ": ";
  if (!fMsgMngr->IsErr()) DoErrorMessage(prefix + msg + GetScriptInfo());
  const std::int32_t column = MsgColumn(PosX());
  if (!ScriptFileName().empty())
    fMsgMngr->AddScriptMsg(prefix + msg, ScriptFileName(), column, PosY(), TMsgType::mt_Err);
  else
    fMsgMngr->AddObjMsg(prefix + msg + (aScriptInfo ? GetScriptInfo() : std::string()), aObj, column, PosY(),
                        TMsgType::mt_Err);
}

void TCustomSQLParser::CheckScriptEnd(bool aOnceTerminated) {
  if (!StatementOpen || (aOnceTerminated && !TerminatorSeen)) return;
  ErrMsg("Unexpected end of script: the last statement is not ended by the terminator \"" + Trim(TermStr()) + "\"" +
         (aOnceTerminated ? ", as the statements before it are" : ""));
}

namespace {

// The line of aText that ends just before aEnd, without its line break,
// and where it begins.
std::string_view LineBefore(std::string_view aText, std::size_t aEnd, std::size_t& aBegin) {
  const std::size_t lf = aEnd == 0 ? std::string_view::npos : aText.rfind('\n', aEnd - 1);
  aBegin = lf == std::string_view::npos ? 0 : lf + 1;
  std::string_view line = aText.substr(aBegin, aEnd - aBegin);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

}  // namespace

TCustomSQLParser::TDumpEnd TCustomSQLParser::DumpEndAtTail(std::string_view aHead, std::string_view aTail) {
  // Only the first lines and the last ones are looked at: a dump tool
  // writes its marks there.
  constexpr std::int32_t kLooked = 4096;
  constexpr int kFirstLines = 10;
  const std::string top = CopyText(1, kLooked);
  bool opens = false;
  for (std::size_t at = 0, line = 0; at < top.size() && line < kFirstLines && !opens; ++line) {
    std::size_t end = top.find('\n', at);
    if (end == std::string::npos) end = top.size();
    opens = std::string_view(top).substr(at, end - at).starts_with(aHead);
    at = end + 1;
  }
  if (!opens) return TDumpEnd::NoDump;
  const std::int32_t from = std::max(1, BufLength() - kLooked + 1);
  const std::string tail = CopyText(from, BufLength() - from + 1);
  std::size_t end = tail.size();
  for (;;) {
    std::size_t begin = 0;
    const std::string_view line = LineBefore(tail, end, begin);
    if (line.starts_with(aTail)) return TDumpEnd::Closed;
    // A line cut off by the window looked at is no closing line either.
    if (begin == 0 || !(line.empty() || line == "--" || line.starts_with('\\'))) break;
    end = begin - 1;
  }
  KeepWholeText();
  return TDumpEnd::Undecided;
}

bool TCustomSQLParser::CheckDumpEnd(std::string_view aHead, std::string_view aTail, TDumpEnd aAtTail) {
  if (aAtTail != TDumpEnd::Undecided) return aAtTail == TDumpEnd::Closed;
  // Statements may follow a whole dump (an application ships several
  // dumps joined, then its own statements): the script is cut only where
  // the last dump it opens is not closed. The whole text is looked through
  // on this rarer path alone.
  const std::string all = CopyText(1, BufLength());
  bool open = false;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t lineEnd = all.find('\n', at);
    if (lineEnd == std::string::npos) lineEnd = all.size();
    const std::string_view text = std::string_view(all).substr(at, lineEnd - at);
    if (text.starts_with(aTail))
      open = false;
    else if (text.starts_with(aHead))
      open = true;
    at = lineEnd + 1;
  }
  if (!open) return true;
  ErrMsg("Unexpected end of script: the dump is cut short, its closing line \"" + std::string(aTail) + "\" is missing");
  return true;
}

void TCustomSQLParser::ColumnConstraintListsColumns(const TFldData& aFld) {
  ErrMsg("The constraint of column " + aFld.ObjName() +
         " takes no column list: a table constraint after the column needs a comma before it");
}

void TCustomSQLParser::WrnMsg(const std::string& WrnStr) {
  fMsgMngr->AddScriptMsg(WrnStr, ScriptFileName(), MsgColumn(ChPos - 1), Line, TMsgType::mt_Wrn);
}

TNameLimit TCustomSQLParser::NameLimit() const { return DialectTraits(fDatabaseType).NameLimit; }

namespace {

// The bytes of aName that the limit keeps: the whole name when it is within
// it, else its longest beginning of whole characters within it (for UTF-8,
// as the server cuts a name on a character boundary).
std::size_t KeptBytes(std::string_view aName, TNameLimit aLimit) {
  if (!aLimit.InCharacters) {
    if (aName.size() <= aLimit.Length) return aName.size();
    std::size_t keep = aLimit.Length;
    while (keep > 0 && (static_cast<unsigned char>(aName[keep]) & 0xC0) == 0x80) --keep;
    return keep;
  }
  std::size_t chars = 0;
  for (std::size_t i = 0; i < aName.size(); ++i)
    if ((static_cast<unsigned char>(aName[i]) & 0xC0) != 0x80 && ++chars > aLimit.Length) return i;
  return aName.size();
}

}  // namespace

void TCustomSQLParser::FoldLongName(std::string& aName) {
  const TNameLimit limit = NameLimit();
  if (limit.Length == 0) return;
  const std::size_t keep = KeptBytes(aName, limit);
  if (keep == aName.size()) return;
  const TDialectTraits& d = DialectTraits(fDatabaseType);
  const bool truncated = d.LongNames == TLongNameRule::Truncated;
  // A name read again after the reader stepped back was reported already.
  if (SyBegPos > fLongNameReported) {
    fLongNameReported = SyBegPos;
    std::string msg;
    if (truncated) {
      msg = "Identifier \"" + aName + "\" will be truncated to \"" + aName.substr(0, keep) + "\"";
    } else {
      msg = std::string(d.LongNameError);
      if (const std::size_t at = msg.find("%s"); at != std::string::npos)
        msg.replace(at, 2, aName);
      else
        msg += ": \"" + aName + "\"";
      msg += " (at most " + IntToStr(limit.Length) + (limit.InCharacters ? " characters)" : " bytes)");
    }
    // The message names the place where the name begins: the reader's line
    // and column are moved there while it is recorded.
    const std::int32_t line = Line, chPos = ChPos;
    const TTextView text = Buffer();
    const std::int32_t from = std::max(SyBegPos - 1, 0);
    std::int32_t at = std::min<std::int32_t>(ix - 2, static_cast<std::int32_t>(text.size()) - 1);
    for (; at >= from; --at)
      if (text[static_cast<std::size_t>(at)] == '\n') --Line;
    std::int32_t column = 1;
    for (at = from - 1; at >= 0 && text[static_cast<std::size_t>(at)] != '\n'; --at) ++column;
    ChPos = column + 1;
    if (truncated) {
      WrnMsg(msg);
      DoLogNextLine("Warning: " + msg + " " + Trim(GetScriptInfo()));
    } else {
      ErrMsg(msg);
    }
    Line = line;
    ChPos = chPos;
  }
  if (truncated) aName.resize(keep);
}

// ---- expectations ---------------------------------------------------------------

bool TCustomSQLParser::Check(std::uint8_t aSy) {
  // The expected symbol, by far the usual case, needs nothing below.
  if (Sy == aSy) return true;
  if ((aSy == syFloatValue || aSy == syIntegerValue) && (Sy == syMinus || Sy == syPlus)) {
    const char sign = Sy == syMinus ? '-' : '+';
    TParseContext saved(this);
    NextSym();
    if (Sy == aSy)
      StrVal.insert(StrVal.begin(), sign);
    else
      saved.GotoContext();
  }
  if (Sy == aSy) return true;
  // The readers that return from text given up for its nesting each find
  // their closing symbol missing: that one error says it all.
  if (NestingCut()) return false;
  std::string msg = "Missing: ";
  msg += aSy == syTerminator ? std::string("<TERM>") : SymbolName(aSy);
  msg += " (" + SymbolName(Sy);
  if (Sy == syIdent) msg += ": " + Ident;
  msg += ")";
  ErrMsg(msg);
  return false;
}

bool TCustomSQLParser::Accept(std::uint8_t aSy) {
  bool ok = Check(aSy);
  NextSym();
  return ok;
}

bool TCustomSQLParser::NextCheck(std::uint8_t aSy) {
  NextSym();
  return Check(aSy);
}

namespace {

// No byte of s is beyond ASCII; the grammar asks this of every word it
// tries, so eight bytes are tested at a time.
bool IsAscii(std::string_view s) {
  const char* const p = s.data();
  const std::size_t n = s.size();
  std::uint64_t bits = 0;
  if (n >= 8) {
    // The last eight bytes overlap what the loop read.
    std::uint64_t w;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      bits |= w;
    }
    std::memcpy(&w, p + n - 8, 8);
    bits |= w;
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    bits = a | b;
  } else {
    for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  }
  return (bits & 0x8080808080808080ull) == 0;
}

// IsWord's comparison of words beyond ASCII, kept out of its usual path.
[[gnu::noinline]] bool SameWordBeyondAscii(const std::string& aIdent, std::string_view aWord) {
  return AnsiUpperCase(aIdent) == AnsiUpperCase(aWord);
}

}  // namespace

bool TCustomSQLParser::IsWord(std::string_view s) {
  if (Sy != syIdent) return false;
  // Two ASCII words are compared in place; beyond ASCII a letter may upper
  // -case to an ASCII one, so those take the full mapping. The names of an
  // ASCII text are ASCII: one of another length than an ASCII word is
  // another word, which is the usual answer.
  const bool asciiWord = IsAscii(s);
  if (asciiWord && Ident.size() != s.size() && AsciiText()) return false;
  if (asciiWord && IsAscii(Ident)) {
    if (Ident.size() != s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto a = static_cast<unsigned char>(Ident[i]), b = static_cast<unsigned char>(s[i]);
      if (a != b && ((a | 0x20) != (b | 0x20) || static_cast<unsigned>((a | 0x20) - 'a') >= 26u)) return false;
    }
    return true;
  }
  return SameWordBeyondAscii(Ident, s);
}

bool TCustomSQLParser::MustBe(std::string_view s) {
  if (IsWord(s)) return true;
  ErrMsg("Must be: " + AnsiUpperCase(s));
  return false;
}

void TCustomSQLParser::ReadPrecision(TFldData* aFld) {
  if (Sy == syLParen) {
    Check(syLParen);
    ReadLengthScale(aFld, false);
  } else if (aFld) {
    aFld->Precision = 9;
    aFld->Scale = 0;
  }
}

void TCustomSQLParser::ReadLengthScale(TFldData* aFld, bool aCharLength) {
  NextCheck(syIntegerValue);
  if (aFld) {
    if (aCharLength)
      aFld->CharLength = IntVal;
    else
      aFld->Precision = IntVal;
  }
  NextSym();
  if (Sy == syComma) {
    NextCheck(syIntegerValue);
    if (aFld) aFld->Scale = IntVal;
    NextSym();
  }
  Accept(syRParen);
}

// ---- objects and statements -------------------------------------------------------

TDbObj* TCustomSQLParser::AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
  if (!aObj) return nullptr;
  // The extractor's filter and the model free what they do not take.
  if (fExtractor) return fExtractor->AddObj(std::move(aObj));
  if (Objs) return Objs->AddObj(std::move(aObj));
  if (FreeNotAdded) aObj.reset();
  return nullptr;
}

void TCustomSQLParser::AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                                    TDbOperation aOperation, const std::string& aOwnName, TObject*& Statement) {
  Statement = nullptr;
  // Nobody takes statements while a model is read from a script: the text
  // is not even copied then.
  if (!OnAddStatement) return;
  const std::string text = Trim(CopyText(StBegPos, SyBegPos - StBegPos));
  DoAddStatement(text, aTyp, aObjName, aObjType, aOperation, aOwnName, Statement);
}

// ---- terminator -------------------------------------------------------------------

void TCustomSQLParser::SetTermStr(const std::string& aTerm) {
  fTermStr = aTerm;
  fTermStrLen = static_cast<std::int32_t>(Utf8Length(aTerm));
  std::size_t pos = 0;
  fTermFirst = aTerm.empty() ? 0 : NextCodePoint(aTerm, pos);
  std::string first;
  AppendUtf8(first, fTermFirst);
  fTermIsFirst = !aTerm.empty() && first == aTerm;
}

bool TCustomSQLParser::CheckTerm() {
  // The first character decides most symbols without copying any text.
  if (fTermStrLen <= 0 || ch != fTermFirst || ch == 0) return false;
  if (!fTermIsFirst && CopyText(ix - 1, fTermStrLen) != fTermStr) return false;
  Sy = syTerminator;
  for (std::int32_t i = 0; i < fTermStrLen; ++i) NextCh();
  return true;
}

std::string TCustomSQLParser::GenTerm() { return ";"; }

std::string TCustomSQLParser::GenComment(const std::string& Comment) { return BlockComment(Comment); }

// ---- entry operations ---------------------------------------------------------------

void TCustomSQLParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  SetObjs(aObjs);
  if (!LoadScriptFile(aFileName)) {
    // An unreadable file is reported like any other failure of the parse, at
    // the start of the (empty) text.
    ErrMsg("Cannot open file: " + aFileName);
    ClearBuffer();
    return;
  }
  if (unsigned char b = 0; GotoInvalidByte(b)) {
    if (InvalidByteIsUnknownEncoding()) {
      ErrMsg("The file's encoding is not one the program reads (UTF-8, Windows-1252 or UTF-16): it holds zero "
             "bytes");
      ClearBuffer();
      return;
    }
    // Neither UTF-8 nor Windows-1252 reads it as written: a guess would
    // rename objects, and the update would drop the real ones.
    static const char kHex[] = "0123456789ABCDEF";
    ErrMsg(std::string("Invalid character: byte 0x") + kHex[b >> 4] + kHex[b & 15] +
           " is not UTF-8, while the rest of the file is");
    ClearBuffer();
    return;
  }
  DoProgressUpdate();
  DoLogNextLine("Parse file: " + aFileName);
  // The text is freed after the parse: what the parse has passed need not
  // be held meanwhile, beside the model it has become.
  GiveBackPassedText();
  ParseText();
  ClearBuffer();
}

void TCustomSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  SetObjs(aObjs);
  LoadScriptText(aScript);
  DoProgressUpdate();
  DoLogNextLine("Parse Script: " + ScriptFileName());
  ParseText();
  // The text stays loaded until the next load, for the caller's statements.
  if (Objs) Objs->ConnectionOptions().Assign(*fConnectionOptions);
}

void TCustomSQLParser::ParseText() {
  do {
    NextSym();
  } while (Sy != syEOF);
}

}  // namespace qor
