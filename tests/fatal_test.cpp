// SDL failures, and a start with no display, end the process with one
// "Error in <operation> : <reason>" line on standard output and status 1:
// through the real binaries.

#include "tests/support/child_process.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct FatalCase {
    const char *name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string prefix;  // "Error in <operation> : "
    std::string message; // SDL's own text, or the facade's when there is no display
};

// No display for SDL to find: neither variable set, or one that names a
// display nobody serves.
const std::vector<std::string> kNoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
const std::vector<std::string> kUnreachableDisplay{"DISPLAY=:4095", "WAYLAND_DISPLAY",
                                                   "SDL_VIDEODRIVER"};
const std::string kNoDisplayMessage =
    "No display found: neither DISPLAY nor WAYLAND_DISPLAY names one that accepts a "
    "connection. Run the program in a desktop session, or under xvfb-run for a virtual "
    "display.";

TEST(Fatal, EachFailurePrintsOneLineAndExitsOne)
{
    // While the probes connect to it.
    const CHeldDisplay display;
    ASSERT_TRUE(display.Reachable());

    const FatalCase cases[] = {
        {"no display", {GLOWPOND_BINARY}, kNoDisplay, "Error in CSDL::Init : ", kNoDisplayMessage},
        {"a display that cannot be reached",
         {GLOWPOND_BINARY},
         kUnreachableDisplay,
         "Error in CSDL::Init : ",
         kNoDisplayMessage},
        {"unknown video driver",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=nosuchdriver"},
         "Error in CSDL::Init : ",
         "nosuchdriver not available"},
        {"window wider than SDL allows",
         {FATAL_PROBE_BINARY, "window"},
         {},
         "Error in CSDL::CreateWindow : ",
         "Window is too large."},
        {"no accelerated renderer",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=dummy"},
         "Error in CSDL::CreateRenderer : ",
         "Couldn't find matching render driver"},
        // The limit is the GL renderer's; this is llvmpipe's, which the virtual
        // display provides.
        {"texture larger than the renderer allows",
         {FATAL_PROBE_BINARY, "texture"},
         {},
         "Error in CSDL::CreateTexture : ",
         "Texture dimensions are limited to 16384x16384"},
        {"screen cleared before it has a renderer",
         {FATAL_PROBE_BINARY, "draw-color"},
         {},
         "Error in CSDL::SetRenderDrawColor : ",
         "Parameter 'renderer' is invalid"},
        {"renderer cleared before it exists",
         {FATAL_PROBE_BINARY, "clear"},
         {},
         "Error in CSDL::RenderClear : ",
         "Parameter 'renderer' is invalid"},
        {"texture updated before it exists",
         {FATAL_PROBE_BINARY, "update"},
         {},
         "Error in CSDL::UpdateTexture : ",
         "Parameter 'texture' is invalid"},
        {"texture copied onto another window's renderer",
         {FATAL_PROBE_BINARY, "copy"},
         {},
         "Error in CSDL::RenderCopy : ",
         "Texture was not created with this renderer"},
    };
    for (const FatalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CRunResult result = RunToEnd(c.argv, c.environment);
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 1)
            << "expected exit 1, saw " << DescribeStatus(result.status);
        // The whole of standard output is that one line.
        EXPECT_EQ(result.output, c.prefix + c.message + "\n");
    }
}

} // namespace
