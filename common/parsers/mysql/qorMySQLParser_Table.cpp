// MySQL tables: CREATE and ALTER TABLE, the table options and partitioning,
// and the character sets of a table and its columns in the server's form.
// Columns are read in qorMySQLParser_Columns.cpp, keys and indexes in
// qorMySQLParser_Keys.cpp.
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/dialects/qorMySQLForms.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace qor {

namespace {

// The words MySQL and MariaDB take as table options (a name, then an
// optional "=" and the value).
bool IsTableOption(const std::string& aWord) {
  static const char* const kOptions[] = {
      "ENGINE", "TYPE", "AUTO_INCREMENT", "AVG_ROW_LENGTH", "CHARSET", "CHECKSUM", "TABLE_CHECKSUM", "COMMENT",
      "COMPRESSION", "CONNECTION", "DELAY_KEY_WRITE", "ENCRYPTED", "ENCRYPTION", "ENCRYPTION_KEY_ID", "IETF_QUOTES",
      "INSERT_METHOD", "KEY_BLOCK_SIZE", "MAX_ROWS", "MIN_ROWS", "PACK_KEYS", "PAGE_CHECKSUM", "PAGE_COMPRESSED",
      "PAGE_COMPRESSION_LEVEL", "PASSWORD", "ROW_FORMAT", "STATS_AUTO_RECALC", "STATS_PERSISTENT",
      "STATS_SAMPLE_PAGES", "TRANSACTIONAL", "UNION", "TABLESPACE", "STORAGE", "SEQUENCE"};
  for (const char* o : kOptions)
    if (aWord == o) return true;
  return false;
}

std::int32_t IntOf(const std::string& aText) {
  std::int32_t value = 0;
  return TryStrToInteger(aText, value) ? value : 0;
}

// A character set as the server names it: utf8 is utf8mb3 since MariaDB 10.6
// and MySQL 8.0.30, and the names read in any case.
std::string MySQLCharSetName(const std::string& aName) {
  std::string name = AnsiLowerCase(aName);
  return name == "utf8" ? std::string("utf8mb3") : name;
}

std::string MySQLCollationName(const std::string& aName) {
  std::string name = AnsiLowerCase(aName);
  return name.starts_with("utf8_") ? "utf8mb3" + name.substr(4) : name;
}

// The character set a collation belongs to: the name before its first "_".
std::string MySQLCollationCharSet(const std::string& aCollation) {
  return aCollation.substr(0, aCollation.find('_'));
}

// The collation a character set has when none is named: the server writes it
// all the same, the script leaves it out. MySQL 8's utf8mb4 default is
// 0900_ai_ci, MariaDB's general_ci.
bool IsMySQLDefaultCollation(const std::string& aCharSet, const std::string& aCollation) {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"utf8mb3", "utf8mb3_general_ci"}, {"utf8mb4", "utf8mb4_general_ci"}, {"utf8mb4", "utf8mb4_0900_ai_ci"},
      {"latin1", "latin1_swedish_ci"},   {"latin2", "latin2_general_ci"},   {"ascii", "ascii_general_ci"},
      {"binary", "binary"},              {"ucs2", "ucs2_general_ci"},       {"utf16", "utf16_general_ci"},
      {"utf16le", "utf16le_general_ci"}, {"utf32", "utf32_general_ci"},     {"cp1250", "cp1250_general_ci"},
      {"cp1251", "cp1251_general_ci"},   {"cp1256", "cp1256_general_ci"},   {"cp1257", "cp1257_general_ci"},
      {"cp850", "cp850_general_ci"},     {"cp852", "cp852_general_ci"},     {"cp866", "cp866_general_ci"},
      {"greek", "greek_general_ci"},     {"hebrew", "hebrew_general_ci"},   {"koi8r", "koi8r_general_ci"},
      {"koi8u", "koi8u_general_ci"},     {"sjis", "sjis_japanese_ci"},      {"ujis", "ujis_japanese_ci"},
      {"gbk", "gbk_chinese_ci"},         {"gb2312", "gb2312_chinese_ci"},   {"big5", "big5_chinese_ci"},
      {"euckr", "euckr_korean_ci"},      {"tis620", "tis620_thai_ci"}};
  for (const auto& [charSet, collation] : kDefaults)
    if (aCharSet == charSet && aCollation == collation) return true;
  return false;
}

// A character set and collation in the server's form: both named as the
// server names them, the character set that of the collation when only that
// is given, and the collation left out when it is the character set's own.
void NormalizeMySQLCharSet(std::string& aCharSet, std::string& aCollation) {
  aCharSet = MySQLCharSetName(aCharSet);
  aCollation = MySQLCollationName(aCollation);
  if (aCharSet.empty() && !aCollation.empty()) aCharSet = MySQLCollationCharSet(aCollation);
  if (!aCollation.empty() && IsMySQLDefaultCollation(aCharSet, aCollation)) aCollation.clear();
}

