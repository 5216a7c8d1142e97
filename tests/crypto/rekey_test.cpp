#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/container.h"
#include "crypto/rekey.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::ReadAll;
using telvarin::crypto::test::TempFolder;
using telvarin::crypto::test::WriteAll;
namespace fs = std::filesystem;

namespace {

const Password kOld = Password::FromCp1252("viejo");
const Password kNew = Password::FromCp1252("nuevo");
const Password kStranger = Password::FromCp1252("ajeno");

void MakeEncrypted(const std::string& plainPath, const Password& pw, uint64_t seed, bool noDecrypt = false)
{
    WriteAll(plainPath, Pattern(100 + seed, seed));
    ASSERT_EQ(CryptFile(plainPath, pw, Direction::Encrypt, noDecrypt).outcome, CryptOutcome::Done);
}

bool OpensWith(const std::string& path, const Password& pw) { return OpenContainer(path, pw).checksumMatched; }

class RekeyTree : public ::testing::Test {
protected:
    TempFolder dir;
    RekeyCounters counters;
    int wrongPasswordEvents = 0;
    RekeyEvents events;

    void SetUp() override
    {
        events.onWrongPassword = [this] { ++wrongPasswordEvents; };
        MakeEncrypted(dir / "a.jpg", kOld, 1);
        MakeEncrypted(dir / ".hidden.jpg", kOld, 2); // names beginning with "." are skipped
        MakeEncrypted(dir / "b.mp4", kOld, 3);
        MakeEncrypted(dir / "c.jpg", kStranger, 4);
        WriteAll(dir / "plain.txt", Pattern(10, 5));
        fs::create_directories(dir.path() / "sub1" / "deeper");
        fs::create_directory(dir.path() / "sub2");
        MakeEncrypted(dir / "sub1/d.jpg", kOld, 6);
        MakeEncrypted(dir / "sub1/deeper/e.jpg", kOld, 7, true); // no-decrypt flag: an error
    }
};

// Three encrypted files in the folder, two under the old password: 2 done,
// 1 error, 1 folder, and the wrong password is signalled.
TEST_F(RekeyTree, FolderAloneCountsAsTheSummarySays)
{
    ASSERT_TRUE(RekeyFolder(dir.path().string(), kOld, kNew, false, counters, events)); // no trailing "/"
    EXPECT_EQ(counters.reencrypted, 2u);
    EXPECT_EQ(counters.errors, 1u);
    EXPECT_EQ(counters.folders, 1u);
    EXPECT_EQ(wrongPasswordEvents, 1);
    EXPECT_EQ(RekeySummary(counters), "Archivos Reencriptados OK: 2\r\nErrores: 1\r\nCarpetas Afectadas: 1");

    EXPECT_TRUE(OpensWith(dir / "a.jpg_", kNew));
    EXPECT_FALSE(OpensWith(dir / "a.jpg_", kOld));
    EXPECT_TRUE(OpensWith(dir / "b.mp4_", kNew));
    EXPECT_TRUE(OpensWith(dir / "c.jpg_", kStranger)) << "the failing file stays as it was";
    EXPECT_TRUE(OpensWith(dir / ".hidden.jpg_", kOld));
    EXPECT_TRUE(OpensWith(dir / "sub1/d.jpg_", kOld)) << "not recursive";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".hidden.jpg_", "a.jpg_", "b.mp4_", "c.jpg_", "plain.txt", "sub1", "sub2"}));
}

TEST_F(RekeyTree, RecursiveWalkVisitsEverySubFolder)
{
    ASSERT_TRUE(RekeyFolder(dir.path().string() + "/", kOld, kNew, true, counters, events));
    EXPECT_EQ(counters.folders, 4u);
    EXPECT_EQ(counters.reencrypted, 3u);
    EXPECT_EQ(counters.errors, 2u) << "the stranger's file and the no-decrypt one";
    EXPECT_TRUE(OpensWith(dir / "sub1/d.jpg_", kNew));
    EXPECT_TRUE(OpensWith(dir / "sub1/deeper/e.jpg_", kOld));
    EXPECT_FALSE(fs::exists(dir / "sub1/deeper/e.jpg")) << "not decrypted";
}

TEST_F(RekeyTree, UnusableNewPasswordTouchesNothing)
{
    for (const Password& pw : {Password{}, Password::FromCp1252("weak50582")}) {
        EXPECT_FALSE(RekeyFolder(dir.path().string(), kOld, pw, true, counters, events));
        EXPECT_EQ(counters.folders, 0u);
        EXPECT_TRUE(OpensWith(dir / "a.jpg_", kOld));
        EXPECT_FALSE(fs::exists(dir / "a.jpg"));
    }
}

TEST_F(RekeyTree, MissingFolderRaises)
{
    EXPECT_THROW(RekeyFolder(dir / "missing", kOld, kNew, false, counters, events), FileError);
}

} // namespace
