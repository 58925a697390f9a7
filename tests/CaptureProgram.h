#pragma once

// demo-capture run as a program by the tests: a scratch folder of their own,
// a run that must succeed, and the frames it wrote.

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// `text` as one word for the shell, whatever blanks or quotes it holds: the
// tree, and with it every program and scratch folder, may lie at such a path.
inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// A fresh, empty path under the tests' scratch folder.
inline std::string scratchDir(const std::string& name)
{
    const std::string dir = std::string(SCRATCH_DIR) + "/" + name;
    std::system(("rm -rf " + shellQuoted(dir)).c_str());
    return dir;
}

// Runs demo-capture with `arguments`; it must end with status 0.
inline void capture(const std::string& arguments)
{
    const std::string command = shellQuoted(CAPTURE_PROGRAM) + " " + arguments + " 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The PNG frame numbered `frame` (from 1) in `dir`.
inline sf::Image frameImage(const std::string& dir, std::uint64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(dir + name)) << dir + name;
    return image;
}

const sf::Color BorderColor(0, 150, 255);

// Channel `c` (0 red, 1 green, 2 blue) of `color`.
inline int channel(sf::Color color, int c)
{
    return c == 0 ? color.r : c == 1 ? color.g : color.b;
}
