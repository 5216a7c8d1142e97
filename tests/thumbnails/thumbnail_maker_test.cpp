// Making one thumbnail: which picture serves (the cache, the EXIF thumbnail,
// the reduced decode), its size and turn, failures, and encrypted files that
// never reach the disk.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "crypto/container.h"
#include "platform/native_path.h"
#include "thumbnail_fixtures.h"
#include "thumbnails/thumbnail_cache.h"
#include "thumbnails/thumbnail_maker.h"

namespace telvarin::thumbnails {
namespace {

using Status = MadeThumbnail::Status;
using Source = MadeThumbnail::Source;
using namespace test;

// Whether two colours are alike, JPEG's errors allowed.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}


TEST(ThumbnailGeometry, FittedSizeKeepsProportionsAndNeverEnlarges)
{
    struct Case {
        const char* condition;
        QSize natural;
        int side;
        QSize fitted;
    };
    const Case cases[] = {
        {"landscape 3:2 photo", {6000, 4000}, 128, {128, 85}},
        {"portrait 3:2 photo", {4000, 6000}, 128, {85, 128}},
        {"large size", {6000, 4000}, 256, {256, 171}},
        {"square", {1000, 1000}, 128, {128, 128}},
        {"smaller than the size: kept", {100, 50}, 128, {100, 50}},
        {"a thin line keeps a pixel", {5000, 2}, 128, {128, 1}},
        {"nothing", {0, 0}, 128, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FittedSize(c.natural, c.side), c.fitted) << c.condition;
}

TEST(ThumbnailGeometry, UsableAreaOfAnEmbeddedThumbnail)
{
    const QImage photo = twoColours({600, 400}, Qt::yellow, Qt::green);
    const QImage matching = photo.scaled(160, 107);
    const QImage boxed = letterboxed(photo, {160, 120});
    const QImage portraitBoxed = letterboxed(twoColours({400, 600}, Qt::yellow, Qt::green), {160, 120});
    QImage squeezed = photo.scaled(160, 120);  // other proportions, no bars
    struct Case {
        const char* condition;
        const QImage* embedded;
        QSize shown;
        QSize needed;
        std::optional<QRect> area;
    };
    const Case cases[] = {
        {"same proportions: all of it", &matching, {6000, 4000}, {128, 85}, QRect(0, 0, 160, 107)},
        {"bars above and below are cut", &boxed, {6000, 4000}, {128, 85}, QRect(0, 7, 160, 105)},
        {"bars beside a portrait picture are cut", &portraitBoxed, {4000, 6000}, {43, 64}, QRect(41, 0, 78, 120)},
        {"what is left is too small", &portraitBoxed, {4000, 6000}, {85, 128}, std::nullopt},
        {"too small for the size asked", &matching, {6000, 4000}, {256, 171}, std::nullopt},
        {"other proportions without bars", &squeezed, {6000, 4000}, {128, 85}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(UsableArea(*c.embedded, c.shown, c.needed), c.area) << c.condition;
}

class MakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/fotos/");
        QDir().mkpath(folder);
        cache = std::make_unique<ThumbnailCache>(
            CacheConfig{dir.path() + QStringLiteral("/cache"), QStringLiteral("telvarin-test"), {}});
    }

    // A 3:2 photo (yellow over green) whose EXIF thumbnail is red over blue,
    // so the test sees which of the two made the thumbnail.
    QString cameraPhoto(const QString& name, std::uint16_t orientation = 1)
    {
        const QByteArray main = jpegBytes(twoColours({600, 400}, Qt::yellow, Qt::green));
        const QByteArray thumb = jpegBytes(letterboxed(twoColours({600, 400}, Qt::red, Qt::blue), {160, 120}));
        const QString path = folder + name;
        EXPECT_TRUE(writeFile(path, withExifThumbnail(main, thumb, orientation)));
        return path;
    }

    MadeThumbnail make(const QString& path, ThumbnailSize size = ThumbnailSize::Normal,
                       crypto::Password password = {}, std::function<bool()> cancelled = {})
    {
        ThumbnailJob job;
        job.path = path;
        job.size = size;
        job.password = std::move(password);
        return MakeThumbnail(job, MakerContext{cache.get(), nullptr, std::move(cancelled)});
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<ThumbnailCache> cache;
};

TEST_F(MakerTest, EmbeddedThumbnailServesWhenLargeEnoughAndIsCachedForNextTime)
{
    const QString path = cameraPhoto(QStringLiteral("IMG_0001.JPG"));
    const MadeThumbnail first = make(path);
    ASSERT_EQ(first.status, Status::Ok);
    EXPECT_EQ(first.source, Source::Embedded);
    EXPECT_EQ(first.image.size(), QSize(128, 85));
    EXPECT_EQ(first.natural, QSize(600, 400));
    // The bars are gone: the first and last rows are the thumbnail's colours.
    EXPECT_TRUE(near(first.image.pixelColor(64, 1), Qt::red));
    EXPECT_TRUE(near(first.image.pixelColor(64, 83), Qt::blue));

    EXPECT_TRUE(QFile::exists(cache->EntryPath(path, ThumbnailSize::Normal)));
    const MadeThumbnail again = make(path);
    ASSERT_EQ(again.status, Status::Ok);
    EXPECT_EQ(again.source, Source::Cache);
    EXPECT_EQ(again.image.size(), QSize(128, 85));
}

TEST_F(MakerTest, LargerSizeDecodesThePictureItself)
{
    const QString path = cameraPhoto(QStringLiteral("IMG_0002.JPG"));
    const MadeThumbnail made = make(path, ThumbnailSize::Large);
    ASSERT_EQ(made.status, Status::Ok);
    EXPECT_EQ(made.source, Source::Decoded);
    EXPECT_EQ(made.image.size(), QSize(256, 171));
    EXPECT_TRUE(near(made.image.pixelColor(128, 10), Qt::yellow));
    EXPECT_TRUE(near(made.image.pixelColor(128, 160), Qt::green));
    EXPECT_TRUE(QFile::exists(cache->EntryPath(path, ThumbnailSize::Large)));
}

TEST_F(MakerTest, OrientationTurnsTheEmbeddedThumbnail)
{
    // Tag 6: the stored top belongs on the right.
    const QString path = cameraPhoto(QStringLiteral("IMG_0003.JPG"), 6);
    const MadeThumbnail made = make(path);
    ASSERT_EQ(made.status, Status::Ok);
    EXPECT_EQ(made.source, Source::Embedded);
    EXPECT_EQ(made.natural, QSize(400, 600));
    EXPECT_EQ(made.image.size(), QSize(85, 128));
    EXPECT_TRUE(near(made.image.pixelColor(80, 64), Qt::red));
    EXPECT_TRUE(near(made.image.pixelColor(4, 64), Qt::blue));
}

TEST_F(MakerTest, PictureWithoutEmbeddedThumbnailIsDecodedSmall)
{
    const QString jpeg = folder + QStringLiteral("plain.jpg");
    ASSERT_TRUE(writeFile(jpeg, jpegBytes(twoColours({3000, 2000}, Qt::yellow, Qt::green))));
    const QString png = folder + QStringLiteral("drawing.png");
    ASSERT_TRUE(twoColours({90, 300}, Qt::white, Qt::black).save(png, "PNG"));
    struct Case {
        const char* condition;
        QString path;
        QSize size;
    };
    const Case cases[] = {
        {"JPEG, DCT-scaled", jpeg, {128, 85}},
        {"PNG taller than the size", png, {38, 128}},
    };
    for (const Case& c : cases) {
        const MadeThumbnail made = make(c.path);
        ASSERT_EQ(made.status, Status::Ok) << c.condition;
        EXPECT_EQ(made.source, Source::Decoded) << c.condition;
        EXPECT_EQ(made.image.size(), c.size) << c.condition;
    }
}

TEST_F(MakerTest, DamagedPictureIsRecordedAsAFailureAndNotTriedAgain)
{
    const QString path = folder + QStringLiteral("broken.jpg");
    ASSERT_TRUE(writeFile(path, QByteArray("\xFF\xD8\xFF\xE0 not much of a JPEG")));
    EXPECT_EQ(make(path).status, Status::Failed);
    const auto state = StateOf(path);
    ASSERT_TRUE(state);
    EXPECT_TRUE(cache->HasFailure(path, *state));
    EXPECT_EQ(make(path).status, Status::Failed);
    EXPECT_EQ(filesUnder(dir.path() + QStringLiteral("/cache")), QStringList{cache->FailurePath(path)});
}

TEST_F(MakerTest, FilesWithoutAReaderAreNotPictures)
{
    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("clip.mp4"), QStringLiteral("README")}) {
        ASSERT_TRUE(writeFile(folder + name, "hello"));
        EXPECT_EQ(make(folder + name).status, Status::NotAPicture) << name.toStdString();
    }
    EXPECT_EQ(make(folder + QStringLiteral("missing.jpg")).status, Status::Failed);
    EXPECT_TRUE(filesUnder(dir.path() + QStringLiteral("/cache")).isEmpty());
}

TEST_F(MakerTest, CancelledJobRecordsNothing)
{
    const QString path = folder + QStringLiteral("plain.jpg");
    ASSERT_TRUE(writeFile(path, jpegBytes(twoColours({3000, 2000}, Qt::yellow, Qt::green))));
    EXPECT_EQ(make(path, ThumbnailSize::Normal, {}, [] { return true; }).status, Status::Cancelled);
    EXPECT_TRUE(filesUnder(dir.path() + QStringLiteral("/cache")).isEmpty());
}

TEST_F(MakerTest, EncryptedPictureIsMadeInMemoryOnlyWithTheRightPassword)
{
    const QString plain = cameraPhoto(QStringLiteral("secret.jpg"));
    const QString png = folder + QStringLiteral("secret.png");
    ASSERT_TRUE(twoColours({300, 200}, Qt::yellow, Qt::green).save(png, "PNG"));
    const crypto::Password password = crypto::Password::FromCp1252("clave");
    for (const QString& p : {plain, png}) {
        const auto r = crypto::CryptFile(platform::encodePath(p).toStdString(), password, crypto::Direction::Encrypt, false);
        ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
    }
    struct Case {
        const char* condition;
        QString path;
        crypto::Password password;
        Status status;
        Source source;
    };
    const Case cases[] = {
        {"JPEG with its password: the EXIF thumbnail", plain + u'_', password, Status::Ok, Source::Embedded},
        {"PNG with its password: decoded", png + u'_', password, Status::Ok, Source::Decoded},
        {"wrong password", plain + u'_', crypto::Password::FromCp1252("otra"), Status::Locked, Source::None},
        {"no password", plain + u'_', {}, Status::Locked, Source::None},
    };
    for (const Case& c : cases) {
        const MadeThumbnail made = make(c.path, ThumbnailSize::Normal, c.password);
        EXPECT_EQ(made.status, c.status) << c.condition;
        EXPECT_EQ(made.source, c.source) << c.condition;
        if (c.status == Status::Ok) {
            EXPECT_EQ(made.image.size(), QSize(128, 85)) << c.condition;
        }
    }
    // Nothing of them on disk: no entry, no failure.
    EXPECT_TRUE(filesUnder(dir.path() + QStringLiteral("/cache")).isEmpty());
}

} // namespace
} // namespace telvarin::thumbnails
