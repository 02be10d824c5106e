// CChildProcess on Windows: CreateProcess with standard output on a pipe, and
// the console's control events for stop requests.

#include "tests/support/child_process.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

const std::vector<CConsoleStop> kConsoleStops{
    {"CtrlC", CTRL_C_EVENT},
    {"CtrlBreak", CTRL_BREAK_EVENT,
     "Wine's console delivers Ctrl-C alone and answers Ctrl-Break with \"not implemented\"; "
     "framework/console.cpp takes both the same way"},
};

bool RunsUnderWine()
{
    // Wine's ntdll has an export of its own that Windows' lacks.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string Quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are escaped, and the quote too.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// NtSuspendProcess and NtResumeProcess: every thread of a process at once.
using ProcessCall = LONG(NTAPI *)(HANDLE);
ProcessCall NtProcessCall(const char *name)
{
    return reinterpret_cast<ProcessCall>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

} // namespace

CChildProcess::CChildProcess(const std::vector<std::string> &argv,
                             const std::vector<std::string> &environment)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine;
    for (const std::string &argument : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
    std::string block;
    for (const std::string &entry : MergedEnvironment(environment))
        block += entry + '\0';
    block += '\0';

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    // A console of its own, without a window, and a process group of its
    // own: the control events sent to it reach the child alone.
    const BOOL ok = CreateProcessA(argv[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, block.data(),
                                   nullptr, &startup, &started);
    const DWORD error = GetLastError();
    CloseHandle(writeEnd);
    stdoutPipe = readEnd;
    if (!ok) {
        CloseHandle(readEnd);
        throw std::runtime_error("cannot start " + argv[0] + ": error " + std::to_string(error));
    }
    CloseHandle(started.hThread);
    process = started.hProcess;
    id = started.dwProcessId;
}

CChildProcess::~CChildProcess()
{
    if (!reaped) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    CloseHandle(stdoutPipe);
}

bool CChildProcess::ReadAvailable(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        DWORD available = 0;
        if (!PeekNamedPipe(stdoutPipe, nullptr, 0, nullptr, &available, nullptr))
            return false; // every write end is closed: the child has ended
        if (available > 0) {
            char chunk[4096];
            DWORD n = 0;
            if (!ReadFile(stdoutPipe, chunk, sizeof chunk < available ? sizeof chunk : available,
                          &n, nullptr))
                return false;
            output.append(chunk, n);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        Sleep(1);
    }
}

void CChildProcess::ReadToEnd()
{
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(stdoutPipe, chunk, sizeof chunk, &n, nullptr) && n > 0)
        output.append(chunk, n);
}

long CChildProcess::Id() const
{
    return static_cast<long>(id);
}

bool CChildProcess::RequestStop(const CConsoleStop &stop) const
{
    // Control events go to the processes of one console: the test leaves its
    // own, if it has one, and joins the child's for the moment.
    FreeConsole();
    if (!AttachConsole(id))
        return false;
    const bool sent = GenerateConsoleCtrlEvent(static_cast<DWORD>(stop.request), id) != 0;
    FreeConsole();
    return sent;
}

void CChildProcess::Pause() const
{
    NtProcessCall("NtSuspendProcess")(process);
}

void CChildProcess::Resume() const
{
    NtProcessCall("NtResumeProcess")(process);
}

int CChildProcess::Wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        // Keep draining the pipe so that a chatty child never blocks on a full one.
        ReadAvailable(10);
        if (std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, INFINITE);
            break;
        }
    }
    reaped = true;
    ReadToEnd();
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

bool ExitedWith(int status, int code)
{
    return status == code;
}

std::string DescribeStatus(int status)
{
    // Exit codes of 0xC0000000 and up are the NTSTATUS of a crash or kill.
    if (static_cast<unsigned>(status) >= 0xC0000000u) {
        char text[32];
        std::snprintf(text, sizeof text, "status 0x%08X", static_cast<unsigned>(status));
        return text;
    }
    return "exit " + std::to_string(status);
}
