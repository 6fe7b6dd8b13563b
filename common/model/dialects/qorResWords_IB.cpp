// InterBase/Firebird reserved words by server version and the identifier
// quoting that DDL in dialect 3 needs.
#include "model/dialects/qorResWords.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace qor {

// ---- Reserved words and identifier quoting --------------------------------

namespace {

using enum TIBSQLServerVersionType;

// Combines one word table, per-version groups of reserved words and per-version keyword lists into
// the test that decides whether a name needs double quotes in dialect 3. The groups become bit
// sets over the table's symbols, the keyword lists are built from one another, and both are merged
// into one index per version. Each of these structures is built on first use and then only read.
// The version's number is the position in all of them, so st_InterBase_2020 must stay the highest
// enumerator, or this constant must name its successor.
constexpr std::size_t kVersionCount = static_cast<std::size_t>(st_InterBase_2020) + 1;

// Symbols 73 (DECFLOAT) and 116 (":=") belong to the parser's scanner and
// are left free here; "_<charset>" has its fixed symbol 44.
constexpr TResWordSymb kIBResWords[] = {
    {"AT", 30}, {"BINARY", 31}, {"VARBINARY", 32}, {"NATIONAL", 33}, {"NCHAR", 34},
    {"PAGE_SIZE", 35}, {"CHECK_POINT_LENGTH", 36}, {"COLUMN", 37}, {"CONDITIONAL", 38}, {"CACHE", 39},
    {"CURSOR", 40}, {"VARYING", 41}, {"RELEASE", 42}, {"FILTER", 43}, {"AUTO", 45},
    {"DATABASE", 46}, {"PAGE_SIZE", 35}, {"USER", 47}, {"PASSWORD", 48}, {"CREATE", 49},
    {"ALTER", 50}, {"PRIMARY", 51}, {"FOREIGN", 52}, {"KEY", 53}, {"TABLE", 54},
    {"NOT", 55}, {"NULL", 56}, {"DEFAULT", 57}, {"INTEGER", 58}, {"INT", 58},
    {"FLOAT", 59}, {"DOUBLE", 60}, {"PRECISION", 61}, {"SMALLINT", 62}, {"CHAR", 63},
    {"CHARACTER", 63}, {"CSTRING", 64}, {"VARCHAR", 65}, {"DATE", 66}, {"REAL", 67},
    {"TIME", 68}, {"TIMESTAMP", 69}, {"DECIMAL", 70}, {"DEC", 70}, {"NUMERIC", 71},
    {"BLOB", 72}, {"SUB_TYPE", 74}, {"SEGMENT", 75}, {"SET", 76}, {"NAMES", 77},
    {"SIZE", 78}, {"COLLATE", 79}, {"UNIQUE", 80}, {"ADD", 81}, {"DROP", 82},
    {"CONSTRAINT", 83}, {"DECLARE", 84}, {"EXTERNAL", 85}, {"FUNCTION", 86}, {"RETURNS", 87},
    {"ENTRY_POINT", 88}, {"MODULE_NAME", 89}, {"INDEX", 90}, {"ASC", 91}, {"ASCENDING", 91},
    {"DESC", 92}, {"DESCENDING", 92}, {"ON", 93}, {"GENERATOR", 94}, {"TO", 95},
    {"EXCEPTION", 96}, {"COMMIT", 97}, {"WORK", 98}, {"GLOBAL", 99}, {"PROCEDURE", 100},
    {"TRIGGER", 101}, {"REFERENCES", 102}, {"DOMAIN", 103}, {"AS", 104}, {"BY", 105},
    {"VALUE", 106}, {"FREE_IT", 107}, {"INSERT", 108}, {"UPDATE", 109}, {"DELETE", 110},
    {"NO", 111}, {"ACTION", 112}, {"CASCADE", 113}, {"VIEW", 114}, {"CHECK", 115},
    {"GRANT", 117}, {"FOR", 118}, {"BEFORE", 119}, {"AFTER", 120}, {"POSITION", 121},
    {"ACTIVE", 122}, {"INACTIVE", 123}, {"ROLE", 124}, {"COMPUTED", 125}, {"DESCRIBE", 126},
    {"PARAMETER", 127}, {"DESCRIPTOR", 128}, {"OR", 129}, {"AND", 130}, {"SELECT", 131},
    {"ALL", 132}, {"PRIVILEGES", 133}, {"WITH", 134}, {"ADMIN", 135}, {"OPTION", 136},
    {"REVOKE", 137}, {"EXECUTE", 138}, {"FILE", 139}, {"BIGINT", 140}, {"BOOLEAN", 141},
    {"PERCENT", 142}, {"USING", 143}, {"VARIABLE", 144}, {"BEGIN", 145}, {"END", 146},
    {"IF", 147}, {"WHILE", 148}, {"WHEN", 149}, {"EXIT", 150}, {"POST_EVENT", 151},
    {"SUSPEND", 152}, {"GEN_ID", 153}, {"AVG", 154}, {"CAST", 155}, {"COUNT", 156},
    {"MAX", 157}, {"MIN", 158}, {"SUM", 159}, {"UPPER", 160}, {"THEN", 161},
    {"ELSE", 162}, {"IS", 163}, {"IN", 164}, {"CURRENT_TIME", 165}, {"CURRENT_DATE", 166},
    {"CURRENT_TIMESTAMP", 167}, {"GDSCODE", 168}, {"SQLCODE", 169}, {"GROUP", 170}, {"ORDER", 171},
    {"ANY", 172}, {"DO", 173}, {"INTO", 174}, {"FROM", 175}, {"DISTINCT", 176},
    {"INNER", 177}, {"OUTER", 178}, {"LEFT", 179}, {"RIGHT", 180}, {"FULL", 181},
    {"JOIN", 182}, {"WHERE", 183}, {"HAVING", 184}, {"UNION", 185}, {"LIKE", 186},
    {"PLAN", 187}, {"OF", 188}, {"RDB$DB_KEY", 189}, {"EXISTS", 190}, {"BETWEEN", 191},
    {"CURSOR", 40}, {"EXTRACT", 192}, {"STARTING", 193}, {"STARTS", 194}, {"VALUES", 195},
    {"RETURNING_VALUES", 196}, {"SORT", 197}, {"MERGE", 198}, {"NATURAL", 199}, {"CASE", 200},
    {"GLOBAL", 99}, {"TEMPORARY", 201}, {"TIES", 202}, {"ROWS", 203}, {"SOME", 204},
    {"PRESERVE", 205}, {"RECREATE", 206}, {"SINGULAR", 207}, {"SAVEPOINT", 208}, {"TYPE", 209},
    {"CURRENT", 210}, {"CONTAINING", 211}, {"ESCAPE", 212}, {"STATISTICS", 213}, {"RELEASE", 42},
    {"OPEN", 214}, {"CLOSE", 215}, {"CROSS", 216}, {"YEAR", 217}, {"YEARDAY", 218},
    {"FETCH", 219}, {"_<charset>", 44}, {"SIMILAR", 220},
};
// The 198 entries include the synonyms and four words listed twice with the same symbol:
// PAGE_SIZE, CURSOR, GLOBAL and RELEASE.
static_assert(std::size(kIBResWords) == 198);

using TVersionMask = std::uint16_t;

// Sets one bit per listed version, at the position of its enumerator value: values 2 and 5 give 4
// + 32 = 36. An empty list gives 0.
constexpr TVersionMask Only(std::initializer_list<TIBSQLServerVersionType> versions) {
  TVersionMask m = 0;
  for (auto v : versions) m |= TVersionMask(1u << static_cast<unsigned>(v));
  return m;
}
// The lowest kVersionCount bits are set. TVersionMask has 16 bits, so a seventeenth version needs
// a wider type; its bit would be lost in the cast.
constexpr TVersionMask kEveryVersion = TVersionMask((1u << kVersionCount) - 1);
// The complement also sets the bits above the last version; the AND with kEveryVersion clears them
// again.
constexpr TVersionMask AllBut(std::initializer_list<TIBSQLServerVersionType> versions) {
  return kEveryVersion & TVersionMask(~Only(versions));
}

// Which server versions reserve which table words (blank-separated). The
// words DESCRIBE and DESCRIPTOR are parser tokens only: no version has them.
// From Firebird 2 on, the split is Firebird's own: ACTIVE, TYPE, KEY and
// the other non-reserved keywords are valid names there.
struct TReservedGroup {
  // Bit v stands for the version whose enumerator value is v.
  TVersionMask Versions;
  // Each word must be spelled as in kIBResWords. Where the text runs over several literals, a
  // piece needs its trailing blank, or two words grow together.
  std::string_view Words;
};
// Groups only add: a word listed in two groups is reserved in the versions of both. A newly added
// version falls into every AllBut group by itself but into no Only group, so both kinds need a
// look when the enumeration grows.
constexpr TReservedGroup kReservedGroups[] = {
    {kEveryVersion,
     "AT NATIONAL NCHAR CURSOR VARYING FILTER USER CREATE ALTER PRIMARY FOREIGN TABLE NOT NULL DEFAULT "
     "INTEGER INT FLOAT DOUBLE PRECISION SMALLINT CHAR CHARACTER VARCHAR DATE REAL DECIMAL DEC NUMERIC "
     "BLOB SET COLLATE UNIQUE ADD DROP CONSTRAINT DECLARE EXTERNAL FUNCTION RETURNS INDEX ON TO COMMIT "
     "PROCEDURE TRIGGER REFERENCES AS BY VALUE INSERT UPDATE DELETE NO VIEW CHECK GRANT FOR POSITION "
     "PARAMETER OR AND SELECT ALL WITH REVOKE EXECUTE VARIABLE BEGIN END WHILE WHEN POST_EVENT AVG CAST "
     "COUNT MAX MIN SUM UPPER THEN ELSE IS IN GDSCODE SQLCODE GROUP ORDER ANY INTO FROM DISTINCT INNER "
     "OUTER LEFT RIGHT FULL JOIN WHERE HAVING UNION LIKE PLAN OF RDB$DB_KEY EXISTS BETWEEN VALUES "
     "RETURNING_VALUES MERGE NATURAL SOME CURRENT ESCAPE _<charset> SIMILAR"},
    {AllBut({st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40}), "KEY PRIVILEGES"},
    {AllBut({st_InterBase_4x}), "ADMIN"},
    {AllBut({st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40}),
     "PAGE_SIZE CONDITIONAL AUTO DATABASE PASSWORD CSTRING SUB_TYPE SEGMENT NAMES SIZE ENTRY_POINT "
     "MODULE_NAME ASC ASCENDING DESC DESCENDING GENERATOR EXCEPTION WORK DOMAIN BEFORE AFTER ACTIVE "
     "INACTIVE COMPUTED OPTION FILE IF EXIT SUSPEND GEN_ID DO STARTING STARTS SORT SINGULAR CONTAINING "
     "STATISTICS"},
    {AllBut({st_InterBase_4x, st_InterBase_5x}), "TIME TIMESTAMP YEAR"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_Yaffil_1x}),
     "COLUMN CURRENT_TIME CURRENT_DATE CURRENT_TIMESTAMP EXTRACT"},
    {AllBut({st_Firebird_20, st_Firebird_21, st_Firebird_25}), "CHECK_POINT_LENGTH CACHE"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x}), "CASE"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30,
             st_Firebird_40}),
     "YEARDAY"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_FireBird_1x, st_Yaffil_1x, st_FireBird_15}), "ROWS"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x}), "SAVEPOINT"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_Yaffil_1x, st_Firebird_20, st_Firebird_21, st_Firebird_25,
             st_Firebird_30, st_Firebird_40}),
     "TYPE"},
    {AllBut({st_InterBase_4x, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40}),
     "FREE_IT ACTION CASCADE ROLE"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x, st_Firebird_30,
             st_Firebird_40}),
     "RELEASE"},
    {AllBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_Yaffil_1x, st_InterBase_7x, st_InterBase_75,
             st_InterBase_2020}),
     "RECREATE"},
    {Only({st_FireBird_15, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40}),
     "BIGINT"},
    {Only({st_InterBase_7x, st_InterBase_75, st_InterBase_2020}), "PRESERVE"},
    {Only({st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40}),
     "OPEN CLOSE CROSS FETCH"},
    {Only({st_InterBase_7x, st_InterBase_75, st_Firebird_30, st_Firebird_40, st_InterBase_2020}), "GLOBAL"},
    {Only({st_InterBase_7x, st_InterBase_75, st_InterBase_2020}), "BOOLEAN PERCENT TEMPORARY TIES"},
    {Only({st_Firebird_20, st_Firebird_21, st_Firebird_25}), "USING"},
    {Only({st_Yaffil_1x, st_Firebird_40}), "BINARY VARBINARY"},
};

