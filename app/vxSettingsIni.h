// Where the application keeps its settings: one interface for every reader
// and writer, and its implementation over a plain INI file per user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

// Sections of values; section and value names compare without case, so
// "DataBase" and "Database" are one section.
class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  virtual std::string ReadString(const std::string& aSection, const std::string& aIdent,
                                 const std::string& aDefault) const = 0;
  virtual void WriteString(const std::string& aSection, const std::string& aIdent, const std::string& aValue) = 0;
  // Writes what changed; False (with the reason) when it could not.
  virtual bool UpdateFile(std::string* aError = nullptr) = 0;
  // The store holds what only its owner may read (statements run, which may
  // name secrets): its file is kept owner-only from the next write on.
  virtual void KeepPrivate() {}
  // Why the store's file was not read (it is no UTF-8 text), naming file
  // and line; empty when it was read or is missing. Such a store gives the
  // defaults and writes nothing, so the user's bytes stay as they are.
  virtual std::string LoadError() const { return {}; }

  // Integers as decimal numbers, Booleans as 1 and 0; a value that does not
  // read as a number gives the default.
  std::int32_t ReadInteger(const std::string& aSection, const std::string& aIdent, std::int32_t aDefault) const;
  void WriteInteger(const std::string& aSection, const std::string& aIdent, std::int32_t aValue);
  bool ReadBool(const std::string& aSection, const std::string& aIdent, bool aDefault) const;
  void WriteBool(const std::string& aSection, const std::string& aIdent, bool aValue);
};

// An INI file in UTF-8: "[Section]" lines and "Name=Value" lines. Lines it
// does not understand are kept as they stand (their bytes) when the file is
// written again; a file that is no UTF-8 text is refused (LoadError). Another
// run of the program may write the file meanwhile (a batch run while the
// window is open): a write reads the file again and puts in only the values
// this store changed, so that the other run's values stay.
class TIniSettings : public TSettingsStore {
 public:
  // Reads the file when it exists; a missing file is an empty store.
  explicit TIniSettings(std::string aFileName);

  const std::string& FileName() const { return fFileName; }
  std::string ReadString(const std::string& aSection, const std::string& aIdent,
                         const std::string& aDefault) const override;
  void WriteString(const std::string& aSection, const std::string& aIdent, const std::string& aValue) override;
  // Writes the file as it is now with this store's changes in one step
  // (through a temporary file), creating its folder; nothing is written when
  // nothing changed. The temporary files of a run killed while it wrote are
  // removed.
  bool UpdateFile(std::string* aError = nullptr) override;
  void KeepPrivate() override { fPrivate = true; }
  std::string LoadError() const override { return fLoadError; }

 private:
  struct Section {
    std::string Name;
    std::vector<std::string> Lines;  // "Name=Value" and anything else kept as read
  };
  struct Change {
    std::string Section, Ident, Value;
  };
  Section* FindSection(const std::string& aSection);
  const Section* FindSection(const std::string& aSection) const;
  Section& AddSection(const std::string& aSection);
  // Replaces the content by the file's; False when it cannot be read or is
  // no UTF-8 text (fLoadError says why).
  bool Load();
  // Sets one value; True when that changed the content.
  bool Put(const std::string& aSection, const std::string& aIdent, const std::string& aValue);

  std::string fFileName;
  std::vector<std::string> fHead;  // lines before the first section
  std::vector<Section> fSections;
  // Section names upper-cased (as SameText compares them) to their place in
  // fSections: a file of thousands of sections loads in linear time.
  std::unordered_map<std::string, std::size_t> fSectionIndex;
  bool fByteOrderMark = false;  // the file began with one: it is written back
  std::string fLoadError;
  std::vector<Change> fChanges;  // the values written since the file was last read or written
  bool fPrivate = false;         // the file is made owner-only (0600) when written
};

// The per-user settings file: $XDG_CONFIG_HOME/Sorvane/Sorvane.ini, else
// ~/.config/Sorvane/Sorvane.ini.
std::string SettingsFileName();
// The one store every settings section is read from and written to; made
// over SettingsFileName on first use.
TSettingsStore& SettingsIniFile();
// Replaces the store (tests, or a host that keeps its settings elsewhere).
void SetSettingsIniFile(std::unique_ptr<TSettingsStore> aStore);

}  // namespace qor
