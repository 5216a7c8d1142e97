#pragma once
// The readers of AVIF, HEIF, JPEG XL and camera RAW files live in a module of
// their own (libtelvarin_codecs.so, made of avif_reader.cpp, heif_reader.cpp,
// jxl_reader.cpp, raw_reader.cpp and codecs/codecs_entry.cpp), loaded the first
// time one of them is asked for. Their libraries (the AV1 and HEVC codecs,
// highway, LibRaw and theirs) take about 25 ms to load and set up: linked to
// the program, every start of it, of its tools and of the thumbnailer paid
// that before its first line ran, for pictures most starts never open.
//
// The registry's entries for those readers create them through here
// (CreateAVIFGraphic and the others are defined beside this). The module is
// looked for where the build put it, then where `cmake --install` puts it.
//
// Thread: any; the module is loaded once, by the first caller.

#include <memory>
#include <string_view>

#include "formats/graphic.h"

namespace telvarin::formats {

// The module's reader of the class `readerClass` (ReaderClass::name, e.g.
// "TAVIFGraphic"). Throws ECodecsModuleMissing when the module cannot be
// loaded (the reason is also written once on standard error).
std::unique_ptr<TGraphicExGraphic> CreateFromCodecsModule(std::string_view readerClass);

// The name of the function the module exports: it takes a reader class name
// and returns a new reader (delete it through its virtual destructor), or null
// for a name it does not know.
inline constexpr char kCodecsEntry[] = "telvarin_codecs_create";
using CodecsEntry = TGraphicExGraphic* (*)(const char* readerClass);

} // namespace telvarin::formats
