/*
 * Creates the star field and runs each star's life cycle. A star's flags take it through fading
 * in, lit, fading out and dark; stepStarfield fades each star, draws it where it stood, moves it
 * right by StarStep, and then settleStar judges the moved position, starting a fade-out or a
 * respawn at the left.
 */
#include "effects/Starfield.h"

#include <cstdlib>

namespace {

constexpr unsigned CirclePoints = 30;
constexpr double GrowStep = 0.05;          // radius per frame while fading in
constexpr double ShrinkStep = 0.02;       // radius per frame while fading out
constexpr double AlphaRiseStep = 15.9375; // truncates to steps of 15: 0, 15, ..., 255
constexpr double AlphaFallStep = 6.375;   // 255, 248, ..., 10, 3, 0

// Stars 0 to 299 are pale blue, 300 to 599 green and the rest red, all with alpha 255, so once the
// main scene has started only the radius shows the fades.
sf::Color groupColor(int index)
{
    sf::Color color(255, 100, 100, 255);  // red
    if (index < 300) {
        color = sf::Color(180, 180, 255, 255);  // pale blue
    } else if (index < 600) {
        color = sf::Color(100, 255, 100, 255);  // green
    }
    return color;
}

}

Starfield createStarfield()
{
    Starfield starfield;
    starfield.stars.resize(StarCount);
    for (Particle& star : starfield.stars) {
        star.x = std::rand() % 3200 - 2000;
        star.y = std::rand() % 1800 - 900;
        while (star.x == 0) {
            star.x = std::rand() % 3200 - 1600;
        }
        while (star.y == 0) {
            star.y = std::rand() % 1800 - 900;
        }
        star.z = std::rand() % 1000 - 100;
        // Stars begin dark with no flag set, so one placed inside the view is neither faded nor
        // drawn until it has drifted out and been respawned.
        star.lit = false;
        star.fadingIn = false;
        star.fadingOut = false;
        star.color = sf::Color::White;
        star.radius = 0.0f;
    }
    for (int i = 0; i < StarCount; ++i) {
        starfield.stars[static_cast<std::size_t>(i)].sceneColor = groupColor(i);
    }
    starfield.starCircle = sf::CircleShape(0.0f, CirclePoints);
    starfield.starCircle.setFillColor(sf::Color::White);
    return starfield;
}

void fadeStar(Particle& star)
{
    // The radius reaches full size before the alpha starts to rise, and only a full-size, opaque
    // star turns lit.
    if (star.fadingIn) {
        if (star.radius < StarMaxRadius) {
            star.radius = static_cast<float>(star.radius + GrowStep);
        } else if (star.color.a == 255) {
            star.fadingIn = false;
            star.lit = true;
        } else {
            star.color.a = static_cast<sf::Uint8>(star.color.a + AlphaRiseStep);
        }
    } else if (star.fadingOut) {
        // Fading out mirrors this: the radius goes to 0 first, then the alpha. Only then are the
        // flags cleared, so that settleStar may respawn the star.
        if (star.radius > 0.0f) {
            star.radius = static_cast<float>(star.radius - ShrinkStep);
        } else if (star.color.a == 0) {
            star.fadingOut = false;
            star.lit = false;
        } else {
            const int alpha = static_cast<int>(star.color.a - AlphaFallStep);
            star.color.a = static_cast<sf::Uint8>(alpha < 0 ? 0 : alpha);
        }
    }
    // The clamps catch overshoot from the 0.05 and 0.02 steps, so a shrunk star lands exactly on
    // radius 0 and the draw skips it.
    if (star.radius < 0.0f) {
        star.radius = 0.0f;
    }
    if (star.radius > StarMaxRadius) {
        star.radius = static_cast<float>(StarMaxRadius);
    }
}

void respawnStar(Particle& star)
{
    star.x = std::rand() % 100 - 1800;
    star.y = std::rand() % 1800 - 900;
    while (star.y == 0) {
        star.y = std::rand() % 1800 - 2400;
    }
    star.z = std::rand() % 1000 - 100;
    star.radius = 0.0f;
    star.color.a = 0;
    star.fadingIn = true;
    star.lit = false;
}

void settleStar(Particle& star)
{
    const sf::Vector2i seen = projectStar(star);
    // There is no left bound because stars only move right, so a star still left of the view
    // counts as in view.
    const bool inView = seen.x <= StarViewRight && seen.y <= StarViewBottom && seen.y > 0;
    if (inView) {
        return;
    }
    if (star.fadingIn || star.fadingOut || star.lit) {
        star.fadingIn = false;
        star.fadingOut = true;
    } else {
        respawnStar(star);
    }
}

void stepStarfield(sf::RenderTarget& target, const DemoState& state, Starfield& starfield)
{
    sf::CircleShape& circle = starfield.starCircle;
    for (Particle& star : starfield.stars) {
        fadeStar(star);
        circle.setRadius(star.radius);
        circle.setFillColor(state.mainSceneStarted ? star.sceneColor : star.color);
        // The star is drawn at its place before this frame's move and judged at its place after
        // it.
        const sf::Vector2i seen = projectStar(star);
        circle.setPosition(static_cast<float>(seen.x), static_cast<float>(seen.y));
        star.x += StarStep;
        // A star of radius 0 or fully transparent changes no pixel.
        if (star.radius != 0.0f && circle.getFillColor().a != 0) {
            target.draw(circle);
        }
        settleStar(star);
    }
}