// A text column in character set binary, its own or its table's
// (aTableCharSet, in the server's form), is made a byte column by the server:
// CHAR and VARCHAR are BINARY and VARBINARY, the TEXT types the BLOB types
// of their size. JSON keeps its type.
void BinaryCharSetAsBytes(TFldData& aFld, const std::string& aTableCharSet) {
  using T = TDBFieldType;
  std::string charSet = aFld.CharSet, collation = aFld.Collation();
  NormalizeMySQLCharSet(charSet, collation);
  if ((charSet.empty() ? aTableCharSet : charSet) != "binary") return;
  if (aFld.BlobSubTypeIdent() == "JSON") return;
  T bytes = T::iftUnknown;
  switch (aFld.FieldType) {
    case T::iftChar: bytes = T::iftBinary; break;
    case T::iftVarchar: bytes = T::iftVarBinary; break;
    case T::iftTinyText: bytes = T::iftTinyBlob; break;
    case T::iftText: bytes = T::iftBlob; break;
    case T::iftMediumText: bytes = T::iftMediumBlob; break;
    case T::iftLongText: bytes = T::iftLongBlob; break;
    default: return;
  }
  aFld.FieldType = bytes;
  aFld.CharSet = std::string();
  aFld.SetCollation("");
}

}  // namespace

// ---- CREATE TABLE -----------------------------------------------------------------

void TMySQLParser::ParseCreateTable(TTblData* aTbl) {
  std::unique_ptr<TTblData> owned;
  TTblData* table = aTbl;
  if (!table) {
    owned = std::make_unique<TTblData>(Objs);
    table = owned.get();
  }
  // The server takes column names without their case, whatever it does
  // with table names.
  table->Flds.SetCaseSensitive(false);
  if (Sy == syTemporary) {
    table->Temporary = true;
    NextSym();
  }
  Accept(syTable);
  SkipIfExists(true);
  // A database prefix names where the table lives, not the table.
  const std::string name = ReadObjectName();
  if (owned && SkippedOtherDatabase()) return;
  // MariaDB's CREATE OR REPLACE TABLE drops the table of that name first.
  if (owned && fOrReplace && Objs && Objs->GetTable(name)) DropFromModel("TABLE", name);
  if (owned) table->SetObjName(name);
  Accept(syLParen);
  for (;;) {
    if (Sy == syPrimary) {
      ParsePrimaryKey(table, nullptr, nullptr);
    } else if (Sy == syUnique) {
      ParseUnique(table, nullptr);
    } else if (Sy == syForeign) {
      ParseForeignKey(table, nullptr);
    } else if (Sy == syFullText || Sy == sySpatial) {
      const bool fullText = Sy == syFullText;
      NextSym();
      ParseCreateIndex(table, fullText, !fullText, false);
    } else if (Sy == syKey) {
      ParseKeyIndex(table);
    } else if (Sy == syIndex) {
      ParseCreateIndex(table, false, false, false);
    } else if (Sy == syReferences) {
      ParseReferences(table, nullptr);
    } else if (Sy == syConstraint) {
      ParseConstraint(table);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
      ParseCheck(table, nullptr);
    } else if (IsNameSymbol()) {
      std::unique_ptr<TFldData> fld = ReadColumn(table);
      const std::string column = fld->ObjName();
      if (table->Flds.IndexOf(column) >= 0)
        ErrMsg("Duplicate column name: " + column);
      else
        table->Flds.Add(column, std::move(fld));
    } else {
      break;
    }
    if (Sy != syComma) break;
    NextSym();
  }
  Accept(syRParen);
  ReadTableOptions(table);
  NormalizeCharSets(table);
  Report(TStatType::stStatement, table->ObjName(), TDbObject::dboTable, TDbOperation::odbCreate);
  DoLogNextLine("Table: " + table->ObjName());
  if (owned) AddObj(owned);
}

