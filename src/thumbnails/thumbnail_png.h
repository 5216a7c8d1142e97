#pragma once
// The cache's own file format: an 8-bit PNG whose tEXt chunks carry the
// entry's keys (Thumb::URI, Thumb::MTime ...). These files are the cache's
// records, not the user's pictures, so they are read and written here with
// libpng directly: the text chunks must come out as plain tEXt before the
// pixels (what every desktop reader checks), and entries other programs wrote
// (zTXt and iTXt keys included) must be read back with their keys.
//
// Pure functions, any thread.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace telvarin::thumbnails {

using PngTexts = std::vector<std::pair<std::string, std::string>>;

// The PNG of `image` (RGB, or RGBA when it has an alpha channel) with `texts`
// as uncompressed tEXt chunks placed before the pixels. Keys are 1 to 79
// Latin-1 characters, values Latin-1. Empty on failure (a null image).
QByteArray EncodeEntryPng(const QImage& image, const PngTexts& texts);

struct EntryPng {
    QImage image;     // Format_RGBA8888; null when only the texts were read
    PngTexts texts;   // every tEXt, zTXt and iTXt key with its value, in file order

    // The value of `key`, or nothing.
    std::optional<std::string> text(const std::string& key) const;
};

// Reads a cache PNG. Pictures wider or higher than `maxSide` pixels are
// refused (nothing): an entry is small, whatever a file in the cache claims.
// With `pixels` false only the chunks before the pixel data are read.
// Nothing for data that is not a whole, sound PNG.
std::optional<EntryPng> DecodeEntryPng(std::span<const std::uint8_t> bytes, int maxSide, bool pixels = true);

} // namespace telvarin::thumbnails
