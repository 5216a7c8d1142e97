#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "crypto/checksum.h"
#include "crypto/container.h"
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

const Password kPassword = Password::FromCp1252("secreto");
const Password kOther = Password::FromCp1252("otro");

void SetMarked(const std::string& path, bool marked)
{
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const mode_t mode = marked ? st.st_mode & ~mode_t(0222) : st.st_mode | S_IWUSR;
    ASSERT_EQ(chmod(path.c_str(), mode & 07777), 0);
}

// The container the whole-file algorithm writes: padded and enciphered
// buffer, then the trailer.
std::vector<uint8_t> WholeFileContainer(const std::vector<uint8_t>& plain, const Password& pw, bool noDecrypt = false)
{
    EncryptedTrailer t;
    t.checksum = static_cast<uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    t.noDecrypt = noDecrypt;
    std::vector<uint8_t> out = plain;
    EXPECT_TRUE(EncryptWithPassword(out, pw));
    const auto trailer = t.Serialize();
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

std::vector<uint8_t> StreamEncrypt(const std::vector<uint8_t>& plain, const Password& pw)
{
    std::vector<uint8_t> out;
    MemorySource source(plain.data(), plain.size());
    EXPECT_TRUE(EncryptContainer(source, pw, EncryptedTrailer{},
                                 [&](const uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); }));
    return out;
}

OpenResult StreamDecrypt(const std::vector<uint8_t>& file, const Password& pw, std::vector<uint8_t>& plain)
{
    MemorySource source(file.data(), file.size());
    return DecryptContainer(source, pw, [&](const uint8_t* d, std::size_t n) { plain.insert(plain.end(), d, d + n); });
}

struct SizeCase {
    const char* name;
    std::size_t plain;
    std::size_t file;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class ContainerSize : public ::testing::TestWithParam<SizeCase> {};

// Encrypting and decrypting on disk: sizes, names, the trailer's fixed zero
// fields, and that each direction removes its source.
TEST_P(ContainerSize, EncryptsAndDecryptsInPlace)
{
    const auto& c = GetParam();
    TempFolder dir;
    const auto plain = Pattern(c.plain, 11);
    const std::string path = dir / "foto.jpg";
    WriteAll(path, plain);

    const auto enc = CryptFile(path, kPassword, Direction::Encrypt, false);
    ASSERT_EQ(enc.outcome, CryptOutcome::Done);
    EXPECT_EQ(enc.resultName, path + "_");
    EXPECT_TRUE(enc.reported);
    EXPECT_FALSE(enc.wrongPassword);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"foto.jpg_"});

    const auto file = ReadAll(path + "_");
    ASSERT_EQ(file.size(), c.file);
    EXPECT_EQ(file, WholeFileContainer(plain, kPassword)) << "streamed bytes equal the whole-file algorithm";
    const uint8_t* t = file.data() + file.size() - kTrailerBytes;
    if (c.plain == 0) {
        EXPECT_EQ(t[0] | t[1] | t[2] | t[3], 0) << "checksum of nothing";
    }
    EXPECT_EQ(t[8], 0) << "description length";
    EXPECT_EQ(t[264], 'N');
    for (std::size_t i : {4, 5, 6, 7}) EXPECT_EQ(t[i], 0) << i;
    for (std::size_t i = 9; i < 264; ++i) ASSERT_EQ(t[i], 0) << i;
    for (std::size_t i = 265; i < kTrailerBytes; ++i) ASSERT_EQ(t[i], 0) << i;

    const auto dec = CryptFile(path + "_", kPassword, Direction::Decrypt, false);
    ASSERT_EQ(dec.outcome, CryptOutcome::Done);
    EXPECT_EQ(dec.resultName, path);
    EXPECT_FALSE(dec.wrongPassword);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"foto.jpg"});
    EXPECT_EQ(ReadAll(path), plain);
}

