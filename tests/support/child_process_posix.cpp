/*
 * Runs a child with posix_spawn, gathers its standard output from a pipe and hands out the raw
 * waitpid status, which ExitedWith and DescribeStatus decode. The object owns the pipe's read end
 * and the unreaped child; Wait reaps it, and the destructor kills and reaps it if Wait never ran.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

const std::vector<CConsoleStop> kConsoleStops{{"Sigterm", SIGTERM}, {"Sigint", SIGINT}};

bool RunsUnderWine()
{
    return false;
}

namespace {

// The pointers lead into `strings`, which must stay alive and unchanged while they are used; the
// closing null marks the end for posix_spawn.
std::vector<char *> CStrings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

CChildProcess::CChildProcess(const std::vector<std::string> &argv,
                             const std::vector<std::string> &environment)
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of started programs; the copy that dup2 makes on
    // standard output does not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char *> argp = CStrings(args);
    std::vector<char *> envp = CStrings(env);
    pid_t child = -1;
    // posix_spawn does not search PATH, and it returns the error number instead of setting errno.
    const int rc = posix_spawn(&child, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    pid = child;
    // While the parent held a write end, reading would never reach end of file.
    close(fds[1]);
    stdoutFd = fds[0];
    if (rc != 0) {
        // The destructor does not run when the constructor throws, so the read end is closed here.
        close(stdoutFd);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
}

CChildProcess::~CChildProcess()
{
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(stdoutFd);
}

bool CChildProcess::ReadAvailable(int timeoutMs)
{
    pollfd pfd{stdoutFd, POLLIN, 0};
    // A timeout says nothing about the child's end, so it counts as still open.
    if (poll(&pfd, 1, timeoutMs) <= 0)
        return true;
    char chunk[4096];
    const ssize_t n = read(stdoutFd, chunk, sizeof chunk);
    if (n > 0)
        output.append(chunk, static_cast<size_t>(n));
    return n != 0;
}

void CChildProcess::ReadToEnd()
{
    char chunk[4096];
    ssize_t n;
    while ((n = read(stdoutFd, chunk, sizeof chunk)) != 0) {
        if (n > 0)
            output.append(chunk, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
}

long CChildProcess::Id() const
{
    return pid;
}

bool CChildProcess::RequestStop(const CConsoleStop &stop) const
{
    return kill(pid, stop.request) == 0;
}

void CChildProcess::Pause() const
{
    // SIGSTOP can be neither caught nor ignored.
    kill(pid, SIGSTOP);
}

void CChildProcess::Resume() const
{
    kill(pid, SIGCONT);
}

int CChildProcess::Wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true) {
        // Keep draining the pipe so that a chatty child never blocks on a full one.
        ReadAvailable(10);
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // From here on the pid may belong to another process, so the destructor must not signal it.
    reaped = true;
    // What the child wrote just before its exit can still be in the pipe.
    ReadToEnd();
    return status;
}

bool ExitedWith(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string DescribeStatus(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}
