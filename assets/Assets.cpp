#include "Assets.h"

extern const char WaveVertexShaderSource[];

// The source array is constant-initialised, so it is ready before this
// dynamic initialisation runs, whatever the order of translation units.
const std::string WaveVertexShader(WaveVertexShaderSource);
