# Libraries of the core beyond SQLite and GIO: the cloud HTTP client, the Secret Service token
# store and SHA-256 for the device fingerprint.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl>=7.87)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
target_link_libraries(velmoran_core PUBLIC PkgConfig::LIBCURL PkgConfig::LIBSECRET PkgConfig::LIBCRYPTO)
