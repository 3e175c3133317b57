#include "ParticleSystem.hpp"

#include "AllocationCounter.hpp"
#include "ReferenceFountain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using particles::fadeAlpha;
using particles::Particle;
using particles::ParticleSystem;

const sf::Vector2f centre(300.f, 200.f);

// A particle's state after an update, worked out apart from this code: step by step in binary32
// arithmetic, from the draws (direction in degrees, speed, lifetime in milliseconds) that
// glibc's rand() makes after the seed a test gives.
struct Expected {
    int degrees = 0;
    int speed = 0;
    int milliseconds = 0;
    sf::Vector2f velocity;
    sf::Vector2f position;
    sf::Time lifetime;
    std::uint8_t alpha = 0;
};

// The expected states hold for glibc's rand(), whose first number after srand(2024) is this.
bool randIsGlibcs()
{
    std::srand(2024);
    return std::rand() == 742133555;
}

ParticleSystem bornAt(sf::Vector2f spawnPoint, unsigned int count = 100)
{
    ParticleSystem system(count);
    system.setSpawnPoint(spawnPoint);
    system.update(sf::Time::Zero);
    return system;
}

// Equal to the last bit: unlike ==, tells 0 from -0 and matches NaN with itself.
bool sameBits(sf::Vector2f a, sf::Vector2f b)
{
    const auto bits = [](float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y);
}

bool sameBits(const Particle& a, const Particle& b)
{
    return sameBits(a.velocity, b.velocity) && a.lifetime == b.lifetime && sameBits(a.acceleration, b.acceleration);
}

bool sameBits(const sf::Vertex& a, const sf::Vertex& b)
{
    return sameBits(a.position, b.position) && a.color == b.color && sameBits(a.texCoords, b.texCoords);
}

sf::Vector2f positionOf(const ParticleSystem& system, std::size_t index)
{
    return system.getPoints()[index].position;
}

} // namespace

TEST(ParticleBirth, FirstUpdateBearsEveryParticleAtTheSpawnPointEvenWithZeroElapsed)
{
    const ParticleSystem system = bornAt(centre);
    for (std::size_t i = 0; i < system.getParticleCount(); ++i) {
        EXPECT_EQ(positionOf(system, i), centre) << "particle " << i;
        EXPECT_GE(system.getParticle(i).lifetime, sf::milliseconds(1000));
        EXPECT_LE(system.getParticle(i).lifetime, sf::milliseconds(3999));
    }
}

// Six births from srand(2024) at (300, 200) in a 16 ms update, which moves them but does not yet
// age them. Among them directions past 180 degrees and lifetimes within and beyond the fade.
TEST(ParticleBirth, DrawsDirectionSpeedAndLifetimeFromRandInOrderToTheBit)
{
    if (!randIsGlibcs())
        GTEST_SKIP() << "the expected states are worked out for glibc's rand()";
    // clang-format off
    const Expected births[] = {
        { 35, 63, 2424, {0x1.9cf13p+5f, 0x1.22247cp+5f},  {0x1.2cd36ep+8f, 0x1.91291cp+7f}, sf::milliseconds(2424), 206},
        { 20, 79, 3964, {0x1.28f644p+6f, 0x1.b27a9cp+4f}, {0x1.2d3016p+8f, 0x1.90de74p+7f}, sf::milliseconds(3964), 255},
        { 30, 96, 2851, {0x1.4c9acep+6f, 0x1.8102e4p+5f}, {0x1.2d5496p+8f, 0x1.918a4p+7f},  sf::milliseconds(2851), 242},
        {177, 54, 3068, {-0x1.af5f3ep+5f, 0x1.878f88p+1f}, {0x1.2b2324p+8f, 0x1.90191p+7f}, sf::milliseconds(3068), 255},
        {184, 72, 3477, {-0x1.1f54aep+6f, -0x1.30738p+2f}, {0x1.2ad9c6p+8f, 0x1.8fd908p+7f}, sf::milliseconds(3477), 255},
        {156, 73, 2967, {-0x1.0a9752p+6f, 0x1.deea9p+4f},  {0x1.2aef02p+8f, 0x1.90f534p+7f}, sf::milliseconds(2967), 252},
    };
    // clang-format on

    std::srand(2024);
    ParticleSystem system(static_cast<unsigned int>(std::size(births)));
    system.setSpawnPoint(centre);
    system.update(sf::milliseconds(16));

    for (std::size_t i = 0; i < std::size(births); ++i) {
        const Expected& birth = births[i];
        SCOPED_TRACE(testing::Message() << "particle " << i << ", drawn " << birth.degrees << " degrees, speed "
                                        << birth.speed << ", " << birth.milliseconds << " ms");
        EXPECT_TRUE(sameBits(system.getParticle(i).velocity, birth.velocity));
        EXPECT_TRUE(sameBits(positionOf(system, i), birth.position));
        EXPECT_EQ(system.getParticle(i).lifetime, birth.lifetime);
        EXPECT_EQ(system.getParticle(i).acceleration, sf::Vector2f(0.f, 0x1.28f5c2p+3f));
        EXPECT_EQ(system.getPoints()[i].color, sf::Color(255, 255, 255, birth.alpha));
    }
}

