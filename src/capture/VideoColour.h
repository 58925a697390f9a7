#pragma once

// The pictures' colours as a video carries them: RGBA converted to 8-bit
// Y'CbCr 4:2:0 with the BT.709 matrix in limited range (luma 16..235, chroma
// 16..240), the form that players, browsers and video sites expect of HD and
// larger video, and that the encoder tags the stream with.
//
// Chroma is sited as H.264 assumes when the stream does not say otherwise:
// horizontally on the even luma columns, vertically midway between each pair
// of rows. Its filters are a little sharper than plain averages, to make up
// for the soft (bilinear) chroma upscaling of players: on the scroller's
// frame, decoded by mpv, that brings strongly coloured pixels closer to the
// picture (blue off by 3.2 levels on average, not 5.6, before encoding).

#include <cstddef>
#include <cstdint>

// Bytes of a `width` x `height` picture in planar 4:2:0: the luma plane, then
// the Cb and Cr planes at half the width and height, rounded up as ffmpeg
// lays them out: an odd side's last chroma column or row covers its last
// luma column or row alone.
std::size_t i420Bytes(unsigned width, unsigned height);

// Which way round the source's rows come: OpenGL reads a picture back from
// its bottom row up.
enum class RowOrder { TopDown, BottomUp };

// Converts `rgba` (4 bytes a pixel, rows without padding; alpha ignored) into
// `i420`, which holds i420Bytes(width, height) bytes, top row first.
void rgbaToI420(const std::uint8_t* rgba, unsigned width, unsigned height, RowOrder order, std::uint8_t* i420);
