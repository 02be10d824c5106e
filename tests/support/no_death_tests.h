#pragma once

// Where GoogleTest has no death tests (a WebAssembly program cannot start a
// copy of itself to end), it has no EXPECT_DEATH either. The build leaves the
// death tests out by name (tests/CMakeLists.txt); this lets their files compile.

#include <gtest/gtest.h>

#if !GTEST_HAS_DEATH_TEST
#define EXPECT_DEATH(statement, matcher) EXPECT_DEATH_IF_SUPPORTED(statement, matcher)
#endif
