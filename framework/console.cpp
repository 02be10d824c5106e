#include "framework/console.h"

#ifdef _WIN32

#include <SDL.h>
#include <windows.h>

namespace {

// The console calls this on a thread of its own; SDL_PushEvent may be called
// from any thread.
BOOL WINAPI QuitOnConsoleEvent(DWORD event)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // Closing the console (or logging off, or shutting down) ends the process
    // as soon as this returns: wait here while the loop finishes its frame and
    // main returns, which ends this thread too.
    Sleep(INFINITE);
    return TRUE;
}

} // namespace

void QuitOnConsoleStops()
{
    // A program started in a new process group has Ctrl-C turned off until it
    // turns it back on.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(QuitOnConsoleEvent, TRUE);
}

#else

void QuitOnConsoleStops() {}

#endif
