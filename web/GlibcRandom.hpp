#pragma once

#include <array>
#include <cstdint>

namespace glibc {

// The sequence glibc's rand() draws after srand(seed): its additive feedback generator, thirty-one
// words long with taps three apart, seeded by a Lehmer generator and run 310 draws before the first
// value is used. The page's build takes rand() and srand() from this, so that sparkfield in a browser
// draws the numbers it draws on a desktop with glibc; a test holds it against glibc's own.
class Random {
public:
    explicit Random(unsigned int seed = 1);

    // The next value, 0 to 2^31 - 1, as rand() returns it.
    int next();

private:
    static constexpr std::size_t degree = 31;
    static constexpr std::size_t separation = 3;

    std::array<std::uint32_t, degree> state{};
    std::size_t front = separation; // the word the sum goes into
    std::size_t rear = 0;
};

} // namespace glibc
