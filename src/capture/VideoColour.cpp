#include "capture/VideoColour.h"

#include <algorithm>
#include <vector>

namespace {

// BT.709 luma weights of R and B (G takes the rest).
constexpr double Kr = 0.2126;
constexpr double Kb = 0.0722;
constexpr double Kg = 1.0 - Kr - Kb;

// Limited range: luma spans 219 levels from 16, chroma 224 levels around 128.
constexpr double LumaLevels = 219.0;
constexpr double ChromaLevels = 224.0;
constexpr int LumaBlack = 16;
constexpr int ChromaZero = 128;
constexpr int ChromaLowest = 16;
constexpr int ChromaHighest = 240;
constexpr double FullScale = 255.0;

// Coefficients in 16-bit fixed point.
constexpr int FractionBits = 16;
constexpr double One = 1 << FractionBits;

constexpr int fixedPoint(double value)
{
    return static_cast<int>(value * One + (value < 0 ? -0.5 : 0.5));
}

constexpr double LumaScale = LumaLevels / FullScale;
constexpr double CbScale = ChromaLevels / FullScale / (2.0 * (1.0 - Kb));
constexpr double CrScale = ChromaLevels / FullScale / (2.0 * (1.0 - Kr));

constexpr int YR = fixedPoint(LumaScale * Kr);
constexpr int YG = fixedPoint(LumaScale * Kg);
constexpr int YB = fixedPoint(LumaScale * Kb);
constexpr int CbR = fixedPoint(-CbScale * Kr);
constexpr int CbG = fixedPoint(-CbScale * Kg);
constexpr int CbB = fixedPoint(CbScale * (1.0 - Kb));
constexpr int CrR = fixedPoint(CrScale * (1.0 - Kr));
constexpr int CrG = fixedPoint(-CrScale * Kg);
constexpr int CrB = fixedPoint(-CrScale * Kb);

// The chroma filters, applied to R, G and B before the matrix (both are
// linear): rows 2j-1 .. 2j+2 for chroma row j, columns 2i-2 .. 2i+2 for
// chroma column i; each sums to 8. Taps past an edge repeat the edge pixel.
constexpr int RowTaps = 4;
constexpr int RowWeights[RowTaps] = {-1, 5, 5, -1};
constexpr int RowReach = 1;   // rows above the pair
constexpr int ColumnTaps = 5;
constexpr int ColumnWeights[ColumnTaps] = {-1, 1, 8, 1, -1};
constexpr int ColumnReach = 2;   // columns either side
constexpr int ChromaWeightBits = 6;   // 8 x 8
constexpr int ChromaShift = FractionBits + ChromaWeightBits;

constexpr int LumaOffset = (LumaBlack << FractionBits) + (1 << (FractionBits - 1));
constexpr std::int64_t ChromaOffset = (std::int64_t(ChromaZero) << ChromaShift) + (std::int64_t(1) << (ChromaShift - 1));

constexpr int BytesPerPixel = 4;

const std::uint8_t* sourceRow(const std::uint8_t* rgba, unsigned width, unsigned height, RowOrder order, int y)
{
    const unsigned clamped = static_cast<unsigned>(std::clamp(y, 0, static_cast<int>(height) - 1));
    const unsigned row = order == RowOrder::BottomUp ? height - 1 - clamped : clamped;
    return rgba + std::size_t(row) * width * BytesPerPixel;
}

void lumaRow(const std::uint8_t* source, unsigned width, std::uint8_t* luma)
{
    for (unsigned x = 0; x < width; ++x) {
        const std::uint8_t* p = source + std::size_t(x) * BytesPerPixel;
        luma[x] = static_cast<std::uint8_t>((YR * p[0] + YG * p[1] + YB * p[2] + LumaOffset) >> FractionBits);
    }
}

std::uint8_t chromaValue(int r, int g, int b, int weightR, int weightG, int weightB)
{
    const std::int64_t scaled = std::int64_t(weightR) * r + std::int64_t(weightG) * g + std::int64_t(weightB) * b +
                                ChromaOffset;
    // Floor division, also below zero, before the clamp.
    const std::int64_t value = scaled >= 0 ? scaled >> ChromaShift : -((-scaled + (1 << ChromaShift) - 1) >> ChromaShift);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, ChromaLowest, ChromaHighest));
}

// One chroma row from the rows around its pair: `filtered` holds the rows'
// weighted sum, channel by channel, for every pixel of the row.
void chromaRow(const std::uint8_t* const rows[RowTaps], unsigned width, std::vector<int>& filtered, std::uint8_t* cb,
               std::uint8_t* cr)
{
    const std::size_t values = std::size_t(width) * BytesPerPixel;
    for (std::size_t k = 0; k < values; ++k) {
        filtered[k] = RowWeights[0] * rows[0][k] + RowWeights[1] * rows[1][k] + RowWeights[2] * rows[2][k] +
                      RowWeights[3] * rows[3][k];
    }
    const int lastColumn = static_cast<int>(width) - 1;
    for (unsigned i = 0; i < width / 2; ++i) {
        int sum[3] = {0, 0, 0};
        for (int t = 0; t < ColumnTaps; ++t) {
            const int x = std::clamp(static_cast<int>(2 * i) - ColumnReach + t, 0, lastColumn);
            const int* pixel = &filtered[std::size_t(x) * BytesPerPixel];
            for (int c = 0; c < 3; ++c) {
                sum[c] += ColumnWeights[t] * pixel[c];
            }
        }
        cb[i] = chromaValue(sum[0], sum[1], sum[2], CbR, CbG, CbB);
        cr[i] = chromaValue(sum[0], sum[1], sum[2], CrR, CrG, CrB);
    }
}

}

std::size_t i420Bytes(unsigned width, unsigned height)
{
    return std::size_t(width) * height + 2 * (std::size_t(width / 2) * (height / 2));
}

void rgbaToI420(const std::uint8_t* rgba, unsigned width, unsigned height, RowOrder order, std::uint8_t* i420)
{
    std::uint8_t* luma = i420;
    std::uint8_t* cb = luma + std::size_t(width) * height;
    std::uint8_t* cr = cb + std::size_t(width / 2) * (height / 2);
    for (unsigned y = 0; y < height; ++y) {
        lumaRow(sourceRow(rgba, width, height, order, static_cast<int>(y)), width, luma + std::size_t(y) * width);
    }
    std::vector<int> filtered(std::size_t(width) * BytesPerPixel);
    for (unsigned j = 0; j < height / 2; ++j) {
        const std::uint8_t* rows[RowTaps];
        for (int t = 0; t < RowTaps; ++t) {
            rows[t] = sourceRow(rgba, width, height, order, static_cast<int>(2 * j) - RowReach + t);
        }
        chromaRow(rows, width, filtered, cb + std::size_t(j) * (width / 2), cr + std::size_t(j) * (width / 2));
    }
}
