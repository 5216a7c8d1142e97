#pragma once
// Small icons for the entries of the file list.
//
// The listing asks once per icon-cache key (see the browser's IconIndexFor), so
// a provider may be slow; it is called on the user-interface thread only, and
// needs a QGuiApplication. The desktop's provider is
// platform/desktop/desktop_icon_provider.h.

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

} // namespace telvarin::platform
