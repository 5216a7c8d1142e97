#pragma once
// Animated pictures (GIF, WebP), decoded a frame at a time as they are shown,
// beside DecodePicture (decode.h), with which they share the choice of reader
// (by extension, through the registry) and the orientation and colour steps.
//
// Memory stays bounded whatever the frame count: a decoder holds the canvas
// it composes on (and, for GIF frames that ask to be undone, one saved copy),
// never the frames themselves; each frame handed out is a picture of its own.
//
// A decoder belongs to one thread at a time; decoders of different pictures
// share nothing.

#include <cstdint>
#include <memory>

#include "formats/bitmap.h"
#include "formats/decode.h"
#include "formats/picture_metadata.h"

namespace telvarin::formats {

struct AnimationFrame {
    // The whole picture as it stands after this frame, upright and in the
    // display's colours (Rgba32, straight alpha).
    Bitmap picture;
    // How long it stays on screen, milliseconds (after EffectiveDelay).
    uint32_t delayMs = 0;
    // Its place in the animation, 0 first.
    uint32_t index = 0;
};

// The delay a frame is shown for: files that ask for 10 ms or less (often 0)
// were made for players that wait 100 ms there, and are shown so.
uint32_t EffectiveDelay(uint32_t requestedMs);

class AnimationDecoder {
public:
    virtual ~AnimationDecoder();
    // Frames in one play of the animation (at least 2).
    virtual uint32_t FrameCount() const = 0;
    // Plays in all: 0 for ever; otherwise the count the file gives.
    virtual uint32_t PlayCount() const = 0;
    // The size of the canvas as stored, pixels.
    virtual PictureSize Canvas() const = 0;
    // The size of the frames handed out (the canvas, turned upright).
    PictureSize ShownSize() const;
    // Composes the next frame (after the last, the first of the next play).
    // False once the last play has ended. Throws the format's errors for
    // damaged data met on the way.
    bool Next(AnimationFrame& frame);

protected:
    // The format's own step: the next frame as stored, composed on the
    // canvas, into `picture` (Rgba32, canvas size); false after the last frame
    // of a play. Rewind starts the next play.
    virtual bool NextStored(Bitmap& picture, uint32_t& delayMs) = 0;
    virtual void Rewind() = 0;

    // Set by OpenAnimation.
    friend std::unique_ptr<AnimationDecoder> OpenAnimation(const DecodeSource&, const DecodeRequest&);
    PictureMetadata metadata_;
    Orientation step_ = Orientation::TopLeft;
    const ColourStage* colour_ = nullptr;
    Limits limits_ = DefaultLimits();
    uint32_t index_ = 0;
    uint32_t plays_ = 0; // plays begun
};

// The animation of a picture file, or null when it is a still picture (one
// frame) or its format has no animation here. The request's limits bound the
// canvas and the decoder's buffers (EPictureTooLarge beyond); its orientation
// switch and colour stage apply to every frame; target, progress and
// cancellation are not used (each frame is one short step).
std::unique_ptr<AnimationDecoder> OpenAnimation(const DecodeSource& source, const DecodeRequest& request = {});

// The animation decoders of the formats that have one, by reader class.
std::unique_ptr<AnimationDecoder> OpenGifAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                   const Limits& limits);
std::unique_ptr<AnimationDecoder> OpenWebPAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                    const Limits& limits);

} // namespace telvarin::formats
