#pragma once

#include <cstdint>

// Per-frame input state and the frame timer. PollEvents() drains SDL's event
// queue once per frame; the accessors report what the last drains saw.
class CSystem {
public:
    static constexpr uint8_t kLeftButton = 1;
    static constexpr uint8_t kRightButton = 2;

    CSystem()
        : buttons(0), pressed(0), released(0), mouseX(0), mouseY(0), quit(false), frameStart(0)
    {
    }

    // Makes standard output carry text lines as a program prints them: each
    // line delivered as soon as it is printed, also into a pipe, and ending in
    // "\n" alone on every platform. Call it before anything is printed.
    void StreamStdoutByLine();

    // Drains every queued event without waiting.
    void PollEvents();
    bool QuitRequested() const { return quit; }

    // Calls frame(context) once per frame until a quit is requested. On a
    // desktop that is a plain loop, and it returns. In a web page the browser
    // shows nothing until the program hands control back, so each frame is
    // one call from the browser's animation callback; there it never returns
    // (the page's life is the program's) and stops calling frame on a quit.
    void RunFrames(void (*frame)(void *context), void *context);

    void StartTimer();
    // Milliseconds since the last StartTimer(); does not restart the measurement.
    float ElapsedMs() const;
    void Delay(uint32_t ms);

    // Buttons held now, and those that went down / up during the last drain.
    uint8_t Buttons() const { return buttons; }
    uint8_t Pressed() const { return pressed; }
    uint8_t Released() const { return released; }
    int32_t MouseX() const { return mouseX; }
    int32_t MouseY() const { return mouseY; }

private:
    uint8_t buttons;
    uint8_t pressed;
    uint8_t released;
    int32_t mouseX;
    int32_t mouseY;
    bool quit; // never cleared once set
    uint64_t frameStart;
};

extern CSystem gSystem;
