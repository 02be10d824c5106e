/*
 * Checks how CSystem turns SDL events into button masks, a pointer position and a quit flag, and
 * how its timer measures. The fixture starts SDL's event subsystem for each test and shuts it down
 * afterwards. Most input tests push hand-built events into SDL's real queue, let PollEvents empty
 * it, and then read the accessors. Some tests use the global gSystem, whose state outlives a
 * single test, while the others make a CSystem of their own.
 */
#include "framework/sdl.h"
#include "framework/system.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the event part of SDL: events come from the real queue, and no window
// can slip in pointer or focus events of its own.
class SystemTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, though TearDown still runs.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }

    // Queues the events, then lets one PollEvents drain them.
    static void Drain(CSystem &system, const std::vector<SDL_Event> &events)
    {
        // The loop copies each event because SDL_PushEvent takes a pointer to a non-const one. A
        // failed push leaves Drain before PollEvents, but the calling test carries on.
        for (SDL_Event event : events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        system.PollEvents();
    }
};

// SDL_Event is a union whose members all begin with the type, so setting button.type also sets
// event.type.
SDL_Event Button(uint32_t type, uint8_t button, int32_t x, int32_t y)
{
    SDL_Event event{};
    event.button.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Press(uint8_t button, int32_t x, int32_t y)
{
    return Button(SDL_MOUSEBUTTONDOWN, button, x, y);
}

SDL_Event Release(uint8_t button, int32_t x, int32_t y)
{
    return Button(SDL_MOUSEBUTTONUP, button, x, y);
}

SDL_Event Motion(int32_t x, int32_t y)
{
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Leaves the rest of the event zero, which is enough for events that are recognised by their type
// alone.
SDL_Event OfType(uint32_t type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

// One scenario and the state expected after its last drain. In the masks the left button is 1 and
// the right is 2. The field buttons holds what is still down across drains, while pressed and
// released cover the last drain: with both down (3), releasing the left in a second drain gives
// buttons 2, pressed 0, released 1.
struct InputCase {
    const char *name;
    std::vector<std::vector<SDL_Event>> drains; // one PollEvents per entry
    uint8_t buttons;
    uint8_t pressed;
    uint8_t released;
    int32_t mouseX;
    int32_t mouseY;
};

TEST_F(SystemTest, PollEventsTracksButtonsAndPosition)
{
    const uint8_t L = SDL_BUTTON_LEFT;
    const uint8_t M = SDL_BUTTON_MIDDLE;
    const uint8_t R = SDL_BUTTON_RIGHT;
    // Once a left or right press has landed in a drain, later motion in that drain no longer moves
    // the position, though another press does. In the case with two presses, the right press sets
    // (1, 1), the motion to (2, 2) is ignored, the middle press sets (50, 60), and the motion to
    // (3, 3) is ignored again. A middle press alone does not hold the position, so motion after it
    // still counts.
    const std::vector<InputCase> cases = {
        {"press then motion in one drain keeps the press position",
         {{Press(L, 10, 20), Motion(30, 40)}},
         1,
         1,
         0,
         10,
         20},
        {"motion while held from an earlier drain moves",
         {{Press(L, 10, 20)}, {Motion(30, 40)}},
         1,
         0,
         0,
         30,
         40},
        {"middle press moves but sets no bit, later motion still moves",
         {{Press(M, 5, 6), Motion(7, 8)}},
         0,
         0,
         0,
         7,
         8},
        {"press and release in one drain", {{Press(L, 1, 2), Release(L, 3, 4)}}, 0, 1, 1, 1, 2},
        {"right release without a press leaves the left bit",
         {{Press(L, 1, 2)}, {Release(R, 9, 9)}},
         1,
         0,
         2,
         1,
         2},
        {"any later press in the drain takes the position",
         {{Press(R, 1, 1), Motion(2, 2), Press(M, 50, 60), Motion(3, 3)}},
         2,
         2,
         0,
         50,
         60},
        {"both buttons, then the left goes up",
         {{Press(L, 0, 0), Press(R, 0, 0)}, {Release(L, 0, 0)}},
         2,
         0,
         1,
         0,
         0},
        {"release does not move the pointer",
         {{Motion(70, 80), Release(L, 5, 5)}},
         0,
         0,
         1,
         70,
         80},
        {"masks describe only the last drain",
         {{Press(L, 1, 1), Release(R, 1, 1)}, {}},
         1,
         0,
         0,
         1,
         1},
        {"other buttons and event types change nothing",
         {{Release(M, 9, 9), Press(4, 11, 12), OfType(SDL_KEYDOWN), OfType(SDL_MOUSEWHEEL)}},
         0,
         0,
         0,
         11,
         12},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case starts with no buttons held; the SDL queue is shared, but the
        // previous case's drains have emptied it.
        CSystem system;
        for (const auto &events : c.drains)
            Drain(system, events);
        EXPECT_EQ(system.Buttons(), c.buttons);
        EXPECT_EQ(system.Pressed(), c.pressed);
        EXPECT_EQ(system.Released(), c.released);
        EXPECT_EQ(system.MouseX(), c.mouseX);
        EXPECT_EQ(system.MouseY(), c.mouseY);
        EXPECT_FALSE(system.QuitRequested());
    }
}

// Needs a gSystem that has not yet seen a quit, and leaves it with the quit requested.
TEST_F(SystemTest, QuitStaysRequested)
{
    EXPECT_FALSE(gSystem.QuitRequested());
    Drain(gSystem, {Motion(1, 1), OfType(SDL_QUIT), Press(SDL_BUTTON_LEFT, 2, 2)});
    EXPECT_TRUE(gSystem.QuitRequested());
    // The 2 comes from the press queued behind the quit, so PollEvents must not stop at the quit
    // event.
    EXPECT_EQ(gSystem.MouseX(), 2) << "events after the quit are still handled";
    for (int frame = 0; frame < 3; ++frame) {
        Drain(gSystem, {Release(SDL_BUTTON_LEFT, 0, 0), OfType(SDL_KEYUP)});
        EXPECT_TRUE(gSystem.QuitRequested()) << "after drain " << frame;
    }
}

TEST_F(SystemTest, PollEventsDrainsTheWholeQueueWithoutWaiting)
{
    CSystem system;
    Drain(system, {Motion(1, 1), Motion(2, 2), Motion(3, 3)});
    SDL_Event left;
    // SDL_PollEvent returns 0 when nothing is queued; a leftover motion would give 1 here.
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the queue is empty after one PollEvents";
    system.PollEvents(); // an empty queue returns at once
    EXPECT_EQ(system.MouseX(), 3);
}

// The facade's push, which the Windows console handler uses to turn Ctrl-C into
// a quit: the event reaches the real queue, as a quit that PollEvents sees.
TEST_F(SystemTest, PushEventQueuesWhatPollEventsSees)
{
    // Pushes through gSDL instead of Drain, with the same convention that 1 means queued. The
    // motion behind the quit shows that ordinary events take this path as well.
    SDL_Event quit = OfType(SDL_QUIT);
    ASSERT_EQ(gSDL.PushEvent(&quit), 1) << "CSDL::PushEvent of a quit: " << SDL_GetError();
    SDL_Event motion = Motion(7, 9);
    ASSERT_EQ(gSDL.PushEvent(&motion), 1) << "CSDL::PushEvent of a motion: " << SDL_GetError();
    CSystem system;
    system.PollEvents();
    EXPECT_TRUE(system.QuitRequested()) << "the pushed quit was not seen";
    EXPECT_EQ(system.MouseX(), 7) << "the pushed motion was not seen";
}

// A push that SDL cannot queue is reported to the caller, not fatal: the
// console handler calls it from a thread of its own, also while the program
// ends, and answers a failure itself.
TEST_F(SystemTest, PushEventReportsAQueueThatIsShutDown)
{
    // Ends the subsystem that SetUp started, so the push below meets a closed queue.
    SDL_Quit();
    SDL_Event quit = OfType(SDL_QUIT);
    EXPECT_NE(gSDL.PushEvent(&quit), 1) << "CSDL::PushEvent after SDL_Quit queued the event";
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); // for TearDown's SDL_Quit
    SDL_Event left;
    // Looks at the restarted queue, since an event kept across the shutdown would surface here.
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the event pushed while SDL was shut down arrived";
}

TEST_F(SystemTest, ElapsedMsMeasuresFromTheLastStart)
{
    gSystem.StartTimer();
    const float first = gSystem.ElapsedMs();
    EXPECT_GE(first, 0.0f);
    gSystem.Delay(50);
    const float afterDelay = gSystem.ElapsedMs();
    // The lower bound sits 5 ms under the requested sleep to allow for timer granularity; the
    // upper one leaves room for a busy machine.
    EXPECT_GE(afterDelay, 45.0f) << "a 50 ms sleep";
    EXPECT_LT(afterDelay, 5000.0f) << "a 50 ms sleep";
    EXPECT_GE(gSystem.ElapsedMs(), afterDelay) << "reading does not restart the timer";

    gSystem.StartTimer();
    const float restarted = gSystem.ElapsedMs();
    EXPECT_GE(restarted, 0.0f);
    // The earlier reading was at least 45 ms if the checks above held, so a timer that had kept
    // running would read no less than that and fail here.
    EXPECT_LT(restarted, afterDelay) << "StartTimer restarts the measurement";
}

} // namespace
