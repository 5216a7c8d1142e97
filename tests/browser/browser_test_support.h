#pragma once
// Shared pieces of the browser tests: an icon provider that counts, real
// folder trees made on disk, and the captions of a list.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <vector>

#include "browser/listing.h"
#include "platform/icon_provider.h"

namespace telvarin::browser::test {

// Counts requests, so that tests can see the cache at work; can be told to
// have no icon.
class CountingIcons final : public platform::IconProvider {
public:
    QIcon smallIcon(const QString& path) override {
        requests.push_back(path);
        if (noIcon) return QIcon();
        QPixmap pm(16, 16);
        pm.fill(Qt::blue);
        return QIcon(pm);
    }
    std::vector<QString> requests;
    bool noIcon = false;
};

// Creates the entries under `folder`: a name ending in "/" is a folder.
inline void makeEntries(const QString& folder, const std::vector<QString>& names) {
    for (const QString& n : names) {
        if (n.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(folder + n)) << n.toStdString();
        } else {
            QDir().mkpath(QFileInfo(folder + n).absolutePath());
            QFile f(folder + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n.toStdString();
        }
    }
}

inline std::vector<QString> captionsOf(const FolderBrowser& browser) {
    std::vector<QString> out;
    for (int i = 0; i < browser.model()->count(); ++i) out.push_back(browser.model()->caption(i));
    return out;
}

} // namespace telvarin::browser::test