// The keyword lists grow from version to version; each constant below is
// what a version adds to the list it builds on.
constexpr std::string_view kKeywordsIB4x =
    "BASE_NAME DEBUG INPUT_TYPE ISOLATION LENGTH LEVEL LOG_BUFFER_SIZE LOGFILE LONG MANUAL MAXIMUM_SEGMENT "
    "MESSAGE NUM_LOG_BUFFERS ONLY OUTPUT_TYPE OVERFLOW PAGE PAGES PROTECTED RAW_PARTITIONS READ "
    "RECORD_VERSION RESERV RESERVING RETAIN ROLLBACK SCHEMA SHADOW SHARED SNAPSHOT STABILITY STARTS "
    "TRANSACTION WAIT WRITE";
// Goes on top of the InterBase 4 list and is inherited by InterBase 6 and the lists built on that,
// but not by Firebird 2 and later.
constexpr std::string_view kKeywordsAddedIB5x = "RESTRICT";
// YEAR and YEARDAY are reserved in InterBase 6 through kReservedGroups as well; the merged index
// keeps one copy.
constexpr std::string_view kKeywordsAddedIB6x = "DAY HOUR MINUTE MONTH SECOND WEEKDAY YEAR YEARDAY";
// Added to the InterBase 6 list. DESCRIPTOR is in no reserved group, so this entry alone makes it
// delimited for st_FireBird_1x.
constexpr std::string_view kKeywordsAddedFB1x =
    "BREAK CURRENT_ROLE CURRENT_USER DESCRIPTOR FIRST RECREATE SKIP SUBSTRING";
