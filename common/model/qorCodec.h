// Text encodings of script and log files. Text inside the engine is UTF-8;
// files are read with byte-order-mark detection (UTF-8, UTF-16LE, UTF-16BE),
// else as UTF-8 when valid, else as Windows-1252 (the "ANSI code page").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qorTypes.h"

namespace qor {

// Decodes file bytes into UTF-8. detected, when given, receives the encoding
// found (encUTF8/encUnicode/encBigEndianUnicode with a mark, else
// encDefault for plain UTF-8 and encANSI for Windows-1252).
std::string DecodeText(std::string_view bytes, TqorEncode* detected = nullptr);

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
// The file is created with the given permission bits (less the umask); files
// that hold passwords pass 0600 so that they are never readable by others,
// not even for a moment.
bool WriteFileAtomic(const std::string& fileName, std::string_view bytes, std::string* error = nullptr,
                     unsigned permissions = 0666);

}  // namespace qor
