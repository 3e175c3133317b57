/*
 * Works out the agent's step from the direction between two corners: stepAngles gives theta and
 * phi, agentStep hands phi to cos and sin, and radiansStep hands theta itself. stepAgent then
 * reports that step and moves the corner, re-centring it if it leaves the window.
 */
#include "AgentStep.hpp"

#include "WindowGeometry.hpp"

#include <cmath>
#include <ostream>

namespace chase {

namespace {

const double pi = 4.0 * std::atan(1.0);

bool outside(float coordinate, unsigned int extent)
{
    return coordinate > static_cast<float>(extent) || coordinate < 0.f;
}

} // namespace

StepAngles stepAngles(sf::Vector2f player, sf::Vector2f agent, const Rule& rule)
{
    const float dx = agent.x - player.x;
    const float dy = agent.y - player.y;
    // Equal corners give atan2(0, 0) = 0, so the step is (stepLength, 0), printed as "2 0".
    const float theta = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    // With the default 180, theta 0.566729 becomes phi 32.4712.
    const float phi = static_cast<float>(static_cast<double>(theta * rule.degreesInHalfTurn) / pi);
    return StepAngles{theta, phi};
}

sf::Vector2f agentStep(sf::Vector2f player, sf::Vector2f agent, const Rule& rule)
{
    const float phi = stepAngles(player, agent, rule).phi;
    return sf::Vector2f(rule.stepLength * static_cast<float>(std::cos(static_cast<double>(phi))),
                        rule.stepLength * static_cast<float>(std::sin(static_cast<double>(phi))));
}

sf::Vector2f radiansStep(sf::Vector2f player, sf::Vector2f agent, float stepLength)
{
    const sf::Vector2f offset = agent - player;
    const double theta = std::atan2(static_cast<double>(offset.y), static_cast<double>(offset.x));
    return sf::Vector2f(stepLength * static_cast<float>(std::cos(theta)),
                        stepLength * static_cast<float>(std::sin(theta)));
}

sf::Vector2f keptInWindow(sf::Vector2u windowSize, sf::Vector2f corner)
{
    // The x test runs first; after re-centring, the centre's y is inside, so the y test changes
    // nothing.
    if (outside(corner.x, windowSize.x))
        corner = windowing::windowCentre(windowSize);
    if (outside(corner.y, windowSize.y))
        corner = windowing::windowCentre(windowSize);
    return corner;
}

sf::Vector2f stepAgent(sf::Vector2u windowSize, sf::Vector2f player, sf::Vector2f agent, std::ostream& report,
                       const Rule& rule)
{
    const sf::Vector2f step = agentStep(player, agent, rule);
    // The step is reported before re-centring, so the line shows it even when the agent jumps to
    // the centre.
    report << step.x << ' ' << step.y << '\n' << std::flush;
    return keptInWindow(windowSize, agent + step);
}

} // namespace chase
