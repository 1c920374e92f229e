#pragma once
#include <gtest/gtest.h>

#include "../support/temp_dir.h"
