#pragma once
// Windows metafiles (WMF, with or without the placeable header) and enhanced
// metafiles (EMF), drawn by a player of the common records with QtGui's
// QPainter on a QImage (no display is needed), then handed back as an Rgb24
// bitmap on white. The records played: mapping (window and viewport origin and
// extent, map modes, world transforms), pens, brushes, fonts and object
// selection, lines, rectangles, rounded rectangles, ellipses, polygons,
// polylines, poly-polygons, Bézier curves and paths, text, DIB bitmaps, saved
// states and rectangular clipping. Other records (raster operations, regions,
// palettes, EMF+ comments, escapes) are skipped.
//
// Size: the picture frame at 96 dots per inch (the placeable header's box, the
// EMF frame); a plain WMF takes its window extent as pixels. A side over
// kMaxSide is scaled down, keeping the aspect ratio, since a drawing has no
// natural resolution.
//
// This library needs Qt; the plain readers do not. Call InstallMetafileReader()
// once at start-up, before any picture is opened, so that "wmf" and "emf" find
// this reader. Decoding needs a QGuiApplication (fonts); it runs on the thread
// that calls it.

#include <cstdint>
#include <memory>
#include <span>

#include <QImage>

#include "formats/graphic.h"

namespace telvarin::formats::metafile {

inline constexpr int kMaxSide = 4096;

class TMetafileGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "WMF/EMF"; }
    // True for a placeable WMF, a plain WMF header or an EMF header.
    bool ReadProperties(Stream& stream, int imageIndex) override;
    // Data that is not a metafile leaves the picture empty.
    void DecodeStream(Stream& stream) override;
};

// Draws a metafile on a white ARGB32 image of its natural size; a null image
// when the bytes are not a metafile. The limits bound the image's size.
QImage RenderMetafile(std::span<const uint8_t> bytes, const Limits& limits = DefaultLimits());

std::unique_ptr<TGraphicExGraphic> CreateMetafileReader();

// Makes "wmf" and "emf" pictures open with this reader.
void InstallMetafileReader();

}  // namespace telvarin::formats::metafile
