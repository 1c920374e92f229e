#pragma once
#include "../tests/support/temp_dir.h"

namespace velmoran::bench {
using velmoran::testing::TempDir;
}  // namespace velmoran::bench