void TMySQLParser::NormalizeCharSets(TTblData* aTbl) {
  const TMySQLTableOptions& read = aTbl->MySQLOptions();
  std::string charSet = read.DefCharSet(), collation = read.DefCollate;
  NormalizeMySQLCharSet(charSet, collation);
  if (charSet != read.DefCharSet() || collation != read.DefCollate) {
    TMySQLTableOptions& options = aTbl->EditMySQLOptions();
    options.SetDefCharSet(charSet);
    options.DefCollate = collation;
  }
  // The tables of a dump mostly have the same options.
  aTbl->ShareMySQLOptions();
  for (auto& entry : aTbl->Flds) {
    TFldData* fld = entry.Obj.get();
    if (fld && fld->Binary) {
      std::string columnCharSet = fld->CharSet, columnCollation = fld->Collation();
      NormalizeMySQLCharSet(columnCharSet, columnCollation);
      fld->CharSet = columnCharSet;
      MySQLBinaryAsCollation(*fld, charSet, collation);
    }
    if (fld) BinaryCharSetAsBytes(*fld, charSet);
    if (!fld || (fld->CharSet.empty() && fld->Collation().empty())) continue;
    std::string columnCharSet = fld->CharSet, columnCollation = fld->Collation();
    NormalizeMySQLCharSet(columnCharSet, columnCollation);
    if (columnCharSet == charSet && columnCollation == collation) {
      columnCharSet.clear();
      columnCollation.clear();
    }
    fld->CharSet = columnCharSet;
    fld->SetCollation(columnCollation);
  }
}

void TMySQLParser::NormalizeCharSets(TPrcData* aPrc) {
  for (auto* list : {&aPrc->Params, &aPrc->Returns})
    for (const auto& entry : *list) {
      TFldData* fld = entry.Obj.get();
      if (!fld || (fld->CharSet.empty() && fld->Collation().empty())) continue;
      std::string charSet = fld->CharSet, collation = fld->Collation();
      NormalizeMySQLCharSet(charSet, collation);
      fld->CharSet = charSet;
      fld->SetCollation(collation);
    }
}

// ---- table options -------------------------------------------------------------------

void TMySQLParser::ReadTableOptions(TTblData* aTbl) {
  TMySQLTableOptions& options = aTbl->EditMySQLOptions();
  for (;;) {
    if (Sy == syDefault || Sy == syComma) {
      NextSym();
      continue;
    }
    std::string option;
    if (Sy == syChar) {
      NextCheck(sySet);
      option = "CHARSET";
    } else if (Sy == syCollate) {
      option = "COLLATE";
    } else if (Sy == syIndex || (Sy == syIdent && IsWord("DATA"))) {
      option = Sy == syIndex ? "INDEX DIRECTORY" : "DATA DIRECTORY";
      NextSym();
      MustBe("DIRECTORY");
    } else if (Sy == syIdent && StrQuoteCh != '`') {
      option = AnsiUpperCase(Ident);
      if (option == "PARTITION") {
        ReadPartitioning(aTbl);
        return;
      }
      if (!IsTableOption(option)) return;
    } else {
      return;
    }
    NextSym();
    if (Sy == syEqual) NextSym();
    std::string value;
    if (option == "UNION") {
      value = SkipParenthesized();
    } else {
      if (Sy == syStringValue)
        value = StrVal;
      else if (Sy == syIntegerValue || Sy == syFloatValue)
        value = StrVal;
      else if (Sy == syIdent || Sy == syDefault || Sy >= syFirstResWord)
        value = Ident;
      else
        ErrMsg("Missing: " + option + " value");
      NextSym();
    }
    if (option == "ENGINE" || option == "TYPE")
      options.Engine = SameText(value, "HEAP") ? std::string("MEMORY") : value;
    else if (option == "COMMENT")
      aTbl->SetDescription(value);
    else if (option == "CHARSET")
      options.SetDefCharSet(value);
    else if (option == "COLLATE")
      options.DefCollate = value;
    else if (option == "PACK_KEYS")
      options.PackKeys = value;
    else if (option == "ROW_FORMAT")
      options.RowFormat = value;
    else if (option == "AVG_ROW_LENGTH")
      options.AvgRowLength = IntOf(value);
    else if (option == "CHECKSUM" || option == "TABLE_CHECKSUM")
      options.CheckSum = IntOf(value);
    else if (option == "DELAY_KEY_WRITE")
      options.DelayKeyWrite = IntOf(value);
    else if (option == "KEY_BLOCK_SIZE")
      options.KeyBlockSize = IntOf(value);
    else if (option == "MAX_ROWS")
      options.MaxRows = IntOf(value);
    else if (option == "MIN_ROWS")
      options.MinRows = IntOf(value);
    else if (option == "CONNECTION")
      options.Connection = value;
    else if (option == "DATA DIRECTORY")
      options.DataDirectory = value;
    else if (option == "INDEX DIRECTORY")
      options.IndexDirectory = value;
    else if (option == "PASSWORD")
      options.Password = value;
    else if (option == "INSERT_METHOD")
      options.InsertMethod = value;
    // AUTO_INCREMENT (a table's counter) and the storage tuning options
    // make no two tables differ; they are passed over.
  }
}

