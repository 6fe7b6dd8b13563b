// Builds alias and profile files byte by byte from their documented layout,
// independent of the program's own writer.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace cfgfixture {

class Bytes {
 public:
  Bytes& I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& B8(bool v) {
    s += v ? '\x01' : '\x00';
    return *this;
  }
  // Int32 count of code units, then UTF-16LE; the text is given as UTF-16.
  Bytes& W(const std::u16string& t) {
    I32(static_cast<std::int32_t>(t.size()));
    for (char16_t c : t) {
      s += static_cast<char>(c & 0xFF);
      s += static_cast<char>(c >> 8);
    }
    return *this;
  }
  // Int32 count of bytes, then single-byte (Windows-1252) text.
  Bytes& A(const std::string& t) {
    I32(static_cast<std::int32_t>(t.size()));
    s += t;
    return *this;
  }
  // A Str element: single-byte text in old files, UTF-16 in newer ones. The
  // fixtures keep such texts ASCII unless a test is about the code page.
  Bytes& S(bool ansi, const std::string& ascii) {
    return ansi ? A(ascii) : W(std::u16string(ascii.begin(), ascii.end()));
  }
  std::string s;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadCfgFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace cfgfixture
