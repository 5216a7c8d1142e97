#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "app/file_version.h"

namespace {

using telvarin::FileVersionString;
using telvarin::versionRecordBytes;

QByteArray record() {
    return versionRecordBytes({{"CompanyName", "Telvarin"}, {"FileVersion", "3.9.0.13"}});
}

struct Case {
    const char* name;
    QByteArray bytes;
    const char* field;
    const char* expected;
};

TEST(FileVersionString, FindsTheRecordAnywhereInTheFile) {
    const QByteArray junk(3000, '\x7f');
    const qsizetype chunk = 1 << 20;
    const QByteArray rec = record();
    const Case cases[] = {
        {"record in the middle", junk + rec + junk, "fileversion", "3.9.0.13"},
        {"field name in any case", junk + rec, "FILEVERSION", "3.9.0.13"},
        {"other field", rec, "companyname", "Telvarin"},
        {"field not in the record", junk + rec, "productversion", ""},
        {"no record", junk, "fileversion", ""},
        {"empty file", QByteArray(), "fileversion", ""},
        {"marker split across the read chunks", QByteArray(chunk - 7, 'x') + rec + junk, "fileversion", "3.9.0.13"},
        {"record cut short at the end", junk + rec.left(rec.size() - 6), "fileversion", ""},
        {"marker alone at the end", junk + rec.left(18), "fileversion", ""},
        {"a broken record before a good one", rec.left(20) + junk + rec, "fileversion", "3.9.0.13"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(FileVersionString(path, QString::fromLatin1(c.field)), QString::fromLatin1(c.expected)) << c.name;
    }
    EXPECT_EQ(FileVersionString(dir.filePath("missing"), "fileversion"), QString()) << "missing file";
}

} // namespace
