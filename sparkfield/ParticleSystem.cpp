#include "ParticleSystem.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace particles {

namespace {

// Seconds from microseconds, worked out as sf::Time::asSeconds() does.
float secondsOf(std::int64_t microseconds)
{
    return static_cast<float>(microseconds) / 1000000.f;
}

// Settings whose ranges are reversed draw a range of one value, lifetimes are at least a
// millisecond and a fade time below zero (or not a number) is a millisecond: rand() % 0 would be
// undefined, and a point born dead, or a fade over less than no time, would give an alpha from a
// negative ratio. A fade over no time keeps a point opaque to its end.
Settings drawable(Settings settings)
{
    if (!(settings.fadeSeconds >= 0.f))
        settings.fadeSeconds = 0.001f;
    settings.fastestSpeed = std::max(settings.fastestSpeed, settings.slowestSpeed);
    settings.shortestLifetimeMs = std::max(settings.shortestLifetimeMs, 1);
    settings.longestLifetimeMs = std::max(settings.longestLifetimeMs, settings.shortestLifetimeMs);
    return settings;
}

} // namespace

std::uint8_t fadeAlpha(float ratio)
{
    // Converting a float above 255 to a byte is undefined, so clamp first.
    return static_cast<std::uint8_t>(std::min(ratio * 255.f, 255.f));
}

ParticleSystem::ParticleSystem(unsigned int count, const Settings& chosen)
    : settings(drawable(chosen))
    , states(count)
    , points(sf::PrimitiveType::Points, count)
    , maxLifetime(sf::seconds(settings.fadeSeconds))
    , spawnPoint(0.f, 0.f)
{
}

Particle ParticleSystem::getParticle(std::size_t index) const
{
    const State& state = states[index];
    return Particle{state.velocity, sf::microseconds(state.lifetimeMicroseconds), state.acceleration};
}

void ParticleSystem::setSpawnPoint(sf::Vector2f position)
{
    spawnPoint = position;
}

void ParticleSystem::bringToLife(State& particle, sf::Vertex& vertex) const
{
    const float angle = static_cast<float>(std::rand() % 360) * 3.14f / 180.f;
    const int speeds = settings.fastestSpeed - settings.slowestSpeed + 1;
    const float speed = static_cast<float>(std::rand() % speeds + settings.slowestSpeed);
    particle.velocity = sf::Vector2f(static_cast<float>(std::cos(static_cast<double>(angle))) * speed,
                                     static_cast<float>(std::sin(static_cast<double>(angle))) * speed);
    const int lifetimes = settings.longestLifetimeMs - settings.shortestLifetimeMs + 1;
    particle.lifetimeMicroseconds =
        static_cast<std::int64_t>(std::rand() % lifetimes + settings.shortestLifetimeMs) * 1000;
    vertex.position = spawnPoint;
}

void ParticleSystem::update(sf::Time elapsed)
{
    if (states.empty())
        return;

    // Hoisted out of the loop: SFML's time and vertex-array operations are calls into its
    // shared library, several per particle if made inside.
    const std::int64_t elapsedMicroseconds = elapsed.asMicroseconds();
    const float dt = elapsed.asSeconds();
    const float fadeSeconds = maxLifetime.asSeconds();
    const sf::Vector2f pull(0.f, settings.pull);
    sf::Vertex* const vertices = &points[0];
    const std::size_t count = states.size();

    for (std::size_t i = 0; i < count; ++i) {
        State& particle = states[i];
        sf::Vertex& vertex = vertices[i];

        particle.lifetimeMicroseconds -= elapsedMicroseconds;
        if (particle.lifetimeMicroseconds <= 0)
            bringToLife(particle, vertex);

        particle.acceleration = pull;
        particle.velocity += particle.acceleration * dt;
        vertex.position += particle.velocity * dt;
        vertex.color.a = fadeAlpha(secondsOf(particle.lifetimeMicroseconds) / fadeSeconds);
    }
}

void ParticleSystem::draw(sf::RenderTarget& target, sf::RenderStates renderStates) const
{
    renderStates.transform *= getTransform();
    renderStates.texture = nullptr;
    target.draw(points, renderStates);
}

} // namespace particles