// Born from srand(2024) with 2424 ms to live, then reborn from srand(77) by a step of exactly
// that: at the new spawn point, moved by the whole step.
TEST(ParticleBirth, AParticleWhoseLifetimeReachesExactlyZeroIsBornAgain)
{
    if (!randIsGlibcs())
        GTEST_SKIP() << "the expected states are worked out for glibc's rand()";
    const Expected reborn{
        290, 54, 3909, {0x1.256bd2p+4f, -0x1.c4bc08p+4f}, {0x1.b3a06p+5f, -0x1.d4b6d8p+5f}, sf::milliseconds(3909),
        255};
    std::srand(2024);
    ParticleSystem system = bornAt(centre, 1);
    ASSERT_EQ(system.getParticle(0).lifetime, sf::milliseconds(2424));
    system.setSpawnPoint(sf::Vector2f(10.f, 10.f));

    std::srand(77);
    system.update(sf::milliseconds(2424));

    EXPECT_EQ(system.getParticle(0).lifetime, reborn.lifetime);
    EXPECT_TRUE(sameBits(system.getParticle(0).velocity, reborn.velocity));
    EXPECT_TRUE(sameBits(positionOf(system, 0), reborn.position));
    EXPECT_EQ(system.getPoints()[0].color.a, reborn.alpha);
}

// The test is "used up", at zero or below: a microsecond left is still life, and the point keeps
// its course.
TEST(ParticleBirth, AParticleWithAMicrosecondLeftIsNotBornAgain)
{
    ParticleSystem system = bornAt(centre, 1);
    const sf::Time lifetime = system.getParticle(0).lifetime;
    const sf::Vector2f velocity = system.getParticle(0).velocity;

    system.update(lifetime - sf::microseconds(1));

    EXPECT_EQ(system.getParticle(0).lifetime, sf::microseconds(1));
    EXPECT_NE(system.getParticle(0).velocity, velocity) << "only fallen further, not drawn anew";
    EXPECT_GT(std::hypot(positionOf(system, 0).x - centre.x, positionOf(system, 0).y - centre.y), 40.f);
}

// A system never given a spawn point bears its particles at the origin.
TEST(ParticleBirth, WithoutASpawnPointParticlesAreBornAtTheOrigin)
{
    ParticleSystem system(10);
    system.update(sf::Time::Zero);
    for (std::size_t i = 0; i < system.getParticleCount(); ++i)
        EXPECT_TRUE(sameBits(positionOf(system, i), sf::Vector2f(0.f, 0.f))) << "particle " << i;
}

TEST(ParticleBirth, AnOverdueParticleIsBornAgainWithAFreshPositiveLifetime)
{
    ParticleSystem system = bornAt(centre);
    system.update(system.getParticle(3).lifetime - sf::milliseconds(500));
    ASSERT_EQ(system.getParticle(3).lifetime, sf::milliseconds(500));

    system.update(sf::milliseconds(700));

    EXPECT_GE(system.getParticle(3).lifetime, sf::milliseconds(1000));
    EXPECT_LE(system.getParticle(3).lifetime, sf::milliseconds(3999));
}

TEST(ParticleBirth, MovingTheSpawnPointLeavesLivingParticlesOnTheirCourse)
{
    std::srand(5);
    ParticleSystem moved = bornAt(centre);
    std::srand(5);
    ParticleSystem unmoved = bornAt(centre);
    moved.setSpawnPoint(sf::Vector2f(-500.f, -500.f));

    // Shorter than any lifetime, so no particle is born in it.
    moved.update(sf::milliseconds(10));
    unmoved.update(sf::milliseconds(10));

    for (std::size_t i = 0; i < moved.getParticleCount(); ++i) {
        EXPECT_TRUE(sameBits(moved.getParticle(i), unmoved.getParticle(i))) << "particle " << i;
        EXPECT_TRUE(sameBits(moved.getPoints()[i], unmoved.getPoints()[i])) << "vertex " << i;
    }
}

