// The system's converter (iconv) between UTF-8 and a connection's character
// set, with the names of Firebird's character sets.
#include "access/qorTextConverter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "access/qorDBQuery.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// CharSet is matched against a name already in upper case, so a new entry must be written in upper
// case or it is never found.
struct TFIBEncodingName {
  const char* CharSet;
  const char* Encoding;
};

// Firebird's character sets that hold other text than UTF-8 and bytes.
constexpr TFIBEncodingName kFIBEncodings[] = {
    {"ASCII", "ASCII"},          {"BIG_5", "BIG5"},          {"CP943C", "IBM943"},       {"DOS437", "CP437"},
    {"DOS737", "CP737"},         {"DOS775", "CP775"},        {"DOS850", "CP850"},        {"DOS852", "CP852"},
    {"DOS857", "CP857"},         {"DOS858", "CP858"},        {"DOS860", "CP860"},        {"DOS861", "CP861"},
    {"DOS862", "CP862"},         {"DOS863", "CP863"},        {"DOS864", "CP864"},        {"DOS865", "CP865"},
    {"DOS866", "CP866"},         {"DOS869", "CP869"},        {"EUCJ_0208", "EUC-JP"},    {"GB18030", "GB18030"},
    {"GBK", "GBK"},              {"GB_2312", "GB2312"},      {"ISO8859_1", "ISO-8859-1"}, {"ISO8859_13", "ISO-8859-13"},
    {"ISO8859_2", "ISO-8859-2"}, {"ISO8859_3", "ISO-8859-3"}, {"ISO8859_4", "ISO-8859-4"}, {"ISO8859_5", "ISO-8859-5"},
    {"ISO8859_6", "ISO-8859-6"}, {"ISO8859_7", "ISO-8859-7"}, {"ISO8859_8", "ISO-8859-8"}, {"ISO8859_9", "ISO-8859-9"},
    {"KOI8R", "KOI8-R"},         {"KOI8U", "KOI8-U"},        {"KSC_5601", "EUC-KR"},     {"SJIS_0208", "SHIFT_JIS"},
    {"TIS620", "TIS-620"},       {"WIN1250", "CP1250"},      {"WIN1251", "CP1251"},      {"WIN1252", "CP1252"},
    {"WIN1253", "CP1253"},       {"WIN1254", "CP1254"},      {"WIN1255", "CP1255"},      {"WIN1256", "CP1256"},
    {"WIN1257", "CP1257"},       {"WIN1258", "CP1258"},
};

// Bytes are read as unsigned because a plain char may be signed, and 0x80 and above would then be
// negative and pass the test. Empty text counts as ASCII.
bool IsAscii(std::string_view aText) {
  return std::all_of(aText.begin(), aText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The character at a byte offset of UTF-8 text, for a message.
std::string CharacterAt(std::string_view aText, std::size_t aPos) {
  // Bytes of the form 10xxxxxx continue a character. For C3 A9 at offset 0, end moves from 1 to 2
  // and both bytes are returned.
  std::size_t end = aPos + 1;
  while (end < aText.size() && (static_cast<unsigned char>(aText[end]) & 0xC0) == 0x80) ++end;
  return std::string(aText.substr(aPos, end - aPos));
}

// The high four bits come first: 0xE9 gives digits 14 and 9, so "0xE9".
std::string HexByte(unsigned char aByte) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[aByte >> 4] + digits[aByte & 15];
}

}  // namespace

std::string FIBCharSetEncoding(std::string_view aCharSet) {
  // Case and surrounding blanks do not matter: " win1251 " finds WIN1251.
  const std::string name = UpperCase(Trim(std::string(aCharSet)));
  if (name.empty() || name == "UTF8" || name == "UNICODE_FSS" || name == "NONE" || name == "OCTETS" ||
      name == "BINARY")
    return {};
  for (const TFIBEncodingName& e : kFIBEncodings)
    if (name == e.CharSet) return e.Encoding;
  throw EDatabaseError("Text in character set " + name +
                       " cannot be converted to UTF-8: leave the connection's character set empty (UTF8)");
}

