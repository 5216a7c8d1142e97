#include "colour/display_colour_stage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "colour/lcms_support.h"
#include "colour/rgb_space.h"

namespace telvarin::colour {

namespace {

// Colours compared when deciding whether a transform changes anything: every
// combination of 17 levels per channel (0, 16, ..., 240, 255).
constexpr int kGridLevels = 17;
constexpr int kSameWithin = 1;  // levels of 255

std::vector<std::uint8_t> TestGrid()
{
    std::vector<std::uint8_t> grid;
    grid.reserve(std::size_t{kGridLevels} * kGridLevels * kGridLevels * 3);
    auto level = [](int i) { return std::uint8_t(i == kGridLevels - 1 ? 255 : i * 16); };
    for (int r = 0; r < kGridLevels; ++r)
        for (int g = 0; g < kGridLevels; ++g)
            for (int b = 0; b < kGridLevels; ++b) {
                grid.push_back(level(r));
                grid.push_back(level(g));
                grid.push_back(level(b));
            }
    return grid;
}

// Whether an RGB-to-RGB transform leaves every colour of the grid where it was.
bool LeavesColours(cmsHTRANSFORM transform)
{
    static const std::vector<std::uint8_t> grid = TestGrid();
    std::vector<std::uint8_t> out(grid.size());
    cmsDoTransform(transform, grid.data(), out.data(), cmsUInt32Number(grid.size() / 3));
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (std::abs(int(out[i]) - int(grid[i])) > kSameWithin) return false;
    return true;
}

// The key of a description in the cache: its kind and its content.
std::string KeyOf(const formats::ColourDescription& d)
{
    if (!d.icc.empty()) {
        std::string key(1, 'I');
        key.append(reinterpret_cast<const char*>(d.icc.data()), d.icc.size());
        return key;
    }
    // A space named by numbers: the numbers themselves.
    const auto space = SpaceOf(d);
    if (!space) return "-";
    const Chromaticities& c = space->primaries;
    const double numbers[] = {c.wx, c.wy, c.rx, c.ry, c.gx, c.gy, c.bx, c.by, space->curve.exponent};
    std::string key(1, space->curve.kind == TransferCurve::Kind::Srgb ? 'S' : 'P');
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return key;
}

} // namespace

struct DisplayColourStage::Impl {
    // What is known of one description.
    struct Entry {
        enum class Kind { PassThrough, Rgb, Grey } kind = Kind::PassThrough;
        lcms::Profile source;         // Rgb: for the transforms made on first use
        lcms::Transform rgb, rgba;    // Rgb: made when first needed
        std::array<std::array<std::uint8_t, 3>, 256> greyLevels{};  // Grey: level -> display RGB
        std::uint64_t lastUse = 0;
    };

    lcms::Context context = lcms::NewContext();
    lcms::Profile display;
    lcms::Profile srgb;
    bool displayIsSrgb = true;

    mutable std::mutex mutex;
    mutable std::map<std::string, std::shared_ptr<Entry>> cache;
    mutable std::uint64_t uses = 0;

    explicit Impl(std::span<const std::uint8_t> displayProfile)
    {
        srgb.reset(cmsCreate_sRGBProfileTHR(context.get()));
        if (!srgb) throw std::bad_alloc();
        if (!displayProfile.empty()) {
            display.reset(cmsOpenProfileFromMemTHR(context.get(), displayProfile.data(),
                                                   cmsUInt32Number(displayProfile.size())));
            if (display && cmsGetColorSpace(display.get()) != cmsSigRgbData) display.reset();
        }
        if (display) {
            const lcms::Transform toSrgb(cmsCreateTransformTHR(context.get(), display.get(), TYPE_RGB_8, srgb.get(),
                                                               TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0));
            // A display profile Little CMS cannot use counts as sRGB too.
            displayIsSrgb = !toSrgb || LeavesColours(toSrgb.get());
        }
        if (displayIsSrgb) display.reset(cmsCreate_sRGBProfileTHR(context.get()));
        if (!display) throw std::bad_alloc();
    }

    cmsHTRANSFORM MakeRgbTransform(cmsHPROFILE from, cmsUInt32Number format, cmsUInt32Number flags) const
    {
        return cmsCreateTransformTHR(context.get(), from, format, display.get(), format, INTENT_PERCEPTUAL, flags);
    }

