// The script extractor base: splitting and expanding script-file lists, and
// the extraction of a model from the files through the dialect's parser.
#include "extract/qorCustomScriptExtract.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "model/base/qorCodec.h"
#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Dmn.h"

namespace qor {

namespace {

bool PathExists(const std::string& aPath) {
  struct stat sb {};
  return ::stat(aPath.c_str(), &sb) == 0;
}

// True when the model holds no object of any kind.
bool ScriptModelEmpty(const TCustomObjs& o) {
  for (const TCustomObjs::TObjList* list : std::initializer_list<const TCustomObjs::TObjList*>{
           &o.Sch, &o.Dmn, &o.Udf, &o.Trg, &o.Prc, &o.Tbl, &o.Exc, &o.Gnr, &o.Idx, &o.Viw, &o.Rol,
           &o.Gnt, &o.Ctr, &o.Rul, &o.Def, &o.Pkg, &o.Pbl, &o.Opr, &o.Opc, &o.Cnv, &o.Evt, &o.Clt})
    if (list->Count() > 0) return false;
  return true;
}

// True when a line of the file begins a CREATE statement of a kind every
// model keeps (a table, view, routine, trigger, index, sequence or domain),
// outside a comment. Asked only of a script that gave no object at all, so
// the file is read once more rather than kept.
bool ScriptCreatesObjects(const std::string& aFileName) {
  std::vector<std::string> lines;
  if (!LoadLinesFromFile(aFileName, lines)) return false;
  static constexpr std::string_view kKinds[] = {"TABLE",   "VIEW",     "PROCEDURE", "FUNCTION", "TRIGGER",
                                                "INDEX",   "SEQUENCE", "GENERATOR", "DOMAIN",   "PACKAGE"};
  bool inComment = false;
  // Words of the CREATE statement being looked at; a kind word must come
  // among its first few (CREATE OR REPLACE FORCE EDITIONABLE VIEW ...).
  int wordsLeft = 0;
  std::string previous;
  for (const std::string& line : lines) {
    std::size_t at = 0;
    bool lineStart = true;
    while (at < line.size()) {
      if (inComment) {
        const std::size_t end = line.find("*/", at);
        if (end == std::string::npos) {
          at = line.size();
          break;
        }
        inComment = false;
        at = end + 2;
        continue;
      }
      const char c = line[at];
      if (static_cast<unsigned char>(c) <= ' ') {
        ++at;
        continue;
      }
      if (c == '-' && at + 1 < line.size() && line[at + 1] == '-') break;
      if (c == '/' && at + 1 < line.size() && line[at + 1] == '*') {
        inComment = true;
        at += 2;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
      if (end == at) {
        // Punctuation ends the words a kind may be among.
        wordsLeft = 0;
        lineStart = false;
        ++at;
        continue;
      }
      const std::string word = UpperCase(line.substr(at, end - at));
      if (wordsLeft > 0) {
        // A temporary object lives for a session and is no part of the
        // catalog: CREATE TABLE #t, CREATE TEMPORARY PROCEDURE (a global
        // temporary table is the catalog's). A materialized view is no
        // object of the model: its reader names it in a warning.
        if (((word == "TEMPORARY" || word == "TEMP") && previous != "GLOBAL") || word == "MATERIALIZED") {
          wordsLeft = 0;
        } else {
          for (std::string_view kind : kKinds)
            if (word == kind) {
              const std::size_t name = line.find_first_not_of(" \t", end);
              if (name == std::string::npos || line[name] != '#') return true;
              wordsLeft = 0;
            }
          if (wordsLeft > 0) --wordsLeft;
        }
      } else if (lineStart && word == "CREATE") {
        wordsLeft = 6;
      }
      previous = word;
      lineStart = false;
      at = end;
    }
  }
  return false;
}

// "*" any run of characters, "?" any one character (byte-wise; the names
// are UTF-8 and the masks rarely hold anything but ASCII around wildcards).
bool WildMatch(std::string_view aName, std::string_view aMask) {
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < aName.size()) {
    if (m < aMask.size() && (aMask[m] == '?' || aMask[m] == aName[n])) {
      ++n;
      ++m;
    } else if (m < aMask.size() && aMask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < aMask.size() && aMask[m] == '*') ++m;
  return m == aMask.size();
}

}  // namespace

std::string QuoteFileNames(const std::vector<std::string>& aList) {
  std::string text;
  for (const std::string& name : aList) {
    if (!text.empty()) text += ' ';
    text += '"' + name + '"';
  }
  return text;
}

void ExpandFileMask(const std::string& aMask, std::vector<std::string>& aList) {
  const std::size_t slash = aMask.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : aMask.substr(0, slash + 1);
  const std::string namePart = aMask.substr(dir.size());
  if (namePart.find_first_of("*?") == std::string::npos) {
    if (!namePart.empty() && PathExists(aMask)) aList.push_back(aMask);
    return;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (WildMatch(name, namePart)) found.push_back(name);
  }
  ::closedir(d);
  // The directory's own order is arbitrary here: name order keeps the
  // parse order, and so the script, the same on every machine.
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) aList.push_back(dir + name);
}

TCustomScriptExtract::TCustomScriptExtract() {
  fProgressMaxValue = 20;
  fProgressValue = 0;
}

TCustomScriptExtract::~TCustomScriptExtract() { fParser.reset(); }

void TCustomScriptExtract::SetScriptFileName(const std::string& aValue) {
  fScriptFileName = aValue;
  SplitFileNames();
}

void TCustomScriptExtract::SetScriptFileNames(const std::vector<std::string>& aValue) {
  fScriptFileNames = aValue;
  fUnreadNames.clear();
  fScriptFileName = QuoteFileNames(aValue);
}

void TCustomScriptExtract::SplitFileNames() {
  fScriptFileNames.clear();
  fUnreadNames.clear();
  const std::string& text = fScriptFileName;
  if (text.empty()) return;
  auto expand = [this](const std::string& aName) {
    const std::size_t before = fScriptFileNames.size();
    ExpandFileMask(aName, fScriptFileNames);
    if (fScriptFileNames.size() == before) fUnreadNames.push_back(aName);
  };
  if (text.front() == '"' && text.find(' ') != std::string::npos) {
    // A quoted list: text outside the quotation marks is ignored; a name
    // whose closing mark is missing is one that names no file.
    bool inName = false;
    std::string name;
    for (char c : text) {
      if (c == '"') {
        if (inName && !name.empty()) expand(name);
        inName = !inName;
        name.clear();
      } else if (inName) {
        name += c;
      }
    }
    if (inName) fUnreadNames.push_back('"' + name);
    return;
  }
  std::string name = text;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  expand(name);
}

void TCustomScriptExtract::SetDBStructure(TCustomDBStructure* Value) {
  fParser.reset();
  TCustomExtract::SetDBStructure(Value);
  if (!DBStructure()) return;
  fParser = CreateParser();
  if (!fParser) return;
  fParser->OnErrorMessage = fOnErrorMessage;
  fParser->OnLogNextLine = fOnLogNextLine;
  fParser->OnDebugMessage = OnDebugMessage;
  fParser->OnProgressUpdate = fOnProgressUpdate;
}

void TCustomScriptExtract::SetOnErrorMessage(TErrorMessageEvent aValue) {
  TCustomExtract::SetOnErrorMessage(std::move(aValue));
  if (fParser) fParser->OnErrorMessage = fOnErrorMessage;
}

TMsgManager* TCustomScriptExtract::MsgManager() const {
  return fParser ? fParser->MsgManager() : TCustomExtract::MsgManager();
}

std::unique_ptr<TCustomSQLParser> TCustomScriptExtract::CreateParser() {
  if (!DBStructure()) return nullptr;
  return std::make_unique<TCustomSQLParser>(this);
}

void TCustomScriptExtract::PrepareParser() {
  if (!DBStructure() || !DBStructure()->Objs()) return;
  DBStructure()->Objs()->ConnectionOptions().Clear();
  LogDefinedSQLVersion();
}

void TCustomScriptExtract::ScriptError(const std::string& aText) {
  DoErrorMessage(aText);
  // A missing file must stop the comparison as a parse error does: without
  // this record the comparer would compare an empty model and drop every
  // object of the other side.
  if (fParser) fParser->MsgManager()->AddMsg(aText, TMsgType::mt_Err);
}

bool TCustomScriptExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  const std::string who = "(" + ClassName() + ") " + Name;
  if (!DBStructure()) {
    ScriptError("DBStructure not assigned. " + who);
    return false;
  }

