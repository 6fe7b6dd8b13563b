// The settings store over a plain INI file.
#include "vxSettingsIni.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "model/base/qorCodec.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// The name part of a "Name=Value" line, or empty when the line has none.
std::string LineIdent(const std::string& aLine) {
  const std::size_t eq = aLine.find('=');
  return eq == std::string::npos ? std::string() : Trim(aLine.substr(0, eq));
}

std::unique_ptr<TSettingsStore>& Store() {
  static std::unique_ptr<TSettingsStore> store;
  return store;
}

}  // namespace

std::int32_t TSettingsStore::ReadInteger(const std::string& aSection, const std::string& aIdent,
                                         std::int32_t aDefault) const {
  long long value = 0;
  if (!TryParseInt(Trim(ReadString(aSection, aIdent, "")), value) || value < INT32_MIN || value > INT32_MAX)
    return aDefault;
  return static_cast<std::int32_t>(value);
}

void TSettingsStore::WriteInteger(const std::string& aSection, const std::string& aIdent, std::int32_t aValue) {
  WriteString(aSection, aIdent, IntToStr(aValue));
}

bool TSettingsStore::ReadBool(const std::string& aSection, const std::string& aIdent, bool aDefault) const {
  return ReadInteger(aSection, aIdent, aDefault ? 1 : 0) != 0;
}

void TSettingsStore::WriteBool(const std::string& aSection, const std::string& aIdent, bool aValue) {
  WriteInteger(aSection, aIdent, aValue ? 1 : 0);
}

TIniSettings::TIniSettings(std::string aFileName) : fFileName(std::move(aFileName)) { Load(); }

bool TIniSettings::Load() {
  std::vector<std::string> lines;
  if (!LoadLinesFromFile(fFileName, lines)) return false;
  fHead.clear();
  fSections.clear();
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // Section names are read without regard to case: "[DataBase]" and
      // "[Database]" are one section, its keys those of both, the first
      // of a key found winning.
      const std::string name = line.substr(1, line.size() - 2);
      current = FindSection(name);
      if (!current) {
        fSections.push_back({name, {}});
        current = &fSections.back();
      }
    } else if (current) {
      current->Lines.push_back(raw);
    } else {
      fHead.push_back(raw);
    }
  }
  return true;
}

TIniSettings::Section* TIniSettings::FindSection(const std::string& aSection) {
  for (Section& s : fSections)
    if (SameText(s.Name, aSection)) return &s;
  return nullptr;
}

const TIniSettings::Section* TIniSettings::FindSection(const std::string& aSection) const {
  for (const Section& s : fSections)
    if (SameText(s.Name, aSection)) return &s;
  return nullptr;
}

std::string TIniSettings::ReadString(const std::string& aSection, const std::string& aIdent,
                                     const std::string& aDefault) const {
  if (const Section* s = FindSection(aSection))
    for (const std::string& line : s->Lines)
      if (SameText(LineIdent(line), aIdent)) return line.substr(line.find('=') + 1);
  return aDefault;
}

void TIniSettings::WriteString(const std::string& aSection, const std::string& aIdent, const std::string& aValue) {
  // A value is one line: a line break would start a new entry when read back.
  const std::string value = ReplaceAll(ReplaceAll(aValue, "\r", " "), "\n", " ");
  if (!Put(aSection, aIdent, value)) return;
  for (Change& c : fChanges)
    if (SameText(c.Section, aSection) && SameText(c.Ident, aIdent)) {
      c.Value = value;
      return;
    }
  fChanges.push_back({aSection, aIdent, value});
}

bool TIniSettings::Put(const std::string& aSection, const std::string& aIdent, const std::string& aValue) {
  Section* s = FindSection(aSection);
  if (!s) {
    fSections.push_back({aSection, {}});
    s = &fSections.back();
  }
  const std::string line = aIdent + "=" + aValue;
  for (std::string& l : s->Lines)
    if (SameText(LineIdent(l), aIdent)) {
      if (l == line) return false;
      l = line;
      return true;
    }
  s->Lines.push_back(line);
  return true;
}

bool TIniSettings::UpdateFile(std::string* aError) {
  if (fChanges.empty()) {
    // Nothing to write, yet a private store's older file may still be open
    // to others.
    struct stat sb {};
    if (fPrivate && ::stat(fFileName.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && (sb.st_mode & 0077) != 0)
      ::chmod(fFileName.c_str(), sb.st_mode & 0700);
    return true;
  }
  // What another run wrote since this store read the file stays; a file
  // that is gone now or cannot be read leaves the content as this store
  // knows it.
  if (Load())
    for (const Change& c : fChanges) Put(c.Section, c.Ident, c.Value);
  std::string text;
  for (const std::string& l : fHead) text += l + "\n";
  for (const Section& s : fSections) {
    text += "[" + s.Name + "]\n";
    for (const std::string& l : s.Lines) text += l + "\n";
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(fFileName).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!WriteFileAtomic(fFileName, text, aError, fPrivate ? 0600 : 0777)) return false;
  fChanges.clear();
  return true;
}

std::string SettingsFileName() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/Sorvane/Sorvane.ini";
}

TSettingsStore& SettingsIniFile() {
  if (!Store()) Store() = std::make_unique<TIniSettings>(SettingsFileName());
  return *Store();
}

void SetSettingsIniFile(std::unique_ptr<TSettingsStore> aStore) { Store() = std::move(aStore); }

}  // namespace qor