    // A new entry for a description; runs under the mutex.
    std::shared_ptr<Entry> Describe(const formats::ColourDescription& d) const
    {
        auto entry = std::make_shared<Entry>();
        lcms::Profile source;
        if (!d.icc.empty()) {
            source.reset(cmsOpenProfileFromMemTHR(context.get(), d.icc.data(), cmsUInt32Number(d.icc.size())));
        } else if (const auto space = SpaceOf(d); space && !IsSrgbSpace(*space)) {
            source = lcms::OpenSpace(context.get(), *space);
        }
        if (!source) return entry;  // untouched: sRGB, or nothing usable

        const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
        if (space == cmsSigGrayData) {
            const lcms::Transform grey(cmsCreateTransformTHR(context.get(), source.get(), TYPE_GRAY_8, display.get(),
                                                             TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
            if (!grey) return entry;
            std::array<std::uint8_t, 256> levels;
            for (int i = 0; i < 256; ++i) levels[std::size_t(i)] = std::uint8_t(i);
            cmsDoTransform(grey.get(), levels.data(), entry->greyLevels.data(), 256);
            bool same = true;
            for (int i = 0; i < 256 && same; ++i)
                for (std::uint8_t c : entry->greyLevels[std::size_t(i)]) same = same && std::abs(int(c) - i) <= kSameWithin;
            if (!same) entry->kind = Entry::Kind::Grey;
            return entry;
        }
        if (space != cmsSigRgbData) return entry;  // the reader made the pixels RGB already

        const lcms::Transform toSrgb(cmsCreateTransformTHR(context.get(), source.get(), TYPE_RGB_8, srgb.get(),
                                                           TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0));
        if (!toSrgb || LeavesColours(toSrgb.get())) return entry;
        entry->rgb.reset(MakeRgbTransform(source.get(), TYPE_RGB_8, 0));
        if (!entry->rgb) return entry;
        if (!displayIsSrgb && LeavesColours(entry->rgb.get())) {
            entry->rgb.reset();
            return entry;
        }
        entry->kind = Entry::Kind::Rgb;
        entry->source = std::move(source);
        return entry;
    }

    std::shared_ptr<Entry> Lookup(const formats::ColourDescription& d) const
    {
        const std::string key = KeyOf(d);
        std::lock_guard lock(mutex);
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (cache.size() >= kCachedDescriptions) {
                auto oldest = cache.begin();
                for (auto i = cache.begin(); i != cache.end(); ++i)
                    if (i->second->lastUse < oldest->second->lastUse) oldest = i;
                cache.erase(oldest);  // a thread still converting with it keeps its own reference
            }
            it = cache.emplace(key, Describe(d)).first;
        }
        it->second->lastUse = ++uses;
        return it->second;
    }

    // The entry's transform for RGBA pixels, made on first use.
    cmsHTRANSFORM RgbaTransform(Entry& entry) const
    {
        std::lock_guard lock(mutex);
        if (!entry.rgba) entry.rgba.reset(MakeRgbTransform(entry.source.get(), TYPE_RGBA_8, cmsFLAGS_COPY_ALPHA));
        return static_cast<cmsHTRANSFORM>(entry.rgba.get());
    }
};

DisplayColourStage::DisplayColourStage(std::span<const std::uint8_t> displayProfile)
    : impl_(std::make_unique<Impl>(displayProfile))
{
}

DisplayColourStage::~DisplayColourStage() = default;

bool DisplayColourStage::DisplayIsSrgb() const
{
    return impl_->displayIsSrgb;
}

bool DisplayColourStage::Convert(formats::Bitmap& bitmap, const formats::ColourDescription& from) const
{
    if (from.IsSrgb() || bitmap.empty()) return false;
    const std::shared_ptr<Impl::Entry> entry = impl_->Lookup(from);
    using Kind = Impl::Entry::Kind;
    if (entry->kind == Kind::PassThrough) return false;

    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    if (entry->kind == Kind::Grey) {
        // Each channel through the grey curve: a grey picture's channels are
        // equal, and an odd colour one is not thrown out of balance.
        const auto& levels = entry->greyLevels;
        auto convert = [&levels](std::uint8_t* p) {
            p[0] = levels[p[0]][0];
            p[1] = levels[p[1]][1];
            p[2] = levels[p[2]][2];
        };
        if (bitmap.format() == formats::PixelFormat::Indexed8) {
            for (formats::PaletteEntry& e : bitmap.palette()) {
                std::uint8_t p[3] = {e.r, e.g, e.b};
                convert(p);
                e.r = p[0], e.g = p[1], e.b = p[2];
            }
            return true;
        }
        const std::size_t bpp = formats::BytesPerPixel(bitmap.format());
        if (bpp < 3) return false;
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* p = bitmap.row(y);
            for (std::uint32_t x = 0; x < w; ++x, p += bpp) convert(p);
        }
        return true;
    }

    switch (bitmap.format()) {
    case formats::PixelFormat::Rgb24:
        cmsDoTransformLineStride(entry->rgb.get(), bitmap.row(0), bitmap.row(0), w, h,
                                 cmsUInt32Number(bitmap.stride()), cmsUInt32Number(bitmap.stride()), 0, 0);
        return true;
    case formats::PixelFormat::Rgba32: {
        cmsHTRANSFORM t = impl_->RgbaTransform(*entry);
        if (!t) return false;
        cmsDoTransformLineStride(t, bitmap.row(0), bitmap.row(0), w, h, cmsUInt32Number(bitmap.stride()),
                                 cmsUInt32Number(bitmap.stride()), 0, 0);
        return true;
    }
    case formats::PixelFormat::Indexed8: {
        auto& palette = bitmap.palette();
        std::vector<std::uint8_t> rgb(palette.size() * 3);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            rgb[3 * i] = palette[i].r;
            rgb[3 * i + 1] = palette[i].g;
            rgb[3 * i + 2] = palette[i].b;
        }
        cmsDoTransform(entry->rgb.get(), rgb.data(), rgb.data(), cmsUInt32Number(palette.size()));
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i].r = rgb[3 * i];
            palette[i].g = rgb[3 * i + 1];
            palette[i].b = rgb[3 * i + 2];
        }
        return true;
    }
    case formats::PixelFormat::None: break;
    }
    return false;
}

} // namespace telvarin::colour
