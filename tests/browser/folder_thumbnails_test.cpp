// The thumbnail view's pictures for the listed folder: what each kind of row
// shows, the order they are made in, encrypted files kept off the disk,
// abandoning a folder, and the memory held.

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include "../thumbnails/thumbnail_fixtures.h"
#include "browser/folder_thumbnails.h"
#include "browser/listing.h"
#include "browser_test_support.h"
#include "crypto/container.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "thumbnails/thumbnail_pool.h"

namespace telvarin::browser {
namespace {

using thumbnails::MadeThumbnail;
using Status = MadeThumbnail::Status;
using namespace thumbnails::test;

class Password final : public ThumbnailPorts {
public:
    crypto::Password rememberedPassword() const override { return password; }
    crypto::Password password;
};


class FolderThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/fotos/");
        cacheRoot = dir.path() + QStringLiteral("/cache/thumbnails");
        QDir().mkpath(folder);
        browser = std::make_unique<FolderBrowser>(state, icons);
    }

    void makeThumbnails(qint64 memoryBytes = kThumbnailMemoryBytes)
    {
        ThumbnailSettings settings;
        settings.cache = {cacheRoot, QStringLiteral("telvarin-test"), {}};
        settings.workers = 2;
        settings.memoryBytes = memoryBytes;
        thumbnails = std::make_unique<FolderThumbnails>(state, *browser->model(), ports, settings);
        thumbnails->SetActive(true);
    }

    void photo(const QString& name, QSize size = {600, 400})
    {
        ASSERT_TRUE(writeFile(folder + name, jpegBytes(twoColours(size, Qt::yellow, Qt::green))));
    }

    QVariant decorationOf(const QString& caption)
    {
        for (int r = 0; r < browser->model()->count(); ++r)
            if (browser->model()->caption(r) == caption)
                return browser->model()->data(browser->model()->index(r), Qt::DecorationRole);
        return {};
    }

    // Shows every row and waits until each of `names` is known.
    void showAllAndWait(const QStringList& names)
    {
        thumbnails->SetVisibleRows(0, browser->model()->count() - 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& n : names)
                    if (!thumbnails->StatusOf(folder + n)) return false;
                return true;
            },
            10000));
    }

    QTemporaryDir dir;
    QString folder, cacheRoot;
    BrowserState state;
    test::CountingIcons icons;
    Password ports;
    std::unique_ptr<FolderBrowser> browser;
    std::unique_ptr<FolderThumbnails> thumbnails;
};

TEST_F(FolderThumbnailsTest, EachKindOfRowShowsItsPicture)
{
    photo(QStringLiteral("a.jpg"));
    photo(QStringLiteral("b.jpg"), {300, 600});
    ASSERT_TRUE(writeFile(folder + QStringLiteral("notes.txt"), "text"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("broken.jpg"), "\xFF\xD8 broken"));
    QDir().mkpath(folder + QStringLiteral("sub"));
    makeThumbnails();
    browser->ListFolder(folder);
    showAllAndWait({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("broken.jpg")});

    const QVariant a = decorationOf(QStringLiteral("a.jpg"));
    ASSERT_EQ(a.typeId(), QMetaType::QIcon);
    EXPECT_EQ(a.value<QIcon>().availableSizes().value(0), QSize(128, 85));
    EXPECT_EQ(decorationOf(QStringLiteral("b.jpg")).value<QIcon>().availableSizes().value(0), QSize(64, 128));
    // Type icons (the counting provider's 16-pixel squares) for the rest.
    for (const char* name : {"notes.txt", "broken.jpg", "sub"})
        EXPECT_EQ(decorationOf(QString::fromLatin1(name)).value<QIcon>().availableSizes().value(0), QSize(16, 16)) << name;
    EXPECT_EQ(thumbnails->StatusOf(folder + QStringLiteral("broken.jpg")), Status::Failed);
    EXPECT_FALSE(thumbnails->StatusOf(folder + QStringLiteral("notes.txt")));

    // Entries in the shared cache for the pictures, a failure for the broken one.
    EXPECT_EQ(filesUnder(cacheRoot + QStringLiteral("/normal")).size(), 2);
    EXPECT_EQ(filesUnder(cacheRoot + QStringLiteral("/fail")).size(), 1);

    // The list view again: the small icons.
    thumbnails->SetActive(false);
    EXPECT_EQ(decorationOf(QStringLiteral("a.jpg")).value<QIcon>().availableSizes().value(0), QSize(16, 16));
}

