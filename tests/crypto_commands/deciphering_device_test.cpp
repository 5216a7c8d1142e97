// The device the player reads an encrypted video from: any range reads as
// the plain file's bytes, and a file that changes after its check reads as
// an error, never as other bytes.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include "crypto/commands/async_decrypt.h"
#include "crypto/commands/deciphering_device.h"
#include "fixtures.h"

namespace {

using namespace telvarin;
using namespace telvarin::crypto;
using namespace telvarin::crypto::test;

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Three windows and a bit, and a length that leaves padding.
        plain_ = Pattern(3 * DecipheringDevice::kWindowBytes + 1003, 11);
        path_ = encryptedFile(dir_.path(), "clip.mp4", plain_);
        TAsyncDecryptFile check(path_, QString(), Password::FromCp1252(kClave));
        check.Start();
        while (!check.finished()) QThread::msleep(2);
        ASSERT_TRUE(check.ok());
        device_ = std::make_unique<DecipheringDevice>(check.openSource(), Password::FromCp1252(kClave),
                                                      check.plainBytes());
        ASSERT_TRUE(device_->open(QIODevice::ReadOnly));
    }

    QTemporaryDir dir_;
    std::vector<uint8_t> plain_;
    QString path_;
    std::unique_ptr<DecipheringDevice> device_;
};

TEST_F(Device, AnyRangeReadsAsThePlainBytes) {
    const qint64 size = static_cast<qint64>(plain_.size());
    const qint64 window = DecipheringDevice::kWindowBytes;
    ASSERT_EQ(device_->size(), size);
    struct Case {
        const char* name;
        qint64 offset, length, expected;
    } cases[] = {
        {"the start", 0, 100, 100},
        {"inside a block", 13, 5, 5},
        {"across a window's end", window - 7, 20, 20},
        {"several windows at once", 100, 2 * window + 50, 2 * window + 50},
        {"backwards again", 5, 9, 9},
        {"the last bytes", size - 3, 3, 3},
        {"past the end", size - 2, 10, 2},
        {"at the end", size, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(device_->seek(c.offset));
        const QByteArray got = device_->read(c.length);
        ASSERT_EQ(got.size(), c.expected);
        EXPECT_EQ(0, std::memcmp(got.constData(), plain_.data() + c.offset, static_cast<std::size_t>(got.size())));
    }
    ASSERT_TRUE(device_->seek(0));
    const QByteArray all = device_->readAll();
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), plain_);
}

TEST_F(Device, FileChangedAfterItsCheckReadsAsAnError) {
    ASSERT_TRUE(device_->seek(0));
    ASSERT_EQ(device_->read(10).size(), 10);
    // Someone writes to the file meanwhile.
    QThread::msleep(20);  // a modification time that differs
    auto bytes = ReadAll(platform::encodePath(path_).toStdString());
    bytes.push_back(0);
    WriteAll(platform::encodePath(path_).toStdString(), bytes);
    ASSERT_TRUE(device_->seek(2 * DecipheringDevice::kWindowBytes));
    char buf[16];
    EXPECT_EQ(device_->read(buf, sizeof buf), -1);
}

TEST_F(Device, OpensForReadingOnly) {
    device_->close();
    EXPECT_FALSE(device_->open(QIODevice::ReadWrite));
    EXPECT_TRUE(device_->open(QIODevice::ReadOnly));
    EXPECT_FALSE(device_->isSequential());
}

} // namespace
