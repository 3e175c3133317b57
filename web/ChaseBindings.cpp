// What the page's chase calls: boxpair's rule, run by the chase library, the program's own code.
// JavaScript draws what these report and passes on the user's input; every rule, and every line
// boxpair prints, comes from here. The rule's two constants (chase::Rule) are the page's knobs,
// and every call below takes them.

#include "AgentStep.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double pi = 4.0 * std::atan(1.0);

// boxpair's window, its squares' size and starting corners.
const sf::Vector2u chaseWindow(800, 600);
const float squareSize = 50.f;
const sf::Vector2f playerStart(120.f, 60.f);
const sf::Vector2f agentStart(340.f, 200.f);

// Where the chase starts from, and by which rule: what a restart returns to.
struct Start {
    chase::Rule rule{};
    sf::Vector2f player = playerStart;
    sf::Vector2f agent = agentStart;
};

struct Chase {
    sf::Vector2f player;
    sf::Vector2f agent;
    sf::Vector2f radiansAgent;          // the second agent, moved by the angle used as radians
    chase::StepAngles angles{0.f, 0.f}; // of the last step
    sf::Vector2f step;                  // the last step
    std::string line;                   // the last line, as boxpair prints it
};

Start start;
Chase chaseNow{start.player, start.agent, start.agent, {0.f, 0.f}, {}, {}};
std::vector<float> numbers; // what a call hands JavaScript in bulk

// rule.degreesInHalfTurn / pi - 1: the step's direction turns this much faster than the agent goes
// round the player, relative to the direction at the player.
double turnExcess(const chase::Rule& rule)
{
    return static_cast<double>(rule.degreesInHalfTurn) / pi - 1.0;
}

// The rays theta = n pi / (D/pi - 1) with |theta| <= pi, for every n from -N to N: on odd n the step
// points straight at the player, on even n straight away. Returns N (0 when there is no ray but
// theta = 0).
int largestRay(const chase::Rule& rule)
{
    const double excess = std::abs(turnExcess(rule));
    return static_cast<int>(std::floor(excess + 1e-9)); // |n pi / excess| <= pi
}

double rayAngle(const chase::Rule& rule, int n)
{
    return n * pi / turnExcess(rule);
}

// The angle between two directions, the shorter way round.
double angleBetween(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 2.0 * pi);
    return std::min(d, 2.0 * pi - d);
}

sf::Vector2f clampedCorner(float x, float y)
{
    return sf::Vector2f(std::clamp(x, 0.f, static_cast<float>(chaseWindow.x) - squareSize),
                        std::clamp(y, 0.f, static_cast<float>(chaseWindow.y) - squareSize));
}

bool overlap(sf::Vector2f a, sf::Vector2f b)
{
    return std::abs(a.x - b.x) < squareSize && std::abs(a.y - b.y) < squareSize;
}

} // namespace