std::string TMySQLParser::ReadToStatementEnd(std::int32_t aStart) {
  std::int32_t end = aStart;
  while (!(Sy == syEOF && AtEnd()) && Sy != syTerminator) {
    // Where the symbol ends (ix stays on the last character at the end of
    // the text): a versioned comment closing after it is no part.
    end = ch == 0 ? ix : ix - 1;
    NextSym();
  }
  const std::string text = CopyText(aStart, end - aStart);
  // Line breaks and runs of blanks outside literals are one blank.
  std::string line;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      line += c;
      if (c == '\\' && i + 1 < text.size())
        line += text[++i];
      else if (c == quote)
        quote = 0;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      if (c == '\'' || c == '"' || c == '`') quote = c;
      line += c;
    }
  }
  return Trim(line);
}

void TMySQLParser::ReadPartitioning(TTblData* aTbl) {
  // PARTITION BY and the rest of the statement: the partitioning, kept as
  // one line from its kind on (RANGE (...) (PARTITION p0 ...)).
  NextSym();
  MustBe("BY");
  NextSym();
  aTbl->EditRare().Partition1 = ReadToStatementEnd(SyBegPos);
}

namespace {

bool MySQLStartsWithWord(std::string_view aText, std::string_view aWord) {
  return aText.size() > aWord.size() && SameText(aText.substr(0, aWord.size()), aWord) &&
         (aText[aWord.size()] == ' ' || aText[aWord.size()] == '(' || aText[aWord.size()] == '`');
}

// A partitioning line's list of partitions, "(PARTITION p0 ..., PARTITION p1 ...)":
// where it opens and closes, and its definitions; Open is npos without one.
struct TMySQLPartitionList {
  std::size_t Open = std::string::npos, Close = std::string::npos;
  std::vector<std::string> Defs;
};

TMySQLPartitionList MySQLPartitionList(const std::string& aLine) {
  TMySQLPartitionList list;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < aLine.size(); ++i) {
    const char c = aLine[i];
    if (quote) {
      if (c == '\\' && quote != '`') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == ')') {
      --depth;
    } else if (c == '(') {
      if (depth == 0 && MySQLStartsWithWord(TrimLeft(aLine.substr(i + 1)), "PARTITION")) {
        list.Open = i;
        list.Close = ClosingParen(aLine, i, TMySQLParser::kMySQLQuotes);
        if (list.Close == std::string::npos) {
          list.Open = std::string::npos;
        } else {
          const std::string_view defs = std::string_view(aLine).substr(i + 1, list.Close - i - 1);
          list.Defs = SplitOutsideParens(defs, ',', TMySQLParser::kMySQLQuotes);
        }
        return list;
      }
      ++depth;
    }
  }
  return list;
}

// The name of a partition definition "PARTITION name ...", without its quotes.
std::string MySQLPartitionName(std::string_view aDef) {
  std::string_view rest = aDef.substr(std::min<std::size_t>(aDef.size(), 9));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '`') {
    const std::size_t end = rest.find('`', 1);
    return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }
  const std::size_t end = rest.find_first_of(" (");
  return std::string(rest.substr(0, end));
}

// The place and value of the count n of "PARTITIONS n" outside parentheses;
// false without one.
bool MySQLPartitionCount(const std::string& aLine, std::size_t& aAt, std::size_t& aLength, int& aCount) {
  const std::string upper = AnsiUpperCase(aLine);
  for (std::size_t at = upper.find("PARTITIONS "); at != std::string::npos; at = upper.find("PARTITIONS ", at + 1)) {
    if (at > 0 && upper[at - 1] != ' ' && upper[at - 1] != ')') continue;
    std::size_t digits = at + 11;
    std::size_t end = digits;
    while (end < aLine.size() && aLine[end] >= '0' && aLine[end] <= '9') ++end;
    if (end == digits || end - digits > 6) continue;
    aAt = digits;
    aLength = end - digits;
    aCount = std::stoi(aLine.substr(digits, end - digits));
    return true;
  }
  return false;
}

std::string MySQLPartitionLine(const std::string& aLine, const TMySQLPartitionList& aList,
                               const std::vector<std::string>& aDefs) {
  std::string joined;
  for (const std::string& def : aDefs) joined += (joined.empty() ? "" : ", ") + def;
  return aLine.substr(0, aList.Open + 1) + joined + aLine.substr(aList.Close);
}

