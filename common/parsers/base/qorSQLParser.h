// The base of every dialect parser: the parser driver (expectations, messages,
// events, statements, objects, the terminator), the SQL services every dialect
// shares (comments, parse contexts and SELECT scopes, names, text capture),
// the clauses each dialect writes in its own words, and dependency linking.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/objects/qorCustomExtract.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/base/qorDBOptions.h"
#include "model/dialects/qorDialect.h"
#include "model/base/qorMsgMngr.h"
#include "parsers/base/qorParser.h"
#include "model/base/qorTypes.h"

namespace qor {

// A set of symbol numbers, as SkipTo takes it.
class TSymbolSet {
 public:
  TSymbolSet() = default;
  TSymbolSet(std::initializer_list<std::uint8_t> aSymbols) {
    for (std::uint8_t s : aSymbols) fBits.set(s);
  }
  bool Contains(std::uint8_t aSy) const { return fBits.test(aSy); }
  TSymbolSet& Insert(std::uint8_t aSy) {
    fBits.set(aSy);
    return *this;
  }
  TSymbolSet& Erase(std::uint8_t aSy) {
    fBits.reset(aSy);
    return *this;
  }

 private:
  std::bitset<256> fBits;
};

// A snapshot of a parser's scanner (line, column, character, index, symbol,
// symbol start, identifier) plus one SELECT scope: the tables, views or
// procedures of a query's FROM clause with their aliases. IntVal, StrVal,
// FloatVal, StrQuoteCh, SyResWord, StBegPos and Comment are not part of it.
class TParseContext : public TObject {
 public:
  // Stores the parser and takes a snapshot at once.
  explicit TParseContext(TCustomParser* aParser);
  std::string ClassName() const override { return "TParseContext"; }

  // Takes a new snapshot of the parser (nothing without one).
  void SetContext();
  // Puts the parser back where the snapshot was taken.
  void GotoContext();
  // Adds a FROM-clause entry; an empty alias when it has none.
  void AddTable(const std::string& aTable, const std::string& aAlias = "");

