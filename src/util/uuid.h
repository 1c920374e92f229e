#pragma once
#include <string>

namespace velmoran::util {

// A random version 4 UUID in lower case with hyphens (36 characters).
std::string new_uuid_v4();

}  // namespace velmoran::util
