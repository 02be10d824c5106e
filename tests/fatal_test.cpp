// SDL failures, and a start with no display, end the process with one
// "Error in <operation> : <reason>" line on standard output and status 1:
// through the real binaries.

#include "tests/support/child_process.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/stat.h>

namespace {

struct FatalCase {
    const char *name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string prefix;  // "Error in <operation> : "
    std::string message; // SDL's own text, or the facade's when there is no display
    // Why the case cannot hold on Windows, where it is left out; nullptr if it holds.
    const char *notOnWindows = nullptr;
    // Why it cannot hold where SDL 2's interface runs over SDL 3 (sdl2-compat).
    const char *notOverSdl3 = nullptr;
};

// Windows finds its display without DISPLAY or WAYLAND_DISPLAY: the desktop is
// always there.
constexpr const char *kWindowsHasADesktop =
    "Windows has no DISPLAY or WAYLAND_DISPLAY: its desktop is always there";

// No display for SDL to find: neither variable set.
const std::vector<std::string> kNoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
const std::string kNoDisplayMessage =
    "No display found: neither DISPLAY nor WAYLAND_DISPLAY names one that accepts a "
    "connection. Run the program in a desktop session, or under xvfb-run for a virtual "
    "display.";

bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A local X display number that no server on this machine serves: no socket,
// neither in /tmp/.X11-unix nor in the abstract namespace where Linux servers
// also listen, and no lock file. Searched from the top, far from the numbers
// that xvfb-run -a and desktops take (99 and up, 0 and up).
std::string UnservedDisplay()
{
    std::ifstream unixSockets("/proc/net/unix");
    const std::string listening((std::istreambuf_iterator<char>(unixSockets)),
                                std::istreambuf_iterator<char>());
    for (int number = 4095; number > 0; --number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (Exists(socket) || Exists("/tmp/.X" + std::to_string(number) + "-lock") ||
            listening.find("@" + socket + "\n") != std::string::npos)
            continue;
        // Appended rather than `":" + std::to_string(number)`: GCC 12 inlines
        // that operator+ into a memcpy it then warns may overlap (-Wrestrict),
        // a false positive of its own (GCC bug 105329) that fails Release
        // builds with warnings as errors.
        std::string display = ":";
        display += std::to_string(number);
        return display;
    }
    return "";
}

// Whether SDL 2's interface runs over SDL 3 here (sdl2-compat), as
// fatal_probe sdl3 finds it.
bool OverSdl3()
{
    const CRunResult result = RunToEnd({FATAL_PROBE_BINARY, "sdl3"});
    EXPECT_TRUE(ExitedWith(result.status, 0) && (result.output == "0\n" || result.output == "1\n"))
        << "fatal_probe sdl3 printed '" << result.output << "', " << DescribeStatus(result.status);
    return result.output == "1\n";
}

// The largest texture this display's renderer takes, "WIDTHxHEIGHT", as the
// renderer itself reports it.
std::string TextureLimit()
{
    const CRunResult result = RunToEnd({FATAL_PROBE_BINARY, "texture-limit"});
    if (!ExitedWith(result.status, 0) || result.output.empty())
        return "";
    return result.output.substr(0, result.output.size() - 1);
}

TEST(Fatal, EachFailurePrintsOneLineAndExitsOne)
{
    // While the probes connect to it.
    const CHeldDisplay display;
    ASSERT_TRUE(display.Reachable());
    const std::string unserved = UnservedDisplay();
    ASSERT_FALSE(unserved.empty()) << "every display number from :1 to :4095 has a socket or lock";
    // SDL refuses a texture beyond the renderer's limit with a line of its own
    // that names the limit, whatever the renderer and its limit are.
    const std::string limit = TextureLimit();
    ASSERT_TRUE(std::regex_match(limit, std::regex("[1-9][0-9]*x[1-9][0-9]*")))
        << "the renderer's largest texture, from fatal_probe texture-limit: '" << limit << "'";

    const FatalCase cases[] = {
        {"no display",
         {GLOWPOND_BINARY},
         kNoDisplay,
         "Error in CSDL::Init : ",
         kNoDisplayMessage,
         kWindowsHasADesktop},
        {"a display that cannot be reached",
         {GLOWPOND_BINARY},
         {"DISPLAY=" + unserved, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "Error in CSDL::Init : ",
         kNoDisplayMessage,
         kWindowsHasADesktop},
        {"unknown video driver",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=nosuchdriver"},
         "Error in CSDL::Init : ",
         "nosuchdriver not available"},
        {"window for Metal",
         {FATAL_PROBE_BINARY, "window"},
         {"WAYLAND_DISPLAY"}, // SDL 3 would take a Wayland desktop's display before ours
         "Error in CSDL::CreateWindow : ",
         std::string("Metal support is either not configured in SDL or not available in current "
                     "SDL video driver (") +
             (kOnWindows ? "windows" : "x11") + ") or platform"},
        {"no accelerated renderer",
         {GLOWPOND_BINARY},
         {"SDL_VIDEODRIVER=dummy"},
         "Error in CSDL::CreateRenderer : ",
         "Couldn't find matching render driver",
         "SDL's dummy video driver on Windows still finds a renderer (Direct3D 11) to accept",
         "SDL 3's dummy video driver has a software renderer, which sdl2-compat gives for any "
         "request"},
        {"texture wider than the renderer allows",
         {FATAL_PROBE_BINARY, "texture"},
         {},
         "Error in CSDL::CreateTexture : ",
         "Texture dimensions are limited to " + limit},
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
    const bool overSdl3 = OverSdl3();
    for (const FatalCase &c : cases) {
        if (kOnWindows && c.notOnWindows != nullptr) {
            std::cout << "Left out on Windows: " << c.name << ": " << c.notOnWindows << "\n";
            continue;
        }
        if (overSdl3 && c.notOverSdl3 != nullptr) {
            std::cout << "Left out over SDL 3: " << c.name << ": " << c.notOverSdl3 << "\n";
            continue;
        }
        SCOPED_TRACE(c.name);
        const CRunResult result = RunToEnd(c.argv, c.environment);
        EXPECT_TRUE(ExitedWith(result.status, 1))
            << "expected exit 1, saw " << DescribeStatus(result.status);
        // The whole of standard output is that one line.
        EXPECT_EQ(result.output, c.prefix + c.message + "\n");
    }
}

} // namespace