  TCustomParser* fParser;
  std::int32_t SaveLine = 0;
  std::int32_t SaveChPos = 0;
  char32_t SaveCh = 0;
  std::int32_t SaveIx = 0;
  std::uint8_t SaveSy = 0;
  std::int32_t SaveSyBegPos = 0;
  std::string SaveIdent;
  std::vector<std::string> SelectTables;
  std::vector<std::string> SelectAliases;  // same index as SelectTables
  bool SecondPass = false;
};

// The base of every dialect parser.
//
// The reader and scanner live in TCustomParser; everything the grammar of a
// dialect needs beyond them lives here: the link to the owning extractor and
// to the model being filled, the expectation checks, error and warning
// recording (only the first error since the message manager was last cleared
// reaches OnErrorMessage), the events, the hand-over of objects, statement
// reports, the terminator, the entry operations, the SQL comment forms, the
// parse-context stack and dependency linking.
//
// A parser never throws for its input: every failure, an unreadable file
// included, becomes an error message with the script file, line and column.
// Positions and lengths are 1-based code points of the text.
// One word of a clause as a dialect's scanner gives it: its reserved symbol
// (syEOF for none) or its text when the scanner leaves it an identifier; a
// word with both is taken in either form, one with neither never matches.
struct TClauseWord {
  constexpr TClauseWord() = default;
  constexpr TClauseWord(std::uint8_t aSy) : Sy(aSy) {}
  constexpr TClauseWord(const char* aText) : Text(aText) {}
  constexpr TClauseWord(std::uint8_t aSy, const char* aText) : Sy(aSy), Text(aText) {}
  std::uint8_t Sy = syEOF;
  const char* Text = nullptr;
};

// What a shared clause reader does at a word it does not know, after the
// dialect's message (if it has one). The readers keep each server's own way
// of going on, so that every script reads as it always did.
enum class TClauseFault : std::uint8_t {
  Stop,      // the reader ends, the word stays the current symbol
  StopPast,  // the reader passes the word, then ends
  Stay,      // the clause counts as NO ACTION and the reader goes on at the word
  Pass,      // the reader passes the word, the clause counts as NO ACTION, and it goes on
};

// A dialect's form of the foreign key actions, {ON UPDATE | ON DELETE}
// action ..., as ReadFKActions reads them.
struct TFKActionWords {
  TClauseWord On, Update, Delete;
  // The event word must be an identifier (reported as "Missing: ..." else).
  bool EventIsIdent = false;
  const char* EventMsg = "";  // ON without UPDATE or DELETE
  TClauseFault EventFault = TClauseFault::Stop;  // Stop, StopPast or Pass
  TClauseWord Cascade, Restrict;
  TUDAction RestrictAs = TUDAction::udaRestrict;  // what the model keeps for RESTRICT
  // NO ACTION: read where NoAction holds, else refused as an unknown action
  // and, with UnknownFault Pass, passed over whole.
  TClauseWord No, Action;
  bool NoAction = true;
  TClauseWord Set, Null, Default;
  // SET followed by neither NULL nor DEFAULT; without a message the word
  // stays and the action is NO ACTION.
  const char* SetMsg = nullptr;
  const char* UnknownMsg = "";
  TClauseFault UnknownFault = TClauseFault::Stop;  // Stop, Stay or Pass
};

// A dialect's form of a trigger's events, event [OF columns] {separator
// event}, as ReadTriggerEvents reads them.
struct TTriggerEventWords {
  TClauseWord Insert, Update, Delete, Truncate, Of;
  TClauseWord Separator, OtherSeparator;
  bool SeparatorOptional = false;    // events may follow each other without one
  bool ColumnsAfterAnyEvent = false;  // OF columns is read after any event, not only UPDATE
  // A word that is no event: without a message the events end there.
  const char* UnknownMsg = nullptr;
  TClauseFault UnknownFault = TClauseFault::Stop;  // Stop or Pass
};

class TCustomSQLParser : public TCustomParser {
 public:
  explicit TCustomSQLParser(TCustomExtract* aExtractor = nullptr);
  ~TCustomSQLParser() override;

  std::string ClassName() const override { return "TCustomSQLParser"; }

  // ---- links ---------------------------------------------------------------
  // The extractor that owns the parser, or null; not owned.
  TCustomExtract* Extractor() const { return fExtractor; }
  void SetExtractor(TCustomExtract* aExtractor) { fExtractor = aExtractor; }
  // The model being filled; not owned. ParseFile and ParseScript bind it.
  TObjs* Objs = nullptr;
  // Binds a model (null when it is not a TObjs).
  void SetObjs(TCustomObjs* aObjs);
  // The object-name prefix of the structure that holds Objs.
  std::string db_prefix() const;
  // Also gives the bound model the database type (and with it its case rule).
  void SetDatabaseType(TDatabaseType Value) override;

  // ---- messages and events -----------------------------------------------
  TMsgManager* MsgManager() const { return fMsgMngr.get(); }
  TLogNextLineEvent OnDebugMessage;
  TAddStatementEvent OnAddStatement;

