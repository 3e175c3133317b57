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
#include <utility>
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

// A chase's corners frame by frame, path[n] after n steps, and the frames in which the agent left the
// window and was put back at its centre.
struct Run {
    std::vector<sf::Vector2f> path;
    std::vector<int> recentred;
};

// `frames` steps from `agent`, each `step` and then kept in the window, as boxpair takes them.
template <typename Step> Run runFrom(sf::Vector2f agent, int frames, Step step)
{
    Run run{{agent}, {}};
    for (int frame = 1; frame <= frames; ++frame) {
        const sf::Vector2f moved = agent + step(agent);
        agent = chase::keptInWindow(chaseWindow, moved);
        if (agent != moved)
            run.recentred.push_back(frame);
        run.path.push_back(agent);
    }
    return run;
}

Run boxpairRun(const chase::Rule& rule, sf::Vector2f player, sf::Vector2f agent, int frames)
{
    return runFrom(agent, frames, [&](sf::Vector2f at) { return chase::agentStep(player, at, rule); });
}

Run radiansRun(float stepLength, sf::Vector2f player, sf::Vector2f agent, int frames)
{
    return runFrom(agent, frames, [&](sf::Vector2f at) { return chase::radiansStep(player, at, stepLength); });
}

// The two chases of the radians figure: boxpair's rule and the angle used as radians, from one start.
struct RadiansFigure {
    Run boxpair;
    Run radians;
};
RadiansFigure radiansFigure;
std::vector<float> radiansPath; // per frame: boxpair's x, y, then the radians agent's x, y

// The events of a chase against a still player that the distance figure marks, as the docs' figure
// works them out: frame numbers, -1 for what does not happen.
struct DistanceEvents {
    int firstOverlap = -1;
    int held = -1;   // the frame it comes inside the lock distance D/pi - 1 from further out
    int locked = -1; // the frame from which it runs in on a ray toward the player
    double ray = 0.0;
    int leavesRay = -1;
    int within40 = -1;
    int jitterFrom = -1;
    bool overlapOnRay = false; // at the first overlap, within a thousandth of a radian of that ray
};

std::vector<double> bearings(const Run& run, sf::Vector2f player)
{
    std::vector<double> theta;
    for (const sf::Vector2f corner : run.path)
        theta.push_back(std::atan2(static_cast<double>(corner.y - player.y), static_cast<double>(corner.x - player.x)));
    return theta;
}

std::vector<double> distances(const Run& run, sf::Vector2f player)
{
    std::vector<double> apart;
    for (const sf::Vector2f corner : run.path)
        apart.push_back(std::hypot(static_cast<double>(corner.x - player.x), static_cast<double>(corner.y - player.y)));
    return apart;
}

// The ray toward the player nearest theta, not wrapped round; theta itself if there is none.
double nearestTowardRay(const chase::Rule& rule, double theta)
{
    const int largest = largestRay(rule);
    double nearest = theta;
    double best = std::numeric_limits<double>::infinity();
    for (int n = -largest; n <= largest; ++n) {
        if (n % 2 != 0 && std::abs(theta - rayAngle(rule, n)) < best) {
            best = std::abs(theta - rayAngle(rule, n));
            nearest = rayAngle(rule, n);
        }
    }
    return nearest;
}

// The ray it runs in along, before coming inside the lock distance (or to the end): the last
// frame it was a thousandth of a radian or more off the ray, and on it for two frames at least,
// all of them at the lock distance or further.
void findRunIn(const chase::Rule& rule, const std::vector<double>& theta, const std::vector<double>& apart,
               DistanceEvents& events)
{
    const int runEnd = events.held >= 0 ? events.held : static_cast<int>(theta.size());
    if (runEnd <= 1 || largestRay(rule) == 0)
        return;
    const double ray = nearestTowardRay(rule, theta[static_cast<std::size_t>(runEnd - 1)]);
    int locked = 0;
    for (int n = 0; n < runEnd; ++n)
        if (std::abs(theta[static_cast<std::size_t>(n)] - ray) >= 0.001)
            locked = n + 1;
    const bool farOut =
        std::all_of(apart.begin() + locked, apart.begin() + runEnd, [&](double d) { return d >= turnExcess(rule); });
    if (locked <= runEnd - 2 && farOut) {
        events.locked = locked;
        events.ray = ray;
    }
}