// The partitioning aLine after one partition operation of ALTER TABLE (aVerb
// ADD, DROP, REORGANIZE or COALESCE; aSpec its text from PARTITION on);
// false when it cannot follow the operation there.
bool MySQLAlterPartitioning(std::string& aLine, const std::string& aVerb, const std::string& aSpec) {
  if (aLine.empty()) return false;
  TMySQLPartitionList list = MySQLPartitionList(aLine);
  std::size_t countAt = 0, countLength = 0;
  int count = 0;
  const bool counted = MySQLPartitionCount(aLine, countAt, countLength, count);
  auto setCount = [&](int aCount) {
    if (aCount < 1) return false;
    aLine.replace(countAt, countLength, IntToStr(aCount));
    return true;
  };
  // ADD PARTITION PARTITIONS n, or PARTITION followed by the rest.
  std::string rest = aSpec;
  if (MySQLStartsWithWord(rest, "PARTITION")) rest = TrimLeft(std::string_view(rest).substr(9));
  const bool plural = MySQLStartsWithWord(rest, "PARTITIONS");
  if (plural) rest = TrimLeft(std::string_view(rest).substr(10));
  auto named = [](const std::string& aText) {
    std::vector<std::string> names;
    for (std::string name : SplitOutsideParens(aText, ',', TMySQLParser::kMySQLQuotes)) {
      if (name.size() > 1 && name.front() == '`') name = name.substr(1, name.size() - 2);
      names.push_back(AnsiLowerCase(name));
    }
    return names;
  };
  auto isNamed = [](const std::vector<std::string>& aNames, const std::string& aDef) {
    return std::find(aNames.begin(), aNames.end(), AnsiLowerCase(MySQLPartitionName(aDef))) != aNames.end();
  };
  if (aVerb == "ADD") {
    if (plural) return counted && setCount(count + std::atoi(rest.c_str()));
    if (list.Open == std::string::npos || rest.empty() || rest.front() != '(' || rest.back() != ')') return false;
    for (const std::string& def :
         SplitOutsideParens(std::string_view(rest).substr(1, rest.size() - 2), ',', TMySQLParser::kMySQLQuotes))
      list.Defs.push_back(def);
  } else if (aVerb == "DROP") {
    if (list.Open == std::string::npos) return false;
    const std::vector<std::string> names = named(rest);
    const std::size_t before = list.Defs.size();
    std::erase_if(list.Defs, [&](const std::string& aDef) { return isNamed(names, aDef); });
    if (list.Defs.size() + names.size() != before || list.Defs.empty()) return false;
  } else if (aVerb == "COALESCE") {
    const int fewer = std::atoi(rest.c_str());
    if (fewer < 1) return false;
    if (list.Open == std::string::npos) return counted && setCount(count - fewer);
    if (static_cast<std::size_t>(fewer) >= list.Defs.size()) return false;
    list.Defs.resize(list.Defs.size() - static_cast<std::size_t>(fewer));
  } else if (aVerb == "REORGANIZE") {
    const std::string upper = AnsiUpperCase(rest);
    const std::size_t into = upper.find(" INTO ");
    if (list.Open == std::string::npos || into == std::string::npos) return false;
    const std::vector<std::string> names = named(rest.substr(0, into));
    const std::string defs = Trim(rest.substr(into + 6));
    if (defs.size() < 2 || defs.front() != '(' || defs.back() != ')') return false;
    std::vector<std::string> result;
    std::size_t found = 0;
    for (const std::string& def : list.Defs) {
      if (!isNamed(names, def)) {
        result.push_back(def);
      } else if (found++ == 0) {
        for (const std::string& added :
             SplitOutsideParens(std::string_view(defs).substr(1, defs.size() - 2), ',', TMySQLParser::kMySQLQuotes))
          result.push_back(added);
      }
    }
    if (found != names.size()) return false;
    list.Defs = std::move(result);
  } else {
    return false;
  }
  aLine = MySQLPartitionLine(aLine, list, list.Defs);
  // A count beside a written list follows the list.
  if (counted && countAt < list.Open) {
    TMySQLPartitionList now = MySQLPartitionList(aLine);
    MySQLPartitionCount(aLine, countAt, countLength, count);
    aLine.replace(countAt, countLength, IntToStr(static_cast<int>(now.Defs.size())));
  }
  return true;
}

}  // namespace

void TMySQLParser::AlterPartitions(TTblData* aTbl, const std::string& aTable, const std::string& aVerb) {
  // From the word PARTITION (or PARTITIONS) on: an operation on partitions
  // is the last of its ALTER TABLE.
  const std::string spec = ReadToStatementEnd(SyBegPos);
  const std::string what = "ALTER TABLE " + aTable + " " + aVerb + " " + spec;
  if (aVerb == "ADD" || aVerb == "DROP" || aVerb == "REORGANIZE" || aVerb == "COALESCE") {
    if (!aTbl) return;
    std::string line = aTbl->Rare().Partition1;
    if (MySQLAlterPartitioning(line, aVerb, spec))
      aTbl->EditRare().Partition1 = line;
    else
      WrnMsg("Not applied to the model: " + what);
    return;
  }
  // The rest (TRUNCATE, ANALYZE, CHECK, OPTIMIZE, REBUILD, REPAIR, EXCHANGE,
  // DISCARD, IMPORT) moves or tends rows only.
  ClientOnlyInfo(what);
}

