#include "formats/registry.h"

#include <algorithm>
#include <atomic>

#include "formats/errors.h"
#include "formats/autodesk_reader.h"
#include "formats/avif_reader.h"
#include "formats/bmp.h"
#include "formats/cut_reader.h"
#include "formats/eps_reader.h"
#include "formats/gif.h"
#include "formats/heif_reader.h"
#include "formats/ico.h"
#include "formats/jpeg.h"
#include "formats/jxl_reader.h"
#include "formats/pcd_reader.h"
#include "formats/pcx_reader.h"
#include "formats/png.h"
#include "formats/ppm_reader.h"
#include "formats/psd_reader.h"
#include "formats/psp_reader.h"
#include "formats/raw_reader.h"
#include "formats/rla_reader.h"
#include "formats/sgi_reader.h"
#include "formats/targa_reader.h"
#include "formats/tiff.h"
#include "formats/webp_reader.h"

namespace telvarin::formats {

namespace {

// The start-up registrations, in the order they are made. A row gives the
// extension, the class's common description (empty: keep the class's), the
// extension's own description (empty: use the common one) and the reader class.
struct FormatRow {
    std::string_view extension;
    std::string_view commonDescription;
    std::string_view ownDescription;
    const ReaderClass* readerClass;
};

constexpr FormatRow kStartupFormats[] = {
    {"bmp", "Windows bitmaps", "", &kBitmapClass},
    {"ico", "Windows icons", "", &kIconClass},
    {"wmf", "Windows metafiles", "", &kMetafileClass},
    {"emf", "", "Windows enhanced meta files", &kMetafileClass},
    {"jfif", "JPG images", "JFIF images", &kJPEGClass},
    {"jpg", "", "JPG images", &kJPEGClass},
    {"jpe", "", "JPE images", &kJPEGClass},
    {"jpeg", "", "JPEG images", &kJPEGClass},
    {"rle", "", "Run length encoded Windows bitmaps", &kBitmapClass},
    {"dib", "", "Device independant Windows bitmaps", &kBitmapClass},
    {"win", "Truevision images", "", &kTargaClass},
    {"vst", "", "", &kTargaClass},
    {"vda", "", "", &kTargaClass},
    {"tga", "", "", &kTargaClass},
    {"icb", "", "", &kTargaClass},
    {"tiff", "Tagged image file format images", "Macintosh TIFF images", &kTIFFGraphicClass},
    {"tif", "", "PC TIF images", &kTIFFGraphicClass},
    {"fax", "", "GFI fax images", &kTIFFGraphicClass},
    {"eps", "Encapsulated Postscript images", "", &kEPSClass},
    {"pcx", "ZSoft Paintbrush images", "", &kPCXClass},
    {"pcc", "", "", &kPCXClass},
    {"scr", "", "Word 5.x screen capture images", &kPCXClass},
    {"rpf", "Alias/Wavefront images", "", &kRLAClass},
    {"rla", "", "", &kRLAClass},
    {"sgi", "SGI images", "SGI true color images", &kSGIClass},
    {"rgba", "", "SGI true color images with alpha", &kSGIClass},
    {"rgb", "", "SGI true color images", &kSGIClass},
    {"bw", "", "SGI black/white images", &kSGIClass},
    {"psd", "Photoshop images", "", &kPSDClass},
    {"pdd", "", "", &kPSDClass},
    {"ppm", "Portable map images", "Portable pixel map images", &kPPMClass},
    {"pgm", "", "Portable gray map images", &kPPMClass},
    {"pbm", "", "Portable bitmap images", &kPPMClass},
    {"cel", "Autodesk images", "", &kAutodeskClass},
    {"pic", "", "", &kAutodeskClass},
    {"pcd", "Kodak Photo-CD images", "", &kPCDClass},
    {"gif", "CompuServe images", "", &kGIFGraphicClass},
    {"cut", "Dr. Halo images", "", &kCUTClass},
    {"psp", "Paintshop Pro images", "", &kPSPClass},
    {"png", "Portable network graphic images", "", &kPNGGraphicClass},
    // Today's formats, after the original list.
    {"webp", "WebP images", "", &kWebPClass},
    {"avif", "AV1 images (AVIF)", "", &kAVIFClass},
    {"heic", "High efficiency images (HEIF)", "HEIC images", &kHEIFClass},
    {"heif", "", "", &kHEIFClass},
    {"hif", "", "", &kHEIFClass},
    {"jxl", "JPEG XL images", "", &kJXLClass},
    {"cr2", "Camera RAW images", "", &kRAWClass},
    {"cr3", "", "", &kRAWClass},
    {"nef", "", "", &kRAWClass},
    {"arw", "", "", &kRAWClass},
    {"dng", "", "Digital negative images", &kRAWClass},
    {"orf", "", "", &kRAWClass},
    {"rw2", "", "", &kRAWClass},
    {"raf", "", "", &kRAWClass},
    {"pef", "", "", &kRAWClass},
};

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameExtension(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::atomic<ReaderFactory> g_metafileFactory{nullptr};

} // namespace

void TFileFormatList::RegisterFormat(std::string_view extension, std::string_view commonDescription,
                                     std::string_view ownDescription, const ReaderClass& readerClass)
{
    if (FindExtension(extension)) throw EInvalidGraphic(FormatMessage(msg::kRegisterTwice, extension));
    auto cls = std::find_if(classes_.begin(), classes_.end(),
                            [&](const TClassEntry& c) { return c.readerClass == &readerClass; });
    if (cls == classes_.end()) {
        classes_.push_back(TClassEntry{&readerClass, std::string(commonDescription), 0});
        cls = classes_.end() - 1;
    } else if (!commonDescription.empty()) {
        cls->description = std::string(commonDescription);
    }
    ++cls->count;
    extensions_.push_back(TExtensionEntry{std::string(extension), std::string(ownDescription), &readerClass});
}

void TFileFormatList::UnregisterFormat(std::string_view extension)
{
    auto ext = std::find_if(extensions_.begin(), extensions_.end(),
                            [&](const TExtensionEntry& e) { return SameExtension(e.extension, extension); });
    if (ext == extensions_.end()) return;
    const ReaderClass* rc = ext->readerClass;
    extensions_.erase(ext);
    auto cls = std::find_if(classes_.begin(), classes_.end(), [&](const TClassEntry& c) { return c.readerClass == rc; });
    if (cls != classes_.end() && --cls->count <= 0) classes_.erase(cls);
}

void TFileFormatList::UnregisterFormat(const ReaderClass& readerClass)
{
    std::erase_if(extensions_, [&](const TExtensionEntry& e) { return e.readerClass == &readerClass; });
    std::erase_if(classes_, [&](const TClassEntry& c) { return c.readerClass == &readerClass; });
}

const TExtensionEntry* TFileFormatList::FindExtension(std::string_view extension) const
{
    for (const auto& e : extensions_)
        if (SameExtension(e.extension, extension)) return &e;
    return nullptr;
}

const TClassEntry* TFileFormatList::FindClass(const ReaderClass& readerClass) const
{
    for (const auto& c : classes_)
        if (c.readerClass == &readerClass) return &c;
    return nullptr;
}

std::string TFileFormatList::Description(const TExtensionEntry& entry) const
{
    if (!entry.description.empty()) return entry.description;
    const TClassEntry* cls = FindClass(*entry.readerClass);
    return cls ? cls->description : std::string();
}

std::unique_ptr<TGraphicExGraphic> TFileFormatList::CreateReader(std::string_view extension) const
{
    const TExtensionEntry* e = FindExtension(extension);
    if (!e) throw EUnknownExtension(FormatMessage(msg::kUnknownExtension, extension));
    return e->readerClass->create();
}

void TFileFormatList::RegisterStartupFormats()
{
    for (const FormatRow& row : kStartupFormats)
        RegisterFormat(row.extension, row.commonDescription, row.ownDescription, *row.readerClass);
}

void TFileFormatList::UnregisterProgramFormats()
{
    std::vector<const ReaderClass*> program;
    for (const auto& c : classes_)
        if (!c.readerClass->platform) program.push_back(c.readerClass);
    for (const ReaderClass* rc : program) UnregisterFormat(*rc);
    UnregisterFormat("rle");
    UnregisterFormat("dib");
}

void TFileFormatList::Clear()
{
    UnregisterProgramFormats();
    extensions_.clear();
    classes_.clear();
}

TFileFormatList& FileFormatList()
{
    static TFileFormatList* list = [] {
        auto* l = new TFileFormatList;
        l->RegisterStartupFormats();
        return l;
    }();
    return *list;
}

std::string ExtensionOf(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::unique_ptr<TGraphicExGraphic> LoadPicture(const std::string& path, const LoadOptions& options)
{
    auto reader = FileFormatList().CreateReader(ExtensionOf(path));
    reader->SetLimits(options.limits);
    if (options.progress) reader->SetProgressHandler(options.progress);
    reader->SetReduction(options.scale);
    reader->LoadFromFile(path);
    return reader;
}

void InstallMetafileReader(ReaderFactory factory)
{
    g_metafileFactory.store(factory);
}

std::unique_ptr<TGraphicExGraphic> CreateMetafileGraphic()
{
    if (ReaderFactory f = g_metafileFactory.load()) return f();
    throw EInvalidGraphic(FormatMessage(msg::kNotSupported, "Drawing is", "WMF/EMF"));
}

} // namespace telvarin::formats
