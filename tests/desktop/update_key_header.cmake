# cmake -DIN=<public key file> -DOUT=<header> -P update_key_header.cmake
file(READ ${IN} key)
string(STRIP "${key}" key)
file(WRITE ${OUT} "// Made by the build: the public half of the updater test app's signing key.\n#pragma once\n"
                  "inline constexpr const char* kTestUpdaterPubkey = \"${key}\";\n")
