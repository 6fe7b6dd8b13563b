// Text between UTF-8, the engine's own encoding, and the character set a
// connection is attached in, for the character sets of the servers whose
// connections are told one other than UTF-8 (InterBase/Firebird).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

// The encoding the system's converter knows a Firebird character set by;
// empty for the sets whose text is taken as it comes: UTF8 and UNICODE_FSS
// (UTF-8 already), NONE and OCTETS (bytes) and an empty name. A set the
// program cannot convert raises EDatabaseError.
std::string FIBCharSetEncoding(std::string_view aCharSet);

// One direction of conversion each way between UTF-8 and an encoding. An
// object is used by one thread at a time.
class TTextConverter {
 public:
  // aName is the character set as the server calls it (shown in messages),
  // aEncoding the system's name of it. Raises EDatabaseError when the
  // system cannot convert it.
  TTextConverter(std::string aName, const std::string& aEncoding);
  ~TTextConverter();
  TTextConverter(const TTextConverter&) = delete;
  TTextConverter& operator=(const TTextConverter&) = delete;

  const std::string& Name() const { return fName; }
  // UTF-8 text into the set. A character the set cannot hold raises
  // EDatabaseError naming it and the set: text is never written mangled.
  std::string FromUtf8(std::string_view aText) const;
  // The set's bytes as UTF-8; bytes that are no character of the set
  // raise EDatabaseError.
  std::string ToUtf8(std::string_view aBytes) const;

 private:
  // False with the offset of the first byte that could not be converted.
  bool Convert(void* aHandle, std::string_view aIn, std::string& aOut, std::size_t& aBad) const;
  std::string fName;
  void* fFrom = nullptr;  // UTF-8 to the set
  void* fTo = nullptr;    // the set to UTF-8
};

}  // namespace qor