// Builds on InterBase 6, not on the Firebird 1 list. Hence CURRENT_ROLE, CURRENT_USER and RECREATE
// are repeated here, while BREAK, FIRST or SKIP are not inherited.
constexpr std::string_view kKeywordsAddedFB15 =
    "BIGINT CASE CURRENT_CONNECTION CURRENT_ROLE CURRENT_TRANSACTION CURRENT_USER RECREATE RELEASE ROW_COUNT "
    "SAVEPOINT";
// Extends the InterBase 6 list; versions 7x and 75 share the result, and the 2020 list starts from
// it.
constexpr std::string_view kKeywordsAddedIB7x = "COALESCE FALSE NULLIF TRUE UNKNOWN";
constexpr std::string_view kKeywordsAddedIB2020 = "NAME SUBSCRIBE DESCRIPTION SYSTEM";
// Firebird 2 starts again from the InterBase 4 list, less its log words.
constexpr std::string_view kKeywordsDroppedFB20 =
    "BASE_NAME LOG_BUFFER_SIZE LOGFILE MAXIMUM_SEGMENT NUM_LOG_BUFFERS RAW_PARTITIONS";
// DAY, HOUR, MINUTE, MONTH, SECOND and YEAR are named again because the InterBase 6 additions are
// not part of the base used here. RESTRICT and WEEKDAY are left out for this version.
constexpr std::string_view kKeywordsAddedFB20 =
    "BIGINT BIT_LENGTH BOTH CASE CHAR_LENGTH CHARACTER_LENGTH CLOSE CROSS CURRENT_CONNECTION CURRENT_ROLE "
    "CURRENT_TRANSACTION CURRENT_USER DAY FETCH HOUR LEADING LOWER MINUTE MONTH OCTET_LENGTH OPEN RECREATE "
    "RELEASE SECOND YEAR ROW_COUNT ROWS SAVEPOINT TRAILING TRIM USING";
