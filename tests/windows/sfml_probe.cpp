// Probe of static SFML on the target: a fullscreen 1920 × 1080 window, a
// vertex shader compiled from memory, and a render texture read back and
// saved, so that the picture can be compared with the same program's on
// Linux. Prints one `key: value` line per finding.
//
//   sfml_probe OUT.png [SECONDS]
//
// SECONDS (default 3) is how long each frame-rate run lasts: one at the
// demo's 60 frames a second limit, one without a limit.

#include <SFML/Graphics.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned WindowWidth = 1920;
constexpr unsigned WindowHeight = 1080;
constexpr unsigned DemoFrameLimit = 60;
constexpr float DefaultSeconds = 3.0f;
constexpr unsigned PictureWidth = 320;
constexpr unsigned PictureHeight = 200;
// Rows of the bent strip: the vertex shader only moves vertices, so the
// strip needs many of them to show a curve.
constexpr int StripRows = 40;
constexpr float StripLeft = 60.0f;
constexpr float StripWidth = 200.0f;
constexpr float FixedPhase = 0.75f;

// Shifts every vertex sideways by a sine of its height, like the demo's logo.
const char* const BendShader =
    "uniform float phase;\n"
    "void main() {\n"
    "    vec4 vertex = gl_Vertex;\n"
    "    vertex.x += sin(gl_Vertex.y * 0.05 + phase) * 20.0;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vertex;\n"
    "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
    "    gl_FrontColor = gl_Color;\n"
    "}\n";

sf::VertexArray colouredStrip()
{
    sf::VertexArray strip(sf::TriangleStrip);
    for (int row = 0; row <= StripRows; ++row) {
        const float y = static_cast<float>(row) * PictureHeight / StripRows;
        const auto shade = static_cast<sf::Uint8>(row * 255 / StripRows);
        strip.append(sf::Vertex({StripLeft, y}, sf::Color(255, shade, 0)));
        strip.append(sf::Vertex({StripLeft + StripWidth, y}, sf::Color(0, shade, 255)));
    }
    return strip;
}

void drawPicture(sf::RenderTexture& target, sf::Shader* shader)
{
    target.clear(sf::Color(16, 16, 48));
    sf::RenderStates states;
    states.shader = shader;
    target.draw(colouredStrip(), states);
    sf::CircleShape dot(30.0f);
    dot.setPosition(250.0f, 20.0f);
    dot.setFillColor(sf::Color(255, 255, 255, 160));
    target.draw(dot);
    target.display();
}

// Frames shown in `seconds` with the window's current limit, per second.
double measureFrameRate(sf::RenderWindow& window, const sf::Texture& picture, float seconds)
{
    sf::Sprite sprite(picture);
    sprite.setScale(4.0f, 4.0f);
    sf::Clock clock;
    int frames = 0;
    while (clock.getElapsedTime().asSeconds() < seconds) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        window.clear();
        sprite.setRotation(static_cast<float>(frames % 360));
        window.draw(sprite);
        window.display();
        ++frames;
    }
    return frames / clock.getElapsedTime().asSeconds();
}

}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: sfml_probe OUT.png [SECONDS]\n", stderr);
        return 2;
    }
    const std::string outPath = argv[1];
    const float seconds = argc == 3 ? std::strtof(argv[2], nullptr) : DefaultSeconds;

    sf::RenderWindow window(sf::VideoMode(WindowWidth, WindowHeight), "sfml_probe", sf::Style::Fullscreen);
    const sf::ContextSettings settings = window.getSettings();
    std::printf("window: %ux%u\n", window.getSize().x, window.getSize().y);
    std::printf("opengl: %u.%u\n", settings.majorVersion, settings.minorVersion);
    std::printf("shaders_available: %s\n", sf::Shader::isAvailable() ? "yes" : "no");

    sf::Shader shader;
    const bool compiled = sf::Shader::isAvailable() && shader.loadFromMemory(BendShader, sf::Shader::Vertex);
    std::printf("shader_compiled: %s\n", compiled ? "yes" : "no");
    if (compiled) {
        shader.setUniform("phase", FixedPhase);
    }

    sf::RenderTexture target;
    if (!target.create(PictureWidth, PictureHeight)) {
        std::puts("render_texture: failed");
        return 1;
    }
    drawPicture(target, compiled ? &shader : nullptr);
    const bool saved = target.getTexture().copyToImage().saveToFile(outPath);
    std::printf("picture_saved: %s\n", saved ? "yes" : "no");

    window.setFramerateLimit(DemoFrameLimit);
    std::printf("fps_limited_60: %.1f\n", measureFrameRate(window, target.getTexture(), seconds));
    window.setFramerateLimit(0);
    std::printf("fps_unlimited: %.1f\n", measureFrameRate(window, target.getTexture(), seconds));
    window.close();
    return saved && compiled ? 0 : 1;
}
