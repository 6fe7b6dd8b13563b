// Text encodings of script and log files. Text inside the engine is UTF-8;
// files are read with byte-order-mark detection (UTF-8, UTF-16LE, UTF-16BE),
// else as UTF-8 when valid, else as Windows-1252 (the "ANSI code page") when
// no valid UTF-8 sequence of more than one byte occurs in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

// The place of one byte in a text: line and column from 1, columns counting
// characters (every byte that is no UTF-8 counts as one).
struct TBytePlace {
  std::int32_t Line = 0, Column = 0;
  unsigned char Byte = 0;
  // The byte is a zero byte of a text in no encoding the program reads
  // (UTF-8, Windows-1252, UTF-16 with or without a byte-order mark).
  bool UnknownEncoding = false;
};

// Decodes file bytes into UTF-8. UTF-16 without a byte-order mark is
// recognised by its zero bytes. detected, when given, receives the encoding
// found (encUTF8/encUnicode/encBigEndianUnicode with a mark or zero bytes, else
// encDefault for plain UTF-8 and encANSI for Windows-1252). A text that
// holds valid UTF-8 sequences and also bytes that are no UTF-8 is neither:
// reading it as Windows-1252 would silently rename every non-ASCII name in
// it. Such a text decodes as UTF-8 with U+FFFD for each bad byte, and
// invalid, when given, receives the place of the first bad byte (its Line
// stays 0 for every other text). A text with zero bytes that is no UTF-16
// is read as it is, and invalid receives the first zero byte, marked
// UnknownEncoding.
std::string DecodeText(std::string_view bytes, TqorEncode* detected = nullptr, TBytePlace* invalid = nullptr);

// Encodes UTF-8 text for a file. encUnicode, encBigEndianUnicode and encUTF8
// start with their byte-order mark; encDefault writes UTF-8 without a mark
// (the system code page here), encANSI Windows-1252 ('?' for what it cannot
// hold), encUTF7 UTF-7 without a mark.
std::string EncodeText(std::string_view utf8, TqorEncode enc);

std::string Windows1252ToUtf8(std::string_view bytes);
// Raw UTF-16LE code units (no byte-order mark) to and from UTF-8; a lone
// surrogate reads as U+FFFD.
std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LE(std::string_view utf8);

// Reads a whole file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& fileName, std::string& bytes);
// Reads a text file into lines (any line-break form). False when the file
// cannot be read.
bool LoadLinesFromFile(const std::string& fileName, std::vector<std::string>& lines);
// Writes through a temporary file in the same folder and renames it over the
// target, so that a failure never leaves a half-written file in its place.
// The temporary file is created exclusively under a name nobody can guess.
// A new file is owner-only (0600, less the umask), since results, settings
// and logs may name servers and users; a file that is replaced keeps its own
// permissions, within the given ones. Files that always hold passwords pass
// 0600, so that they are never readable by others, not even for a moment.
// A read-only file, or one that is no regular file, is not replaced; a
// symbolic link is followed to the file it names.
bool WriteFileAtomic(const std::string& fileName, std::string_view bytes, std::string* error = nullptr,
                     unsigned permissions = 0777);
// Removes the temporary files a killed WriteFileAtomic of fileName left in
// its folder; one that a write in progress holds (it keeps its temporary
// file locked until the rename) stays. Gives how many it removed. Scans the
// folder: for files written again and again (settings), not for every write.
int RemoveStaleTemporaryFiles(const std::string& fileName);
// The same, the bytes made piece by piece: aProduce hands each piece to the
// writer it is given (false from the writer: the file could not take it),
// and says whether all went well.
using TBytesWriter = std::function<bool(std::string_view)>;
bool WriteFileAtomicBy(const std::string& fileName, const std::function<bool(const TBytesWriter&)>& aProduce,
                       std::string* error = nullptr, unsigned permissions = 0777);

}  // namespace qor
