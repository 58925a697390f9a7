#pragma once

// What --out writes: the chosen pictures as PNG files and the sound of the
// frames they span as a WAV file.

#include <cstdint>
#include <string>

// Makes the folder unless it exists; true when it can then be written to.
bool makeOutputFolder(const std::string& path);

// DIR/frame-NNNNNN.png for picture `frame`.
std::string framePath(const std::string& dir, std::uint64_t frame);

// Writes the module's sound for pictures `first` to `last` (from 1) as 16-bit
// stereo PCM WAV at the output rate, padded with silence past the song's end
// so that its length always matches the pictures; all silence when the
// module cannot be decoded. False, and no file left, when it cannot be
// written in full or the capture is interrupted (Interruption.h) meanwhile.
bool writeAudio(const std::string& path, std::uint64_t first, std::uint64_t last);
