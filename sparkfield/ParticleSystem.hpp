#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sf {
class RenderTarget;
}

namespace particles {

// One point of the fountain as the system shows it; its vertex is at the same index in
// ParticleSystem::getPoints().
struct Particle {
    sf::Vector2f velocity;     // pixels per second
    sf::Time lifetime;         // remaining
    sf::Vector2f acceleration; // pixels per second squared
};

// The fountain's constants. The defaults are sparkfield's; with them the system draws, moves and
// fades every point as sparkfield shows it.
struct Settings {
    float pull = 9.28f;    // downward acceleration, pixels per second squared
    int slowestSpeed = 50; // pixels per second: whole numbers from slowest to fastest
    int fastestSpeed = 99;
    int shortestLifetimeMs = 1000; // milliseconds, from shortest to longest
    int longestLifetimeMs = 3999;
    float fadeSeconds = 3.f; // a point fades out over the last this-many seconds of its life
};

// A fixed number of point particles that are born at a spawn point, fall, fade out and are
// born again. All storage is sized at construction, so update() and draw() never allocate.
class ParticleSystem : public sf::Drawable, public sf::Transformable {
public:
    explicit ParticleSystem(unsigned int count, const Settings& chosen = Settings{});

    // Only particles born from now on start here; living ones keep their course.
    void setSpawnPoint(sf::Vector2f position);

    void update(sf::Time elapsed);

    std::size_t getParticleCount() const { return states.size(); }
    const Settings& getSettings() const { return settings; }
    Particle getParticle(std::size_t index) const;
    const sf::VertexArray& getPoints() const { return points; }

private:
    // A particle as update() keeps it: its lifetime in whole microseconds, the precision of
    // sf::Time, so that counting it down is integer arithmetic with no call into the library.
    struct State {
        sf::Vector2f velocity;
        std::int64_t lifetimeMicroseconds = 0;
        sf::Vector2f acceleration;
    };

    // Draws the new particle's direction, speed and lifetime from rand(), in that order, and
    // puts its vertex at the spawn point.
    void bringToLife(State& particle, sf::Vertex& vertex) const;

    void draw(sf::RenderTarget& target, sf::RenderStates renderStates) const override;

    Settings settings;
    std::vector<State> states;
    sf::VertexArray points;
    sf::Time maxLifetime;
    sf::Vector2f spawnPoint;
};

// The alpha byte of a particle whose remaining lifetime is `ratio` of the full fade time.
// Fresh particles may live longer than the fade time; they stay opaque until they are inside it.
std::uint8_t fadeAlpha(float ratio);

} // namespace particles