constexpr std::string_view kKeywordsAddedFB25 = "OVER";
// BOOLEAN shows the effect of a keyword: for Firebird 3 the versioned IBResWordSymbol gives 1 for
// it, yet IBNeedQuote is true.
constexpr std::string_view kKeywordsAddedFB30 =
    "BOOLEAN REGR_AVGX SCROLL CORR REGR_AVGY SQLSTATE COVAR_POP REGR_COUNT STDDEV_POP COVAR_SAMP "
    "REGR_INTERCEPT STDDEV_SAMP DELETING REGR_R2 TRUE DETERMINISTIC REGR_SLOPE UNKNOWN FALSE REGR_SXX "
    "UPDATING INSERTING REGR_SXY VAR_POP OFFSET REGR_SYY VAR_SAMP RETURN RDB$RECORD_VERSION ROW";
// BINARY and VARBINARY are also reserved for this version in kReservedGroups, so they have a
// symbol there too.
constexpr std::string_view kKeywordsAddedFB40 = "BINARY VARBINARY TIMEZONE_HOUR TIMEZONE_MINUTE WITHOUT";

using TWordList = std::vector<std::string_view>;

// The result holds views into the argument, not copies, so the text must outlive the list. The
// callers here pass constants made of literals.
TWordList SplitWords(std::string_view blankSeparated) {
  TWordList words;
  std::size_t pos = 0;
  while (pos < blankSeparated.size()) {
    std::size_t end = blankSeparated.find(' ', pos);
    // The last word has no blank after it and runs to the end of the text.
    if (end == std::string_view::npos) end = blankSeparated.size();
    // With two blanks in a row, or one at the start, end equals pos and no empty word is filed.
    if (end > pos) words.push_back(blankSeparated.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// Takes the base by value, so a list such as ib6 can be extended several times without changing.
// Words already present are added again; the index built later drops the repeats.
TWordList Plus(TWordList base, std::string_view added) {
  for (std::string_view w : SplitWords(added)) base.push_back(w);
  return base;
}

// Compares words exactly, case included. A dropped word that the base does not hold has no effect.
TWordList Minus(TWordList base, std::string_view dropped) {
  const TWordList drop = SplitWords(dropped);
  std::erase_if(base, [&drop](std::string_view w) { return std::find(drop.begin(), drop.end(), w) != drop.end(); });
  return base;
}

// Does no range check: callers given a version from outside must compare the result with
// kVersionCount before they index with it.
std::size_t VersionIndex(TIBSQLServerVersionType v) { return static_cast<std::size_t>(v); }

// Covers the whole table regardless of version; which symbols count as reserved is decided
// afterwards through ReservedSets.
const TResWordIndex& IBTableIndex() {
  static const TResWordIndex index{std::span<const TResWordSymb>(kIBResWords)};
  return index;
}

// Turns the word groups into one bit set per version, indexed by symbol. Since symbols are eight
// bits wide, 256 bits hold every possible one.
const std::array<std::bitset<256>, kVersionCount>& ReservedSets() {
  static const auto sets = [] {
    std::array<std::bitset<256>, kVersionCount> s{};
    for (const TReservedGroup& g : kReservedGroups)
      for (std::string_view w : SplitWords(g.Words)) {
        // Matched as written: "_<charset>" is no word a lookup can reach.
        const auto e = std::find_if(std::begin(kIBResWords), std::end(kIBResWords),
                                    [w](const TResWordSymb& r) { return r.Ident == w; });
        // A group word without a table entry sets no bit and raises no error, so a misspelling in
        // a group stays silent.
        if (e == std::end(kIBResWords)) continue;
        // The bit belongs to the symbol, not the word: INT and INTEGER share 58, so reserving one
        // reserves the other.
        for (std::size_t v = 0; v < kVersionCount; ++v)
          if (g.Versions & (1u << v)) s[v].set(e->Sy);
      }
    return s;
  }();
  return sets;
}

// The keywords of every server version.
const std::array<TWordList, kVersionCount>& KeywordLists() {
  // The lists are derived from each other in order: 4, 5, 6 and 7 for InterBase, then 2.0, 2.5 and
  // 3.0 for Firebird. A change to an early constant reaches every list that builds on it.
  static const auto lists = [] {
    const TWordList ib4 = SplitWords(kKeywordsIB4x);
    const TWordList ib5 = Plus(ib4, kKeywordsAddedIB5x);
    const TWordList ib6 = Plus(ib5, kKeywordsAddedIB6x);
    const TWordList ib7 = Plus(ib6, kKeywordsAddedIB7x);
    // The removal comes before the additions and starts from ib4, so nothing added for InterBase 5
    // or 6 gets in unless kKeywordsAddedFB20 names it.
    const TWordList fb20 = Plus(Minus(ib4, kKeywordsDroppedFB20), kKeywordsAddedFB20);
    const TWordList fb25 = Plus(fb20, kKeywordsAddedFB25);
    const TWordList fb30 = Plus(fb25, kKeywordsAddedFB30);
    // A version without an assignment below would keep an empty list, and its names would be
    // tested against reserved words only.
    std::array<TWordList, kVersionCount> lists;
    lists[VersionIndex(st_InterBase_4x)] = ib4;
    lists[VersionIndex(st_InterBase_5x)] = ib5;
    lists[VersionIndex(st_InterBase_6x)] = ib6;
    lists[VersionIndex(st_FireBird_1x)] = Plus(ib6, kKeywordsAddedFB1x);
    // For Yaffil only the reserved table words and the character test lead to quoting.
    lists[VersionIndex(st_Yaffil_1x)] = {};
    lists[VersionIndex(st_FireBird_15)] = Plus(ib6, kKeywordsAddedFB15);
    lists[VersionIndex(st_InterBase_7x)] = ib7;
    lists[VersionIndex(st_InterBase_75)] = ib7;
    lists[VersionIndex(st_Firebird_20)] = fb20;
    lists[VersionIndex(st_Firebird_21)] = fb20;
    lists[VersionIndex(st_Firebird_25)] = fb25;
    lists[VersionIndex(st_Firebird_30)] = fb30;
    lists[VersionIndex(st_Firebird_40)] = Plus(fb30, kKeywordsAddedFB40);
    lists[VersionIndex(st_InterBase_2020)] = Plus(ib7, kKeywordsAddedIB2020);
    return lists;
  }();
  return lists;
}

// Follows the order of KeywordLists, so position v is the index of version v. A vector is filled
// step by step because TResWordIndex has no default constructor.
const std::vector<TResWordIndex>& KeywordIndexes() {
  static const std::vector<TResWordIndex> indexes = [] {
    std::vector<TResWordIndex> result;
    result.reserve(kVersionCount);
    for (const TWordList& l : KeywordLists()) result.emplace_back(std::span<const std::string_view>(l));
    return result;
  }();
  return indexes;
}

// Digits, "_" and "$" may follow but not lead: "RDB$X1" passes, while "_X" and "1X" need quotes.
constexpr TIdentCharSet kIBIdentFirst("A-Z");
constexpr TIdentCharSet kIBIdentRest("A-Z0-9_$");

// Per server version, every word that a name must not be written as bare:
// the table words reserved in that version and its keywords, in one index,
// so that a name costs one lookup (most are told apart by their length and
// first and last letters alone).
const std::vector<TResWordIndex>& QuotedWordIndexes() {
  static const std::vector<TResWordIndex> indexes = [] {
    std::vector<TResWordIndex> result;
    result.reserve(kVersionCount);
    // The results are appended in version order, which IBNeedQuote relies on when it indexes by
    // version.
    for (std::size_t v = 0; v < kVersionCount; ++v) {
      const auto version = static_cast<TIBSQLServerVersionType>(v);
      TWordList words;
      // The filter goes through the versioned IBResWordSymbol, so the first call also builds the
      // table index and the reserved sets. Neither of them comes back to this function.
      for (const TResWordSymb& e : kIBResWords)
        if (IBResWordSymbol(e.Ident, version) != syIdent) words.push_back(e.Ident);
      const TWordList& keywords = KeywordLists()[v];
      // A word that is both reserved and a keyword, such as YEAR in InterBase 6, now occurs twice;
      // the index keeps one.
      words.insert(words.end(), keywords.begin(), keywords.end());
      // The list is gone after each round, but its views point to literals, so the words
      // themselves remain valid.
      result.emplace_back(std::span<const std::string_view>(words));
    }
    return result;
  }();
  return indexes;
}

}  // namespace

// Repeated words and synonyms are included, so the span is longer than the number of distinct
// words.
std::span<const TResWordSymb> IBResWordTable() { return kIBResWords; }

const std::bitset<256>& IBReservedSymbols(TIBSQLServerVersionType aServerVersion) {
  // Static because a reference to it is returned: a version outside the known range gets an empty
  // set instead of an access past the array.
  static const std::bitset<256> none;
  const std::size_t v = VersionIndex(aServerVersion);
  return v < kVersionCount ? ReservedSets()[v] : none;
}

const TResWordIndex& IBKeywords(TIBSQLServerVersionType aServerVersion) {
  static const TResWordIndex none{std::span<const std::string_view>()};
  const std::size_t v = VersionIndex(aServerVersion);
  // An unknown version gets the empty index; the comparison has to come before the element access.
  return v < kVersionCount ? KeywordIndexes()[v] : none;
}

// Answers for words that no version reserves, too: DESCRIBE gives 126.
std::uint8_t IBResWordSymbol(std::string_view aWord) { return IBTableIndex().Symbol(aWord); }

std::uint8_t IBResWordSymbol(std::string_view aWord, TIBSQLServerVersionType aServerVersion) {
  const std::uint8_t sym = IBTableIndex().Symbol(aWord);
  // KEY has symbol 53: InterBase 6 reserves it and gets 53, while Firebird 2.5 does not and gets
  // 1.
  return sym != syIdent && IBReservedSymbols(aServerVersion).test(sym) ? sym : syIdent;
}

bool IBNeedQuote(std::string_view aIdent, TIBSQLServerVersionType aServerVersion) {
  // An empty name is never delimited; without this line the character test would fail for it and
  // ask for quotes.
  if (aIdent.empty()) return false;
  // Only upper-case letters pass, so a name with a lower-case letter is
  // always delimited and keeps its case.
  if (!IdentCharsIn(aIdent, kIBIdentFirst, kIBIdentRest)) return true;
  const std::size_t v = VersionIndex(aServerVersion);
  // For a version out of range the characters alone decide, and the range test keeps the index
  // access from running. In a known version one lookup covers both reserved words and keywords.
  return v < kVersionCount && QuotedWordIndexes()[v].Contains(aIdent);
}

std::string IBQuoteIdent(std::string_view aIdent, TIBSQLServerVersionType aServerVersion,
                         TIBSQLDialectType aSQLDialect) {
  // With dialect 3 and InterBase 6, KEY and Orders both come out in double quotes, the second for
  // its small letters; in dialect 1 both stay bare, since the word and character tests are not run
  // at all.
  if (aSQLDialect == 3 && IBNeedQuote(aIdent, aServerVersion)) return DelimitIdent(aIdent, '"', '"');
  return std::string(aIdent);
}

}  // namespace qor
