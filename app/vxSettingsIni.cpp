// The settings store over a plain INI file.
#include "vxSettingsIni.h"

#include <cstdint>
#include <cstdio>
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
  std::string bytes;
  if (!ReadFileBytes(fFileName, bytes)) return false;
  // The file is UTF-8, as the program writes it. Bytes of another encoding
  // are refused rather than guessed at: read as Windows-1252 and written
  // back, every line the user wrote in it would change.
  fByteOrderMark = bytes.starts_with("\xEF\xBB\xBF");
  const std::string_view text = std::string_view(bytes).substr(fByteOrderMark ? 3 : 0);
  std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The first byte that is no UTF-8, or a NUL, which no text holds.
    std::size_t bad = std::string::npos;
    for (std::size_t pos = 0; pos < line.size();) {
      const std::size_t start = pos;
      const char32_t cp = NextCodePoint(line, pos);
      if (cp == 0 || (cp == 0xFFFD && pos - start == 1)) {
        bad = start;
        break;
      }
    }
    if (bad == std::string::npos) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(line[bad]));
    fLoadError = fFileName + ", line " + std::to_string(i + 1) + ", column " +
                 std::to_string(Utf8Length(std::string_view(line).substr(0, bad)) + 1) + ": byte " + hex +
                 " is no UTF-8 text. The settings file is not read, and nothing is saved in it until it is "
                 "UTF-8 (or removed).";
    fHead.clear();
    fSections.clear();
    fSectionIndex.clear();
    return false;
  }
  fLoadError.clear();
  fHead.clear();
  fSections.clear();
  fSectionIndex.clear();
  Section* current = nullptr;
  for (std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // Section names are read without regard to case: "[DataBase]" and
      // "[Database]" are one section, its keys those of both, the first
      // of a key found winning.
      const std::string name = line.substr(1, line.size() - 2);
      current = FindSection(name);
      if (!current) current = &AddSection(name);
    } else if (current) {
      current->Lines.push_back(std::move(raw));
    } else {
      fHead.push_back(std::move(raw));
    }
  }
  return true;
}

TIniSettings::Section& TIniSettings::AddSection(const std::string& aSection) {
  fSectionIndex.emplace(UpperCase(aSection), fSections.size());
  fSections.push_back({aSection, {}});
  return fSections.back();
}

TIniSettings::Section* TIniSettings::FindSection(const std::string& aSection) {
  const auto it = fSectionIndex.find(UpperCase(aSection));
  return it == fSectionIndex.end() ? nullptr : &fSections[it->second];
}

const TIniSettings::Section* TIniSettings::FindSection(const std::string& aSection) const {
  const auto it = fSectionIndex.find(UpperCase(aSection));
  return it == fSectionIndex.end() ? nullptr : &fSections[it->second];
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
  if (!s) s = &AddSection(aSection);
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
  if (!fLoadError.empty()) {
    // Writing would replace what the user wrote in another encoding.
    if (aError) *aError = fLoadError;
    return false;
  }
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
  // knows it. One that another run left in another encoding meanwhile is
  // refused as when it was first read.
  if (Load()) {
    for (const Change& c : fChanges) Put(c.Section, c.Ident, c.Value);
  } else if (!fLoadError.empty()) {
    if (aError) *aError = fLoadError;
    return false;
  }
  std::string text = fByteOrderMark ? "\xEF\xBB\xBF" : "";
  for (const std::string& l : fHead) text += l + "\n";
  for (const Section& s : fSections) {
    text += "[" + s.Name + "]\n";
    for (const std::string& l : s.Lines) text += l + "\n";
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(fFileName).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  RemoveStaleTemporaryFiles(fFileName);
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