// Semi-implicit: the step's velocity, already raised by gravity, is the one that moves the point.
TEST(ParticleMotion, FallsUnderConstantAccelerationWithSemiImplicitEuler)
{
    if (!randIsGlibcs())
        GTEST_SKIP() << "the expected states are worked out for glibc's rand()";
    const Expected fallen{
        35, 63, 2424, {0x1.9cf13p+5f, 0x1.3383c2p+5f}, {0x1.38e78ap+8f, 0x1.a3383cp+7f}, sf::milliseconds(2174), 184};
    std::srand(2024);
    ParticleSystem system = bornAt(centre, 1);

    system.update(sf::milliseconds(250));

    EXPECT_TRUE(sameBits(system.getParticle(0).velocity, fallen.velocity));
    EXPECT_TRUE(sameBits(positionOf(system, 0), fallen.position));
    EXPECT_EQ(system.getParticle(0).lifetime, fallen.lifetime);
    EXPECT_EQ(system.getPoints()[0].color.a, fallen.alpha);
}

TEST(ParticleMotion, ZeroElapsedChangesNoLifetimeAndMovesNothing)
{
    ParticleSystem system = bornAt(centre);
    system.update(sf::milliseconds(300));
    const ParticleSystem before = system;

    system.update(sf::Time::Zero);

    for (std::size_t i = 0; i < system.getParticleCount(); ++i) {
        EXPECT_EQ(system.getParticle(i).lifetime, before.getParticle(i).lifetime);
        EXPECT_EQ(positionOf(system, i), positionOf(before, i));
    }
}

TEST(ParticleMotion, EveryLifetimeStaysWithinItsRangeAfterAnyUpdate)
{
    ParticleSystem system(500);
    const sf::Time steps[] = {sf::Time::Zero,   sf::microseconds(1), sf::milliseconds(16),   sf::milliseconds(999),
                              sf::seconds(3.f), sf::seconds(5.f),    sf::milliseconds(4000), sf::milliseconds(33)};
    for (int round = 0; round < 20; ++round) {
        for (const sf::Time step : steps) {
            system.update(step);
            for (std::size_t i = 0; i < system.getParticleCount(); ++i) {
                const Particle& particle = system.getParticle(i);
                ASSERT_GT(particle.lifetime, sf::Time::Zero);
                ASSERT_LE(particle.lifetime, sf::milliseconds(3999));
                ASSERT_TRUE(std::isfinite(particle.velocity.x) && std::isfinite(particle.velocity.y));
            }
        }
    }
}

TEST(ParticleFade, AlphaIsTheTruncatedShareOfTheFadeTimeAndOpaqueBeyondIt)
{
    const std::pair<float, int> cases[] = {{0.f, 0},   {0.5f, 127},    {0.999f, 254},
                                           {1.f, 255}, {1.0001f, 255}, {3.999f / 3.f, 255}};
    for (const auto& [ratio, alpha] : cases)
        EXPECT_EQ(fadeAlpha(ratio), alpha) << "ratio " << ratio;
}

// The longer a particle still has to live, the more opaque it is, up to full at the fade time.
TEST(ParticleFade, EachVertexStaysWhiteAndFadesWithItsParticlesRemainingLifetime)
{
    ParticleSystem system = bornAt(centre);
    system.update(sf::milliseconds(1500));
    for (std::size_t i = 0; i < system.getParticleCount(); ++i) {
        const sf::Color colour = system.getPoints()[i].color;
        EXPECT_EQ(sf::Color(colour.r, colour.g, colour.b), sf::Color::White) << "particle " << i;
        if (system.getParticle(i).lifetime >= sf::seconds(3.f)) {
            EXPECT_EQ(colour.a, 255) << "particle " << i;
        }
        for (std::size_t j = 0; j < system.getParticleCount(); ++j) {
            if (system.getParticle(j).lifetime > system.getParticle(i).lifetime) {
                ASSERT_GE(system.getPoints()[j].color.a, colour.a) << "particles " << j << " and " << i;
            }
        }
    }
}

TEST(ParticleStorage, UpdateAllocatesNothing)
{
    ParticleSystem system(1000);
    system.setSpawnPoint(centre);
    const std::size_t before = heapAllocationCount();
    for (int frame = 0; frame < 300; ++frame)
        system.update(sf::milliseconds(frame % 7 == 0 ? 900 : 16));
    EXPECT_EQ(heapAllocationCount(), before);

    // The counter itself must see allocations, or the check above proves nothing. A direct call,
    // since newer compilers may leave out an allocation whose memory nothing reads.
    void* const probe = ::operator new(8);
    EXPECT_GT(heapAllocationCount(), before);
    ::operator delete(probe);
}

