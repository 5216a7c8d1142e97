#include "formats/codecs_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "formats/avif_reader.h"
#include "formats/errors.h"
#include "formats/heif_reader.h"
#include "formats/jxl_reader.h"
#include "formats/raw_reader.h"

namespace telvarin::formats {

namespace {

struct LoadedModule {
    CodecsEntry entry = nullptr;
    std::string error;  // why it is not there
};

const LoadedModule& Module()
{
    static const LoadedModule module = [] {
        LoadedModule m;
        // RTLD_LOCAL: the module's own copy of this library's code stays its own.
        for (const char* path : {TELVARIN_CODECS_BUILT, TELVARIN_CODECS_INSTALLED}) {
            void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                m.error += std::string(m.error.empty() ? "" : "; ") + ::dlerror();
                continue;
            }
            m.entry = reinterpret_cast<CodecsEntry>(::dlsym(handle, kCodecsEntry));
            if (m.entry) return m;
            m.error += std::string(m.error.empty() ? "" : "; ") + path + ": no " + kCodecsEntry;
        }
        std::fprintf(stderr, "telvarin: the AVIF, HEIF, JPEG XL and RAW readers could not be loaded: %s\n",
                     m.error.c_str());
        return m;
    }();
    return module;
}

} // namespace

std::unique_ptr<TGraphicExGraphic> CreateFromCodecsModule(std::string_view readerClass)
{
    const LoadedModule& m = Module();
    if (!m.entry) throw ECodecsModuleMissing("The reader module could not be loaded: " + m.error);
    std::unique_ptr<TGraphicExGraphic> reader(m.entry(std::string(readerClass).c_str()));
    if (!reader) throw ECodecsModuleMissing("The reader module has no " + std::string(readerClass) + ".");
    return reader;
}

std::unique_ptr<TGraphicExGraphic> CreateAVIFGraphic() { return CreateFromCodecsModule(kAVIFClass.name); }
std::unique_ptr<TGraphicExGraphic> CreateHEIFGraphic() { return CreateFromCodecsModule(kHEIFClass.name); }
std::unique_ptr<TGraphicExGraphic> CreateJXLGraphic() { return CreateFromCodecsModule(kJXLClass.name); }
std::unique_ptr<TGraphicExGraphic> CreateRAWGraphic() { return CreateFromCodecsModule(kRAWClass.name); }

} // namespace telvarin::formats