// ---- ALTER TABLE -------------------------------------------------------------------------

void TMySQLParser::ParseAlterTable() {
  NextSym();
  const std::string name = ReadObjectName();
  if (SkippedOtherDatabase()) return;
  TTblData* table = Objs ? Objs->GetTable(name) : nullptr;
  std::unique_ptr<TTblData> scratch;
  if (!table) {
    scratch = std::make_unique<TTblData>(Objs);
    scratch->SetObjName(name);
    table = scratch.get();
  }
  for (;;) {
    if (Sy == syAdd) {
      NextSym();
      switch (Sy) {
        case syPrimary: ParsePrimaryKey(table, nullptr, nullptr); break;
        case syKey:
        case syIndex: ParseCreateIndex(table, false, false, false); break;
        case syFullText:
        case sySpatial: {
          const bool fullText = Sy == syFullText;
          NextSym();
          ParseCreateIndex(table, fullText, !fullText, false);
          break;
        }
        case syForeign: ParseForeignKey(table, nullptr); break;
        case syUnique: ParseUnique(table, nullptr); break;
        case syConstraint: ParseConstraint(table); break;
        default:
          if (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK")) {
            ParseCheck(table, nullptr);
          } else if (Sy == syIdent && StrQuoteCh != '`' && (IsWord("PARTITION") || IsWord("PARTITIONS"))) {
            // Partitions added to the partitioning the model holds.
            AlterPartitions(scratch ? nullptr : table, name, "ADD");
          } else if (IsNameSymbol() || Sy == syIf) {
            // ADD [COLUMN] [IF NOT EXISTS] name type ... [FIRST | AFTER c],
            // or ADD [COLUMN] [IF NOT EXISTS] (name type, ...) at the end. A
            // column the table has already is left as it is (IF NOT EXISTS
            // says so; without it the server refuses the statement).
            if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) NextSym();
            SkipIfExists(true);
            const bool list = Sy == syLParen;
            if (list) NextSym();
            for (;;) {
              std::unique_ptr<TFldData> fld = ReadColumn(table);
              // FIRST or AFTER a column: where the column stands.
              int at = table->Flds.Count();
              if (!list && Sy == syIdent && IsWord("FIRST")) {
                at = 0;
                NextSym();
              } else if (!list && Sy == syIdent && IsWord("AFTER")) {
                NextSym();
                if (const int after = table->Flds.IndexOf(Ident); after >= 0) at = after + 1;
                NextSym();
              }
              const std::string column = fld->ObjName();
              if (!scratch && table->Flds.IndexOf(column) < 0) table->Flds.Insert(at, column, std::move(fld));
              if (!list || Sy != syComma) break;
              NextSym();
            }
            if (list) Accept(syRParen);
          } else {
            ErrMsg("Unknown/Invalid symbol in ALTER: " + SyResWord.Word());
            NextSym();
          }
          break;
      }
    } else if (Sy == syIdent && (IsWord("MODIFY") || IsWord("CHANGE"))) {
      const bool change = IsWord("CHANGE");
      NextSym();
      if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) NextSym();
      // IF EXISTS: a column the table lacks is left out, as the server does.
      SkipIfExists(false);
      const int index = table->Flds.IndexOf(Ident);
      // CHANGE names the column twice: as it is, then as it becomes.
      if (change) NextSym();
      std::unique_ptr<TFldData> fld = ReadColumn(table);
      if (Sy == syIdent && (IsWord("FIRST") || IsWord("AFTER"))) {
        if (IsWord("AFTER")) NextSym();
        NextSym();
      }
      if (!scratch && index >= 0) {
        table->Flds.Extract(index).reset();
        const std::string column = fld->ObjName();
        table->Flds.Insert(index, column, std::move(fld));
      }
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("RENAME") && [this] {
                 TParseContext saved(this);
                 NextSym();
                 const bool key = Sy == syIndex || Sy == syKey ||
                                  (Sy == syIdent && StrQuoteCh != '`' && (IsWord("INDEX") || IsWord("KEY")));
                 saved.GotoContext();
                 return key;
               }()) {
      // RENAME {INDEX | KEY} old TO new (MariaDB 10.5 on, MySQL 5.7 on).
      NextSym();
      NextSym();
      if (!IsNameSymbol()) Check(syIdent);
      const std::string key = Ident;
      NextSym();
      MustBe("TO");
      NextSym();
      if (!IsNameSymbol()) Check(syIdent);
      if (!scratch) RenameKeyInModel(table, key, Ident);
      NextSym();
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("RENAME") && [this] {
                 TParseContext saved(this);
                 NextSym();
                 const bool table = Sy == syAs || (Sy == syIdent && (StrQuoteCh == '`' || !IsWord("COLUMN")));
                 saved.GotoContext();
                 return table;
               }()) {
      // RENAME [TO | AS] name: the table under its new name, which the
      // actions after it name no more.
      NextSym();
      if (Sy == syAs || (Sy == syIdent && StrQuoteCh != '`' && IsWord("TO"))) NextSym();
      const std::string to = ReadObjectName();
      if (!scratch) {
        if (OtherDatabase()) {
          DropFromModel("TABLE", table->ObjName());
          SkipTo({syEOF, syTerminator});
          return;
        }
        RenameTableTo(table->ObjName(), to);
      }
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("RENAME") && [this] {
                 TParseContext saved(this);
                 NextSym();
                 const bool column = Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN");
                 saved.GotoContext();
                 return column;
               }()) {
      // RENAME COLUMN old TO new: the column keeps its place.
      NextSym();
      NextSym();
      const std::string column = Ident;
      NextSym();
      MustBe("TO");
      NextSym();
      if (!scratch && Objs && IsNameSymbol()) RenameTableColumn(*Objs, *table, column, Ident);
      NextSym();
    } else if (Sy == syIdent && IsWord("AUTO_INCREMENT")) {
      NextSym();
      if (Sy == syEqual) NextSym();
      Check(syIntegerValue);
      table->EditMySQLOptions().AutoIncrement = IntVal;
      NextSym();
    } else if (Sy == syIdent && (IsWord("DISABLE") || IsWord("ENABLE"))) {
      // What a dump writes around its rows.
      NextSym();
      MustBe("KEYS");
      NextSym();
    } else if (Sy == syDrop) {
      // DROP of a column, key, index or constraint: a migration script that
      // drops and adds reads as the schema it leaves.
      NextSym();
      ParseAlterDrop(scratch ? nullptr : table, name);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("PARTITION")) {
      ReadPartitioning(scratch ? scratch.get() : table);
    } else if (Sy == syIdent && StrQuoteCh != '`' &&
               (IsWord("REORGANIZE") || IsWord("COALESCE") || IsWord("TRUNCATE") || IsWord("ANALYZE") ||
                IsWord("CHECK") || IsWord("OPTIMIZE") || IsWord("REBUILD") || IsWord("REPAIR") ||
                IsWord("EXCHANGE") || IsWord("DISCARD") || IsWord("IMPORT"))) {
      const std::string verb = AnsiUpperCase(Ident);
      NextSym();
      AlterPartitions(scratch ? nullptr : table, name, verb);
    } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("REMOVE")) {
      NextSym();
      MustBe("PARTITIONING");
      NextSym();
      if (!scratch) table->EditRare().Partition1 = "";
    } else if (Sy == syComma) {
      NextSym();
    } else if ((Sy == syIdent && StrQuoteCh != '`' && IsTableOption(AnsiUpperCase(Ident))) || Sy == syDefault ||
               Sy == syChar || Sy == syCollate) {
      ReadTableOptions(table);
      NormalizeCharSets(table);
    } else {
      break;
    }
  }
  if (Sy != syTerminator && !(Sy == syEOF && AtEnd())) {
    ErrMsg("Unknown/Invalid symbol in ALTER: " + SyResWord.Word());
    SkipTo({syEOF, syTerminator});
  }
}

}  // namespace qor

