#include "app/Events.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

void handleEvents(sf::RenderWindow& window, DemoState& state)
{
    sf::Event event;
    while (window.pollEvent(event)) {
        if (event.type == sf::Event::Closed) {
            window.close();
        }
        // The keyboard's current state, not the event: Escape held while the
        // mouse moves still closes, even if its press went to another window.
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Escape)) {
            window.close();
        }
        if (event.type == sf::Event::MouseButtonPressed) {
            state.dragOffset = sf::Mouse::getPosition() - window.getPosition();
            state.dragging = true;
        }
        if (event.type == sf::Event::MouseButtonReleased) {
            state.dragging = false;
        }
        if (state.dragging) {
            window.setPosition(sf::Mouse::getPosition() - state.dragOffset);
        }
    }
}
