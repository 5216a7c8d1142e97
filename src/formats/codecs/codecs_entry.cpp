// The one function the codecs module exports (codecs_module.h): a new reader
// of a class the module holds.
#include <string_view>
#include <type_traits>

#include "formats/avif_reader.h"
#include "formats/codecs_module.h"
#include "formats/heif_reader.h"
#include "formats/jxl_reader.h"
#include "formats/raw_reader.h"

using namespace telvarin::formats;

extern "C" __attribute__((visibility("default"))) TGraphicExGraphic* telvarin_codecs_create(const char* readerClass)
{
    static_assert(std::is_same_v<decltype(&telvarin_codecs_create), CodecsEntry>);
    const std::string_view name = readerClass ? readerClass : "";
    if (name == kAVIFClass.name) return new TAVIFGraphic();
    if (name == kHEIFClass.name) return new THEIFGraphic();
    if (name == kJXLClass.name) return new TJXLGraphic();
    if (name == kRAWClass.name) return new TRAWGraphic();
    return nullptr;
}