// The frame, once inside the lock distance, it is a hundredth of a radian off its ray; none where
// that is its being put back at the centre.
int leavesRay(const std::vector<double>& theta, const DistanceEvents& events, const std::vector<int>& recentred)
{
    if (events.locked < 0 || events.held < 0)
        return -1;
    for (int n = events.held; n < static_cast<int>(theta.size()); ++n)
        if (std::abs(theta[static_cast<std::size_t>(n)] - events.ray) >= 0.01)
            return std::find(recentred.begin(), recentred.end(), n) == recentred.end() ? n : -1;
    return -1;
}

// From which frame on each corner is where it was two frames before, for ten frames at least.
int jitterFrom(const std::vector<sf::Vector2f>& path)
{
    const int count = static_cast<int>(path.size());
    int from = 0;
    for (int n = 0; n + 2 < count; ++n)
        if (path[static_cast<std::size_t>(n + 2)] != path[static_cast<std::size_t>(n)])
            from = n + 1;
    return count - 2 - from >= 10 ? from : -1;
}

DistanceEvents distanceEvents(const chase::Rule& rule, const Run& run, sf::Vector2f player)
{
    const std::vector<double> theta = bearings(run, player);
    const std::vector<double> apart = distances(run, player);
    const int count = static_cast<int>(apart.size());
    DistanceEvents events;
    for (int n = 0; n < count && events.firstOverlap < 0; ++n)
        if (overlap(run.path[static_cast<std::size_t>(n)], player))
            events.firstOverlap = n;
    const double lock = turnExcess(rule);
    for (int n = 1; n < count && events.held < 0; ++n)
        if (apart[static_cast<std::size_t>(n)] < lock && !(apart[static_cast<std::size_t>(n - 1)] < lock))
            events.held = n;
    findRunIn(rule, theta, apart, events);
    events.leavesRay = leavesRay(theta, events, run.recentred);
    events.overlapOnRay =
        events.locked >= 0 && events.firstOverlap >= events.locked &&
        std::abs(theta[static_cast<std::size_t>(std::max(events.firstOverlap, 0))] - events.ray) < 0.001;
    int within = 0;
    for (int n = 0; n < count; ++n)
        if (apart[static_cast<std::size_t>(n)] >= 40.0)
            within = n + 1;
    events.within40 = within < count ? within : -1;
    events.jitterFrom = jitterFrom(run.path);
    return events;
}

// The distance figure's chase, as last worked out.
struct DistanceFigure {
    chase::Rule rule;
    Run run;
    std::vector<float> apart;
    DistanceEvents events;
};
DistanceFigure distanceFigure;

// The nearest and farthest of the distances from frame `from` to frame `to`, or NaN for none.
std::pair<float, float> distanceRange(int from, int to)
{
    const std::vector<float>& apart = distanceFigure.apart;
    if (from < 0 || from >= to || to > static_cast<int>(apart.size()))
        return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    const auto [nearest, farthest] = std::minmax_element(apart.begin() + from, apart.begin() + to);
    return {*nearest, *farthest};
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

// The radians figure: from the agent's corner (agentX, agentY), the player still at (playerX,
// playerY), `frames` steps of stepLength pixels by boxpair's rule (D = 180) and by the angle used
// as radians, each kept in the window. Returns how many corners each path has (frames + 1); they
// are in boxpairRadiansPath().
EMSCRIPTEN_KEEPALIVE int boxpairRadiansFigure(float playerX, float playerY, float agentX, float agentY,
                                              float stepLength, int frames)
{
    const sf::Vector2f player(playerX, playerY);
    const sf::Vector2f agent(agentX, agentY);
    radiansFigure = RadiansFigure{boxpairRun(chase::Rule{180.f, stepLength}, player, agent, frames),
                                  radiansRun(stepLength, player, agent, frames)};
    radiansPath.clear();
    for (std::size_t n = 0; n < radiansFigure.boxpair.path.size(); ++n) {
        const sf::Vector2f truth = radiansFigure.boxpair.path[n];
        const sf::Vector2f fled = radiansFigure.radians.path[n];
        radiansPath.insert(radiansPath.end(), {truth.x, truth.y, fled.x, fled.y});
    }
    return static_cast<int>(radiansFigure.boxpair.path.size());
}

// Corner n of both paths: boxpair's x, y and the radians agent's x, y, four numbers a corner.
EMSCRIPTEN_KEEPALIVE const float* boxpairRadiansPath()
{
    return radiansPath.data();
}

// The index-th frame in which an agent of the radians figure was put back at the window's centre
// (`radians` 1: the radians agent; 0: boxpair's), or -1 past the last.
EMSCRIPTEN_KEEPALIVE int boxpairRadiansRecentred(int radians, int index)
{
    const std::vector<int>& frames = radians != 0 ? radiansFigure.radians.recentred : radiansFigure.boxpair.recentred;
    return index >= 0 && index < static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(index)] : -1;
}

