#pragma once

#include <string>
#include <vector>

// Whether the programs under test are Windows programs, for the cases that
// cannot hold there and are left out by name.
#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// A console's request to stop a program, by the name the tests give it.
struct CConsoleStop {
    const char *name;
    int request; // the signal (POSIX) or console control event (Windows)
    // Why Wine cannot deliver it, where it cannot; nullptr where it can.
    const char *notUnderWine = nullptr;
};

// Whether this program runs under Wine rather than on Windows itself.
bool RunsUnderWine();

// This platform's console stop requests: SIGTERM and SIGINT on POSIX systems;
// Ctrl-C and Ctrl-Break on Windows, which has no SIGTERM.
extern const std::vector<CConsoleStop> kConsoleStops;

// A program started for a test, its standard output on a pipe.
class CChildProcess {
public:
    // Starts argv[0] with the current environment plus `environment`
    // ("NAME=value" entries replace inherited ones; "NAME" alone removes it).
    CChildProcess(const std::vector<std::string> &argv,
                  const std::vector<std::string> &environment = {});
    ~CChildProcess();
    CChildProcess(const CChildProcess &) = delete;
    CChildProcess &operator=(const CChildProcess &) = delete;

    // Reads what the child has written so far, waiting up to timeoutMs for more.
    // False once its output is closed: it has ended.
    bool ReadAvailable(int timeoutMs);
    // Reads until end of file.
    void ReadToEnd();
    const std::string &Output() const { return output; }
    // Complete lines read so far ('\n' stripped).
    std::vector<std::string> Lines() const;

    // The child's process id.
    long Id() const;

    // Sends one of kConsoleStops; false if it could not be sent.
    bool RequestStop(const CConsoleStop &stop) const;
    // Stops every thread of the child where it is, until Resume().
    void Pause() const;
    void Resume() const;
    // Waits for the exit and returns the raw status; kills it after timeoutMs.
    int Wait(int timeoutMs);

private:
#ifdef _WIN32
    void *process = nullptr;    // HANDLE
    void *stdoutPipe = nullptr; // HANDLE
    unsigned long id = 0;
#else
    int pid = -1;
    int stdoutFd = -1;
#endif
    bool reaped = false;
    std::string output;
};

// Runs a program to its end and reports its raw status and standard output.
struct CRunResult {
    int status;
    std::string output;
};
CRunResult RunToEnd(const std::vector<std::string> &argv,
                    const std::vector<std::string> &environment = {}, int timeoutMs = 30000);

// Whether a raw status is a normal exit with that code.
bool ExitedWith(int status, int code);
// "exit 1", "signal 11", ... for assertion messages.
std::string DescribeStatus(int status);

// The environment of this process with `changes` applied, as in CChildProcess.
std::vector<std::string> MergedEnvironment(const std::vector<std::string> &changes);
