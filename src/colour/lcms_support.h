#pragma once
// Little CMS handles owned by C++ objects, and the profiles this library makes.
// Internal to src/colour.

#include <lcms2.h>

#include <memory>
#include <type_traits>

#include "colour/rgb_space.h"

namespace telvarin::colour::lcms {

struct ContextDeleter {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(static_cast<cmsHPROFILE>(p)); }
};
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(t)); }
};
struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};

using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;
using Profile = std::unique_ptr<void, ProfileDeleter>;
using Transform = std::unique_ptr<void, TransformDeleter>;
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

// A context of our own whose errors go nowhere: a damaged profile in a picture
// is not worth a word on standard error, it is simply not used.
Context NewContext();

// The profile of an RGB space in `context`; null when Little CMS refuses the
// primaries (three that lie on one line, a white point at y = 0).
Profile OpenSpace(cmsContext context, const RgbSpace& space);

} // namespace telvarin::colour::lcms
