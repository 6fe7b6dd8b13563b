// Checked little-endian reading and private atomic writing of the binary
// settings files.
#include "vxCfgStream.h"

#include <filesystem>
#include <system_error>

#include "model/base/qorCodec.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace qor {

// Turns settings bytes into typed values and back, and guards the files around that. Reads advance
// one shared position, fPos, through Take, and a read that cannot be met throws ECfgFileError with
// a byte offset. LoadCfgFile and SaveCfgFile catch that error: loading reports it as text, saving
// sets the old file aside. Both test the leading version before running the caller's decoder.
ECfgFileError::ECfgFileError(std::size_t aOffset, const std::string& aWhat)
    : std::runtime_error(aWhat), fOffset(aOffset) {}

std::string_view TCfgReader::Take(std::size_t aCount, const char* aWhat) {
  // Comparing with Remaining() avoids a sum fPos + aCount that could wrap. A refused read leaves
  // fPos where the item began.
  if (aCount > Remaining())
    throw ECfgFileError(fPos, std::string("the file ends inside ") + aWhat);
  std::string_view r = fBytes.substr(fPos, aCount);
  fPos += aCount;
  return r;
}

std::uint32_t TCfgReader::UInt32() {
  std::string_view b = Take(4, "a number");
  std::uint32_t v = 0;
  // Goes from the highest byte down: 01 02 00 00 gives 0x0201, or 513. The cast keeps a byte of
  // 0x80 or more from being sign-extended into the higher bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  return v;
}

std::int32_t TCfgReader::Int32() { return static_cast<std::int32_t>(UInt32()); }

bool TCfgReader::Bool8() { return Take(1, "a flag")[0] != '\0'; }

std::size_t TCfgReader::Length(std::size_t aUnitSize) {
  // Kept before the number is read, so an error points at the length itself.
  const std::size_t at = fPos;
  const std::int32_t n = Int32();
  if (n < 0) throw ECfgFileError(at, "negative text length " + IntToStr(n));
  // Dividing what is left cannot overflow as multiplying n could. With 7 bytes left and 2-byte
  // units, 3 passes and 4 is refused.
  if (static_cast<std::size_t>(n) > Remaining() / aUnitSize)
    throw ECfgFileError(at, "text length " + IntToStr(n) + " runs past the end of the file");
  return static_cast<std::size_t>(n) * aUnitSize;
}

std::string TCfgReader::WStr() { return Utf16LEToUtf8(Take(Length(2), "a text")); }

std::string TCfgReader::AnsiStr() { return Windows1252ToUtf8(Take(Length(1), "a text")); }

std::int32_t TCfgReader::Count(std::size_t aMinEntrySize) {
  const std::size_t at = fPos;
  const std::int32_t n = Int32();
  if (n < 0) throw ECfgFileError(at, "negative count " + IntToStr(n));
  // A minimum of 0 skips this test, and with it a division by zero.
  if (aMinEntrySize > 0 && static_cast<std::size_t>(n) > Remaining() / aMinEntrySize)
    throw ECfgFileError(at, "count " + IntToStr(n) + " cannot fit in the rest of the file");
  return n;
}

void TCfgWriter::UInt32(std::uint32_t aValue) {
  for (int i = 0; i < 4; ++i) {
    fBytes += static_cast<char>(aValue & 0xFF);
    aValue >>= 8;
  }
}

void TCfgWriter::Int32(std::int32_t aValue) { UInt32(static_cast<std::uint32_t>(aValue)); }

void TCfgWriter::WStr(std::string_view aUtf8) {
  const std::string units = Utf8ToUtf16LE(aUtf8);
  // Counts code units, not bytes: a character stored as a surrogate pair takes 4 bytes and counts
  // as 2.
  Int32(static_cast<std::int32_t>(units.size() / 2));
  fBytes += units;
}

namespace {

std::string UnknownVersionMessage(const std::string& aFileName) { return "Unknown version for file: " + aFileName; }

std::string DamagedFileMessage(const std::string& aFileName, const ECfgFileError& aError) {
  return "File " + aFileName + " is damaged at byte " + IntToStr(static_cast<long long>(aError.Offset())) + ": " +
         aError.what();
}

}  // namespace

TCfgLoadResult LoadCfgFile(const std::string& aFileName, std::int32_t aKnownVersion, const TCfgDecoder& aDecode,
                           std::int32_t& aVersion, std::string& aError) {
  aVersion = 0;
  std::error_code ec;
  if (!std::filesystem::exists(aFileName, ec)) return TCfgLoadResult::lrMissing;
  std::string bytes;
  if (!ReadFileBytes(aFileName, bytes)) {
    aError = "Cannot read " + aFileName;
    return TCfgLoadResult::lrFailed;
  }
  try {
    // A separate reader peeks at the version, so aDecode still gets the bytes from the start. A
    // file under 4 bytes throws here and leaves aVersion 0.
    aVersion = TCfgReader(bytes).Int32();
    if (aVersion > aKnownVersion) {
      aError = UnknownVersionMessage(aFileName);
      return TCfgLoadResult::lrFailed;
    }
    aDecode(bytes);
  } catch (const ECfgFileError& e) {
    aError = DamagedFileMessage(aFileName, e);
    return TCfgLoadResult::lrFailed;
  }
  return TCfgLoadResult::lrLoaded;
}

bool SaveCfgFile(const std::string& aFileName, std::int32_t aKnownVersion, const TCfgDecoder& aCheck,
                 std::string_view aBytes, std::string& aError) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string old;
  if (fs::exists(aFileName, ec) && ReadFileBytes(aFileName, old)) {
    try {
      // Tested before aCheck, so a newer format is refused rather than taken for damage and
      // renamed.
      if (TCfgReader(old).Int32() > aKnownVersion) {
        aError = UnknownVersionMessage(aFileName) + " (not overwritten)";
        return false;
      }
      aCheck(old);
    } catch (const ECfgFileError&) {
      std::string keep = aFileName + ".damaged";
      // Looks for a free name, since a rename would replace an earlier kept copy.
      for (int i = 1; fs::exists(keep, ec); ++i) keep = aFileName + ".damaged." + IntToStr(i);
      fs::rename(aFileName, keep, ec);
      // Stopping here leaves the damaged file in place instead of writing over it.
      if (ec) {
        aError = "Cannot keep the damaged file " + aFileName + " as " + keep + ": " + ec.message();
        return false;
      }
    }
  }
  const fs::path folder = fs::path(aFileName).parent_path();
  // A bare file name has an empty parent path and needs no folder.
  if (!folder.empty()) fs::create_directories(folder, ec);
  return WriteFileAtomic(aFileName, aBytes, &aError, 0600);
}

void ReportCfgError(const std::function<void(const std::string&)>& aHandler, const std::string& aText) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (aHandler)
    aHandler(aText);
  else
    ShowMsg(aText);
}

}  // namespace qor
