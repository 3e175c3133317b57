// What the page's fountain calls: sparkfield's particles, run by the particle library, the
// program's own code, with its constants (particles::Settings) and rand()'s seed as the page's
// knobs. JavaScript draws the points these report, passes on the time, the spawn point and the
// knobs, and shows the readouts worked out here: the fountain's clock, its frames, and how many
// points are still in their first life.

#include "PageRandom.hpp"
#include "ParticleSystem.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const sf::Vector2f centre(300.f, 200.f);             // sparkfield's window centre
const sf::Time fixedFrame = sf::microseconds(16667); // a frame at 60 a second, as the figures take it

// A fountain as the page runs it, with what the readouts count: its updates, the time they moved
// it by, and which particles have been born again since their first birth.
struct Run {
    particles::ParticleSystem system;
    std::int64_t frames = 0;
    std::int64_t microseconds = 0;
    std::vector<std::int64_t> remaining; // each particle's lifetime after the last update
    std::vector<std::uint8_t> reborn;
    int firstLives = 0;

    Run(unsigned int count, const particles::Settings& settings)
        : system(count, settings)
        , remaining(count, 0)
        , reborn(count, 0)
        , firstLives(static_cast<int>(count))
    {
    }

    // One update, and the count of first lives after it. Every particle is born in the first
    // update; after that, one is born again exactly when its remaining lifetime is not the last
    // one less the step (a rebirth gives a fresh lifetime; counting down gives the difference).
    // For 1/60 s frames this is the figures' rule, "its remaining lifetime grows", which misses
    // nothing there, as no lifetime is shorter than a frame.
    void update(sf::Time step, sf::Vector2f spawnPoint)
    {
        system.setSpawnPoint(spawnPoint);
        system.update(step);
        const std::int64_t stepMicroseconds = step.asMicroseconds();
        const bool firstUpdate = frames == 0;
        // Once every particle has been born again there is nothing left to count.
        for (std::size_t i = 0; firstLives > 0 && i < remaining.size(); ++i) {
            if (reborn[i])
                continue;
            const std::int64_t now = system.getParticle(i).lifetime.asMicroseconds();
            if (!firstUpdate && now != remaining[i] - stepMicroseconds) {
                reborn[i] = 1;
                --firstLives;
            }
            remaining[i] = now;
        }
        ++frames;
        microseconds += stepMicroseconds;
    }
};

particles::Settings settings; // the program's values until a knob moves
unsigned int seed = 1;        // rand()'s: 1 is glibc's sequence unseeded
unsigned int count = 1000;
sf::Vector2f spawnPoint = centre; // until a click or a key moves it
Run fountain(count, settings);
std::vector<float> numbers; // what a call hands JavaScript in bulk
std::vector<std::uint8_t> alphas;

} // namespace