namespace qor {

void TMySQLParser::ParseAlterDrop(TTblData* aTbl, const std::string& aTable) {
  if (Sy == syIdent && StrQuoteCh != '`' && IsWord("PARTITION")) {
    // Partitions of a table are dropped with their rows; the rest of its
    // partitioning stays.
    AlterPartitions(aTbl, aTable, "DROP");
    return;
  }
  std::string kind;
  if (Sy == syPrimary) {
    NextCheck(syKey);
    NextSym();
    DropKeyFromModel(aTbl, "PRIMARY", "");
    return;
  }
  if (Sy == syIndex || Sy == syKey) {
    kind = "INDEX";
  } else if (Sy == syForeign) {
    NextCheck(syKey);
    kind = "FOREIGN";
  } else if (Sy == syConstraint || (Sy == syIdent && StrQuoteCh != '`' && IsWord("CHECK"))) {
    kind = "CONSTRAINT";
  } else if (Sy == syIdent && StrQuoteCh != '`' && IsWord("COLUMN")) {
    kind = "COLUMN";
  }
  if (!kind.empty()) NextSym();
  SkipIfExists(false);
  if (!IsNameSymbol()) {
    Check(syIdent);
    return;
  }
  const std::string name = Ident;
  NextSym();
  // RESTRICT and CASCADE change nothing.
  if (Sy == syRestrict || Sy == syCascade) NextSym();
  if (kind.empty() || kind == "COLUMN")
    DropColumnFromModel(aTbl, name);
  else
    DropKeyFromModel(aTbl, kind, name);
}

void TMySQLParser::RenameKeyInModel(TTblData* aTbl, const std::string& aKey, const std::string& aNewName) {
  if (!aTbl || !Objs) return;
  const std::string& table = aTbl->ObjName();
  // The server compares index names without regard to case; a unique key
  // read as a constraint goes by its index's name.
  for (int i = Objs->Ctr.Count() - 1; i >= 0; --i) {
    auto* ctr = ObjAs<TCtrData>(Objs->Ctr.Objects(i));
    if (!ctr || ctr->TblName() != table || ctr->ctType() != TConstraintType::ctUnique) continue;
    if (SameText(ctr->Rare().UsingIndex, aKey)) {
      ctr->EditRare().UsingIndex = aNewName;
      return;
    }
    if (SameText(ctr->ObjName(), aKey)) {
      RenameTableConstraint(*Objs, *aTbl, aKey, aNewName);
      return;
    }
  }
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* idx = ObjAs<TIdxData>(Objs->Idx.Objects(i));
    if (idx && idx->TblName == table && SameText(idx->ObjName(), aKey)) {
      if (!RefileInModel(Objs->Idx, *idx, idx->Schema(), aNewName)) ErrMsg("Duplicate key name '" + aNewName + "'");
      return;
    }
  }
}

