/*
 * Builds the --sheet picture in a render texture. startContactSheet sizes one cell from the
 * pictures' shape and picks which frames get a slot. addToContactSheet is then called for every
 * drawn picture, draws only the picked ones, scaled into their cells with a time label, and
 * ignores the rest. saveContactSheet finishes the texture and writes it out. The `frames` vector
 * links the calls: a frame's index in it is its slot, read left to right and then down.
 */
#include "capture/ContactSheet.h"

#include "music/Timing.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cstdio>

namespace {

constexpr unsigned SheetColumns = 4;
constexpr unsigned SheetRows = 4;
constexpr unsigned SheetCellWidth = 480;          // pixels
constexpr unsigned LabelSize = 24;                // pixels
constexpr float LabelInset = 8.0f;                // from the thumbnail's left edge
constexpr float LabelRaise = 10.0f;               // from the thumbnail's bottom edge, above the label's size
const sf::Color SheetBackground(16, 16, 16);
const sf::Color LabelBox(0, 0, 0, 170);

// m:ss.ss at which picture `frame` (from 1) is shown.
std::string timeLabel(std::uint64_t frame)
{
    // Frame 1 is shown at 0 s, so the label gives when a picture appears, not when it ends.
    const double seconds = static_cast<double>(frame - 1) / FramesPerSecond;
    const int minutes = static_cast<int>(seconds / 60);
    char label[32];
    // The seconds are zero-padded to five characters: 65.5 s reads "1:05.50".
    std::snprintf(label, sizeof label, "%d:%05.2f", minutes, seconds - 60 * minutes);
    return label;
}

}

bool startContactSheet(ContactSheet& sheet, sf::Vector2u pictureSize, std::uint64_t first, std::uint64_t last,
                       std::uint64_t every)
{
    // The cell keeps the picture's shape at 480 pixels wide, so 1920 x 1080 gives 480 x 270 cells;
    // the picture's width must not be 0.
    sheet.cell = sf::Vector2u(SheetCellWidth, SheetCellWidth * pictureSize.y / pictureSize.x);
    if (!sheet.texture.create(sheet.cell.x * SheetColumns, sheet.cell.y * SheetRows)) {
        return false;
    }
    sheet.texture.clear(SheetBackground);
    // The number of frames first, first + every, ... up to last: first 1, last 100, every 1 gives
    // 100; this needs last >= first and every > 0.
    const std::uint64_t chosen = (last - first) / every + 1;
    const std::uint64_t slots = SheetColumns * SheetRows;
    for (std::uint64_t slot = 0; slot < slots && slot < chosen; ++slot) {
        // Up to 16 chosen frames each get a slot and any slots left stay background. With more,
        // the steps spread from 0 to chosen - 1: with 100 chosen, slot 1 takes step 99 / 15 = 6
        // and slot 15 takes 99, so the first and last frames are always shown.
        const std::uint64_t step = chosen <= slots ? slot : slot * (chosen - 1) / (slots - 1);
        sheet.frames.push_back(first + step * every);
    }
    return true;
}

void addToContactSheet(ContactSheet& sheet, const sf::Texture& picture, std::uint64_t frame, const sf::Font& font)
{
    // At most 16 entries, so a linear search per picture is enough.
    const auto place = std::find(sheet.frames.begin(), sheet.frames.end(), frame);
    if (place == sheet.frames.end()) {
        return;
    }
    const auto slot = static_cast<unsigned>(place - sheet.frames.begin());
    const float x = static_cast<float>((slot % SheetColumns) * sheet.cell.x);
    const float y = static_cast<float>((slot / SheetColumns) * sheet.cell.y);
    sf::Sprite thumbnail(picture);
    thumbnail.setScale(static_cast<float>(sheet.cell.x) / static_cast<float>(picture.getSize().x),
                       static_cast<float>(sheet.cell.y) / static_cast<float>(picture.getSize().y));
    thumbnail.setPosition(x, y);
    sheet.texture.draw(thumbnail);
    // The label's top sits LabelSize + LabelRaise above the cell's bottom edge.
    const float labelY = y + static_cast<float>(sheet.cell.y) - LabelSize - LabelRaise;
    sf::Text label(timeLabel(frame), font, LabelSize);
    label.setPosition(x + LabelInset, labelY);
    // The box is 12 pixels wider and 8 taller than the text, and starts 6 pixels left of it.
    sf::RectangleShape box(sf::Vector2f(label.getGlobalBounds().width + 12.0f, LabelSize + 8.0f));
    box.setPosition(x + 2.0f, labelY);
    box.setFillColor(LabelBox);
    sheet.texture.draw(box);
    sheet.texture.draw(label);
}

bool saveContactSheet(ContactSheet& sheet, const std::string& path)
{
    // display() must come first, or the texture read back need not hold the thumbnails drawn into
    // it.
    sheet.texture.display();
    return sheet.texture.getTexture().copyToImage().saveToFile(path);
}
