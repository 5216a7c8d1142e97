#include "platform/desktop/desktop_icon_provider.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include "platform/file_attributes.h"
#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

constexpr int kSmallIconSize = 16;

// Drawn rather than loaded so that the program shows something sensible with
// no icon theme and no resources at all.
QIcon drawBuiltin(bool folder)
{
    QPixmap pm(kSmallIconSize, kSmallIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    if (folder) {
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 3, 6, 2);
        p.drawRect(1, 5, 13, 9);
    } else {
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 13);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 9, 11);
    }
    p.end();
    return QIcon(pm);
}

} // namespace

QIcon builtinFolderIcon()
{
    static const QIcon icon = drawBuiltin(true);
    return icon;
}

QIcon builtinFileIcon()
{
    static const QIcon icon = drawBuiltin(false);
    return icon;
}

struct DesktopIconProvider::Impl {
    QFileIconProvider provider;
};

DesktopIconProvider::DesktopIconProvider() : impl_(std::make_unique<Impl>()) {}

DesktopIconProvider::~DesktopIconProvider() = default;

QIcon DesktopIconProvider::smallIcon(const QString& path)
{
    // The theme looks at the name and the contents; a name with bytes that are
    // not UTF-8 is looked up by its readable form.
    const QFileInfo info(displayText(path));
    QIcon icon = impl_->provider.icon(info);
    // A theme icon can exist by name and still draw nothing when the theme
    // lacks the picture; only an icon that renders counts.
    if (icon.isNull() || icon.pixmap(kSmallIconSize).isNull()) {
        const bool folder = isFolder(path);
        icon = impl_->provider.icon(folder ? QAbstractFileIconProvider::Folder
                                           : QAbstractFileIconProvider::File);
        if (icon.isNull()) icon = folder ? builtinFolderIcon() : builtinFileIcon();
    }
    return icon;
}

} // namespace telvarin::platform
