// SDL failures end the process with one "Error in <operation> : <SDL's text>"
// line on standard output and status 1: through the real binaries.

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct FatalCase {
    const char *name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string prefix;  // "Error in <operation> : "
    std::string message; // SDL's text where it is fixed; empty to accept any
};

TEST(Fatal, EachFailurePrintsOneLineAndExitsOne)
{
    const FatalCase cases[] = {
        {"unknown video driver",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=nosuchdriver"},
         "Error in CSDL::Init : ",
         ""},
        {"no accelerated renderer",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=dummy"},
         "Error in CSDL::CreateRenderer : ",
         "Couldn't find matching render driver"},
        {"texture larger than the renderer allows",
         {FATAL_PROBE_BINARY, "texture"},
         {},
         "Error in CSDL::CreateTexture : ",
         ""},
    };
    for (const FatalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CRunResult result = RunToEnd(c.argv, c.environment);
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 1)
            << "expected exit 1, saw " << DescribeStatus(result.status);
        const std::string &out = result.output;
        ASSERT_EQ(out.rfind(c.prefix, 0), 0u) << "output: " << out;
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << "output: " << out;
        const std::string message = out.substr(c.prefix.size(), out.size() - c.prefix.size() - 1);
        EXPECT_EQ(message.find('\n'), std::string::npos) << "exactly one line; output: " << out;
        EXPECT_FALSE(message.empty()) << "SDL's error text is missing";
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
    }
}

} // namespace
