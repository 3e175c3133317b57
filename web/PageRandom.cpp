// rand() and srand() for the page: glibc's sequence, in place of the one of the C library that
// emscripten brings, so that the fountain's points draw on the page what they draw on a desktop.
// The linker takes these before the C library's own.

#include "PageRandom.hpp"

#include <cstdlib>

glibc::Random& pageRandom()
{
    static glibc::Random generator;
    return generator;
}

extern "C" {

int rand()
{
    return pageRandom().next();
}

void srand(unsigned int seed)
{
    pageRandom() = glibc::Random(seed);
}

} // extern "C"