INSTANTIATE_TEST_SUITE_P(Container, ContainerSize, ::testing::Values(
    SizeCase{"empty", 0, 364},
    SizeCase{"one_byte", 1, 372},
    SizeCase{"seven_bytes", 7, 380},
    SizeCase{"eight_bytes", 8, 380},
    SizeCase{"one_chunk_and_a_bit", kChunkBytes + 3, kChunkBytes + 8 + 364}),
    [](const auto& info) { return std::string(info.param.name); });

// The checksum (folded with carry-less multiplication where the processor
// has it) is zlib's crc32 at every length, alignment and starting value.
TEST(Checksum, IsZlibsCrc32)
{
    const auto bytes = Pattern(200000, 11);
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t n = 0; n <= 300; ++n)
            ASSERT_EQ(Crc32(0, bytes.data() + offset, n), crc32(0, bytes.data() + offset, static_cast<uInt>(n)))
                << offset << " " << n;
    uint32_t seed = 0x12345678;
    for (std::size_t n : {std::size_t{64}, std::size_t{1000}, std::size_t{65536} + 48, std::size_t{199990}}) {
        ASSERT_EQ(Crc32(seed, bytes.data() + 3, n), crc32(seed, bytes.data() + 3, static_cast<uInt>(n))) << n;
        seed = seed * 2654435761u + 1;
    }
    // Continued in pieces, as the slices of a pass are not: the same result.
    uint32_t pieces = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 777)
        pieces = Crc32(pieces, bytes.data() + at, std::min<std::size_t>(777, bytes.size() - at));
    EXPECT_EQ(pieces, crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Streaming must give exactly the whole-file algorithm's bytes, in both
// directions, around block and chunk boundaries.
TEST(Container, StreamingMatchesTheWholeFileAlgorithm)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 64; ++n) lengths.push_back(n);
    // The last: more chunks than a pass keeps in flight, so buffers are reused.
    for (std::size_t n : {kChunkBytes - 1, kChunkBytes, kChunkBytes + 1, kChunkBytes + 9, 2 * kChunkBytes + 7,
                          9 * kChunkBytes + 13})
        lengths.push_back(n);
    for (std::size_t n : lengths) {
        const auto plain = Pattern(n, n + 1);
        const auto whole = WholeFileContainer(plain, kPassword);
        ASSERT_EQ(StreamEncrypt(plain, kPassword), whole) << n;

        std::vector<uint8_t> streamed;
        const auto s = StreamDecrypt(whole, kPassword, streamed);
        const auto m = OpenContainerBytes(whole.data(), whole.size(), kPassword);
        EXPECT_TRUE(s.checksumMatched) << n;
        EXPECT_TRUE(m.checksumMatched) << n;
        EXPECT_EQ(streamed, plain) << n;
        EXPECT_EQ(m.plain, plain) << n;
    }
}

// Damaged files and wrong passwords: the streamed read and the in-memory read
// agree on the bytes and on the verdict.
TEST(Container, StreamingAgreesWithInMemoryOnDamage)
{
    const auto good = WholeFileContainer(Pattern(45, 3), kPassword);
    struct Damage {
        const char* name;
        std::vector<uint8_t> file;
        Password pw;
    };
    std::vector<Damage> cases = {
        {"wrong_password", good, kOther},
        {"payload_not_whole_blocks", std::vector<uint8_t>(good.begin() + 3, good.end()), kPassword},
        {"short_file", std::vector<uint8_t>(good.end() - 300, good.end()), kPassword},
        {"trailer_only", std::vector<uint8_t>(good.end() - kTrailerBytes, good.end()), kPassword},
        {"weak_key", good, Password::FromCp1252("weak50582")},
        {"empty_password", good, Password{}},
    };
    auto flipped = good;
    flipped[10] ^= 0x40;
    cases.push_back({"flipped_payload_bit", flipped, kPassword});
    auto badCount = good;
    badCount[0] ^= 1; // garbles the first block only
    cases.push_back({"garbled_first_block", badCount, kPassword});

    for (const auto& c : cases) {
        std::vector<uint8_t> streamed;
        const auto s = StreamDecrypt(c.file, c.pw, streamed);
        const auto m = OpenContainerBytes(c.file.data(), c.file.size(), c.pw);
        EXPECT_FALSE(s.checksumMatched) << c.name;
        EXPECT_FALSE(m.checksumMatched) << c.name;
        EXPECT_EQ(s.hasTrailer, m.hasTrailer) << c.name;
        if (s.hasTrailer && m.plain.size() == s.plainBytes) {
            EXPECT_EQ(streamed, m.plain) << c.name;
        }
    }
}

