// What the page's fountain calls: sparkfield's particles, run by the particle library, the
// program's own code. JavaScript draws the points these report and passes on the time and the
// spawn point.

#include "ParticleSystem.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

namespace {

particles::ParticleSystem fountain(1000);
sf::Vector2f spawnPoint(300.f, 200.f); // sparkfield's window centre, until a click moves it
std::vector<float> numbers;            // what a call hands JavaScript in bulk
std::vector<std::uint8_t> alphas;

} // namespace

extern "C" {

// A new fountain of `count` particles, all born in its first update.
EMSCRIPTEN_KEEPALIVE void sparkfieldRestart(int count)
{
    fountain = particles::ParticleSystem(static_cast<unsigned int>(count));
}

// Where particles born from now on start.
EMSCRIPTEN_KEEPALIVE void sparkfieldPlaceSpawnPoint(float x, float y)
{
    spawnPoint = sf::Vector2f(x, y);
}

// One frame of sparkfield: the spawn point set, then the particles advanced by the frame's time.
EMSCRIPTEN_KEEPALIVE void sparkfieldFrame(double elapsedMicroseconds)
{
    fountain.setSpawnPoint(spawnPoint);
    fountain.update(sf::microseconds(static_cast<std::int64_t>(elapsedMicroseconds)));
}

// The points as the particle system would draw them: x, y a point in sparkfieldPositions(),
// alpha in sparkfieldAlphas(). Returns the number of points.
EMSCRIPTEN_KEEPALIVE int sparkfieldPoints()
{
    const sf::VertexArray& points = fountain.getPoints();
    const std::size_t count = points.getVertexCount();
    numbers.resize(count * 2);
    alphas.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        numbers[2 * i] = points[i].position.x;
        numbers[2 * i + 1] = points[i].position.y;
        alphas[i] = points[i].color.a;
    }
    return static_cast<int>(count);
}

EMSCRIPTEN_KEEPALIVE const float* sparkfieldPositions()
{
    return numbers.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* sparkfieldAlphas()
{
    return alphas.data();
}

} // extern "C"
