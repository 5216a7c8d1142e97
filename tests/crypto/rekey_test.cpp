#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "crypto/container.h"
#include "crypto/rekey.h"
#include "fileio/file_ops.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::ReadAll;
using telvarin::crypto::test::RunUnprivileged;
using telvarin::crypto::test::Snapshot;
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

// The container the two steps of a change of password leave: the plain
// data enciphered with the new password, flag "N", no description.
std::vector<uint8_t> ExpectedContainer(const std::vector<uint8_t>& plain, const Password& pw)
{
    EncryptedTrailer t;
    t.checksum = static_cast<uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    std::vector<uint8_t> out = plain;
    EXPECT_TRUE(EncryptWithPassword(out, pw));
    const auto trailer = t.Serialize();
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

// A container as another writer might pad it: `count` pad bytes of 0xEE
// and the count byte, which the whole-file reading accepts.
std::vector<uint8_t> OddlyPadded(const std::vector<uint8_t>& plain, std::size_t count, const Password& pw)
{
    std::vector<uint8_t> payload = plain;
    payload.insert(payload.end(), count, 0xEE);
    payload.push_back(static_cast<uint8_t>(count));
    EXPECT_EQ(payload.size() % kBlockBytes, 0u);
    KeySchedule ks;
    EXPECT_TRUE(SetupKey(ks, pw.data(), pw.size()));
    EncryptBlocks(ks, payload.data(), payload.size());
    EncryptedTrailer t;
    t.checksum = static_cast<uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    t.description = "de otro programa";
    const auto trailer = t.Serialize();
    payload.insert(payload.end(), trailer.begin(), trailer.end());
    return payload;
}

struct BytesCase {
    const char* name;
    std::size_t plainBytes;
    std::size_t oddPadding; // 0: padded as this system pads
    friend void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }
};

class RekeyBytes : public ::testing::TestWithParam<BytesCase> {};

// One pass gives the same bytes as decrypting to disk and encrypting again,
// keeps the name, and writes nothing else.
TEST_P(RekeyBytes, AreThoseOfDecryptingAndEncryptingAgain)
{
    const auto& c = GetParam();
    TempFolder dir;
    const std::string path = dir / "f.jpg_";
    const auto plain = Pattern(c.plainBytes, c.plainBytes + 7);
    if (c.oddPadding) {
        WriteAll(path, OddlyPadded(plain, c.oddPadding, kOld));
    } else {
        WriteAll(dir / "f.jpg", plain);
        ASSERT_EQ(CryptFile(dir / "f.jpg", kOld, Direction::Encrypt, true, "una descripcion").outcome,
                  CryptOutcome::Done);
        // The no-decrypt flag is what forbids a change of password; clear it.
        auto bytes = ReadAll(path);
        bytes[bytes.size() - kTrailerBytes + 264] = 'N';
        WriteAll(path, bytes);
    }
    const auto r = RekeyFile(path, kOld, kNew);
    ASSERT_EQ(r.outcome, CryptOutcome::Done);
    EXPECT_EQ(r.resultName, path);
    EXPECT_TRUE(r.reported);
    EXPECT_EQ(r.description, "");
    EXPECT_FALSE(r.noDecrypt);
    EXPECT_FALSE(r.wrongPassword);
    EXPECT_EQ(ReadAll(path), ExpectedContainer(plain, kNew));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.jpg_"});
}

