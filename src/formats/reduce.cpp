#include "formats/reduce.h"

#include <algorithm>
#include <cstring>

namespace telvarin::formats {

RowReducer::RowReducer(Bitmap& out, uint32_t sourceWidth, uint32_t factor)
    : out_(out), width_(sourceWidth), factor_(std::max<uint32_t>(1, factor)), channels_(BytesPerPixel(out.format()))
{
    // Per output pixel: the channels, then the count (RGB) or the alpha sum (RGBA).
    sums_.assign(size_t(ReducedLength(width_, factor_)) * (channels_ + 1), 0);
}

void RowReducer::AddRow(const uint8_t* row)
{
    ++taken_;
    if (outRow_ >= out_.height()) return;
    if (factor_ == 1) {
        std::memcpy(out_.row(outRow_++), row, size_t(width_) * channels_);
        return;
    }
    const uint32_t stride = channels_ + 1;
    uint64_t* s = sums_.data();
    const bool alpha = channels_ == 4;
    for (uint32_t x = 0; x < width_; ++x) {
        uint64_t* p = s + size_t(x / factor_) * stride;
        const uint8_t* px = row + size_t(x) * channels_;
        if (alpha) {
            const uint32_t a = px[3];
            p[0] += uint64_t(px[0]) * a;
            p[1] += uint64_t(px[1]) * a;
            p[2] += uint64_t(px[2]) * a;
            p[3] += a;
            p[4] += 1;
        } else {
            for (uint32_t c = 0; c < channels_; ++c) p[c] += px[c];
            p[channels_] += 1;
        }
    }
    if (++inBlock_ == factor_) Emit();
}

void RowReducer::Finish()
{
    if (factor_ > 1 && inBlock_ > 0) Emit();
}

void RowReducer::Emit()
{
    if (outRow_ < out_.height()) {
        uint8_t* dst = out_.row(outRow_);
        const uint32_t stride = channels_ + 1;
        const uint32_t w = out_.width();
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t* p = sums_.data() + size_t(x) * stride;
            uint8_t* d = dst + size_t(x) * channels_;
            if (channels_ == 4) {
                const uint64_t a = p[3], n = p[4];
                for (int c = 0; c < 3; ++c) d[c] = a ? uint8_t((p[c] + a / 2) / a) : 0;
                d[3] = n ? uint8_t((a + n / 2) / n) : 0;
            } else {
                const uint64_t n = p[channels_];
                for (uint32_t c = 0; c < channels_; ++c) d[c] = n ? uint8_t((p[c] + n / 2) / n) : 0;
            }
        }
        ++outRow_;
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    inBlock_ = 0;
}

} // namespace telvarin::formats
