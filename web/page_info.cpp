// What the web page shows beside the canvas, besides the printed lines.

#include "demo/field/field.h"

#include <emscripten.h>

// The name of the field path the demo runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char *GlowpondFieldPath()
{
    return FieldPathName(BestFieldPath());
}
