// Byte-order marks, UTF-16, Windows-1252 and UTF-7 conversions, file I/O.
#include "model/base/qorCodec.h"

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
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

// The file a result's name leads to: a link (and a link it names in turn)
// is followed here, where the rename would replace the link itself, and
// only as the kernel follows links (fs.protected_symlinks): a link in a
// sticky, world-writable folder is followed only when its owner is the
// follower or the folder's owner, so that nobody plants a link in /tmp
// that makes the result replace another user's file. The folders on the
// way are the kernel's to follow. Returns 0, else the error the kernel
// would give.
int FollowResultLinks(const std::string& aFileName, std::string& aTarget) {
  namespace fs = std::filesystem;
  fs::path path(aFileName);
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) return ELOOP;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return errno;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) return EACCES;
    std::error_code ec;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return ec.value();
    path = next.is_absolute() ? next : folder / next;
  }
  aTarget = path.string();
  return 0;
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

namespace {

// The first byte that is no UTF-8, or npos; multiByte tells whether a valid
// sequence of more than one byte occurs.
std::size_t FirstInvalidUtf8(std::string_view bytes, bool& multiByte) {
  std::size_t first = std::string_view::npos;
  multiByte = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    const char32_t cp = NextCodePoint(bytes, pos);
    if (cp == 0xFFFD && pos - start == 1) {
      if (first == std::string_view::npos) first = start;
    } else if (pos - start > 1) {
      multiByte = true;
    }
    if (multiByte && first != std::string_view::npos) break;
  }
  return first;
}

TBytePlace PlaceOf(std::string_view bytes, std::size_t aOffset) {
  TBytePlace place{1, 1, static_cast<unsigned char>(bytes[aOffset])};
  for (std::size_t pos = 0; pos < aOffset;) {
    const char c = bytes[pos];
    if (c == '\n' || (c == '\r' && (pos + 1 >= bytes.size() || bytes[pos + 1] != '\n'))) {
      ++place.Line;
      place.Column = 1;
      ++pos;
    } else {
      NextCodePoint(bytes, pos);
      ++place.Column;
    }
  }
  return place;
}

}  // namespace

namespace {

enum class TZeroBytes { None, Utf16LE, Utf16BE, Other };

// Where a text's zero bytes are. No text the program reads holds one, but
// UTF-16 holds one in every ASCII character: in the odd places of
// little-endian text, in the even of big-endian. A text whose zero bytes
// are all on one side, and there in at least a quarter of its first
// characters, is taken for UTF-16 without a byte-order mark.
TZeroBytes ZeroBytePlaces(std::string_view aBytes) {
  if (aBytes.find('\0') == std::string_view::npos) return TZeroBytes::None;
  const std::size_t n = std::min<std::size_t>(aBytes.size() & ~std::size_t{1}, 8192);
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    even += aBytes[i] == '\0';
    odd += aBytes[i + 1] == '\0';
  }
  const std::size_t units = n / 2;
  if (units == 0 || aBytes.size() % 2 != 0) return TZeroBytes::Other;
  if (even == 0 && odd * 4 >= units) return TZeroBytes::Utf16LE;
  if (odd == 0 && even * 4 >= units) return TZeroBytes::Utf16BE;
  return TZeroBytes::Other;
}

}  // namespace

