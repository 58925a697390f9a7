#include "capture/VideoColour.h"

#include <algorithm>
#include <cstring>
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
// linear): rows 2j-1 .. 2j+2 for chroma row j (-1, 3, 3, -1, summing to 4),
// columns 2i-2 .. 2i+2 for chroma column i (-1, 1, 8, 1, -1, summing to 8).
// Taps past an edge repeat the edge pixel.
constexpr int RowTaps = 4;
constexpr int RowReach = 1;       // rows above the pair
constexpr int ColumnReach = 2;    // columns either side
constexpr int ChromaWeightBits = 5;   // 4 x 8
constexpr int ChromaShift = FractionBits + ChromaWeightBits;

// The sums stay within 32 bits: a filtered channel lies in -32 x 255 ..
// 64 x 255, so each product is under 2^29 and their sum with the offset under 2^31.
constexpr int LumaOffset = (LumaBlack << FractionBits) + (1 << (FractionBits - 1));
constexpr int ChromaOffset = (ChromaZero << ChromaShift) + (1 << (ChromaShift - 1));

constexpr int BytesPerPixel = 4;

const std::uint8_t* sourceRow(const std::uint8_t* rgba, unsigned width, unsigned height, RowOrder order, int y)
{
    const unsigned clamped = static_cast<unsigned>(std::clamp(y, 0, static_cast<int>(height) - 1));
    const unsigned row = order == RowOrder::BottomUp ? height - 1 - clamped : clamped;
    return rgba + std::size_t(row) * width * BytesPerPixel;
}

// Chroma samples along a side of `side` pixels: one for every two, and one
// for an odd side's last.
unsigned chromaSide(unsigned side)
{
    return (side + 1) / 2;
}

// The loops below are written for the compiler to vectorise: no branches
// and no clamps inside them.
void lumaRow(const std::uint8_t* source, unsigned width, std::uint8_t* luma)
{
    for (unsigned x = 0; x < width; ++x) {
        std::uint32_t pixel;   // R in the lowest byte: the byte order of every platform built for
        std::memcpy(&pixel, source + std::size_t(x) * BytesPerPixel, sizeof pixel);
        const int r = static_cast<int>(pixel & 0xFF);
        const int g = static_cast<int>((pixel >> 8) & 0xFF);
        const int b = static_cast<int>((pixel >> 16) & 0xFF);
        luma[x] = static_cast<std::uint8_t>((YR * r + YG * g + YB * b + LumaOffset) >> FractionBits);
    }
}

// One chroma row's R, G and B, each filtered down the four rows, as planes with `ColumnReach` values repeated at each end so that the
// columns' filter needs no clamp.
struct FilteredRow {
    std::vector<std::int16_t> planes[3];
};

void filterRows(const std::uint8_t* const rows[RowTaps], unsigned width, FilteredRow& filtered)
{
    // The planes and the rows never overlap (__restrict lets the loop be vectorised).
    std::int16_t* __restrict r = filtered.planes[0].data() + ColumnReach;
    std::int16_t* __restrict g = filtered.planes[1].data() + ColumnReach;
    std::int16_t* __restrict b = filtered.planes[2].data() + ColumnReach;
    const std::uint8_t* __restrict above = rows[0];
    const std::uint8_t* __restrict upper = rows[1];
    const std::uint8_t* __restrict lower = rows[2];
    const std::uint8_t* __restrict below = rows[3];
    for (unsigned x = 0; x < width; ++x) {
        const std::size_t k = std::size_t(x) * BytesPerPixel;
        r[x] = static_cast<std::int16_t>(3 * (upper[k] + lower[k]) - above[k] - below[k]);
        g[x] = static_cast<std::int16_t>(3 * (upper[k + 1] + lower[k + 1]) - above[k + 1] - below[k + 1]);
        b[x] = static_cast<std::int16_t>(3 * (upper[k + 2] + lower[k + 2]) - above[k + 2] - below[k + 2]);
    }
    for (std::vector<std::int16_t>& plane : filtered.planes) {
        for (int pad = 0; pad < ColumnReach; ++pad) {
            plane[pad] = plane[ColumnReach];
            plane[ColumnReach + width + pad] = plane[ColumnReach + width - 1];
        }
    }
}

// The columns' filter (-1, 1, 8, 1, -1) around every even pixel, then the matrix.
void chromaRow(const FilteredRow& filtered, unsigned width, std::uint8_t* cb, std::uint8_t* cr)
{
    const std::int16_t* r = filtered.planes[0].data() + ColumnReach;
    const std::int16_t* g = filtered.planes[1].data() + ColumnReach;
    const std::int16_t* b = filtered.planes[2].data() + ColumnReach;
    const auto across = [](const std::int16_t* p) { return 8 * p[0] + p[-1] + p[1] - p[-2] - p[2]; };
    const unsigned samples = chromaSide(width);
    for (unsigned i = 0; i < samples; ++i) {
        const int sr = across(r + 2 * i);
        const int sg = across(g + 2 * i);
        const int sb = across(b + 2 * i);
        // Arithmetic shifts floor the negative sums too; the clamp follows.
        cb[i] = static_cast<std::uint8_t>(
            std::clamp((CbR * sr + CbG * sg + CbB * sb + ChromaOffset) >> ChromaShift, ChromaLowest, ChromaHighest));
        cr[i] = static_cast<std::uint8_t>(
            std::clamp((CrR * sr + CrG * sg + CrB * sb + ChromaOffset) >> ChromaShift, ChromaLowest, ChromaHighest));
    }
}

}

std::size_t i420Bytes(unsigned width, unsigned height)
{
    return std::size_t(width) * height + 2 * (std::size_t(chromaSide(width)) * chromaSide(height));
}

void rgbaToI420(const std::uint8_t* rgba, unsigned width, unsigned height, RowOrder order, std::uint8_t* i420)
{
    const unsigned chromaWidth = chromaSide(width);
    std::uint8_t* luma = i420;
    std::uint8_t* cb = luma + std::size_t(width) * height;
    std::uint8_t* cr = cb + std::size_t(chromaWidth) * chromaSide(height);
    FilteredRow filtered;
    for (std::vector<std::int16_t>& plane : filtered.planes) {
        plane.resize(width + 2 * ColumnReach);
    }
    // A pair of rows at a time, while the four rows around it are in the cache.
    for (unsigned j = 0; j < chromaSide(height); ++j) {
        const std::uint8_t* rows[RowTaps];
        for (int t = 0; t < RowTaps; ++t) {
            rows[t] = sourceRow(rgba, width, height, order, static_cast<int>(2 * j) - RowReach + t);
        }
        lumaRow(rows[RowReach], width, luma + std::size_t(2 * j) * width);
        if (2 * j + 1 < height) {
            lumaRow(rows[RowReach + 1], width, luma + std::size_t(2 * j + 1) * width);
        }
        filterRows(rows, width, filtered);
        chromaRow(filtered, width, cb + std::size_t(j) * chromaWidth, cr + std::size_t(j) * chromaWidth);
    }
}
