#pragma once
// The desktop's small icons for the file list: the icon theme through
// QFileIconProvider; where the theme has no icon for a path (no theme,
// headless sessions), a built-in icon for its kind: a folder, or a page for
// every other entry. Never returns a null icon for a path that exists.
//
// Needs a QApplication. Thread: the user-interface thread.

#include <memory>

#include "platform/icon_provider.h"

namespace telvarin::platform {

class DesktopIconProvider final : public IconProvider {
public:
    DesktopIconProvider();
    ~DesktopIconProvider() override;
    QIcon smallIcon(const QString& path) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The built-in icons used when the desktop gives none.
QIcon builtinFolderIcon();
QIcon builtinFileIcon();

} // namespace telvarin::platform