extern "C" {

// Back to the start: the player's and the agent's corners and the rule the start names.
EMSCRIPTEN_KEEPALIVE void boxpairRestart()
{
    chaseNow = Chase{start.player, start.agent, start.agent, {0.f, 0.f}, {}, {}};
}

// The rule's constants: degrees in a half-turn (boxpair's 180) and the step's length in pixels
// (2). Restarts the chase.
EMSCRIPTEN_KEEPALIVE void boxpairSetRule(float degreesInHalfTurn, float stepLength)
{
    start.rule = chase::Rule{degreesInHalfTurn, stepLength};
    boxpairRestart();
}

// Where the chase starts: the player's corner and the agent's. Restarts the chase.
EMSCRIPTEN_KEEPALIVE void boxpairSetStart(float playerX, float playerY, float agentX, float agentY)
{
    start.player = sf::Vector2f(playerX, playerY);
    start.agent = sf::Vector2f(agentX, agentY);
    boxpairRestart();
}

// A drag of the red square: the agent's start, kept whole on the picture; the player stays where
// it stands, and the chase restarts from there.
EMSCRIPTEN_KEEPALIVE void boxpairPlaceAgentStart(float x, float y)
{
    const sf::Vector2f agent = clampedCorner(x, y);
    boxpairSetStart(chaseNow.player.x, chaseNow.player.y, agent.x, agent.y);
}

// One arrow key held for a frame: the player's square moves by (dx, dy), as boxpair moves it.
EMSCRIPTEN_KEEPALIVE void boxpairMovePlayer(float dx, float dy)
{
    chaseNow.player += sf::Vector2f(dx, dy);
}

// A drag puts the player's corner here, the square kept whole on the picture; a restart then
// starts the player here too.
EMSCRIPTEN_KEEPALIVE void boxpairPlacePlayer(float x, float y)
{
    chaseNow.player = clampedCorner(x, y);
    start.player = chaseNow.player;
}

// One frame of the chase, after the keys have moved the player: the agent's step, printed into
// the line returned (without its end of line) and taken; the second agent, if shown, steps by
// the angle used as radians.
EMSCRIPTEN_KEEPALIVE const char* boxpairFrame(int withRadiansAgent)
{
    Chase& now = chaseNow;
    now.angles = chase::stepAngles(now.player, now.agent, start.rule);
    now.step = chase::agentStep(now.player, now.agent, start.rule);
    std::ostringstream report;
    now.agent = chase::stepAgent(chaseWindow, now.player, now.agent, report, start.rule);
    now.line = report.str();
    now.line.pop_back();
    if (withRadiansAgent != 0)
        now.radiansAgent = chase::keptInWindow(
            chaseWindow, now.radiansAgent + chase::radiansStep(now.player, now.radiansAgent, start.rule.stepLength));
    return now.line.c_str();
}

// The state, one number a call:
//   0, 1 the player's corner; 2, 3 the agent's; 4, 5 the second agent's;
//   6, 7 the last step; 8, 9 its theta and phi;
//   10 the distance between the player's and the agent's corners;
//   11 n of the ray theta = n pi / (D/pi - 1), toward the player (n odd), nearest the last step's
//      theta (NaN if there is none); 12 that ray's theta; 13 the last step's theta less the ray's;
//   14 degrees in a half-turn; 15 the step's length;
//   16, 17 the player's start; 18, 19 the agent's start;
//   20 how many rays point toward the player, 21 how many away;
//   22 1 if the squares overlap, else 0.
EMSCRIPTEN_KEEPALIVE float boxpairState(int which)
{
    const Chase& now = chaseNow;
    const chase::Rule& rule = start.rule;
    const int largest = largestRay(rule);
    float nearest = std::numeric_limits<float>::quiet_NaN();
    float nearestTheta = nearest;
    float off = nearest;
    double best = std::numeric_limits<double>::infinity();
    for (int n = -largest; n <= largest; ++n) {
        if (n % 2 == 0)
            continue;
        const double gap = angleBetween(now.angles.theta, rayAngle(rule, n));
        if (gap < best) {
            best = gap;
            nearest = static_cast<float>(n);
            nearestTheta = static_cast<float>(rayAngle(rule, n));
            off = static_cast<float>(now.angles.theta - rayAngle(rule, n));
        }
    }
    const float towardRays = static_cast<float>(2 * ((largest + 1) / 2));
    const float awayRays = static_cast<float>(2 * (largest / 2) + 1);
    const sf::Vector2f apart = now.agent - now.player;
    const float state[] = {now.player.x,
                           now.player.y,
                           now.agent.x,
                           now.agent.y,
                           now.radiansAgent.x,
                           now.radiansAgent.y,
                           now.step.x,
                           now.step.y,
                           now.angles.theta,
                           now.angles.phi,
                           std::hypot(apart.x, apart.y),
                           nearest,
                           nearestTheta,
                           off,
                           rule.degreesInHalfTurn,
                           rule.stepLength,
                           start.player.x,
                           start.player.y,
                           start.agent.x,
                           start.agent.y,
                           towardRays,
                           awayRays,
                           overlap(now.player, now.agent) ? 1.f : 0.f};
    const int count = static_cast<int>(sizeof state / sizeof state[0]);
    return which >= 0 && which < count ? state[which] : 0.f;
}

// The field of steps around the player as it stands, every `spacing` pixels over the window:
// x, y, step x, step y for each point, in boxpairNumbers(). Returns the number of points.
EMSCRIPTEN_KEEPALIVE int boxpairStepField(float spacing)
{
    numbers.clear();
    for (float y = spacing / 2.f; y < static_cast<float>(chaseWindow.y); y += spacing) {
        for (float x = spacing / 2.f; x < static_cast<float>(chaseWindow.x); x += spacing) {
            const sf::Vector2f step = chase::agentStep(chaseNow.player, sf::Vector2f(x, y), start.rule);
            numbers.insert(numbers.end(), {x, y, step.x, step.y});
        }
    }
    return static_cast<int>(numbers.size() / 4);
}

// The rays from the player on which the step points straight at it (`away` 0: theta =
// n pi / (D/pi - 1), n odd) or straight away (`away` 1: n even), |theta| <= pi: n and theta for
// each, in boxpairNumbers(). Returns how many.
EMSCRIPTEN_KEEPALIVE int boxpairRays(int away)
{
    numbers.clear();
    const int largest = largestRay(start.rule);
    for (int n = -largest; n <= largest; ++n) {
        if ((n % 2 == 0) == (away != 0))
            numbers.insert(numbers.end(),
                           {static_cast<float>(n), n == 0 ? 0.f : static_cast<float>(rayAngle(start.rule, n))});
    }
    return static_cast<int>(numbers.size() / 2);
}

// Many chases at once, by the rule (degreesInHalfTurn, stepLength) with the player still at
// (playerX, playerY): from every start every `spacing` pixels over the window (the corners
// spacing/2, 3 spacing/2, ...), the frame in which the squares first overlap (0 if they do at the
// start), or -1 if not within `frames` frames; row by row in boxpairNumbers(). Returns how many
// starts.
EMSCRIPTEN_KEEPALIVE int boxpairOverlapMap(float degreesInHalfTurn, float stepLength, float playerX, float playerY,
                                           float spacing, int frames)
{
    numbers.clear();
    const chase::Rule rule{degreesInHalfTurn, stepLength};
    const sf::Vector2f player(playerX, playerY);
    for (float y = spacing / 2.f; y < static_cast<float>(chaseWindow.y); y += spacing) {
        for (float x = spacing / 2.f; x < static_cast<float>(chaseWindow.x); x += spacing) {
            sf::Vector2f agent(x, y);
            int met = overlap(player, agent) ? 0 : -1;
            for (int frame = 1; frame <= frames && met < 0; ++frame) {
                agent = chase::keptInWindow(chaseWindow, agent + chase::agentStep(player, agent, rule));
                if (overlap(player, agent))
                    met = frame;
            }
            numbers.push_back(static_cast<float>(met));
        }
    }
    return static_cast<int>(numbers.size());
}

EMSCRIPTEN_KEEPALIVE const float* boxpairNumbers()
{
    return numbers.data();
}

} // extern "C"