// The distance figure: the chase by the rule (degreesInHalfTurn, stepLength) from these corners,
// the player still, for `frames` frames; the distance between the corners in each frame is in
// boxpairDistances(), and boxpairDistanceFact() tells its events. Returns frames + 1.
EMSCRIPTEN_KEEPALIVE int boxpairDistanceFigure(float degreesInHalfTurn, float stepLength, float playerX, float playerY,
                                               float agentX, float agentY, int frames)
{
    const chase::Rule rule{degreesInHalfTurn, stepLength};
    const sf::Vector2f player(playerX, playerY);
    DistanceFigure figure{rule, boxpairRun(rule, player, sf::Vector2f(agentX, agentY), frames), {}, {}};
    for (const double d : distances(figure.run, player))
        figure.apart.push_back(static_cast<float>(d));
    figure.events = distanceEvents(rule, figure.run, player);
    distanceFigure = figure;
    return static_cast<int>(distanceFigure.apart.size());
}

EMSCRIPTEN_KEEPALIVE const float* boxpairDistances()
{
    return distanceFigure.apart.data();
}

// The distance figure's facts, one a call; frames are -1 (and distances NaN) where the chase does
// not do it:
//   0 the frame the squares first overlap, 1 the distance then;
//   2 the frame from which the corners stay within 40 pixels;
//   3 the frame it leaves the ray it ran in on, 4, 5 the nearest and farthest distance from then;
//   6 the frame from which it jumps back and forth between two points, 7, 8 their distances;
//   9 the lock distance D/pi - 1; 10 the frame it comes inside it;
//   11 the frame it is on its ray from, 12 that ray's theta;
//   13 how many times it was put back at the centre, 14 the first of them;
//   15 1 if at the first overlap it is on the ray it ran in on, else 0.
EMSCRIPTEN_KEEPALIVE float boxpairDistanceFact(int which)
{
    const DistanceEvents& events = distanceFigure.events;
    const int end = static_cast<int>(distanceFigure.apart.size());
    const float none = std::numeric_limits<float>::quiet_NaN();
    const auto tumble = distanceRange(events.leavesRay, end);
    const auto jitter = distanceRange(events.jitterFrom, std::min(events.jitterFrom + 2, end));
    const std::vector<int>& recentred = distanceFigure.run.recentred;
    const float facts[] = {
        static_cast<float>(events.firstOverlap),
        events.firstOverlap >= 0 ? distanceFigure.apart[static_cast<std::size_t>(events.firstOverlap)] : none,
        static_cast<float>(events.within40),
        static_cast<float>(events.leavesRay),
        tumble.first,
        tumble.second,
        static_cast<float>(events.jitterFrom),
        jitter.first,
        jitter.second,
        static_cast<float>(turnExcess(distanceFigure.rule)),
        static_cast<float>(events.held),
        static_cast<float>(events.locked),
        events.locked >= 0 ? static_cast<float>(events.ray) : none,
        static_cast<float>(recentred.size()),
        recentred.empty() ? -1.f : static_cast<float>(recentred.front()),
        events.overlapOnRay ? 1.f : 0.f};
    const int count = static_cast<int>(sizeof facts / sizeof facts[0]);
    return which >= 0 && which < count ? facts[which] : none;
}

} // extern "C"
