/*
 * Builds the fixed logical view, inset one eighth of the width from each side, at full height.
 */
#include "effects/LogicalView.h"

#include <SFML/Graphics/Rect.hpp>

sf::View makeLogicalView()
{
    sf::View view;
    view.reset(sf::FloatRect(0.0f, 0.0f, LogicalWidth, LogicalHeight));
    view.setViewport(sf::FloatRect(0.125f, 0.0f, 0.75f, 1.0f));
    return view;
}
