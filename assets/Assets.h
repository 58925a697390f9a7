#pragma once

// Everything the demo shows or plays, compiled into the program from the files
// beside this header. All of it is static and read-only for the whole run.

#include <cstddef>
#include <string>

struct EmbeddedBlob {
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedBlob ModuleData;  // XM module, version 1.04
extern const EmbeddedBlob LogoImage;   // PNG, 800 x 248, 8-bit RGBA
extern const EmbeddedBlob FontData;    // TrueType ProFontWindows, 900 units per em

// One-line legacy GLSL vertex shader; built during static initialisation.
extern const std::string WaveVertexShader;
inline constexpr char WavePhaseUniform[] = "wave_phase";
inline constexpr char WaveAmplitudeUniform[] = "wave_amplitude";

// NUL-terminated plain ASCII texts.
extern const char WindowTitle[];
extern const char TitleCardText[];
extern const char SignatureText[];
extern const char ScrollerMessage[];
