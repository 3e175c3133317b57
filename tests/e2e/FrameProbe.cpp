// Preloaded into boxpair: finds its blue and red squares in each frame it shows, read back from
// the back buffer just before the swap, and appends one line a frame to the file FRAME_PROBE_FILE
// names:
//     frame  blue: left top width height pixels  red: left top width height pixels
// frames counted from 1, in window pixels from the top-left; a colour not drawn at all is
// "0 0 0 0 0". Each line is flushed as it is written, as the program under test is killed.

#include "SwapHook.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// The pixels of one exact colour: their bounds and how many there are.
struct Extent {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN; // one past
    int bottom = INT_MIN;
    long pixels = 0;

    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
        ++pixels;
    }
};

std::ostream& operator<<(std::ostream& out, const Extent& extent)
{
    if (extent.pixels == 0)
        return out << "0 0 0 0 0";
    return out << extent.left << ' ' << extent.top << ' ' << extent.right - extent.left << ' '
               << extent.bottom - extent.top << ' ' << extent.pixels;
}

bool isColour(const unsigned char* rgba, unsigned char red, unsigned char green, unsigned char blue)
{
    return rgba[0] == red && rgba[1] == green && rgba[2] == blue;
}

struct Squares {
    Extent blue;
    Extent red;
};

// OpenGL hands the rows bottom first; they are turned here into the window's rows.
Squares findSquares(const std::vector<unsigned char>& rgba, int width, int height)
{
    Squares found;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const unsigned char* const pixel = &rgba[4 * static_cast<std::size_t>(row * width + x)];
            if (isColour(pixel, 0, 0, 255))
                found.blue.add(x, y);
            else if (isColour(pixel, 255, 0, 0))
                found.red.add(x, y);
        }
    }
    return found;
}

// The program draws to all of its window, so the viewport is the window's size.
Squares readFrame()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(viewport[2]) * static_cast<std::size_t>(viewport[3]) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return findSquares(rgba, viewport[2], viewport[3]);
}

} // namespace

void beforeBufferSwap()
{
    static const char* const path = std::getenv("FRAME_PROBE_FILE");
    if (path == nullptr)
        return;
    static std::ofstream probe(path, std::ios::app);
    static long frame = 0;
    const Squares squares = readFrame();
    probe << ++frame << ' ' << squares.blue << ' ' << squares.red << '\n' << std::flush;
}

void onBufferSwap() { }
