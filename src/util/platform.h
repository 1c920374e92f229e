#pragma once
// Texts that state a fact about the platform the build runs on. A build for another platform
// changes them here and nowhere else.

namespace velmoran::platform {

inline constexpr const char* kName = "linux";
#if defined(__x86_64__)
inline constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr const char* kArch = "aarch64";
#else
inline constexpr const char* kArch = "unknown";
#endif
inline constexpr const char* kOsVersion = "linux";
#if defined(__x86_64__)
inline constexpr const char* kUpdatePlatformKey = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr const char* kUpdatePlatformKey = "linux-aarch64";
#else
inline constexpr const char* kUpdatePlatformKey = "linux-unknown";
#endif
inline constexpr const char* kFallbackDeviceName = "linux-host";
inline constexpr const char* kCredentialStoreName = "Secret Service";

}  // namespace velmoran::platform