  bool result = true;
  DBStructure()->Clear();
  TCustomObjs* model = DBStructure()->Objs();
  if (model) model->ExtractFrom = TExtractFromType::efScript;
  Script.clear();
  if (fParser) fParser->MsgManager()->Clear();
  DBStructure()->SetDatabaseType(DatabaseType());
  PrepareParser();

  for (const std::string& name : fUnreadNames) {
    ScriptError("File not found: " + name);
    result = false;
  }
  if (fScriptFileNames.empty()) {
    if (result) ScriptError("ScriptFileName(s) is empty. " + who);
    return false;
  }

  for (const std::string& name : fScriptFileNames) {
    bool loaded = false;
    if (OnLoadScript) {
      OnLoadScript(this, name, Script, loaded);
    } else if (PathExists(name)) {
      loaded = true;
    } else {
      ScriptError("File not found: " + name);
      result = false;
      continue;
    }
    if (loaded && fParser) {
      fParser->SetScriptFileName(name);
      fParser->ParseFile(name, model);
    } else {
      ScriptError("Script not load: " + name);
      result = false;
    }
    if (fParser && fParser->MsgManager()->IsErr()) result = false;
  }

  // A script whose CREATE statements gave no object was not read as its
  // author meant (a separator or terminator the reader does not know): an
  // empty model would pass for a database without objects. An empty file,
  // or one of comments only, is no such script. Names the filter left out
  // are no sign of it, so a filtered extraction is not asked.
  if (result && fParser && model && ScriptModelEmpty(*model) && fInclObjsNames.empty() && fExclObjsNames.empty() &&
      !OnAcceptObj && !OnAccept_Obj && DBStructure()->db_prefix().empty() && !OnLoadScript)
    for (const std::string& name : fScriptFileNames)
      if (ScriptCreatesObjects(name)) {
        ScriptError("No object was read from " + name + ", though it holds CREATE statements");
        result = false;
      }

  if (result && fParser) {
    if (model)
      for (const auto& entry : model->Dmn) fParser->ParseObjBody(entry.Obj.get());
    fParser->Link_Depend();
  }
  return result;
}

bool TCustomScriptExtract::ReadsAs(const TCustomExtract& aOther) const {
  const auto* other = dynamic_cast<const TCustomScriptExtract*>(&aOther);
  return other && TCustomExtract::ReadsAs(aOther) && fScriptFileNames == other->fScriptFileNames;
}

void TCustomScriptExtract::TakeMessagesOf(const TCustomExtract& aOther) {
  TCustomExtract::TakeMessagesOf(aOther);
  const auto* other = dynamic_cast<const TCustomScriptExtract*>(&aOther);
  if (!fParser || !other) return;
  fParser->MsgManager()->Clear();
  fParser->MsgManager()->CopyFrom(other->MsgManager());
  Script = other->Script;
}

}  // namespace qor