void TMySQLParser::DropColumnFromModel(TTblData* aTbl, const std::string& aColumn) {
  if (!aTbl || !Objs) return;
  const int at = aTbl->Flds.IndexOf(aColumn);
  if (at < 0) return;
  aTbl->Flds.Extract(at).reset();
  // The server takes the column out of the table's keys and indexes, and
  // drops those left without a column.
  const std::string& table = aTbl->ObjName();
  for (int i = Objs->Ctr.Count() - 1; i >= 0; --i) {
    auto* ctr = ObjAs<TCtrData>(Objs->Ctr.Objects(i));
    if (!ctr || ctr->TblName() != table) continue;
    if (const int c = ctr->Flds.IndexOf(aColumn); c >= 0) ctr->Flds.Extract(c).reset();
    if (ctr->Flds.Empty() && ctr->ctType() != TConstraintType::ctCheck) Objs->Ctr.Extract(i).reset();
  }
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* idx = ObjAs<TIdxData>(Objs->Idx.Objects(i));
    if (!idx || idx->TblName != table) continue;
    if (const int c = idx->Flds.IndexOf(aColumn); c >= 0) idx->Flds.Extract(c).reset();
    if (idx->Flds.Empty()) Objs->Idx.Extract(i).reset();
  }
}

void TMySQLParser::DropKeyFromModel(TTblData* aTbl, const std::string& aKind, const std::string& aName) {
  if (!aTbl || !Objs) return;
  const std::string& table = aTbl->ObjName();
  // PRIMARY is the primary key's index name too.
  const bool primary = aKind == "PRIMARY" || (aKind == "INDEX" && SameText(aName, "PRIMARY"));
  for (int i = Objs->Ctr.Count() - 1; i >= 0; --i) {
    auto* ctr = ObjAs<TCtrData>(Objs->Ctr.Objects(i));
    if (!ctr || ctr->TblName() != table) continue;
    const TConstraintType type = ctr->ctType();
    bool match = false;
    if (primary)
      match = type == TConstraintType::ctPKey;
    else if (aKind == "FOREIGN")
      match = type == TConstraintType::ctFKey && ctr->ObjName() == aName;
    else if (aKind == "INDEX")
      match = type == TConstraintType::ctUnique && (ctr->ObjName() == aName || ctr->Rare().UsingIndex == aName);
    else
      match = type != TConstraintType::ctPKey &&
              (ctr->ObjName() == aName || ctr->SysName() == aName ||
               (type == TConstraintType::ctUnique && ctr->Rare().UsingIndex == aName));
    if (match) Objs->Ctr.Extract(i).reset();
  }
  if (aKind == "FOREIGN" || primary) return;
  // A unique key is an index of the table; DROP CONSTRAINT drops it too.
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* idx = ObjAs<TIdxData>(Objs->Idx.Objects(i));
    if (idx && idx->TblName == table && idx->ObjName() == aName && (aKind == "INDEX" || idx->Unique))
      Objs->Idx.Extract(i).reset();
  }
}

}  // namespace qor
