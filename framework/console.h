#pragma once

// Makes the ways a console stops a program end the run the way closing the
// window does: as SDL's quit event, after the frame in flight, with status 0.
// SDL's own initialisation already does this for SIGINT and SIGTERM; Windows
// has no SIGTERM and stops console programs with control events instead
// (Ctrl-C, Ctrl-Break, closing the console), which this takes as a quit.
// Called by CSDL::Init once SDL's event queue exists.
void QuitOnConsoleStops();
