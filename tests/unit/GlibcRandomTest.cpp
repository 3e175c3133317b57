#include "GlibcRandom.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

// The page's generator against the C library's own rand(), where that is glibc's: two million
// values after each of several seeds, 0 (which glibc takes as 1) and seeds past INT_MAX among them.
TEST(GlibcRandom, DrawsWhatGlibcsRandDrawsAfterAnySeed)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "this C library's rand() is not glibc's";
#else
    for (const unsigned int seed : {1u, 0u, 2024u, 77u, 2147483648u, UINT_MAX}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::srand(seed);
        glibc::Random generator(seed);
        int differences = 0;
        for (int i = 0; i < 2000000; ++i) {
            if (generator.next() != std::rand())
                ++differences;
        }
        EXPECT_EQ(differences, 0);
    }
#endif
}

// What glibc gives, written down, so that the generator is held on any C library.
TEST(GlibcRandom, FirstValuesOfTheUnseededSequence)
{
    glibc::Random generator;
    EXPECT_EQ(generator.next(), 1804289383);
    EXPECT_EQ(generator.next(), 846930886);
    EXPECT_EQ(generator.next(), 1681692777);
    glibc::Random seeded(2024);
    EXPECT_EQ(seeded.next(), 742133555);
}
