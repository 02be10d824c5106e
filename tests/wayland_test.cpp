// The real glowpond binary on a Wayland compositor, through SDL's Wayland
// driver: its window, its output, the frames it shows and how it ends,
// including when the compositor goes away under it. scripts/test-wayland.sh
// runs these on a headless sway of its own (scripts/lib/wayland.sh).

#include "demo/field/field.h"
#include "tests/support/child_process.h"
#include "tests/support/glowpond_run.h"
#include "tests/support/sway.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kTitle = "Glowpond";
// Wayland and nothing else: no X display to fall back to.
const std::vector<std::string> kOnWayland{"SDL_VIDEODRIVER=wayland", "DISPLAY"};

class GlowpondOnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unreachable = sway.Unreachable();
        ASSERT_TRUE(unreachable.empty()) << unreachable;
        ASSERT_FALSE(sway.FindWindow(kTitle).found) << "another Glowpond window is already open";
        firstSecond = std::time(nullptr);
        child =
            std::make_unique<CChildProcess>(std::vector<std::string>{GLOWPOND_BINARY}, kOnWayland);
        ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 1));
        lastSecond = std::time(nullptr);
        window = sway.WaitForWindow(kTitle, kPatienceMs);
        ASSERT_TRUE(window.found) << "no window titled " << kTitle
                                  << " in sway's tree after the first line of output: "
                                  << child->Output();
    }

    // Ends the run with the given request: exit 0, frame lines only, no window.
    void ExpectCleanEnd(const std::function<void()> &request)
    {
        ExpectCleanExit(*child, request);
        EXPECT_FALSE(sway.FindWindow(kTitle).found) << "the window is gone";
    }

    const CSway sway;
    std::unique_ptr<CChildProcess> child;
    CSwayWindow window;
    std::time_t firstSecond = 0;
    std::time_t lastSecond = 0;
};

// The value of KEY in the packages' desktop entry, or "" where it has none.
std::string DesktopEntryValue(const std::string &key)
{
    std::ifstream entry(DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// A native Wayland window (an xdg-shell toplevel, not one through Xwayland),
// with the application id that the packages' desktop entry names as its
// window's class, so that a desktop shows the entry's name and icon for it.
TEST_F(GlowpondOnWayland, OpensTheTitledWindowAtItsSize)
{
    EXPECT_EQ(window.shell, "xdg_shell");
    EXPECT_EQ(window.appId, "glowpond");
    EXPECT_EQ(DesktopEntryValue("StartupWMClass"), window.appId)
        << "the desktop entry " DESKTOP_ENTRY " names another window class than the window's";
    EXPECT_EQ(window.width, kFieldWidth);
    EXPECT_EQ(window.height, kFieldHeight);
}

struct CEnding {
    std::string name;
    const CConsoleStop *consoleStop; // nullptr for the close request
};

std::vector<CEnding> Endings()
{
    std::vector<CEnding> endings{{"CloseRequest", nullptr}};
    for (const CConsoleStop &stop : kConsoleStops)
        endings.push_back({stop.name, &stop});
    return endings;
}

void PrintTo(const CEnding &ending, std::ostream *os)
{
    *os << ending.name;
}

class GlowpondOnWaylandEnding : public GlowpondOnWayland,
                                public testing::WithParamInterface<CEnding> {};

TEST_P(GlowpondOnWaylandEnding, EndsWithStatusZero)
{
    ExpectCleanEnd([&] {
        const bool sent = GetParam().consoleStop != nullptr
                              ? child->RequestStop(*GetParam().consoleStop)
                              : sway.SendCloseRequest(kTitle);
        ASSERT_TRUE(sent) << "could not send " << GetParam().name;
    });
}

INSTANTIATE_TEST_SUITE_P(Requests, GlowpondOnWaylandEnding, testing::ValuesIn(Endings()),
                         [](const testing::TestParamInfo<CEnding> &info) {
                             return info.param.name;
                         });

// As on X: the stopped process's window, read back from the compositor's
// output, is one of its last frames to the pixel.
TEST_F(GlowpondOnWayland, ShowsExactlyTheComputedFrames)
{
    ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 30));
    // sway may not show a new window's pictures at once (it first applies
    // its rule for the window, floating in the corner, and waits for the
    // client to take the new state): a stopped glowpond would then leave its
    // window black for good. So it is stopped only once its window shows a
    // picture, many colours rather than one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    bool showsAPicture = false;
    while (!showsAPicture && std::chrono::steady_clock::now() < deadline) {
        const std::vector<uint32_t> seen = sway.ReadWindowPixels(sway.FindWindow(kTitle));
        showsAPicture = !seen.empty() && std::any_of(seen.begin(), seen.end(), [&](uint32_t pixel) {
            return pixel != seen.front();
        });
        child->ReadAvailable(20);
    }
    ASSERT_TRUE(showsAPicture) << "the window showed no picture, only one colour, for "
                               << kPatienceMs << " ms";
    // Where the window is, asked anew at each read: sway may still be moving
    // it to its place (the corner where its rule puts it) when it first shows.
    const CStoppedFrame stopped =
        ReadStoppedFrame(*child, [&] { return sway.ReadWindowPixels(sway.FindWindow(kTitle)); });
    ASSERT_TRUE(stopped.settled) << "the window of the stopped glowpond " << stopped.why;
    ASSERT_EQ(stopped.shown.size(), size_t{kFieldWidth} * kFieldHeight);
    std::string searched;
    const std::string match =
        FindComputedFrame(stopped.shown, firstSecond, lastSecond, stopped.printed, searched);
    const CSwayWindow now = sway.FindWindow(kTitle);
    EXPECT_FALSE(match.empty()) << "the window, at " << now.x << "," << now.y << " " << now.width
                                << "x" << now.height << " now (" << window.x << "," << window.y
                                << " when it showed), shows no frame of " << searched;
    ExpectCleanEnd([&] { ASSERT_TRUE(sway.SendCloseRequest(kTitle)); });
}

