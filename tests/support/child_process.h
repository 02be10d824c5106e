#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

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

    pid_t Pid() const { return pid; }
    // Reads what the child has written so far, waiting up to timeoutMs for more.
    // False once its output is closed: it has ended.
    bool ReadAvailable(int timeoutMs);
    // Reads until end of file.
    void ReadToEnd();
    const std::string &Output() const { return output; }
    // Complete lines read so far ('\n' stripped).
    std::vector<std::string> Lines() const;

    void Signal(int signal) const;
    // Waits for the exit and returns the raw wait status; kills it after timeoutMs.
    int Wait(int timeoutMs);

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    bool reaped = false;
    std::string output;
};

// Runs a program to its end and reports its wait status and standard output.
struct CRunResult {
    int status;
    std::string output;
};
CRunResult RunToEnd(const std::vector<std::string> &argv,
                    const std::vector<std::string> &environment = {}, int timeoutMs = 30000);

// "exit 1", "signal 11", ... for assertion messages.
std::string DescribeStatus(int status);
