#include "GlibcRandom.hpp"

namespace glibc {

Random::Random(unsigned int seed)
{
    // Word i is 16807^i times the seed, modulo 2^31 - 1, worked out by Schrage's method in signed
    // 32-bit words, as glibc does; a seed of 0 counts as 1. The seed itself is kept as its bits.
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1u : seed);
    state[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < degree; ++i) {
        const std::int64_t high = word / 127773;
        const std::int64_t low = word % 127773;
        std::int64_t product = 16807 * low - 2836 * high;
        if (product < 0)
            product += 2147483647;
        word = static_cast<std::int32_t>(product);
        state[i] = static_cast<std::uint32_t>(word);
    }
    for (std::size_t i = 0; i < 10 * degree; ++i)
        next();
}

int Random::next()
{
    state[front] += state[rear];
    const std::uint32_t value = state[front] >> 1; // the lowest bit is the least random
    front = (front + 1) % degree;
    rear = (rear + 1) % degree;
    return static_cast<int>(value);
}

} // namespace glibc