TEST_F(FolderThumbnailsTest, EncryptedPicturesNeverLeaveAnythingOnDisk)
{
    const crypto::Password password = crypto::Password::FromCp1252("clave");
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("foto%1.jpg").arg(i);
        photo(name);
        ASSERT_EQ(crypto::CryptFile(platform::encodePath(folder + name).toStdString(), password,
                                    crypto::Direction::Encrypt, false)
                      .outcome,
                  crypto::CryptOutcome::Done);
    }
    makeThumbnails();
    // Without a password: locks, and nothing to make.
    browser->ListFolder(folder);
    thumbnails->SetVisibleRows(0, 3);
    EXPECT_EQ(thumbnails->pool().Waiting(), 0u);
    const QVariant locked = decorationOf(QStringLiteral("foto0.jpg_"));
    EXPECT_EQ(locked.value<QIcon>().cacheKey(), FolderThumbnails::LockIcon().cacheKey());

    // With the password: thumbnails, made in memory.
    ports.password = password;
    QSignalSpy arrived(thumbnails.get(), &FolderThumbnails::pictureArrived);
    decorationOf(QStringLiteral("foto0.jpg_"));  // drawing the row notices the new password
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() == 4; }, 10000));
    for (int i = 0; i < 4; ++i) {
        const QVariant d = decorationOf(QStringLiteral("foto%1.jpg_").arg(i));
        EXPECT_EQ(d.value<QIcon>().availableSizes().value(0), QSize(128, 85)) << i;
    }
    // The cache folder was never even made.
    EXPECT_FALSE(QFileInfo::exists(cacheRoot));

    // Forgetting the password takes the thumbnails away again.
    ports.password = {};
    decorationOf(QStringLiteral("foto0.jpg_"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnails->StatusOf(folder + QStringLiteral("foto1.jpg_")); }, 5000));
    EXPECT_EQ(decorationOf(QStringLiteral("foto1.jpg_")).value<QIcon>().cacheKey(), FolderThumbnails::LockIcon().cacheKey());

    // A wrong password shows the lock too.
    ports.password = crypto::Password::FromCp1252("otra");
    decorationOf(QStringLiteral("foto0.jpg_"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails->StatusOf(folder + QStringLiteral("foto2.jpg_")) == Status::Locked; }, 10000));
    EXPECT_EQ(decorationOf(QStringLiteral("foto2.jpg_")).value<QIcon>().cacheKey(), FolderThumbnails::LockIcon().cacheKey());
    EXPECT_FALSE(QFileInfo::exists(cacheRoot));
}

TEST_F(FolderThumbnailsTest, RowsOnScreenFirstThenAroundThem)
{
    for (int i = 0; i < 40; ++i) photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), {120, 80});
    makeThumbnails();
    browser->ListFolder(folder);
    std::vector<QString> order;
    QObject::connect(thumbnails.get(), &FolderThumbnails::pictureArrived, [&](const QString& p) { order.push_back(p); });
    thumbnails->SetVisibleRows(20, 24);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 15; }, 10000));
    QTest::qWait(50);
    // Five on screen, five below, five above; nothing further away.
    ASSERT_EQ(order.size(), 15u);
    std::vector<int> rows;
    for (const QString& p : order) rows.push_back(p.mid(folder.size() + 1, 2).toInt());
    std::vector<int> all = rows;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    // Two workers finish in either order, but the first three made are on screen.
    for (int i = 0; i < 3; ++i) EXPECT_GE(rows[static_cast<std::size_t>(i)], 20) << i;
}

TEST_F(FolderThumbnailsTest, AnotherFolderAbandonsTheOldOne)
{
    for (int i = 0; i < 30; ++i) photo(QStringLiteral("p%1.jpg").arg(i), {1200, 800});
    const QString other = dir.path() + QStringLiteral("/otra/");
    QDir().mkpath(other);
    ASSERT_TRUE(writeFile(other + QStringLiteral("x.jpg"), jpegBytes(twoColours({600, 400}, Qt::red, Qt::blue))));
    makeThumbnails();
    browser->ListFolder(folder);
    std::vector<QString> arrived;
    QObject::connect(thumbnails.get(), &FolderThumbnails::pictureArrived, [&](const QString& p) { arrived.push_back(p); });
    thumbnails->SetVisibleRows(0, 29);
    browser->ListFolder(other);
    EXPECT_EQ(thumbnails->pool().Waiting(), 0u);
    thumbnails->SetVisibleRows(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrived.empty() && arrived.back() == other + QStringLiteral("x.jpg"); }, 10000));
    QTest::qWait(100);
    for (const QString& p : arrived) EXPECT_TRUE(p.startsWith(other)) << p.toStdString();
}

TEST_F(FolderThumbnailsTest, MemoryStaysWithinItsBudget)
{
    for (int i = 0; i < 60; ++i) photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), {300, 300});
    // The least budget of a byte: what the rows on screen need decides.
    makeThumbnails(1);
    browser->ListFolder(folder);
    const qint64 thumb = 128 * 128 * 4;
    for (int first = 0; first + 4 < 60; first += 5) {
        thumbnails->SetVisibleRows(first, first + 4);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = first; r <= first + 4; ++r)
                    if (!thumbnails->StatusOf(folder + browser->model()->caption(r))) return false;
                return true;
            },
            10000));
        EXPECT_LE(thumbnails->HeldBytes(), thumbnails->Budget());
        EXPECT_EQ(thumbnails->Budget(), 3 * 5 * thumb);
        // The rows on screen are never the ones that leave.
        for (int r = first; r <= first + 4; ++r)
            EXPECT_EQ(thumbnails->StatusOf(folder + browser->model()->caption(r)), Status::Ok) << r;
    }
    EXPECT_LT(thumbnails->HeldCount(), 60);
}

} // namespace
} // namespace telvarin::browser