INSTANTIATE_TEST_SUITE_P(Rekey, RekeyBytes, ::testing::Values(
    BytesCase{"empty", 0, 0},
    BytesCase{"one_byte", 1, 0},
    BytesCase{"seven_bytes", 7, 0},
    BytesCase{"eight_bytes", 8, 0},
    BytesCase{"chunks_and_a_bit", 2 * kChunkBytes + 3, 0},
    BytesCase{"padded_by_another_writer", 2 * kChunkBytes + 3, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrong old password, or a trailer that forbids decryption: the file is
// left byte for byte, and what the old container says is reported.
TEST(Rekey, RefusedFileReportsTheOldContainer)
{
    TempFolder dir;
    WriteAll(dir / "a.jpg", Pattern(300, 1));
    ASSERT_EQ(CryptFile(dir / "a.jpg", kOld, Direction::Encrypt, true, "vista").outcome, CryptOutcome::Done);
    const auto before = ReadAll(dir / "a.jpg_");
    const auto flagged = RekeyFile(dir / "a.jpg_", kOld, kNew);
    EXPECT_EQ(flagged.outcome, CryptOutcome::NoDecrypt);
    EXPECT_TRUE(flagged.noDecrypt);
    EXPECT_FALSE(flagged.wrongPassword);
    EXPECT_EQ(flagged.description, "vista");
    const auto wrong = RekeyFile(dir / "a.jpg_", kStranger, kNew);
    EXPECT_EQ(wrong.outcome, CryptOutcome::WrongPassword);
    EXPECT_TRUE(wrong.wrongPassword);
    EXPECT_EQ(ReadAll(dir / "a.jpg_"), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.jpg_"});
}

struct ProblemCase {
    const char* name;
    std::function<void(const TempFolder&)> add; // adds the problem beside a.jpg_ and z.jpg_
    bool recursive;
    uint64_t errors, folders;
    std::vector<std::string> reencrypted{"a.jpg_", "z.jpg_"};
    friend void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }
};

class RekeyProblem : public ::testing::TestWithParam<ProblemCase> {};

// One entry that cannot or must not be re-encrypted, among good files: it is
// counted as an error and left as it was, every other file is re-encrypted,
// no plain byte is left anywhere, and nothing else appears or vanishes. Runs
// as an ordinary user, for whom permission bits bind.
TEST_P(RekeyProblem, IsCountedAndTheWalkGoesOn)
{
    const auto& c = GetParam();
    TempFolder dir;
    std::vector<std::vector<uint8_t>> plains;
    auto encrypt = [&](const std::string& name, uint64_t seed) {
        plains.push_back(Pattern(5000 + seed, seed));
        WriteAll(dir / name, plains.back());
        ASSERT_EQ(CryptFile(dir / name, kOld, Direction::Encrypt, false).outcome, CryptOutcome::Done);
    };
    encrypt("a.jpg", 1);
    encrypt("z.jpg", 2);
    c.add(dir);
    telvarin::crypto::test::GiveToNobody(dir.path());
    if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    auto before = Snapshot(dir.path());

    const int status = RunUnprivileged([&] {
        RekeyCounters n;
        try {
            if (!RekeyFolder(dir.path().string(), kOld, kNew, c.recursive, n)) return 1;
        } catch (...) {
            return 2;
        }
        return n.reencrypted == c.reencrypted.size() && n.errors == c.errors && n.folders == c.folders ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "1 refused, 2 stopped, 3 other counts";

    auto after = Snapshot(dir.path());
    for (const auto& name : c.reencrypted) {
        EXPECT_TRUE(OpenContainer(dir / name, kNew).checksumMatched) << name;
        before.erase(name);
        after.erase(name);
    }
    EXPECT_EQ(after, before) << "everything else as it was, no plain or temporary file";
    for (const auto& [name, bytes] : Snapshot(dir.path()))
        for (const auto& plain : plains)
            EXPECT_NE(bytes, plain) << name << " holds plain bytes";
}

// A file with the plain name of a container, which the two-step re-key
// used to overwrite.
void PlainNamesake(const TempFolder& d)
{
    WriteAll(d / "photo.jpg", Pattern(77, 77));
    WriteAll(d / "photo.jpg_", ExpectedContainer(Pattern(78, 78), kOld));
}

INSTANTIATE_TEST_SUITE_P(Rekey, RekeyProblem, ::testing::Values(
    ProblemCase{"unrelated_file_with_the_plain_name", PlainNamesake, false, 0, 1,
                {"a.jpg_", "photo.jpg_", "z.jpg_"}},
    ProblemCase{"read_only_file_with_the_plain_name", [](const TempFolder& d) {
        PlainNamesake(d);
        fs::permissions(d / "photo.jpg", fs::perms::owner_read);
    }, false, 0, 1, {"a.jpg_", "photo.jpg_", "z.jpg_"}},
    ProblemCase{"read_only_container", [](const TempFolder& d) {
        WriteAll(d / "ro.jpg_", ExpectedContainer(Pattern(70, 70), kOld));
        fs::permissions(d / "ro.jpg_", fs::perms::owner_read | fs::perms::group_read);
    }, false, 1, 1},
    ProblemCase{"dangling_symbolic_link", [](const TempFolder& d) {
        fs::create_symlink("nowhere", d.path() / "d.jpg_");
    }, false, 1, 1},
    ProblemCase{"symbolic_link_to_a_container", [](const TempFolder& d) {
        fs::create_symlink("z.jpg_", d.path() / "l.jpg_");
    }, false, 1, 1},
    ProblemCase{"symbolic_link_to_a_folder", [](const TempFolder& d) {
        fs::create_directory(d.path() / "real");
        fs::create_symlink("real", d.path() / "dir_");
    }, true, 1, 2},
    ProblemCase{"hard_linked_container", [](const TempFolder& d) {
        fs::create_hard_link(d.path() / "z.jpg_", d.path() / "h.jpg_");
    }, false, 2, 1, {"a.jpg_"}},
    ProblemCase{"fifo", [](const TempFolder& d) {
        ASSERT_EQ(mkfifo((d / "f.jpg_").c_str(), 0600), 0);
    }, false, 1, 1},
    ProblemCase{"unwritable_sub_folder", [](const TempFolder& d) {
        fs::create_directory(d.path() / "locked");
        WriteAll(d / "locked/s.jpg_", ExpectedContainer(Pattern(60, 60), kOld));
    }, true, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
