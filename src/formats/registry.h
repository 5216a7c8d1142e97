#pragma once
// TFileFormatList: the process-wide registry that maps a file extension to its
// picture reader and description. Filled from one table (registry.cpp) on first
// use; mutated only at start-up and shutdown, on one thread; look-ups may then run
// from any thread. Extensions are stored without the point and compared ignoring
// the case of a to z.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/graphic.h"

namespace telvarin::formats {

struct TClassEntry {
    const ReaderClass* readerClass = nullptr;
    std::string description; // common description of the class's extensions
    int count = 0;           // extensions registered for the class
};

struct TExtensionEntry {
    std::string extension;   // without the point, as registered
    std::string description; // own description; empty = the class's common one
    const ReaderClass* readerClass = nullptr;
};

class TFileFormatList {
public:
    // Adds an extension. The class entry is added when the class is new; its common
    // description is replaced when commonDescription is not empty. Throws
    // EInvalidGraphic "Attempt to register %s twice." for an extension present.
    void RegisterFormat(std::string_view extension, std::string_view commonDescription,
                        std::string_view ownDescription, const ReaderClass& readerClass);

    // Removes one extension, and its class when it was the class's last one.
    // Unknown extensions are ignored.
    void UnregisterFormat(std::string_view extension);
    // Removes every extension of a class, and the class.
    void UnregisterFormat(const ReaderClass& readerClass);

    // The entry of an extension (case-insensitive), or nullptr.
    const TExtensionEntry* FindExtension(std::string_view extension) const;
    // The class entry of a reader class, or nullptr.
    const TClassEntry* FindClass(const ReaderClass& readerClass) const;

    // An extension's description: its own, else its class's common one.
    std::string Description(const TExtensionEntry& entry) const;

    // Creates the reader for an extension. Throws EInvalidGraphic
    // "Unknown picture file extension (.%s)" for an unregistered one.
    std::unique_ptr<TGraphicExGraphic> CreateReader(std::string_view extension) const;

    // Entries in registration order.
    const std::vector<TExtensionEntry>& Extensions() const { return extensions_; }
    const std::vector<TClassEntry>& Classes() const { return classes_; }

    // Registers every row of the start-up table, in order.
    void RegisterStartupFormats();
    // The shutdown step: unregisters every program reader class and the extensions
    // "rle" and "dib".
    void UnregisterProgramFormats();
    // Shutdown: the step above, then everything else.
    void Clear();

private:
    std::vector<TClassEntry> classes_;
    std::vector<TExtensionEntry> extensions_;
};

// The process-wide registry, filled with the start-up table on first use
// (thread-safe initialisation).
TFileFormatList& FileFormatList();

// The text after the last point of the file name (not of a folder), without the
// point; empty when the name has none.
std::string ExtensionOf(std::string_view path);

// Opens a picture file: finds the reader registered for its extension, creates it
// and decodes the file. Throws EInvalidGraphic "Unknown picture file extension
// (.%s)" for an unregistered extension and the reader's errors otherwise. The
// handler, when given, receives the reader's progress.
struct LoadOptions {
    Limits limits = DefaultLimits();
    ProgressHandler progress;
    // Decode at 1/scale of the natural size (1, 2, 4 or 8) where the reader can
    // (JPEG through DCT scaling; see TGraphicExGraphic::SetReduction). Readers
    // that cannot decode at full size.
    int scale = 1;
};
std::unique_ptr<TGraphicExGraphic> LoadPicture(const std::string& path, const LoadOptions& options = {});

// Metafiles (wmf, emf) are drawn by a reader outside this library (it needs a
// painter). Its owner installs the factory at start-up; until then opening a
// metafile fails with "Cannot load image. Drawing is not supported for WMF/EMF
// files.". Call before any picture is opened.
void InstallMetafileReader(ReaderFactory factory);

std::unique_ptr<TGraphicExGraphic> CreateMetafileGraphic();
inline constexpr ReaderClass kMetafileClass{"TMetafile", &CreateMetafileGraphic, true};

} // namespace telvarin::formats
