#pragma once

#include "GlibcRandom.hpp"

// The generator behind the page's rand() and srand().
glibc::Random& pageRandom();

// While one lives, rand() may be seeded and drawn from for another purpose; when it ends, rand()
// goes on where it was, so that a figure worked out aside leaves the live fountain's sequence as
// it was.
class RandomSetAside {
public:
    RandomSetAside() = default;
    RandomSetAside(const RandomSetAside&) = delete;
    RandomSetAside& operator=(const RandomSetAside&) = delete;
    ~RandomSetAside() { pageRandom() = kept; }

private:
    glibc::Random kept = pageRandom();
};