std::string DecodeText(std::string_view bytes, TqorEncode* detected, TBytePlace* invalid) {
  if (invalid) *invalid = TBytePlace{};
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
  if (const auto zeros = ZeroBytePlaces(bytes); zeros != TZeroBytes::None) {
    if (zeros == TZeroBytes::Utf16LE || zeros == TZeroBytes::Utf16BE) {
      const bool bigEndian = zeros == TZeroBytes::Utf16BE;
      set(bigEndian ? TqorEncode::encBigEndianUnicode : TqorEncode::encUnicode);
      return Utf16ToUtf8(bytes, bigEndian);
    }
    // Zero bytes of no UTF-16: no text the program reads.
    set(TqorEncode::encDefault);
    if (invalid) {
      *invalid = PlaceOf(bytes, bytes.find('\0'));
      invalid->UnknownEncoding = true;
    }
    return std::string(bytes);
  }
  bool multiByte = false;
  const std::size_t bad = FirstInvalidUtf8(bytes, multiByte);
  if (bad == std::string_view::npos || multiByte) {
    set(TqorEncode::encDefault);
    if (bad != std::string_view::npos && invalid) *invalid = PlaceOf(bytes, bad);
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
  // A regular file is read in one piece into a string of its size.
  std::error_code ec;
  if (std::filesystem::is_regular_file(fileName, ec)) {
    const auto size = std::filesystem::file_size(fileName, ec);
    if (!ec) {
      std::string whole(static_cast<std::size_t>(size), '\0');
      in.read(whole.data(), static_cast<std::streamsize>(whole.size()));
      // The file may have changed since its size was taken: what was read
      // counts, and what came on top follows it.
      whole.resize(static_cast<std::size_t>(in.gcount()));
      if (!in.eof() && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        whole += std::move(rest).str();
      }
      if (in.bad()) return false;
      bytes = std::move(whole);
      return true;
    }
  }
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
  return WriteFileAtomicBy(
      fileName, [bytes](const TBytesWriter& aWrite) { return aWrite(bytes); }, error, permissions);
}
bool WriteFileAtomicBy(const std::string& fileName, const std::function<bool(const TBytesWriter&)>& aProduce,
                       std::string* error, unsigned permissions) {
  auto fail = [&](const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
  };
  // A link names the file to replace: the link itself stays.
  std::string target;
  if (const int err = FollowResultLinks(fileName, target)) return fail("Cannot replace " + fileName, err);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return fail("Cannot replace " + fileName, EISDIR);
  // A read-only file is one its owner meant to keep: it is not replaced.
  if (exists && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    return fail("Cannot replace " + fileName, EACCES);

  // The temporary file: a name nobody can guess, created exclusively in the
  // folder of the result (so that the rename stays on one file system), and
  // never through a link someone planted.
  const std::filesystem::path path(target);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  std::string tmp = folder + "/." + path.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  // The file the user named comes first: "the temporary file" of a missing
  // folder is not what they asked for.
  if (fd < 0) return fail("Cannot write " + fileName + " (no temporary file can be made in " + folder + ")", errno);
  // Locked while it exists under its temporary name: a file of this name
  // nobody holds is what a killed write left (RemoveStaleTemporaryFiles).
  ::flock(fd, LOCK_EX);
  // The new file keeps the permissions (and, where allowed, the owner) of
  // the one it replaces, within those the caller allows; a new one is
  // owner-only, less the umask. mkstemp made it owner-only, so that it is
  // never readable by others, not even for a moment.
  mode_t mode = 0;
  if (exists) {
    mode = existing.st_mode & static_cast<mode_t>(permissions) & 0777;
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Only a privileged process may give a file away; the mode is kept all the same.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(permissions) & 0600 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  int writeErr = 0;
  const TBytesWriter write = [&](std::string_view bytes) {
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      if (written) done += static_cast<std::size_t>(n);
    }
    if (!written && !writeErr) writeErr = errno;
    return written;
  };
  ok = ok && aProduce(write);
  ok = ok && ::fsync(fd) == 0;
  if (!ok) {
    if (!writeErr) writeErr = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    return fail("Cannot write " + fileName, writeErr ? writeErr : EIO);
  }
  // Renamed while still locked, so that no cleaner takes it for a leftover.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    return fail("Cannot replace " + fileName, err);
  }
  if (::close(fd) != 0) return fail("Cannot write " + fileName, errno);
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& fileName) {
  std::string target;
  if (FollowResultLinks(fileName, target) != 0) return 0;
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string prefix = "." + path.filename().string() + ".";
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // mkstemp's six letters and digits after the prefix, nothing else.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool ours = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
      ours = ours && std::isalnum(static_cast<unsigned char>(name[i]));
    if (!ours) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat sb {};
    // A write in progress holds its lock: only a file nobody holds is stale.
    if (::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(it->path().c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace qor
