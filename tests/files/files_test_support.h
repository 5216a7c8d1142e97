#pragma once
// Shared pieces of the file-command tests: real temporary folders, a second
// file system for moves across file systems, and a scripted FilesPorts with a
// plain list.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "files/files_ports.h"
#include "platform/native_path.h"

namespace telvarin::files::test {

// A real folder for one test. Names are relative to it; a name ending in "/"
// is a folder.
class Scratch {
public:
    Scratch() : root_(dir_.path() + QLatin1Char('/')) {}
    const QString& root() const { return root_; }
    QString path(const QString& rel) const { return root_ + rel; }

    void make(const QString& rel, const QByteArray& bytes = "x") const { writeFile(path(rel), bytes); }
    void folder(const QString& rel) const { QDir().mkpath(path(rel)); }
    QByteArray read(const QString& rel) const { return readFile(path(rel)); }
    bool exists(const QString& rel) const { return exists(path(rel), true); }
    mode_t mode(const QString& rel) const { return modeOf(path(rel)); }
    void chmod(const QString& rel, mode_t m) const { ::chmod(bytes(path(rel)).constData(), m); }
    // Every entry of a folder (hidden ones too), sorted.
    QStringList names(const QString& rel = QString()) const { return namesIn(path(rel)); }

    static QByteArray bytes(const QString& p) { return platform::encodePath(p); }
    static void writeFile(const QString& p, const QByteArray& data) {
        QDir().mkpath(p.left(p.lastIndexOf(QLatin1Char('/'))));
        const int fd = ::open(bytes(p).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << p.toStdString();
        ASSERT_EQ(::write(fd, data.constData(), static_cast<size_t>(data.size())), data.size());
        ::close(fd);
    }
    static QByteArray readFile(const QString& p) {
        QByteArray out;
        const int fd = ::open(bytes(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "<missing>";
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, n);
        ::close(fd);
        return out;
    }
    static bool exists(const QString& p, bool) {
        struct stat st {};
        return ::lstat(bytes(p).constData(), &st) == 0;
    }
    static mode_t modeOf(const QString& p) {
        struct stat st {};
        return ::lstat(bytes(p).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    static QStringList namesIn(const QString& folder) {
        QStringList out;
        QDir d(folder);
        for (const QString& n : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            out << n;
        out.sort();
        return out;
    }

private:
    QTemporaryDir dir_;
    QString root_;
};

// A folder on another file system than the temporary folder: a tmpfs the
// test mounts (when it may; `sizeBytes` then limits it), else /dev/shm when
// that is another file system (no size limit then). usable() false, with
// why(), when neither is possible.
class OtherFileSystem {
public:
    explicit OtherFileSystem(qint64 sizeBytes = 64 << 20, bool needSizeLimit = false) {
        const QByteArray at = platform::encodePath(mountDir_.path());
        const QByteArray options = "size=" + QByteArray::number(sizeBytes);
        if (::mount("tmpfs", at.constData(), "tmpfs", 0, options.constData()) == 0) {
            mounted_ = true;
            folder_ = mountDir_.path() + QLatin1Char('/');
            return;
        }
        why_ = QStringLiteral("cannot mount a tmpfs (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        if (needSizeLimit) return;
        struct stat here {}, shm {};
        if (::stat(at.constData(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev &&
            shmDir_.isValid()) {
            folder_ = shmDir_.path() + QLatin1Char('/');
            why_.clear();
        }
    }
    ~OtherFileSystem() {
        if (mounted_) ::umount2(platform::encodePath(mountDir_.path()).constData(), MNT_DETACH);
    }
    bool usable() const { return !folder_.isEmpty(); }
    // A tmpfs of the test's own (its folder is the top of a volume).
    bool mounted() const { return mounted_; }
    std::string why() const { return why_.toStdString(); }
    const QString& folder() const { return folder_; }  // ends in "/"

private:
    QTemporaryDir mountDir_;
    QTemporaryDir shmDir_{QStringLiteral("/dev/shm/telvarin-files-test-XXXXXX")};
    bool mounted_ = false;
    QString folder_;
    QString why_;
};

struct Entry {
    QString caption;
    bool folder = false;
};

// The window and list, scripted: answers from fields, records what it is told.
class FakePorts final : public FilesPorts {
public:
    void showError(const QString& t) override { errors << t; }
    void showWarning(const QString& t) override { warnings << t; }
    void showInformation(const QString& t) override { informations << t; }
    bool confirm(const QString& t, DefaultAnswer d) override {
        confirmations << t;
        confirmDefaults << d;
        return confirmScript ? confirmScript() : confirmAnswer;
    }
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& preset) override {
        asked << caption + '|' + prompt + '|' + preset;
        return answer;
    }
    void setStatus(const QString& t) override { status = t; }
    QString statusText() const override { return status; }
    void showProgress(int percent) override { status = QStringLiteral("%1%").arg(percent); }
    void showCopyMode(bool copyMode, const QString& folder) override {
        shownMode = copyMode;
        shownFolder = folder;
    }
    void beginCaptionEdit() override { calls << "edit caption"; }
    QString homeFolder() const override { return home; }
    QString desktopFolder() const override { return desktop; }

    int entryCount() const override { return static_cast<int>(list.size()); }
    QString entryCaption(int row) const override { return list[static_cast<size_t>(row)].caption; }
    bool entryIsFolder(int row) const override { return list[static_cast<size_t>(row)].folder; }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
    void removeEntry(int row) override {
        list.erase(list.begin() + row);
        selected = -1;
    }
    void setEntryCaption(int row, const QString& c) override { list[static_cast<size_t>(row)].caption = c; }
    void relistKeepingSelection() override {
        calls << "relist";
        const QString keep = selected >= 0 ? entryCaption(selected) : QString();
        list.clear();
        QDir d(folder);
        for (const QString& n : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) list.push_back({n, true});
        for (const QString& n : d.entryList(QDir::Files, QDir::Name)) list.push_back({n, false});
        selected = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].caption == keep) selected = static_cast<int>(i);
    }
    void setFolderWalk(bool running) override { calls << (running ? "walk begins" : "walk ends"); }
    void repaintList() override { calls << "repaint"; }

    // Lists `f` as relistKeepingSelection would.
    void listFolder(const QString& f) {
        folder = f;
        selected = -1;
        relistKeepingSelection();
        calls.clear();
    }
    int rowOf(const QString& caption) const {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].caption == caption) return static_cast<int>(i);
        return -1;
    }
    QStringList captions() const {
        QStringList out;
        for (const Entry& e : list) out << e.caption;
        return out;
    }

    std::vector<Entry> list;
    int selected = -1;
    QString folder, home, desktop, status, shownFolder;
    std::optional<bool> shownMode;
    bool confirmAnswer = false;
    QList<DefaultAnswer> confirmDefaults;
    std::function<bool()> confirmScript;  // when set, answers in place of confirmAnswer
    std::optional<QString> answer;
    QStringList errors, warnings, informations, confirmations, asked, calls;
};

} // namespace telvarin::files::test