  // Progress, log lines: the parser's own handler, else the handler of the
  // extractor that owns the structure of Objs (with the extractor as Sender).
  void DoProgressUpdate() override;
  void DoLogNextLine(const std::string& aText) override;
  bool LogListened() const override;
  // OnErrorMessage, else the message box with "Error: " in front.
  void DoErrorMessage(const std::string& aText) override;
  virtual void DoDebugMessage(const std::string& aText);
  virtual void DoAddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                              TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                              TObject*& Statement);
  // Records an error at the current position; the first error since the
  // message manager was cleared also goes to DoErrorMessage with the script
  // position appended. Parsing goes on.
  void ErrMsg(const std::string& msg) override;
  // Records an error in the stored text of aObj (a view, routine, trigger,
  // index, check or computed column): the message is prefixed with the
  // object's kind and name, and without a script file it is filed on the
  // object, with the script position appended when aScriptInfo.
  void ObjectErrMsg(TDbObj* aObj, const std::string& msg, bool aScriptInfo);
  // Records a warning at the current position; no event.
  void WrnMsg(const std::string& WrnStr);
  // The limit of names on the server the text is read for; a dialect whose
  // limit depends on the version gives that version's.
  virtual TNameLimit NameLimit() const;
  // A name beyond NameLimit, which the current symbol's text gave: cut to the
  // limit in place, with a warning, where the server cuts it; an error where
  // it refuses it. Both name the place where the symbol begins.
  void FoldLongName(std::string& aName);
  // At the end of the text: a last statement that no terminator ended means
  // the script was cut, which is an error, as it is for isql. Where a
  // dialect lets a lone statement go without its terminator, aOnceTerminated
  // makes it an error only in a script that ended a statement with one.
  void CheckScriptEnd(bool aOnceTerminated = false);
  // A dump whose first lines hold one that begins with aHead ends with a
  // line that begins with aTail, after which come only blank lines, "--"
  // lines and client commands ("\..."): a text without it was cut short,
  // which is an error at its end. True when the text opens so. The text's
  // first and last lines are looked at by DumpEndAtTail before the
  // statements are read (the text is given back as they are read), and its
  // answer given here; only where they do not decide is the whole text read
  // here, and DumpEndAtTail keeps it whole for that.
  enum class TDumpEnd : std::uint8_t { NoDump, Closed, Undecided };
  TDumpEnd DumpEndAtTail(std::string_view aHead, std::string_view aTail);
  bool CheckDumpEnd(std::string_view aHead, std::string_view aTail, TDumpEnd aAtTail);

  // The error of a column's constraint that lists columns (FOREIGN KEY, or
  // a list after PRIMARY KEY or UNIQUE), which the server refuses: it is a
  // table's constraint written after the column without the comma between
  // them, and read as the column's own it would key that column as well.
  void ColumnConstraintListsColumns(const TFldData& aFld);

  // ---- expectations ---------------------------------------------------------
  // The current symbol must be aSy, else "Missing: ..." is recorded. A sign
  // before an expected number is folded into StrVal. Never advances; True
  // when the symbol is there.
  virtual bool Check(std::uint8_t aSy);
  // Check, then the next symbol (also after an error).
  virtual bool Accept(std::uint8_t aSy);
  // The next symbol, then Check.
  virtual bool NextCheck(std::uint8_t aSy);
  // The current symbol is an identifier (not a reserved word) equal to s,
  // compared in upper case.
  virtual bool IsWord(std::string_view s);
  // Unless IsWord(s), records "Must be: " and s in upper case. Does not advance.
  virtual bool MustBe(std::string_view s);
  // "(" precision ["," scale] ")" into the column; without it precision 9
  // and scale 0.
  virtual void ReadPrecision(TFldData* aFld);
  // At the "(" after a type name: length [, scale] ")", the first number
  // into aFld's CharLength when aCharLength, else its Precision, the second
  // into its Scale; aFld may be null to read the text only.
  void ReadLengthScale(TFldData* aFld, bool aCharLength);

