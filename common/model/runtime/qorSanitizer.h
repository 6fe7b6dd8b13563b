// Whether the address sanitizer instruments the program. GCC says so with
// __SANITIZE_ADDRESS__, the clang of this platform only through
// __has_feature, and the fuzz build is made with clang.
#pragma once

namespace qor {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace qor
