/*
 * Drives a Wayland compositor from tests by running command line tools and reading their output.
 * CSway looks a window up in the JSON tree that swaymsg prints, then uses its rectangle to have
 * grim capture that part of the screen. CPrivateCompositor starts a compositor through a shell,
 * watches its runtime directory for sockets, and removes the directory at the end. Failures come
 * back as empty results, false or an error text, so callers check those before going on.
 */
#include "tests/support/sway.h"

#include "tests/support/json.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Bounds each run of swaymsg or grim, apart from the timeouts that callers pass.
constexpr int kToolTimeoutMs = 30000;

// The first window titled title in the tree, depth first, floating ones too.
const CJson *FindNode(const CJson &node, const std::string &title)
{
    if (node.kind != CJson::EKind::Object)
        return nullptr;
    // The title alone does not do: a node without a pid is passed over even if its name matches,
    // and the search goes on below it.
    if (node.String("name") == title && node.Find("pid") != nullptr)
        return &node;
    for (const char *children : {"nodes", "floating_nodes"})
        if (const CJson *list = node.Find(children))
            for (const CJson &child : list->items)
                if (const CJson *found = FindNode(child, title))
                    return found;
    return nullptr;
}

// A file that cannot be opened reads as "".
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::string FindProgram(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir;
        candidate += "/";
        candidate += name;
        // Directories are tried in PATH order and empty entries are skipped: with
        // "/opt/bin::/bin", grim is sought as /opt/bin/grim, then /bin/grim.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

CSway::CSway() : swaymsg(FindProgram("swaymsg")), grim(FindProgram("grim")) {}

std::string CSway::Unreachable() const
{
    const char *socket = std::getenv("SWAYSOCK");
    const char *display = std::getenv("WAYLAND_DISPLAY");
    const std::string how = " (these tests run on a headless compositor: scripts/test-wayland.sh "
                            "starts one and runs them there)";
    if (swaymsg.empty() || grim.empty())
        return "swaymsg or grim is not on the PATH" + how;
    // Both must be set before going on: socket is joined to a string below, which a null pointer
    // would break.
    if (socket == nullptr || display == nullptr)
        return "SWAYSOCK or WAYLAND_DISPLAY is not set: no compositor to reach" + how;
    const CRunResult version = RunToEnd({swaymsg, "-t", "get_version"}, {}, kToolTimeoutMs);
    if (!ExitedWith(version.status, 0))
        return "swaymsg -t get_version ended with " + DescribeStatus(version.status) +
               ": the compositor at SWAYSOCK=" + socket + " does not answer" + how;
    return "";
}

// Asks for the whole tree at each call, so the position is that of the moment. A failed swaymsg or
// unreadable tree gives the same result as no such window: found is false.
CSwayWindow CSway::FindWindow(const std::string &title) const
{
    CSwayWindow window;
    const CRunResult tree = RunToEnd({swaymsg, "-r", "-t", "get_tree"}, {}, kToolTimeoutMs);
    CJson root;
    if (!ExitedWith(tree.status, 0) || !ParseJson(tree.output, root))
        return window;
    // The node points into root, so what is needed is copied to window before root goes.
    const CJson *node = FindNode(root, title);
    if (node == nullptr)
        return window;
    window.found = true;
    window.appId = node->String("app_id");
    window.shell = node->String("shell");
    if (const CJson *rect = node->Find("rect")) {
        window.x = static_cast<int>(rect->Number("x"));
        window.y = static_cast<int>(rect->Number("y"));
        window.width = static_cast<int>(rect->Number("width"));
        window.height = static_cast<int>(rect->Number("height"));
    }
    return window;
}

CSwayWindow CSway::WaitForWindow(const std::string &title, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    CSwayWindow window;
    // Looks at least once, even with a timeout of 0. A single look may outlast the deadline, as
    // swaymsg has its own time limit.
    while (!(window = FindWindow(title)).found && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return window;
}

std::vector<uint32_t> CSway::ReadWindowPixels(const CSwayWindow &window) const
{
    std::vector<uint32_t> words;
    if (!window.found)
        return words;
    // The form that grim takes: a window of 640 by 480 at 10,20 gives "10,20 640x480".
    const std::string geometry = std::to_string(window.x) + "," + std::to_string(window.y) + " " +
                                 std::to_string(window.width) + "x" + std::to_string(window.height);
    const CRunResult shot = RunToEnd({grim, "-g", geometry, "-t", "ppm", "-"}, {}, kToolTimeoutMs);
    if (!ExitedWith(shot.status, 0))
        return words;
    // Binary PPM: "P6", width, height, 255, one white space, then RGB bytes.
    std::istringstream header(shot.output);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    header >> magic >> width >> height >> maxValue;
    if (!header || magic != "P6" || width != window.width || height != window.height ||
        maxValue != 255)
        return words;
    // Reading 255 stops just before the white space, and the 1 steps over it. For "P6\n2 1\n255\n"
    // tellg gives 10, so the pixels start at byte 11.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // An exact length keeps every index in the loop inside the output: two pixels from byte 11
    // need 17 bytes in all.
    if (shot.output.size() != start + 3 * count)
        return words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto byte = [&](size_t k) {
            // Through unsigned char first: where char is signed, a byte of 0xFF would otherwise
            // widen to 0xFFFFFFFF and spill over the other colours.
            return static_cast<uint32_t>(
                static_cast<unsigned char>(shot.output[start + 3 * i + k]));
        };
        words.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
    }
    return words;
}

bool CSway::SendCloseRequest(const std::string &title) const
{
    const CRunResult sent =
        RunToEnd({swaymsg, "[title=\"^" + title + "$\"]", "kill"}, {}, kToolTimeoutMs);
    return ExitedWith(sent.status, 0);
}

// On failure error is set and the object stays usable only for Error and destruction. The library
// and directory go to bash as $0 and $1, not pasted into the command, so spaces in them do no
// harm.
CPrivateCompositor::CPrivateCompositor(const std::string &waylandLibrary, int timeoutMs,
                                       const std::string &function)
{
    // Only sway has an IPC socket to wait for; with another function the Wayland socket is enough.
    const bool sway = function == "run_compositor";
    const char *base = std::getenv("GLOWPOND_DISPLAY_BASE");
    std::string pattern = std::filesystem::temp_directory_path().string() + "/glowpond-wayland-" +
                          (base != nullptr ? base : "99") + "-test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a runtime directory from " + pattern;
        return;
    }
    // Set only once mkdtemp has made the directory, so the destructor never removes a path that is
    // not its own.
    dir = pattern;
    // The shell becomes the compositor: this process is the compositor's.
    process = std::make_unique<CChildProcess>(std::vector<std::string>{
        "/bin/bash", "-c", "source \"$0\" && " + function + " \"$1\"", waylandLibrary, dir});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (socket.empty() || (sway && ipc.empty())) {
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(dir, ignored)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_socket(ignored))
                continue;
            // The bare name is kept for WAYLAND_DISPLAY, which is resolved against
            // XDG_RUNTIME_DIR; SWAYSOCK needs the full path.
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                socket = name;
            else if (name.rfind("sway-ipc.", 0) == 0)
                ipc = entry.path().string();
        }
        if (!socket.empty() && (!sway || !ipc.empty()))
            break;
        // Reading the child's output for up to 20 ms is also the pause between two looks at the
        // directory.
        if (std::chrono::steady_clock::now() >= deadline || !process->ReadAvailable(20)) {
            error = "the compositor in " + dir + " made no sockets within " +
                    std::to_string(timeoutMs) +
                    " ms (or ended); its log: " + ReadFile(dir + "/compositor.log");
            return;
        }
    }
}

CPrivateCompositor::~CPrivateCompositor()
{
    // The compositor is ended before its directory is removed, since it still uses the files
    // there. After Wait there is nothing left to stop.
    if (process != nullptr && !ended) {
        Signal(SIGTERM);
        process->Wait(10000);
    }
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

std::vector<std::string> CPrivateCompositor::Environment() const
{
    std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + dir, "WAYLAND_DISPLAY=" + socket};
    if (!ipc.empty())
        environment.push_back("SWAYSOCK=" + ipc);
    return environment;
}

// False, with nothing sent, when no process was started or Wait has been called.
bool CPrivateCompositor::Signal(int signal) const
{
    const CConsoleStop stop{"signal", signal};
    return process != nullptr && !ended && process->RequestStop(stop);
}

int CPrivateCompositor::Wait(int timeoutMs)
{
    // Set before waiting, so that neither Signal nor the destructor touches the process
    // afterwards. The process must exist, as it does when Error is empty.
    ended = true;
    return process->Wait(timeoutMs);
}