TEST(ParticleReference, UpdateMatchesThePlainLoopToTheBitOverMixedSteps)
{
    const unsigned int count = 2000;
    ParticleSystem system(count);
    ReferenceFountain reference(count);
    const sf::Time steps[] = {sf::Time::Zero,    sf::milliseconds(16),    sf::microseconds(1), sf::milliseconds(33),
                              sf::seconds(3.5f), sf::microseconds(16667), sf::milliseconds(1), sf::seconds(7.f)};

    for (unsigned int round = 0; round < 400; ++round) {
        const sf::Vector2f spawn(static_cast<float>(round % 7) * 50.f, 100.f + static_cast<float>(round % 3));
        system.setSpawnPoint(spawn);
        reference.spawnPoint = spawn;
        const sf::Time step = steps[round % std::size(steps)];

        std::srand(round);
        system.update(step);
        std::srand(round);
        reference.update(step);

        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(sameBits(system.getParticle(i), reference.particles[i]))
                << "particle " << i << " after round " << round;
            ASSERT_TRUE(sameBits(system.getPoints()[i], reference.points[i]))
                << "vertex " << i << " after round " << round;
        }
    }
}

// The fountain's constants as the page's knobs set them: each range narrowed to one value, a
// pull of 98 and a fade of one second. The draws stay three a birth, in the same order, so the
// directions are those of the default fountain after the same seed.
TEST(ParticleSettings, SetTheSpeedLifetimePullAndFadeWithoutChangingTheDraws)
{
    if (!randIsGlibcs())
        GTEST_SKIP() << "the expected states are worked out for glibc's rand()";
    particles::Settings settings;
    settings.pull = 98.f;
    settings.slowestSpeed = settings.fastestSpeed = 75;
    settings.shortestLifetimeMs = settings.longestLifetimeMs = 2000;
    settings.fadeSeconds = 1.f;

    std::srand(2024);
    ParticleSystem system(2, settings);
    system.setSpawnPoint(centre);
    system.update(sf::milliseconds(16));

    // 35 and 20 degrees, as in the default fountain's first two births, at 75 pixels a second.
    EXPECT_TRUE(sameBits(system.getParticle(0).velocity, sf::Vector2f(0x1.eb9908p+5f, 0x1.6489a4p+5f)));
    EXPECT_TRUE(sameBits(positionOf(system, 0), sf::Vector2f(0x1.2cfbb2p+8f, 0x1.916d18p+7f)));
    EXPECT_TRUE(sameBits(system.getParticle(1).velocity, sf::Vector2f(0x1.19ed0ap+6f, 0x1.b3500ap+4f)));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(system.getParticle(i).lifetime, sf::seconds(2.f));
        EXPECT_EQ(system.getParticle(i).acceleration, sf::Vector2f(0.f, 98.f));
        EXPECT_EQ(system.getPoints()[i].color.a, 255) << "opaque until its last second";
    }

    system.update(sf::milliseconds(1500));
    EXPECT_EQ(system.getPoints()[0].color.a, 127) << "half a second of a one-second fade left";
}

// Ranges given the wrong way round, lifetimes of none and a fade over no time draw one speed, live
// a millisecond and stay opaque, rather than divide by zero or fade from a negative share.
// With half of its one millisecond left, a point fading over no time is still opaque; one whose
// fade time is below zero fades over a millisecond, and is half gone.
TEST(ParticleSettings, AFadeOverNoTimeIsOpaqueToTheEndAndOneBelowZeroTakesAMillisecond)
{
    particles::Settings settings;
    settings.shortestLifetimeMs = settings.longestLifetimeMs = 1;
    for (const auto& [fadeSeconds, alpha] : {std::pair(0.f, 255), std::pair(-1.f, 127)}) {
        settings.fadeSeconds = fadeSeconds;
        ParticleSystem system = ParticleSystem(1, settings);
        system.update(sf::Time::Zero);
        system.update(sf::microseconds(500));
        EXPECT_EQ(system.getPoints()[0].color.a, alpha) << "a fade over " << fadeSeconds << " s";
    }
}

TEST(ParticleSettings, EmptyOrReversedRangesDrawOneValue)
{
    particles::Settings settings;
    settings.slowestSpeed = 80;
    settings.fastestSpeed = 60;
    settings.shortestLifetimeMs = 0;
    settings.longestLifetimeMs = -5;
    for (const float fadeSeconds : {0.f, -1.f}) {
        settings.fadeSeconds = fadeSeconds;
        ParticleSystem system(3, settings);

        for (int frame = 0; frame < 2; ++frame)
            system.update(sf::milliseconds(16));

        for (std::size_t i = 0; i < system.getParticleCount(); ++i) {
            const sf::Vector2f velocity = system.getParticle(i).velocity - system.getParticle(i).acceleration * 0.016f;
            EXPECT_NEAR(std::hypot(velocity.x, velocity.y), 80.f, 0.001f);
            EXPECT_EQ(system.getParticle(i).lifetime, sf::milliseconds(1));
            EXPECT_EQ(system.getPoints()[i].color.a, 255) << "a fade over " << fadeSeconds << " s";
        }
    }
}