// The plain length read from the trailer and the last block is the length
// the checksum pass hands over: for every size with the right password, and
// whenever it gives one for a wrong password or a damaged file.
TEST(Container, PlainLengthIsWhatTheChecksumPassHandsOver)
{
    const auto good = WholeFileContainer(Pattern(45, 3), kPassword);
    auto flipped = good;
    flipped[40] ^= 0x40; // the last block: its pad count is garbled
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Password pw;
        std::optional<uint64_t> plain = std::nullopt; // known: the right password
    };
    std::vector<Case> cases = {
        {"wrong_password", good, kOther},
        {"payload_not_whole_blocks", std::vector<uint8_t>(good.begin() + 3, good.end()), kPassword},
        {"trailer_only", std::vector<uint8_t>(good.end() - kTrailerBytes, good.end()), kPassword},
        {"weak_key", good, Password::FromCp1252("weak50582")},
        {"garbled_last_block", flipped, kPassword},
    };
    const std::size_t sizes[] = {0, 1, 7, 8, 9, 4096, kChunkBytes + 3};
    for (std::size_t n : sizes)
        cases.push_back({"right_password", WholeFileContainer(Pattern(n, n), kPassword), kPassword, n});

    for (const auto& c : cases) {
        MemorySource source(c.file.data(), c.file.size());
        const auto pass = DecryptContainer(source, c.pw, Sink());
        const auto length = PlainLengthOf(source, c.pw);
        if (c.plain) {
            EXPECT_TRUE(pass.checksumMatched) << c.name;
            EXPECT_EQ(length, c.plain) << c.name << " " << *c.plain;
        }
        if (length) {
            EXPECT_EQ(*length, pass.plainBytes) << c.name;
        } else {
            EXPECT_FALSE(pass.checksumMatched) << c.name;
        }
    }
    const auto shortFile = std::vector<uint8_t>(good.end() - 300, good.end());
    EXPECT_FALSE(PlainLengthOf(MemorySource(shortFile.data(), shortFile.size()), kPassword).has_value());
}

TEST(Container, WrongPasswordLeavesTheFileByteForByte)
{
    TempFolder dir;
    const std::string path = dir / "video.mp4_";
    const auto file = WholeFileContainer(Pattern(5000, 2), kPassword);
    WriteAll(path, file);
    const auto r = CryptFile(path, kOther, Direction::Decrypt, false);
    EXPECT_EQ(r.outcome, CryptOutcome::WrongPassword);
    EXPECT_TRUE(r.reported);
    EXPECT_TRUE(r.wrongPassword);
    EXPECT_TRUE(r.resultName.empty());
    EXPECT_EQ(ReadAll(path), file);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"video.mp4_"}) << "no plain or temporary file";
}

TEST(Container, NoDecryptFlagRefusesDiskButNotViewing)
{
    TempFolder dir;
    const std::string path = dir / "a.jpg";
    const auto plain = Pattern(100, 4);
    WriteAll(path, plain);
    ASSERT_EQ(CryptFile(path, kPassword, Direction::Encrypt, true).outcome, CryptOutcome::Done);

    const auto r = CryptFile(path + "_", kPassword, Direction::Decrypt, false);
    EXPECT_EQ(r.outcome, CryptOutcome::NoDecrypt);
    EXPECT_TRUE(r.noDecrypt);
    EXPECT_FALSE(r.wrongPassword);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.jpg_"});

    const auto view = OpenContainer(path + "_", kPassword);
    EXPECT_TRUE(view.checksumMatched);
    EXPECT_TRUE(view.noDecrypt);
    EXPECT_EQ(view.plain, plain);

    // The flag is outside the checksum: switching it back allows decrypting.
    auto file = ReadAll(path + "_");
    file[file.size() - kTrailerBytes + 264] = 'N';
    WriteAll(path + "_", file);
    EXPECT_TRUE(OpenContainer(path + "_", kPassword).checksumMatched);
    EXPECT_EQ(CryptFile(path + "_", kPassword, Direction::Decrypt, false).outcome, CryptOutcome::Done);
    EXPECT_EQ(ReadAll(path), plain);
}

