// What CChildProcess does the same way on every platform.

#include "tests/support/child_process.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
// POSIX leaves this declaration to the program.
extern char **environ;
#endif

namespace {

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> entries;
#ifdef _WIN32
    char *block = GetEnvironmentStringsA();
    // The block is a run of NUL-terminated strings closed by an empty one, so each step is the
    // length plus one.
    for (const char *entry = block; *entry != '\0'; entry += std::strlen(entry) + 1)
        // Windows keeps per-drive folders as "=C:=C:\\..." entries: not variables.
        if (*entry != '=')
            entries.emplace_back(entry);
    FreeEnvironmentStringsA(block);
#else
    for (char **entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
#endif
    return entries;
}

} // namespace

std::vector<std::string> MergedEnvironment(const std::vector<std::string> &changes)
{
    std::vector<std::string> merged = CurrentEnvironment();
    for (const std::string &change : changes) {
        // Without '=' find returns npos and substr keeps the whole string, so a bare NAME yields
        // its own name.
        const std::string name = change.substr(0, change.find('='));
        // Erasing before adding means a name given twice in changes ends with its last value.
        std::erase_if(merged,
                      [&](const std::string &e) { return e.substr(0, e.find('=')) == name; });
        if (change.find('=') != std::string::npos)
            merged.push_back(change);
    }
    return merged;
}

std::vector<std::string> CChildProcess::Lines() const
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last newline is an unfinished line and is left out: "a\nb" gives only "a".
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    return lines;
}

CRunResult RunToEnd(const std::vector<std::string> &argv,
                    const std::vector<std::string> &environment, int timeoutMs)
{
    CChildProcess child(argv, environment);
    const int status = child.Wait(timeoutMs);
    // The output is copied into the result before child is destroyed.
    return {status, child.Output()};
}