TTextConverter::TTextConverter(std::string aName, const std::string& aEncoding) : fName(std::move(aName)) {
  // iconv_open takes the destination encoding first and the source second.
  iconv_t from = ::iconv_open(aEncoding.c_str(), "UTF-8");
  iconv_t to = ::iconv_open("UTF-8", aEncoding.c_str());
  if (from == reinterpret_cast<iconv_t>(-1) || to == reinterpret_cast<iconv_t>(-1)) {
    // The destructor does not run for a constructor that throws, so a handle that did open must be
    // closed here.
    if (from != reinterpret_cast<iconv_t>(-1)) ::iconv_close(from);
    if (to != reinterpret_cast<iconv_t>(-1)) ::iconv_close(to);
    throw EDatabaseError("Text in character set " + fName + " cannot be converted to UTF-8 on this system");
  }
  fFrom = from;
  fTo = to;
}

TTextConverter::~TTextConverter() {
  if (fFrom) ::iconv_close(static_cast<iconv_t>(fFrom));
  if (fTo) ::iconv_close(static_cast<iconv_t>(fTo));
}

// Runs iconv over the whole input, growing aOut as needed. On failure aOut holds unfinished,
// untrimmed output and must not be used.
bool TTextConverter::Convert(void* aHandle, std::string_view aIn, std::string& aOut, std::size_t& aBad) const {
  // The handle is reused between calls; the call with null buffers returns it to its initial
  // state, so an earlier text that broke off cannot affect this one.
  auto cd = static_cast<iconv_t>(aHandle);
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // A first guess at the size, not a limit: 10 input bytes get 56, and the loop enlarges the
  // buffer if that is too little.
  aOut.assign(aIn.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(aIn.data());
  std::size_t inLeft = aIn.size();
  char* out = aOut.data();
  std::size_t outLeft = aOut.size();
  while (inLeft > 0) {
    if (::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      // resize may move the buffer, so the write position is rebuilt from the count of bytes used.
      // With 56 bytes and 2 left, used is 54 and 58 are free after doubling to 112.
      const std::size_t used = aOut.size() - outLeft;
      aOut.resize(aOut.size() * 2);
      out = aOut.data() + used;
      outLeft = aOut.size() - used;
      continue;
    }
    // iconv stops at the start of the sequence it rejects, also one cut short by the end of the
    // input. With 7 of 10 bytes left, the offset is 3.
    aBad = aIn.size() - inLeft;
    return false;
  }
  // A stateful encoding ends in its initial state.
  ::iconv(cd, nullptr, nullptr, &out, &outLeft);
  aOut.resize(aOut.size() - outLeft);
  return true;
}

std::string TTextConverter::FromUtf8(std::string_view aText) const {
  // This shortcut relies on the set writing ASCII characters as the same single bytes.
  if (IsAscii(aText)) return std::string(aText);
  std::string out;
  std::size_t bad = 0;
  // A failure leaves at least one byte unread, so bad is a valid offset; the message counts from
  // 1.
  if (!Convert(fFrom, aText, out, bad))
    throw EDatabaseError("The character \"" + CharacterAt(aText, bad) + "\" cannot be written in character set " +
                         fName + " (at byte " + std::to_string(bad + 1) + " of the text)");
  return out;
}

std::string TTextConverter::ToUtf8(std::string_view aBytes) const {
  if (IsAscii(aBytes)) return std::string(aBytes);
  std::string out;
  std::size_t bad = 0;
  if (!Convert(fTo, aBytes, out, bad))
    throw EDatabaseError("The byte " + HexByte(static_cast<unsigned char>(aBytes[bad])) +
                         " is no character of character set " + fName + " (at byte " + std::to_string(bad + 1) +
                         " of the text)");
  return out;
}

}  // namespace qor