// The compositor going away is a failure, not a quit request: the run ends
// with status 1 and one error line after its frame lines, however the
// compositor went (killed, or ended as a session ends it).
struct CCompositorEnd {
    const char *name;
    int signal;
};

void PrintTo(const CCompositorEnd &end, std::ostream *os)
{
    *os << end.name;
}

class GlowpondLosesItsDisplay : public testing::TestWithParam<CCompositorEnd> {};

TEST_P(GlowpondLosesItsDisplay, EndsWithTheErrorLineAndStatusOne)
{
    CPrivateCompositor compositor(WAYLAND_LIBRARY, kPatienceMs);
    ASSERT_TRUE(compositor.Error().empty()) << compositor.Error();
    std::vector<std::string> environment = compositor.Environment();
    environment.insert(environment.end(), kOnWayland.begin(), kOnWayland.end());
    CChildProcess child({GLOWPOND_BINARY}, environment);
    ASSERT_NO_FATAL_FAILURE(WaitForLines(child, 5));

    ASSERT_TRUE(compositor.Signal(GetParam().signal)) << "could not signal the compositor";
    const auto sent = std::chrono::steady_clock::now();
    const int status = child.Wait(kPatienceMs);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    // For the record, not a judgement: how soon it noticed.
    std::cout << "glowpond ended " << ms.count() << " ms after the compositor's " << GetParam().name
              << "\n";
    compositor.Wait(kPatienceMs);

    EXPECT_TRUE(ExitedWith(status, 1)) << "expected exit 1, saw " << DescribeStatus(status);
    std::vector<std::string> lines = child.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(child.Output().back(), '\n') << "the last line is complete";
    EXPECT_TRUE(std::regex_match(
        lines.back(), std::regex(R"(Error in CSDL::PollEvent : The connection to the Wayland )"
                                 R"(display was lost \(.+\))")))
        << "the last line: '" << lines.back() << "'";
    lines.pop_back();
    std::string notOne;
    EXPECT_TRUE(AllFrameLines(lines, notOne))
        << "before the error line, not a \"%f\" line: '" << notOne << "'";
}

INSTANTIATE_TEST_SUITE_P(CompositorEnds, GlowpondLosesItsDisplay,
                         testing::Values(CCompositorEnd{"Sigkill", SIGKILL},
                                         CCompositorEnd{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<CCompositorEnd> &info) {
                             return std::string(info.param.name);
                         });

// The version of the SDL 2 that glowpond runs on, as fatal_probe reports it.
std::vector<int> SdlVersion()
{
    const CRunResult result = RunToEnd({FATAL_PROBE_BINARY, "sdl-version"});
    std::smatch parts;
    std::vector<int> version;
    if (ExitedWith(result.status, 0) &&
        std::regex_match(result.output, parts, std::regex(R"((\d+)\.(\d+)\.(\d+)\n)")))
        for (size_t i = 1; i <= 3; ++i)
            version.push_back(std::stoi(parts[i].str()));
    return version;
}

// A compositor that offers no seat (weston's headless backend: weston 10 on
// Debian 12). SDL 2 before 2.30 would crash as its Wayland driver starts there;
// glowpond asks the compositor first and ends with one line and status 1.
// Newer SDL runs there, and the run ends on SIGTERM with status 0.
TEST(GlowpondWithoutSeat, FailsWithTheLineOrRunsAsSdlAllows)
{
    const std::vector<int> version = SdlVersion();
    ASSERT_EQ(version.size(), 3u) << "fatal_probe sdl-version printed no version";
    CPrivateCompositor compositor(WAYLAND_LIBRARY, kPatienceMs, "run_seatless_compositor");
    ASSERT_TRUE(compositor.Error().empty()) << compositor.Error();
    std::vector<std::string> environment = compositor.Environment();
    environment.insert(environment.end(), kOnWayland.begin(), kOnWayland.end());
    CChildProcess child({GLOWPOND_BINARY}, environment);
    if (version < std::vector<int>{2, 30, 0}) {
        const int status = child.Wait(kPatienceMs);
        EXPECT_TRUE(ExitedWith(status, 1)) << "expected exit 1, saw " << DescribeStatus(status);
        // Its whole output, which is one line where the run fails as it should.
        EXPECT_EQ(child.Output().substr(0, 400),
                  "Error in CSDL::Init : The Wayland display offers no seat (wl_seat), without "
                  "which SDL 2 before 2.30 crashes as it starts: run it on a compositor with a "
                  "seat, or with SDL 2.30 or newer.\n");
    } else {
        ExpectCleanExit(child, [&] {
            ASSERT_TRUE(child.RequestStop(kConsoleStops.front())) << kConsoleStops.front().name;
        });
    }
}

// Whether the process has a handler of its own for sig (SigCgt in its status).
bool CatchesSignal(long pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u) != 0;
    return false;
}

