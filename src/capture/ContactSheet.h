#pragma once

// --sheet: a 4 x 4 contact sheet of pictures spread evenly over the chosen
// ones, each labelled with its time.

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct ContactSheet {
    sf::RenderTexture texture;
    sf::Vector2u cell;                   // one thumbnail's size, pixels
    std::vector<std::uint64_t> frames;   // the pictures it shows, in order
};

// Chooses the pictures among `first`, `first + every`, ... up to `last`, and
// makes the sheet for thumbnails of `pictureSize`. False when no texture for
// it can be made.
bool startContactSheet(ContactSheet& sheet, sf::Vector2u pictureSize, std::uint64_t first, std::uint64_t last,
                       std::uint64_t every);

// Puts picture `frame` into its place, if it is one of the sheet's.
void addToContactSheet(ContactSheet& sheet, const sf::Texture& picture, std::uint64_t frame, const sf::Font& font);

bool saveContactSheet(ContactSheet& sheet, const std::string& path);
