#pragma once
// The colour step of the decode path on Little CMS 2: pixels of a picture
// that describes its colours (an embedded ICC profile, CICP code points, PNG
// gamma and chromaticities; see rgb_space.h) are converted to the display's
// profile with the perceptual intent.
//
// What passes untouched, at no cost beyond a look-up:
//   - pictures that count as sRGB: untagged, declared sRGB, or described by a
//     profile or numbers that give sRGB's colours within one level (of 255) on
//     every colour of a test grid. They are not converted even on a display
//     with a profile of its own, so that every sRGB picture looks alike;
//   - pictures already in the display's colours (the same test against the
//     display's profile);
//   - pictures whose description cannot be used: a damaged profile, a CMYK or
//     Lab profile over pixels the reader has already made RGB, a curve this
//     program does not convert (PQ, HLG).
// A grey profile (a grey JPEG) converts each channel through its grey curve.
//
// The transforms of a description are made once, on first use, and kept:
// the key is the description itself (the profile's bytes, or the numbers),
// for the kCachedDescriptions used last. Convert may run on several threads
// at once; the making of transforms is serialised, their use is not.

#include <cstdint>
#include <memory>
#include <span>

#include "formats/colour_stage.h"

namespace telvarin::colour {

class DisplayColourStage final : public formats::ColourStage {
public:
    static constexpr std::size_t kCachedDescriptions = 16;

    // displayProfile: the display's ICC profile (bytes copied); empty, damaged
    // or not an RGB profile: the display counts as sRGB.
    explicit DisplayColourStage(std::span<const std::uint8_t> displayProfile = {});
    ~DisplayColourStage() override;
    DisplayColourStage(const DisplayColourStage&) = delete;
    DisplayColourStage& operator=(const DisplayColourStage&) = delete;

    // Converts Rgb24, Rgba32 (alpha kept) and Indexed8 (the palette) pixels in
    // place; true when they were changed. Never throws for a description.
    bool Convert(formats::Bitmap& bitmap, const formats::ColourDescription& from) const override;

    // Whether the display's profile was taken as (or found equal to) sRGB.
    bool DisplayIsSrgb() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace telvarin::colour