// The process that parent started, once there is one.
long FirstChild(long parent)
{
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    long child = 0;
    return children >> child ? child : 0;
}

// A compositor that never maps the window: cage 0.2 without -d (Debian 13)
// asks SDL 2.32 for decorations of its own, and SDL, making the window anew
// for them, waits in SDL_CreateWindow for a configure event that never comes.
// SIGTERM ends the run with status 0 all the same, whether the window showed
// (newer cage) or not. cage runs glowpond as its own child, and its status is
// glowpond's.
TEST(GlowpondUnderCage, EndsOnSigtermWhetherItsWindowShowsOrNot)
{
    const std::string cage = FindProgram("cage");
    ASSERT_FALSE(cage.empty()) << "cage is not on the PATH (scripts/install-deps.sh wayland)";
    const CRunResult version = RunToEnd({cage, "-v"});
    const std::string versionText = version.output;
    if (versionText.find("0.1.") != std::string::npos) {
        GTEST_SKIP() << "Left out with cage before 0.2 (Debian 12's " << versionText
                     << "): it cannot start without Xwayland";
    }
    std::string dir = std::filesystem::temp_directory_path().string() + "/glowpond-cage.XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << "cannot make a runtime directory";
    // Removed however the test ends.
    const std::unique_ptr<const std::string, void (*)(const std::string *)> removeDir(
        &dir, [](const std::string *path) {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
    CChildProcess compositor({cage, "--", GLOWPOND_BINARY},
                             {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir, "WLR_BACKENDS=headless",
                              "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                              "SDL_VIDEODRIVER=wayland", "DISPLAY", "WAYLAND_DISPLAY"});
    // Sent before anyone handles it, SIGTERM would kill glowpond outright: wait
    // for SDL's handler, or the one that CSDL::CreateWindow puts in its place.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    long glowpond = 0;
    while ((glowpond == 0 || !CatchesSignal(glowpond, SIGTERM)) &&
           std::chrono::steady_clock::now() < deadline && compositor.ReadAvailable(20))
        glowpond = FirstChild(compositor.Id());
    ASSERT_TRUE(glowpond != 0 && CatchesSignal(glowpond, SIGTERM))
        << "glowpond did not start under cage, or took no SIGTERM handler; output: "
        << compositor.Output();
    // Let it go on into SDL_CreateWindow, or on to its frames.
    compositor.ReadAvailable(500);
    ASSERT_EQ(kill(static_cast<pid_t>(glowpond), SIGTERM), 0);
    // glowpond is cage's child, not this test's: wait for it to be gone, and
    // kill it where it is not, since its output (this test's pipe) would stay
    // open and cage would wait for it.
    const auto stopDeadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (kill(static_cast<pid_t>(glowpond), 0) == 0 &&
           std::chrono::steady_clock::now() < stopDeadline)
        compositor.ReadAvailable(20);
    const bool ended = kill(static_cast<pid_t>(glowpond), 0) != 0;
    if (!ended)
        kill(static_cast<pid_t>(glowpond), SIGKILL);
    const int status = compositor.Wait(kPatienceMs);
    std::cout << "glowpond had printed " << compositor.Lines().size() << " lines under "
              << versionText;
    EXPECT_TRUE(ended) << "glowpond did not end within " << kPatienceMs << " ms of SIGTERM under "
                       << versionText;
    EXPECT_TRUE(ExitedWith(status, 0)) << "expected exit 0, saw " << DescribeStatus(status);
    std::string notOne;
    EXPECT_TRUE(AllFrameLines(compositor.Lines(), notOne))
        << "not a \"%f\" line: '" << notOne << "'";
}

} // namespace