  // ---- objects and statements -------------------------------------------------
  // Hands a parsed object over: to the extractor's filter, else to the bound
  // model. Returns the filed object, or null. An object that the filter or
  // the model does not take is freed; with neither extractor nor model the
  // object is freed when FreeNotAdded, and otherwise stays in aObj.
  virtual TDbObj* AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded = true);
  template <class T>
  T* AddObj(std::unique_ptr<T>& aObj, bool FreeNotAdded = true) {
    std::unique_ptr<TDbObj> p(aObj.release());
    TDbObj* filed = AddObj(p, FreeNotAdded);
    aObj.reset(static_cast<T*>(p.release()));
    return static_cast<T*>(filed);
  }
  template <class T>
  T* AddObj(std::unique_ptr<T>&& aObj, bool FreeNotAdded = true) {
    std::unique_ptr<T> p(std::move(aObj));
    return AddObj(p, FreeNotAdded);
  }
  // Reports the statement that runs from StBegPos to just before the current
  // symbol (trimmed). Statement receives what the handler created, or null.
  virtual void AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                            TDbOperation aOperation, const std::string& aOwnName, TObject*& Statement);

  // ---- terminator ------------------------------------------------------------
  const std::string& TermStr() const { return fTermStr; }
  std::int32_t TermStrLen() const { return fTermStrLen; }
  // An empty text switches terminator recognition off.
  void SetTermStr(const std::string& aTerm);
  // At the current character: the terminator text (exact case) becomes
  // symbol <Terminator> and is read.
  virtual bool CheckTerm();
  // The terminator and the comment form for generated script text.
  virtual std::string GenTerm();
  virtual std::string GenComment(const std::string& Comment);

  // ---- entry operations ------------------------------------------------------
  // Loads the file and runs ParseText. A file that cannot be read is an
  // error message, not an exception.
  virtual void ParseFile(const std::string& aFileName, TCustomObjs* aObjs);
  // Loads the lines and runs ParseText; then the model takes over the
  // connection options found in the script.
  virtual void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs);
  // The statement loop; the base reads symbols to the end of the text.
  virtual void ParseText();

  // ---- SQL services ------------------------------------------------------------
  TConnectionOptions& ConnectionOptions() { return *fConnectionOptions; }
  const TConnectionOptions& ConnectionOptions() const { return *fConnectionOptions; }
  std::string Comment;              // text of the last comment read
  std::unique_ptr<TFldData> TempVar;  // scratch column for data types passed over
  // Names of the local variables and parameters of the body being parsed.
  std::vector<std::string> LocalVariables;
  bool IsLocalVariable(std::string_view aName) const;

  // The terminator first, then "||", then the base symbols.
  void ScanSymbol() override;
  // SQL comments, else blanks.
  bool SkipComment() override;
  // A block comment or a line comment into Comment; False when none starts here.
  virtual bool ReadComment();
  // Block comments nest in the dialect (PostgreSQL, MS SQL Server).
  bool NestedComments = false;
  // Reads symbols until one of the set (the end of the text always stops).
  virtual std::uint8_t SkipTo(const TSymbolSet& aSymbols);
  // The text from aPos up to the current symbol, trimmed.
  virtual std::string TextFrom(std::int32_t aPos);
  // The raw text from the current character up to where the first of the
  // words (upper case) begins, which becomes the current character; without
  // such a word, the rest of the text.
  std::string ExtractToTerm(const std::vector<std::string>& aWords);
  // The string literal at the current character, as ReadString reads it; a
  // quote the text never closes is an error at the quote (for the dialects
  // whose last statement needs no terminator, so that a script cut inside
  // a literal is refused).
  std::string ReadClosedString();
  // An integer with an optional sign; empty (and an error) without one.
  std::string ReadSignedNumber();
  // aSchema "." aName; an empty schema is the dialect's default when asked
  // (dbo, DBA, public; none for the others).
  std::string QualifyName(const std::string& aName, std::string aSchema, bool aUseDefault) const;
  void SaveContext(TParseContext& aCtx) const;
  void RestoreContext(const TParseContext& aCtx);
  // Outer parentheses doubled around the whole text are made single.
  std::string ExprRemoveParents(const std::string& aValue) const;

  // The SELECT scope stack, innermost last.
  std::vector<std::unique_ptr<TParseContext>> ParseCtx;
  std::int32_t ParseCtxSize() const { return static_cast<std::int32_t>(ParseCtx.size()); }
  // Creates a context at the current position and pushes it.
  TParseContext* PushContext();
  // Pops and frees the innermost context.
  void PopContext();
  TParseContext* InnermostContext() const { return ParseCtx.empty() ? nullptr : ParseCtx.back().get(); }

  // ---- clauses every dialect writes in its own words (qorSQLParser_Clauses.cpp) ----
  // True when the current symbol is aWord.
  bool IsClauseWord(const TClauseWord& aWord);
  // The foreign key actions at the current symbol into aCtr's OnUpdate and
  // OnDelete, in the dialect's words. aReadSetColumns, when given, reads
  // what may follow SET NULL or SET DEFAULT (a list of the columns cleared).
  void ReadFKActions(TCtrData& aCtr, const TFKActionWords& aWords, const std::function<void()>& aReadSetColumns = {});
  // A trigger's events at the current symbol into aEvents, in the dialect's
  // words. aReadColumns, when given, reads an OF column list from the OF
  // word on. Returns the events' bits of the InterBase/Firebird type code
  // (the n-th event's code 1, 2 or 3 shifted by 2n - 1).
  std::int32_t ReadTriggerEvents(TInsUpdDelSet& aEvents, const TTriggerEventWords& aWords,
                                 const std::function<void()>& aReadColumns = {});

  // ---- single objects (the dialects give them bodies) -------------------------
  virtual std::string QuoteIdent(const std::string& aIdent);
  virtual void ParseObjBody(TDbObj* aObj);
  virtual void ParseObjTxt(TDbObj* aObj);

  // ---- dependency linking -------------------------------------------------------
  // Records that aObj uses aUsed (and its column aField when given); a view
  // that uses a table column also uses the domains of that table's columns.
  virtual void AddDependency(TDbObj* aObj, TDbObj* aUsed, const std::string& aField);
  // Finds aName among the kinds (never aObj itself) and records that aObj
  // uses it. InterBase/Firebird system names (RDB$...) link nothing.
  void LinkDepend(TDbObj* aObj, const std::string& aName, TDbObjectSet aKinds);
  // A column reference aTable.aField of the body or query being parsed,
  // resolved through the SELECT scopes (aField may be "*").
  virtual void LinkFieldDepend(TDbObj* aObj, const std::string& aTable, const std::string& aField);
  // Links indexes, constraints, foreign keys, grants and users across the
  // whole model after a parse.
  virtual void Link_Depend();

 protected:
  // The current symbol's name, folded (FoldLongName).
  void LongName() override { FoldLongName(Ident); }
  TCustomExtract* fExtractor = nullptr;
  std::unique_ptr<TMsgManager> fMsgMngr;
  std::string fTermStr;
  std::int32_t fTermStrLen = 0;
  char32_t fTermFirst = 0;  // #0 without a terminator; ScanSymbol asks CheckTerm only at it
  // The terminator is that one character (its usual form): finding its
  // first character finds it.
  bool fTermIsFirst = false;
  std::unique_ptr<TConnectionOptions> fConnectionOptions;

  // A table, else a view, else a procedure of the name.
  TDbObj* FindSelectObj(const std::string& aName) const;
  // The table name behind an alias or table name of the open scopes.
  std::string ResolveSelectTable(const std::string& aName) const;

 private:
  // The extractor that owns the structure of Objs, for the handler fallbacks.
  TCustomExtract* ModelExtractor() const;
  // The model a link is recorded in: Objs, else the object's own.
  TObjs* LinkModel(TDbObj* aObj) const;
  // A table name as the model keys it for the object's dialect: aTblName
  // itself, or the name joined to its schema in aJoined.
  std::string_view LinkTableName(const TDbObj* aObj, const std::string& aTblName, const std::string& aSchema,
                                 std::string& aJoined) const;

  // The tables whose column domains the view being linked was given, with
  // the model's domain count and the table's column count at that time: a
  // view naming many columns of a wide table walks its columns once.
  struct TDomainsWalked {
    const TDbObj* View = nullptr;
    std::unordered_map<const TDbObj*, std::pair<int, int>> Tables;
  };
  TDomainsWalked fDomainsWalked;
};

// The text with trailing blanks cut from every line, the lines joined with
// CR LF and the whole trimmed.
std::string TrimTextLines(const std::string& aText);
// While the text begins with "((" and ends with "))" and its first
// parenthesis pairs with its last, that outer pair is removed: "((a))" gives
// "(a)", "(())" gives "()", and "((a))+((b))" stays as it is.
std::string RemoveDoubleParens(const std::string& aText);

}  // namespace qor
