#pragma once
// Small icons for the entries of the file list.
//
// The listing asks once per icon-cache key (see the browser's IconIndexFor), so
// a provider may be slow; it is called on the user-interface thread only, and
// needs a QGuiApplication (a QApplication for DesktopIconProvider).

#include <QIcon>
#include <QString>

namespace telvarin::platform {

class IconProvider {
public:
    virtual ~IconProvider() = default;
    // The small icon the desktop shows for `path` (a file or a folder that
    // exists). A null QIcon means there is none.
    virtual QIcon smallIcon(const QString& path) = 0;
};

// The desktop's icon theme through QFileIconProvider; where the theme has no
// icon for a path (no theme, headless sessions), a built-in icon for its kind:
// a folder, or a page for every other entry. Never returns a null icon for a
// path that exists.
class DesktopIconProvider final : public IconProvider {
public:
    DesktopIconProvider();
    ~DesktopIconProvider() override;
    QIcon smallIcon(const QString& path) override;

private:
    struct Impl;
    Impl* impl_;
};

// The built-in icons used when the desktop gives none.
QIcon builtinFolderIcon();
QIcon builtinFileIcon();

} // namespace telvarin::platform
