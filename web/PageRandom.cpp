// rand() and srand() for the page: glibc's sequence, in place of the one of the C library that
// emscripten brings, so that the fountain's points draw on the page what they draw on a desktop.
// The linker takes these before the C library's own.

#include "GlibcRandom.hpp"

#include <cstdlib>

namespace {

glibc::Random generator;

} // namespace

extern "C" {

int rand()
{
    return generator.next();
}

void srand(unsigned int seed)
{
    generator = glibc::Random(seed);
}

} // extern "C"
