// Reading and writing the little-endian binary records of the alias and
// profile files: every length is checked against what is left of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qor {

// A damaged or truncated file: the byte offset where reading stopped and why.
class ECfgFileError : public std::runtime_error {
 public:
  ECfgFileError(std::size_t aOffset, const std::string& aWhat);
  std::size_t Offset() const { return fOffset; }

 private:
  std::size_t fOffset;
};

// Reads from the bytes of a whole file; every read past the end, negative
// length or length longer than the rest of the file raises ECfgFileError,
// so no read runs away and no allocation exceeds the file's size.
class TCfgReader {
 public:
  explicit TCfgReader(std::string_view aBytes) : fBytes(aBytes) {}

  std::int32_t Int32();
  std::uint32_t UInt32();
  // One byte; any non-zero value is True.
  bool Bool8();
  // Int32 count then that many UTF-16LE code units.
  std::string WStr();
  // Int32 count then that many bytes of Windows-1252 text.
  std::string AnsiStr();
  // WStr, or AnsiStr when aAnsi.
  std::string Str(bool aAnsi) { return aAnsi ? AnsiStr() : WStr(); }
  // A count of entries that follow, each at least aMinEntrySize bytes long.
  std::int32_t Count(std::size_t aMinEntrySize);

  std::size_t Position() const { return fPos; }
  std::size_t Remaining() const { return fBytes.size() - fPos; }
  bool AtEnd() const { return fPos == fBytes.size(); }

 private:
  std::string_view Take(std::size_t aCount, const char* aWhat);
  std::size_t Length(std::size_t aUnitSize);

  std::string_view fBytes;
  std::size_t fPos = 0;
};

class TCfgWriter {
 public:
  void Int32(std::int32_t aValue);
  void UInt32(std::uint32_t aValue);
  void Bool8(bool aValue) { fBytes += aValue ? '\1' : '\0'; }
  // Int32 count of UTF-16 code units, then the units.
  void WStr(std::string_view aUtf8);

  const std::string& Bytes() const { return fBytes; }

 private:
  std::string fBytes;
};

// Reads the bytes of a whole file and raises ECfgFileError when they are damaged.
using TCfgDecoder = std::function<void(std::string_view aBytes)>;

enum class TCfgLoadResult : std::uint8_t { lrMissing, lrLoaded, lrFailed };

// Loads a file that starts with its Int32 version: lrMissing when there is no
// file; lrFailed with aError when it cannot be read, is newer than
// aKnownVersion ("Unknown version for file: " and the path) or is damaged,
// in which case aDecode's work must be thrown away. aVersion receives the
// file's version.
TCfgLoadResult LoadCfgFile(const std::string& aFileName, std::int32_t aKnownVersion, const TCfgDecoder& aDecode,
                           std::int32_t& aVersion, std::string& aError);

// Replaces a file of a known format. A file of a newer version there is never
// overwritten (False with the reason), and a damaged one is kept beside it as
// "<name>.damaged" (or .damaged.1, .damaged.2 ...) so that nothing is lost.
// The new file is readable by its owner only and replaces the old one in one
// step; the folder is created when missing.
bool SaveCfgFile(const std::string& aFileName, std::int32_t aKnownVersion, const TCfgDecoder& aCheck,
                 std::string_view aBytes, std::string& aError);

// Sends a message to the handler, or to ShowMsg when none is set.
void ReportCfgError(const std::function<void(const std::string&)>& aHandler, const std::string& aText);

}  // namespace qor
