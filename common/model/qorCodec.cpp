// Byte-order marks, UTF-16, Windows-1252 and UTF-7 conversions, file I/O.
#include "qorCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined positions,
// which map to the C1 control of the same number as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t n = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[2 * i]);
    auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
  };
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      char32_t d = unit(i + 1);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&](char16_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    if (bigEndian) {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  };
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = NextCodePoint(s, pos);
    if (c >= 0x10000) {
      c -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (c >> 10)));
      put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view s) {
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = NextCodePoint(s, pos);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char b = '?';
    for (int k = 0; k < 32; ++k)
      if (static_cast<char32_t>(kCp1252High[k] ? kCp1252High[k] : 0x80 + k) == c) b = static_cast<char>(0x80 + k);
    out += b;
  }
  return out;
}

// UTF-7 (RFC 2152): direct characters as they are, everything else as a
// modified base64 run of UTF-16 units between '+' and '-'.
std::string Utf8ToUtf7(std::string_view s) {
  static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto direct = [](char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}", static_cast<int>(c)) != nullptr;
  };
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = NextCodePoint(s, pos);
    if (c != 0 && c < 0x80 && direct(c)) {
      out += static_cast<char>(c);
      continue;
    }
    if (c == '+') {
      out += "+-";
      continue;
    }
    // Collect the run of characters that need encoding.
    std::string units;
    std::size_t runPos = pos;
    std::string one;
    AppendUtf8(one, c);
    units = Utf8ToUtf16(one, true);
    while (runPos < s.size()) {
      std::size_t save = runPos;
      char32_t d = NextCodePoint(s, runPos);
      if ((d != 0 && d < 0x80 && direct(d)) || d == '+') {
        runPos = save;
        break;
      }
      std::string t;
      AppendUtf8(t, d);
      units += Utf8ToUtf16(t, true);
    }
    pos = runPos;
    out += '+';
    unsigned bits = 0, acc = 0;
    for (unsigned char b : units) {
      acc = (acc << 8) | b;
      bits += 8;
      while (bits >= 6) {
        bits -= 6;
        out += b64[(acc >> bits) & 0x3F];
      }
    }
    if (bits > 0) out += b64[(acc << (6 - bits)) & 0x3F];
    out += '-';
  }
  return out;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char b : bytes) {
    if (b < 0x80 || b >= 0xA0)
      AppendUtf8(out, b);
    else
      AppendUtf8(out, kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string Utf16LEToUtf8(std::string_view bytes) { return Utf16ToUtf8(bytes, false); }
std::string Utf8ToUtf16LE(std::string_view utf8) { return Utf8ToUtf16(utf8, false); }

std::string DecodeText(std::string_view bytes, TqorEncode* detected) {
  auto set = [&](TqorEncode e) {
    if (detected) *detected = e;
  };
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    set(TqorEncode::encUTF8);
    return std::string(bytes.substr(3));
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    set(TqorEncode::encUnicode);
    return Utf16ToUtf8(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    set(TqorEncode::encBigEndianUnicode);
    return Utf16ToUtf8(bytes.substr(2), true);
  }
  if (IsValidUtf8(bytes)) {
    set(TqorEncode::encDefault);
    return std::string(bytes);
  }
  set(TqorEncode::encANSI);
  return Windows1252ToUtf8(bytes);
}

std::string EncodeText(std::string_view utf8, TqorEncode enc) {
  switch (enc) {
    case TqorEncode::encUnicode:
      return "\xFF\xFE" + Utf8ToUtf16(utf8, false);
    case TqorEncode::encBigEndianUnicode:
      return "\xFE\xFF" + Utf8ToUtf16(utf8, true);
    case TqorEncode::encUTF8:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case TqorEncode::encANSI:
      return Utf8ToWindows1252(utf8);
    case TqorEncode::encUTF7:
      return Utf8ToUtf7(utf8);
    case TqorEncode::encDefault:
      break;
  }
  return std::string(utf8);
}

bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  bytes = std::move(ss).str();
  return true;
}

bool LoadLinesFromFile(const std::string& fileName, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) return false;
  lines = SplitLines(DecodeText(bytes));
  return true;
}

bool WriteFileAtomic(const std::string& fileName, std::string_view bytes, std::string* error, unsigned permissions) {
  std::string tmp = fileName + ".tmp" + IntToStr(static_cast<long long>(::getpid()));
  // A stale temporary file of an earlier run would keep its own permissions.
  std::remove(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
  FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (fd >= 0 && !f) ::close(fd);
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  if (!f) return fail("Cannot create " + tmp);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::remove(tmp.c_str());
    return fail("Cannot write " + fileName);
  }
  if (std::rename(tmp.c_str(), fileName.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail("Cannot replace " + fileName);
  }
  return true;
}

}  // namespace qor
