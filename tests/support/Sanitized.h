#pragma once
// Whether this test program is built under the sanitizers (./dev.sh sanitize): such a build keeps
// the source path of every line it checks and gives every allocation redzones and shadow, so the
// few checks of a shipped program's bytes or of a memory budget read it differently.

namespace vs::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace vs::test