TEST(Container, DescriptionIsStoredCutAndReadBack)
{
    TempFolder dir;
    const std::string path = dir / "d.bin";
    WriteAll(path, Pattern(10, 1));
    const std::string longText(300, 'x');
    const auto r = CryptFile(path, kPassword, Direction::Encrypt, false, longText);
    EXPECT_EQ(r.description, std::string(255, 'x'));
    const auto view = OpenContainer(path + "_", kPassword);
    EXPECT_TRUE(view.checksumMatched);
    EXPECT_EQ(view.description, std::string(255, 'x'));
    EXPECT_EQ(CryptFile(path + "_", kPassword, Direction::Decrypt, false).description, std::string(255, 'x'));
}

struct NameCase {
    const char* name;
    std::string in;
    bool encrypted;
    std::string plain;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, AreJudgedByTheFinalUnderscore)
{
    const auto& c = GetParam();
    EXPECT_EQ(IsEncryptedName(c.in), c.encrypted);
    EXPECT_EQ(PlainName(c.in), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Container, Names, ::testing::Values(
    NameCase{"jpg", "foto.jpg_", true, "foto.jpg"},
    NameCase{"plain", "foto.jpg", false, "foto.jpg"},
    NameCase{"underscore_only", "_", true, "_"},
    NameCase{"two_underscores", "__", true, "_"},
    NameCase{"empty", "", false, ""},
    NameCase{"inner_underscore", "a_b", false, "a_b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Container, WrongDirectionAndNamelessFilesChangeNothing)
{
    TempFolder dir;
    WriteAll(dir / "x.jpg_", Pattern(20, 1));
    WriteAll(dir / "y.jpg", Pattern(20, 2));
    WriteAll(dir / "_", WholeFileContainer(Pattern(20, 3), kPassword));
    const auto before = dir.Names();

    EXPECT_EQ(CryptFile(dir / "x.jpg_", kPassword, Direction::Encrypt, false).outcome, CryptOutcome::NotApplicable);
    EXPECT_EQ(CryptFile(dir / "y.jpg", kPassword, Direction::Decrypt, false).outcome, CryptOutcome::NotApplicable);
    const auto nameless = CryptFile(dir / "_", kPassword, Direction::Decrypt, false);
    EXPECT_EQ(nameless.outcome, CryptOutcome::NoPlainName);
    EXPECT_FALSE(nameless.reported);
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(ReadAll(dir / "_"), WholeFileContainer(Pattern(20, 3), kPassword));
}

TEST(Container, ShortFileFailsTheChecksum)
{
    TempFolder dir;
    for (std::size_t n : {0u, 1u, 363u}) {
        const std::string path = dir / ("short" + std::to_string(n) + "_");
        WriteAll(path, Pattern(n, n));
        const auto view = OpenContainer(path, kPassword);
        EXPECT_FALSE(view.checksumMatched) << n;
        EXPECT_FALSE(view.hasTrailer) << n;
        const auto r = CryptFile(path, kPassword, Direction::Decrypt, false);
        EXPECT_EQ(r.outcome, CryptOutcome::WrongPassword) << n;
        EXPECT_TRUE(r.wrongPassword) << n;
        EXPECT_EQ(ReadAll(path), Pattern(n, n)) << n;
    }
}

TEST(Container, WeakPasswordWritesNothing)
{
    TempFolder dir;
    const std::string path = dir / "w.txt";
    WriteAll(path, Pattern(30, 1));
    for (const Password& pw : {Password::FromCp1252("weak51473"), Password{}}) {
        const auto r = CryptFile(path, pw, Direction::Encrypt, false);
        EXPECT_EQ(r.outcome, CryptOutcome::WeakKey);
        EXPECT_TRUE(r.resultName.empty());
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"w.txt"});
    }
}

// A marked source cannot be deleted: the new file is written and stays
// beside it, and no result name is reported.
TEST(Container, ReadOnlySourceStaysBesideTheNewFile)
{
    TempFolder dir;
    const std::string path = dir / "ro.jpg";
    const auto plain = Pattern(64, 5);
    WriteAll(path, plain);
    SetMarked(path, true);

    const auto enc = CryptFile(path, kPassword, Direction::Encrypt, false);
    EXPECT_EQ(enc.outcome, CryptOutcome::SourceKept);
    EXPECT_TRUE(enc.resultName.empty());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ro.jpg", "ro.jpg_"}));
    EXPECT_EQ(ReadAll(path), plain);
    EXPECT_TRUE(OpenContainer(path + "_", kPassword).checksumMatched);
    EXPECT_FALSE(telvarin::fileops::IsMarkedReadOnly(path + "_")) << "the new file is not marked";

    // The other way round: the marked plain file is in the way of the
    // decrypted one, so nothing is replaced, or even written.
    EXPECT_EQ(CryptFile(path + "_", kPassword, Direction::Decrypt, false).outcome, CryptOutcome::TargetReadOnly);
    EXPECT_EQ(ReadAll(path), plain);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ro.jpg", "ro.jpg_"}));

    // A marked encrypted file decrypts, and stays.
    SetMarked(path, false);
    ASSERT_TRUE(telvarin::fileops::DeleteFile(path));
    SetMarked(path + "_", true);
    const auto dec = CryptFile(path + "_", kPassword, Direction::Decrypt, false);
    EXPECT_EQ(dec.outcome, CryptOutcome::SourceKept);
    EXPECT_EQ(ReadAll(path), plain);
}

TEST(Container, NewFileKeepsTheSourcePermissions)
{
    TempFolder dir;
    const std::string path = dir / "p.bin";
    WriteAll(path, Pattern(9, 9));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(CryptFile(path, kPassword, Direction::Encrypt, false).outcome, CryptOutcome::Done);
    struct stat st {};
    ASSERT_EQ(stat((path + "_").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Container, UnreadableSourceRaisesAndDeletesNothing)
{
    TempFolder dir;
    EXPECT_THROW(CryptFile(dir / "missing.jpg", kPassword, Direction::Encrypt, false), FileError);
    fs::create_directory(dir / "folder_");
    EXPECT_THROW(CryptFile(dir / "folder_", kPassword, Direction::Decrypt, false), FileError);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder_"});
}

// A FIFO is refused at once, by every operation, instead of being waited on.
TEST(Container, FifoIsRefusedWithoutWaiting)
{
    TempFolder dir;
    ASSERT_EQ(mkfifo((dir / "x.jpg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "y.jpg_").c_str(), 0600), 0);
    const std::function<void()> operations[] = {
        [&] { CryptFile(dir / "x.jpg", kPassword, Direction::Encrypt, false); },
        [&] { CryptFile(dir / "y.jpg_", kPassword, Direction::Decrypt, false); },
        [&] { RekeyFile(dir / "y.jpg_", kPassword, kOther); },
        [&] { OpenContainer(dir / "y.jpg_", kPassword); },
    };
    for (const auto& op : operations) {
        try {
            op();
            ADD_FAILURE() << "a FIFO was accepted";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file but a FIFO"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x.jpg", "y.jpg_"}));
}

struct RefusalCase {
    const char* name;
    // Lays out the folder and answers the path to work on.
    std::function<std::string(const TempFolder&)> setUp;
    Direction direction;
    telvarin::fileops::InTheWay inTheWay;
    CryptOutcome outcome;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Refused before anything is written: the folder stays exactly as it was,
// and no plain bytes are left behind a link.
TEST_P(Refusal, LeavesTheFolderAsItWas)
{
    const auto& c = GetParam();
    TempFolder dir;
    const std::string path = c.setUp(dir);
    const auto before = Snapshot(dir.path());
    const auto r = CryptFile(path, kPassword, c.direction, false, {}, {}, c.inTheWay);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_TRUE(r.resultName.empty());
    EXPECT_EQ(Snapshot(dir.path()), before);
}

using telvarin::fileops::InTheWay;

std::string Plain(const TempFolder& dir, const std::string& name, uint64_t seed = 1)
{
    WriteAll(dir / name, Pattern(100, seed));
    return dir / name;
}

std::string Encrypted(const TempFolder& dir, const std::string& name, uint64_t seed = 2)
{
    WriteAll(dir / name, WholeFileContainer(Pattern(100, seed), kPassword));
    return dir / name;
}

INSTANTIATE_TEST_SUITE_P(Container, Refusal, ::testing::Values(
    RefusalCase{"encrypt_symbolic_link", [](const TempFolder& d) {
        Plain(d, "real.jpg");
        fs::create_symlink("real.jpg", d.path() / "link.jpg");
        return d / "link.jpg";
    }, Direction::Encrypt, InTheWay::Replace, CryptOutcome::SymbolicLink},
    RefusalCase{"decrypt_symbolic_link", [](const TempFolder& d) {
        Encrypted(d, "real.jpg_");
        fs::create_symlink("real.jpg_", d.path() / "link.jpg_");
        return d / "link.jpg_";
    }, Direction::Decrypt, InTheWay::Replace, CryptOutcome::SymbolicLink},
    RefusalCase{"encrypt_hard_linked_file", [](const TempFolder& d) {
        Plain(d, "a.jpg");
        fs::create_hard_link(d.path() / "a.jpg", d.path() / "b.jpg");
        return d / "a.jpg";
    }, Direction::Encrypt, InTheWay::Replace, CryptOutcome::HardLinked},
    RefusalCase{"encrypt_name_taken", [](const TempFolder& d) {
        Plain(d, "a.jpg_", 9);
        return Plain(d, "a.jpg");
    }, Direction::Encrypt, InTheWay::Refuse, CryptOutcome::TargetExists},
    RefusalCase{"decrypt_name_taken", [](const TempFolder& d) {
        Plain(d, "n", 9);
        return Encrypted(d, "n_");
    }, Direction::Decrypt, InTheWay::Refuse, CryptOutcome::TargetExists},
    RefusalCase{"decrypt_name_taken_by_a_dangling_link", [](const TempFolder& d) {
        fs::create_symlink("nowhere", d.path() / "n");
        return Encrypted(d, "n_");
    }, Direction::Decrypt, InTheWay::Refuse, CryptOutcome::TargetExists},
    RefusalCase{"encrypt_read_only_file_in_the_way", [](const TempFolder& d) {
        SetMarked(Plain(d, "a.jpg_", 9), true);
        return Plain(d, "a.jpg");
    }, Direction::Encrypt, InTheWay::Replace, CryptOutcome::TargetReadOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// The viewer's rule: a file in the way that is not marked is replaced.
TEST(Container, ReplacingIsTheDefault)
{
    TempFolder dir;
    Plain(dir, "a.jpg_", 9);
    const auto r = CryptFile(Plain(dir, "a.jpg"), kPassword, Direction::Encrypt, false);
    EXPECT_EQ(r.outcome, CryptOutcome::Done);
    EXPECT_TRUE(OpenContainer(dir / "a.jpg_", kPassword).checksumMatched);
}

struct ChangeCase {
    const char* name;
    bool container; // the source is a container (decrypt, re-key) or plain (encrypt)
    std::function<CryptFileResult(const std::string& path, const Progress& progress)> run;
    std::function<void(const std::string& path)> change;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class SourceChange : public ::testing::TestWithParam<ChangeCase> {};

// A source written to while it is read: nothing new is kept, and the source
// stays as it now is, with the bytes written meanwhile.
TEST_P(SourceChange, DuringThePassKeepsTheSourceAndWritesNothing)
{
    const auto& c = GetParam();
    TempFolder dir;
    const std::string path = dir / (c.container ? "big.mp4_" : "big.mp4");
    const auto plain = Pattern(3 * kChunkBytes + 5, 3);
    WriteAll(path, c.container ? WholeFileContainer(plain, kPassword) : plain);
    bool changed = false;
    const auto r = c.run(path, [&](uint64_t, uint64_t) {
        if (!changed) c.change(path);
        changed = true;
    });
    ASSERT_TRUE(changed);
    EXPECT_EQ(r.outcome, CryptOutcome::SourceChanged);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{telvarin::fileops::NameOf(path)});
}

void Append(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "more", 4), 4);
    close(fd);
}

void Touch(const std::string& path)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

CryptFileResult Encrypt(const std::string& p, const Progress& progress)
{
    return CryptFile(p, kPassword, Direction::Encrypt, false, {}, progress);
}

CryptFileResult Decrypt(const std::string& p, const Progress& progress)
{
    return CryptFile(p, kPassword, Direction::Decrypt, false, {}, progress);
}

CryptFileResult Rekey(const std::string& p, const Progress& progress) { return RekeyFile(p, kPassword, kOther, progress); }

INSTANTIATE_TEST_SUITE_P(Container, SourceChange, ::testing::Values(
    ChangeCase{"encrypt_appended", false, Encrypt, Append},
    ChangeCase{"encrypt_rewritten_in_place", false, Encrypt, Touch},
    ChangeCase{"decrypt_appended", true, Decrypt, Append},
    ChangeCase{"rekey_appended", true, Rekey, Append}),
    [](const auto& info) { return std::string(info.param.name); });

struct OwnerCase {
    const char* name;
    bool container;
    std::function<CryptFileResult(const std::string& path, const Progress& progress)> run;
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class Ownership : public ::testing::TestWithParam<OwnerCase> {};

// Run by root on another user's file, every operation leaves the file with
// that user's owner, group and mode, so that it stays theirs to read.
TEST_P(Ownership, OfAnotherUsersFileIsKept)
{
    const auto& c = GetParam();
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
    TempFolder dir;
    const std::string path = dir / (c.container ? "n.jpg_" : "n.jpg");
    WriteAll(path, c.container ? WholeFileContainer(Pattern(50, 1), kPassword) : Pattern(50, 1));
    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const auto r = c.run(path, {});
    ASSERT_EQ(r.outcome, CryptOutcome::Done);
    struct stat st {};
    ASSERT_EQ(stat(r.resultName.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Container, Ownership, ::testing::Values(
    OwnerCase{"encrypt", false, Encrypt},
    OwnerCase{"decrypt", true, Decrypt},
    OwnerCase{"rekey", true, Rekey}),
    [](const auto& info) { return std::string(info.param.name); });

// A user who may not keep a file's group (not a member of it) gets a file of
// their own group, which gains no more access than everybody else has.
TEST(Container, GroupThatCannotBeKeptGainsNothing)
{
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to stage a file of a group its owner is not in";
    TempFolder dir;
    const std::string path = dir / "g.jpg";
    WriteAll(path, Pattern(50, 1));
    telvarin::crypto::test::GiveToNobody(dir.path());
    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0654), 0);
    const int status = RunUnprivileged([&] {
        return CryptFile(path, kPassword, Direction::Encrypt, false).outcome == CryptOutcome::Done ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(stat((path + "_").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "group bits are the others' bits";
}

TEST(FileOps, MarkedFilesRefuseDeleteAndRename)
{
    TempFolder dir;
    const std::string a = dir / "a";
    const std::string b = dir / "b";
    WriteAll(a, {1});
    WriteAll(b, {2});
    SetMarked(a, true);
    EXPECT_TRUE(telvarin::fileops::IsMarkedReadOnly(a));
    EXPECT_FALSE(telvarin::fileops::IsMarkedReadOnly(b));
    EXPECT_TRUE(telvarin::fileops::IsMarkedReadOnly(dir / "missing")) << "unreadable mode counts as marked";
    EXPECT_FALSE(telvarin::fileops::DeleteFile(a));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(telvarin::fileops::RenameFile(a, dir / "c"));
    EXPECT_FALSE(telvarin::fileops::RenameFile(b, a)) << "a marked file in the way is not replaced";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(telvarin::fileops::RenameFile(b, dir / "c"));
    EXPECT_TRUE(telvarin::fileops::DeleteFile(dir / "c"));
}

TEST(FileOps, AtomicWriterNamesOnlyOnCommit)
{
    TempFolder dir;
    const std::string target = dir / "out.txt";
    {
        telvarin::fileops::AtomicWriter w(target, 0644);
        w.Write("abc", 3);
        // Unnamed while written (ext4, tmpfs, xfs, btrfs); elsewhere one
        // hidden temporary name.
        const std::string temp = telvarin::fileops::NameOf(w.temporaryPath());
        if (temp.empty()) {
            EXPECT_TRUE(dir.Names().empty()) << "an unnamed file has no name in the folder";
        } else {
            EXPECT_TRUE(telvarin::fileops::IsTemporaryName(temp)) << temp;
            EXPECT_EQ(dir.Names(), std::vector<std::string>{temp});
        }
    }
    EXPECT_TRUE(dir.Names().empty()) << "abandoned without a commit";
    telvarin::fileops::AtomicWriter w(target, 0644);
    w.Write("abc", 3);
    w.Commit();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(w.temporaryPath().empty() || !fs::exists(w.temporaryPath()));

    // Replacing a file in the way keeps no second name either.
    telvarin::fileops::AtomicWriter again(target, 0600);
    again.Write("de", 2);
    again.Commit(telvarin::fileops::InTheWay::Replace);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{'d', 'e'}));
}

// A file larger than the writeback window and the flush step: its writeback
// is started, waited for and flushed step by step while it is written, in
// pieces that do not fall on the steps. Abandoned, it leaves nothing behind;
// committed, it reads back whole with its mode.
TEST(FileOps, AtomicWriterLargeFileWrittenBackAsItGoes)
{
    using telvarin::fileops::kFlushStep;
    using telvarin::fileops::kWritebackStep;
    using telvarin::fileops::kWritebackWindow;
    TempFolder dir;
    const std::string target = dir / "large.bin";
    const auto bytes = Pattern(std::max(kWritebackStep * 2 + kWritebackWindow, kFlushStep + kWritebackStep) + 12345, 7);
    const std::size_t piece = (std::size_t{1} << 20) + 4093;
    auto writeAll = [&](telvarin::fileops::AtomicWriter& w) {
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            w.Write(bytes.data() + at, std::min(piece, bytes.size() - at));
    };
    {
        telvarin::fileops::AtomicWriter abandoned(target, 0640);
        writeAll(abandoned);
    }
    EXPECT_TRUE(dir.Names().empty()) << "abandoned without a commit";
    telvarin::fileops::AtomicWriter w(target, 0640);
    writeAll(w);
    w.Commit();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"large.bin"});
    EXPECT_TRUE(ReadAll(target) == bytes);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file that appears at the final name while the new one is written is
// kept when replacing was not asked for; the check and the rename are one
// step.
TEST(FileOps, AtomicWriterRefusingKeepsAFileThatAppeared)
{
    TempFolder dir;
    const std::string target = dir / "out.txt";
    telvarin::fileops::AtomicWriter w(target, 0644);
    w.Write("new", 3);
    WriteAll(target, {'o', 'l', 'd'});
    try {
        w.Commit(telvarin::fileops::InTheWay::Refuse);
        ADD_FAILURE() << "the file in the way was replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), EEXIST);
    }
    EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"}) << "no temporary file left";
}

} // namespace
