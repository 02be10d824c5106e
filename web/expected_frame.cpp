// expected_frame SEED FIRST LAST CANVAS: which of the demo's frames FIRST ...
// LAST, for the balls that srand(SEED) makes, CANVAS shows, exactly. CANVAS
// holds the field's pixels, row by row, as red, green, blue, alpha bytes. Built
// with the page's own toolchain, so its rand() is the page's. Prints the
// frame's number and exits 0, or says how close the nearest came and exits 1.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: expected_frame SEED FIRST LAST CANVAS\n");
        return 2;
    }
    const auto seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const long first = std::strtol(argv[2], nullptr, 10);
    const long last = std::strtol(argv[3], nullptr, 10);
    const size_t pixels = size_t{kFieldWidth} * kFieldHeight;
    std::vector<uint8_t> canvas(4 * pixels);
    std::FILE *file = std::fopen(argv[4], "rb");
    if (file == nullptr || std::fread(canvas.data(), 1, canvas.size(), file) != canvas.size()) {
        std::fprintf(stderr, "expected_frame: cannot read %zu bytes from %s\n", canvas.size(),
                     argv[4]);
        return 2;
    }
    std::fclose(file);

    // As the demo starts: seed, then the balls, constructed in order.
    std::srand(seed);
    std::array<CBall, kBallCount> balls; // each CBall() draws from rand() in order
    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(pixels);
    long closest = -1;
    size_t fewest = pixels + 1;
    for (long number = 0; number <= last; ++number) {
        if (number >= first) {
            RenderFieldReference(balls, palette, frame.data());
            size_t differ = 0;
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t *seen = &canvas[4 * i];
                differ += seen[0] != frame[i].r || seen[1] != frame[i].g || seen[2] != frame[i].b ||
                          seen[3] != frame[i].a;
            }
            if (differ == 0) {
                std::printf("%ld\n", number);
                return 0;
            }
            if (differ < fewest) {
                fewest = differ;
                closest = number;
            }
        }
        for (CBall &ball : balls)
            ball.Move();
    }
    std::printf("no frame from %ld to %ld matches; the closest, frame %ld, differs in %zu of %zu "
                "pixels\n",
                first, last, closest, fewest, pixels);
    return 1;
}