extern "C" {

// The knobs, for the next restart: the pull in pixels a second squared, the speeds in whole
// pixels a second, the lifetimes in whole milliseconds (both ends drawn), the fade in seconds.
EMSCRIPTEN_KEEPALIVE void sparkfieldSettings(double pull, int slowest, int fastest, int shortestMs, int longestMs,
                                             double fadeSeconds)
{
    settings = particles::Settings{static_cast<float>(pull),       slowest, fastest, shortestMs, longestMs,
                                   static_cast<float>(fadeSeconds)};
}

// rand()'s seed for the next restart, 0 to 4294967295 (a double carries it whole from JavaScript).
EMSCRIPTEN_KEEPALIVE void sparkfieldSeed(double chosen)
{
    seed = static_cast<unsigned int>(chosen);
}

// A new fountain of `chosen` particles with the knobs as set: srand(seed), then the system
// built, its particles all born in its first update.
EMSCRIPTEN_KEEPALIVE void sparkfieldRestart(int chosen)
{
    count = static_cast<unsigned int>(std::max(chosen, 0));
    std::srand(seed);
    fountain = Run(count, settings);
}

// Where particles born from now on start.
EMSCRIPTEN_KEEPALIVE void sparkfieldPlaceSpawnPoint(float x, float y)
{
    spawnPoint = sf::Vector2f(x, y);
}

EMSCRIPTEN_KEEPALIVE float sparkfieldSpawnPoint(int which)
{
    return which == 0 ? spawnPoint.x : spawnPoint.y;
}

// One frame of sparkfield: the spawn point set, then the particles advanced by the frame's time.
EMSCRIPTEN_KEEPALIVE void sparkfieldFrame(double elapsedMicroseconds)
{
    fountain.update(sf::microseconds(static_cast<std::int64_t>(elapsedMicroseconds)), spawnPoint);
}

// One frame of exactly 1/60 s as the docs' figures take it: sf::microseconds(16667).
EMSCRIPTEN_KEEPALIVE void sparkfieldFixedFrame()
{
    fountain.update(fixedFrame, spawnPoint);
}

// The readouts: 0 the updates so far, 1 the time they moved the fountain by in seconds, 2 the
// particles still in their first life, 3 the particles.
EMSCRIPTEN_KEEPALIVE double sparkfieldReadout(int which)
{
    switch (which) {
    case 0:
        return static_cast<double>(fountain.frames);
    case 1:
        return static_cast<double>(fountain.microseconds) / 1e6;
    case 2:
        return fountain.firstLives;
    default:
        return static_cast<double>(fountain.system.getParticleCount());
    }
}

// The points as the particle system would draw them: x, y a point in sparkfieldPositions(),
// alpha in sparkfieldAlphas(). Returns the number of points.
EMSCRIPTEN_KEEPALIVE int sparkfieldPoints()
{
    const sf::VertexArray& points = fountain.system.getPoints();
    const std::size_t pointCount = points.getVertexCount();
    numbers.resize(pointCount * 2);
    alphas.resize(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
        numbers[2 * i] = points[i].position.x;
        numbers[2 * i + 1] = points[i].position.y;
        alphas[i] = points[i].color.a;
    }
    return static_cast<int>(pointCount);
}

EMSCRIPTEN_KEEPALIVE const float* sparkfieldPositions()
{
    return numbers.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* sparkfieldAlphas()
{
    return alphas.data();
}

// The ring of first lives over `frames` frames of 1/60 s, in a fountain of its own of `size`
// particles with the knobs and the seed as set, its spawn point at the centre: after each frame,
// the nearest and farthest first-life particle from the spawn point in pixels and how many there
// are, three numbers a frame in sparkfieldPositions() (a frame with none gives -1 for both
// distances). Returns the frames.
// rand() is set aside meanwhile, so that the live fountain's sequence goes on as it was.
EMSCRIPTEN_KEEPALIVE int sparkfieldRing(int frames, int size)
{
    const RandomSetAside aside;
    std::srand(seed);
    Run run(static_cast<unsigned int>(std::max(size, 0)), settings);
    numbers.assign(static_cast<std::size_t>(std::max(frames, 0)) * 3, 0.f);
    for (int frame = 0; frame < frames; ++frame) {
        run.update(fixedFrame, centre);
        float nearest = -1.f;
        float farthest = -1.f;
        const sf::VertexArray& points = run.system.getPoints();
        for (std::size_t i = 0; i < run.reborn.size(); ++i) {
            if (run.reborn[i])
                continue;
            const sf::Vector2f offset = points[i].position - centre;
            const float distance = std::hypot(offset.x, offset.y);
            nearest = nearest < 0.f ? distance : std::min(nearest, distance);
            farthest = std::max(farthest, distance);
        }
        const std::size_t at = static_cast<std::size_t>(frame) * 3;
        numbers[at] = nearest;
        numbers[at + 1] = farthest;
        numbers[at + 2] = static_cast<float>(run.firstLives);
    }
    return frames;
}

} // extern "C"

// The particle-lives figure: the first particles of a fountain of its own, from birth to
// rebirth in frames of 1/60 s, with constants and a seed of their own. Nothing here is the live
// fountain's: its system, settings, seed and numbers all stay as they are.

namespace {

const unsigned int livesFountainSize = 1000; // sparkfield's: the figure follows the first few of its points
const std::size_t livesRowSize = 7;

// What the last sparkfieldLives() worked out: a row a followed particle and frame of its first
// life (particle, frame, x, y, alpha, remaining seconds, seconds since birth), and each one's
// lifetime in whole milliseconds.
std::vector<float> livesRows;
std::vector<int> livesLifetimesMs;

// Frames enough for a particle of the longest lifetime, born in the first, to be born again.
int framesForLongestLife(const particles::Settings& drawn)
{
    const std::int64_t longest = static_cast<std::int64_t>(drawn.longestLifetimeMs) * 1000;
    return static_cast<int>(longest / fixedFrame.asMicroseconds()) + 2;
}

void addLivesRow(std::size_t particle, int frame, const sf::Vertex& point, sf::Time remaining, std::int64_t bornWith)
{
    const std::int64_t lived = bornWith - remaining.asMicroseconds();
    const float row[livesRowSize] = {static_cast<float>(particle),
                                     static_cast<float>(frame),
                                     point.position.x,
                                     point.position.y,
                                     static_cast<float>(point.color.a),
                                     remaining.asSeconds(),
                                     static_cast<float>(static_cast<double>(lived) / 1e6)};
    livesRows.insert(livesRows.end(), row, row + livesRowSize);
}

} // namespace

extern "C" {

// Particles 0 to `followed` - 1 of a fountain of 1000, sparkfield's, through their first life:
// srand(seed), the system built with these constants (as sparkfieldSettings() takes them) and its
// spawn point at the centre, then frames of 1/60 s until each followed particle is born again.
// The rows go to sparkfieldLivesRows(), the lifetimes to sparkfieldLivesLifetimeMs(). Returns the
// rows.
// rand() is set aside meanwhile, so that the live fountain's sequence goes on as it was.
EMSCRIPTEN_KEEPALIVE int sparkfieldLives(int followed, double chosenSeed, double pull, int slowest, int fastest,
                                         int shortestMs, int longestMs, double fadeSeconds)
{
    particles::Settings chosen;
    chosen.pull = static_cast<float>(pull);
    chosen.slowestSpeed = slowest;
    chosen.fastestSpeed = fastest;
    chosen.shortestLifetimeMs = shortestMs;
    chosen.longestLifetimeMs = longestMs;
    chosen.fadeSeconds = static_cast<float>(fadeSeconds);
    const RandomSetAside aside;
    std::srand(static_cast<unsigned int>(chosenSeed));
    particles::ParticleSystem system(livesFountainSize, chosen);
    system.setSpawnPoint(centre);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(followed, 0)), system.getParticleCount());
    const std::int64_t step = fixedFrame.asMicroseconds();
    std::vector<std::int64_t> remaining(count, 0);
    std::vector<std::int64_t> bornWith(count, 0);
    std::vector<std::uint8_t> reborn(count, 0);
    std::size_t living = count;
    livesRows.clear();
    const int frames = framesForLongestLife(system.getSettings());
    for (int frame = 1; frame <= frames && living > 0; ++frame) {
        system.update(fixedFrame);
        for (std::size_t i = 0; i < count; ++i) {
            if (reborn[i])
                continue;
            const sf::Time now = system.getParticle(i).lifetime;
            // As the live fountain counts first lives: a rebirth gives a fresh lifetime, a frame of
            // counting down the last one less the step.
            if (frame > 1 && now.asMicroseconds() != remaining[i] - step) {
                reborn[i] = 1;
                --living;
                continue;
            }
            if (frame == 1)
                bornWith[i] = now.asMicroseconds();
            remaining[i] = now.asMicroseconds();
            addLivesRow(i, frame, system.getPoints()[i], now, bornWith[i]);
        }
    }
    livesLifetimesMs.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        livesLifetimesMs[i] = static_cast<int>(bornWith[i] / 1000);
    return static_cast<int>(livesRows.size() / livesRowSize);
}

EMSCRIPTEN_KEEPALIVE const float* sparkfieldLivesRows()
{
    return livesRows.data();
}

// A followed particle's lifetime, as it was drawn at its birth, in whole milliseconds.
EMSCRIPTEN_KEEPALIVE int sparkfieldLivesLifetimeMs(int particle)
{
    return livesLifetimesMs.at(static_cast<std::size_t>(particle));
}

} // extern "C"
