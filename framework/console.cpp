#include "framework/console.h"

#ifdef _WIN32

#include "framework/sdl.h"

#include <windows.h>

namespace {

// The console calls this on a thread of its own, from which SDL events may be
// pushed. A quit that SDL cannot queue (its queue full, or already shut down
// as the program ends) is left to Windows' own handler, which ends the process
// as it would without this one. The facade's failure is not used here: it
// would end the process from this thread, while the main thread may be ending
// it too.
BOOL WINAPI QuitOnConsoleEvent(DWORD event)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (gSDL.PushEvent(&quit) != 1)
        return FALSE;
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
