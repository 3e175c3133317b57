// Preloaded into a program under test: counts the frames it shows (buffer swaps) and the points
// the last of them drew, without changing the program, and at exit writes "swaps=N points=P"
// to the file FRAME_COUNT_FILE names.

#include "SwapHook.hpp"

#include <cstdlib>
#include <fstream>

namespace {

long totalSwaps = 0;
long pointsThisFrame = 0;
long pointsLastFrame = 0;

__attribute__((destructor)) void writeSwapCount()
{
    if (const char* const path = std::getenv("FRAME_COUNT_FILE"))
        std::ofstream(path) << "swaps=" << totalSwaps << " points=" << pointsLastFrame << '\n';
}

} // namespace

void onBufferSwap()
{
    ++totalSwaps;
    pointsLastFrame = pointsThisFrame;
    pointsThisFrame = 0;
}

void onDrawArrays(unsigned int mode, int count)
{
    constexpr unsigned int points = 0; // GL_POINTS
    if (mode == points)
        pointsThisFrame += count;
}
