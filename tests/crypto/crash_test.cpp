// Kills a process in the middle of encrypting or decrypting a large file, or
// of re-keying a folder, at random moments, and checks that nothing is ever
// lost: afterwards the source is intact, or the new file is complete and
// verifiable, or both (a re-keyed file is its old container or its new one,
// never plain); any other name is a recognisable hidden temporary file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/container.h"
#include "crypto/rekey.h"
#include "fileio/file_ops.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::ReadAll;
using telvarin::crypto::test::TempFolder;
using telvarin::crypto::test::WriteAll;

namespace {

const Password kPassword = Password::FromCp1252("clave de prueba");
constexpr std::size_t kFileBytes = std::size_t{6} << 20;
constexpr int kTrials = 24;

// Runs work in a child process (exit status 0 when it answers true); kills
// it after delay unless that is negative. Returns the child's wait status.
template <class Work>
int RunChildDoing(Work work, std::chrono::microseconds delay)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            _exit(work() ? 0 : 2);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            _exit(3);
        }
    }
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

int RunChild(const std::string& path, Direction direction, std::chrono::microseconds delay)
{
    return RunChildDoing([&] { return CryptFile(path, kPassword, direction, false).outcome == CryptOutcome::Done; },
                         delay);
}

// Encrypts and decrypts a file of fileBytes back and forth, killed at random
// moments in `trials` runs (from earliestPercent of an undisturbed run's time
// to 125% of it), and checks every outcome.
void KillAtRandomMoments(std::size_t fileBytes, int trials, unsigned seed, long earliestPercent = 0)
{
    TempFolder dir;
    const std::string plainPath = dir / "video.mp4";
    const std::string encPath = plainPath + "_";
    const auto plain = Pattern(fileBytes, 42);
    WriteAll(plainPath, plain);

    // Calibrate the kill window on one undisturbed run of each direction.
    auto timeRun = [&](const std::string& path, Direction d) {
        const auto t0 = std::chrono::steady_clock::now();
        const int status = RunChild(path, d, std::chrono::microseconds(-1));
        EXPECT_EQ(status, 0) << "undisturbed run";
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    };
    const auto encryptTime = timeRun(plainPath, Direction::Encrypt);
    const auto window = std::max(encryptTime, timeRun(encPath, Direction::Decrypt));

    std::mt19937 rng(seed);
    int killedMidway = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const bool encrypting = trial % 2 == 0;
        const std::string source = encrypting ? plainPath : encPath;
        std::uniform_int_distribution<long> pick(window.count() * earliestPercent / 100, window.count() * 5 / 4);
        const int status = RunChild(source, encrypting ? Direction::Encrypt : Direction::Decrypt,
                                    std::chrono::microseconds(pick(rng)));

        bool havePlain = false;
        bool haveEnc = false;
        for (const auto& name : dir.Names()) {
            const std::string path = dir / name;
            if (name == "video.mp4") {
                havePlain = true;
                ASSERT_EQ(ReadAll(path), plain) << "trial " << trial << ": plain file damaged";
            } else if (name == "video.mp4_") {
                haveEnc = true;
                const auto r = OpenContainer(path, kPassword);
                ASSERT_TRUE(r.checksumMatched) << "trial " << trial << ": encrypted file incomplete";
                ASSERT_EQ(r.plain, plain) << "trial " << trial;
            } else {
                ASSERT_TRUE(telvarin::fileops::IsTemporaryName(name)) << "trial " << trial << ": " << name;
                unlink(path.c_str()); // a leftover of the killed run
            }
        }
        ASSERT_TRUE(havePlain || haveEnc) << "trial " << trial << ": the file is lost";
        const bool finished = encrypting ? (haveEnc && !havePlain) : (havePlain && !haveEnc);
        if (WIFSIGNALED(status) && !finished) ++killedMidway;

        // Next trial starts from a single file, alternating direction.
        if (havePlain && haveEnc) unlink((encrypting ? plainPath : encPath).c_str());
        if (!encrypting && !havePlain) {
            ASSERT_EQ(RunChild(encPath, Direction::Decrypt, std::chrono::microseconds(-1)), 0);
        }
        if (encrypting && !haveEnc) {
            ASSERT_EQ(RunChild(plainPath, Direction::Encrypt, std::chrono::microseconds(-1)), 0);
        }
    }
    // The kill window should let some runs die before they finished; report
    // it rather than fail, since timing depends on the machine's load.
    ::testing::Test::RecordProperty("killed_midway", killedMidway);
    std::printf("%d of %d runs were killed before finishing\n", killedMidway, trials);
}

TEST(CrashSafety, KillAtRandomMomentsLosesNothing) { KillAtRandomMoments(kFileBytes, kTrials, 20261216); }

// A file large enough that its writeback is waited for and flushed on the
// writer's helper thread while it is written (which happens past the first
// 32-40 MiB, so the kills fall in the second half of a run): killed then, or
// during the final flush and rename, nothing is lost either.
TEST(CrashSafety, KillWhileALargeFileIsFlushedLosesNothing)
{
    using telvarin::fileops::kFlushStep;
    using telvarin::fileops::kWritebackStep;
    using telvarin::fileops::kWritebackWindow;
    const std::size_t bytes = std::max(kWritebackWindow, kFlushStep) + kWritebackStep + (std::size_t{1} << 20);
    KillAtRandomMoments(bytes, 4, 20261217, 50);
}

// A decryption that must be refused, killed at random moments of its pass
// (or let finish): the container stays byte for byte and no other name
// appears, not even a hidden temporary one. A wrong password is found before
// anything is written (the padding does not look right); a damaged trailer
// or payload is found only by the checksum at the end of the writing pass,
// whose file is unnamed until it would be committed.
struct RefusedDecryption {
    const char* condition;
    bool wrongPassword;
    long damageAt; // byte offset from the end of the file to flip; 0: none
};

class RefusedDecryptionKilled : public ::testing::TestWithParam<RefusedDecryption> {};

TEST_P(RefusedDecryptionKilled, LeavesTheContainerAndNoPlainFile)
{
    const RefusedDecryption& c = GetParam();
    TempFolder dir;
    const std::string plainPath = dir / "video.mp4";
    const std::string encPath = plainPath + "_";
    WriteAll(plainPath, Pattern(kFileBytes, 7));
    ASSERT_EQ(CryptFile(plainPath, kPassword, Direction::Encrypt, false).outcome, CryptOutcome::Done);
    auto container = ReadAll(encPath);
    if (c.damageAt > 0) container[container.size() - static_cast<std::size_t>(c.damageAt)] ^= 0x5A;
    WriteAll(encPath, container);
    const Password password = c.wrongPassword ? Password::FromCp1252("otra clave") : kPassword;
    auto decrypt = [&] { return CryptFile(encPath, password, Direction::Decrypt, false).outcome == CryptOutcome::WrongPassword; };

    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChildDoing(decrypt, std::chrono::microseconds(-1)), 0) << "refused as a wrong password";
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    std::mt19937 rng(20261218);
    std::uniform_int_distribution<long> pick(0, window.count() * 5 / 4);
    for (int trial = 0; trial < kTrials / 2; ++trial) {
        RunChildDoing(decrypt, std::chrono::microseconds(pick(rng)));
        ASSERT_EQ(dir.Names(), std::vector<std::string>{"video.mp4_"}) << "trial " << trial;
        ASSERT_EQ(ReadAll(encPath), container) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(CrashSafety, RefusedDecryptionKilled,
                         ::testing::Values(RefusedDecryption{"wrong password", true, 0},
                                           RefusedDecryption{"damaged trailer checksum", false, long(kTrailerBytes)},
                                           RefusedDecryption{"damaged payload", false, long(kFileBytes / 2)}),
                         [](const auto& info) {
                             std::string name = info.param.condition;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// A folder of large and small containers re-keyed back and forth, killed at
// random moments: after every kill each file opens with the old password or
// the new one and gives its plain bytes, no file is missing, and no name
// holds plain bytes.
TEST(CrashSafety, RekeyKilledAtRandomMomentsLeavesOldOrNewContainers)
{
    TempFolder dir;
    const Password passwords[2] = {Password::FromCp1252("clave vieja"), Password::FromCp1252("clave nueva")};
    const std::vector<std::size_t> sizes = {kFileBytes, 1, 5000, kFileBytes / 2, 0, 70000};
    std::vector<std::vector<uint8_t>> plains;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        plains.push_back(Pattern(sizes[i], 100 + i));
        const std::string path = dir / ("f" + std::to_string(i) + ".bin");
        WriteAll(path, plains.back());
        ASSERT_EQ(CryptFile(path, passwords[0], Direction::Encrypt, false).outcome, CryptOutcome::Done);
    }
    auto rekey = [&](int from, std::chrono::microseconds delay) {
        return RunChildDoing(
            [&] {
                RekeyCounters counters;
                return RekeyFolder(dir.path().string(), passwords[from], passwords[1 - from], false, counters);
            },
            delay);
    };
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(rekey(0, std::chrono::microseconds(-1)), 0);
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    std::mt19937 rng(20261217);
    int from = 1; // every file now opens with passwords[1]
    int killedMidway = 0;
    for (int trial = 0; trial < kTrials / 2; ++trial) {
        std::uniform_int_distribution<long> pick(0, window.count() * 5 / 4);
        const int status = rekey(from, std::chrono::microseconds(pick(rng)));

        int rekeyed = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string path = dir / ("f" + std::to_string(i) + ".bin_");
            const auto old = OpenContainer(path, passwords[from]); // throws when the file is missing
            const auto now = OpenContainer(path, passwords[1 - from]);
            ASSERT_TRUE(old.checksumMatched || now.checksumMatched) << "trial " << trial << ": " << path;
            ASSERT_EQ(old.checksumMatched ? old.plain : now.plain, plains[i]) << "trial " << trial;
            rekeyed += now.checksumMatched;
        }
        for (const auto& name : dir.Names()) {
            if (name.size() > 1 && name.back() == '_' && name.front() == 'f') continue;
            ASSERT_TRUE(telvarin::fileops::IsTemporaryName(name)) << "trial " << trial << ": " << name;
            const auto bytes = ReadAll(dir / name);
            for (const auto& plain : plains)
                ASSERT_TRUE(plain.size() < 64 || bytes.size() < 64 ||
                            !std::equal(plain.begin(), plain.begin() + 64, bytes.begin()))
                    << "trial " << trial << ": " << name << " holds plain bytes";
            unlink((dir / name).c_str()); // a leftover of the killed run
        }
        ASSERT_EQ(dir.Names().size(), sizes.size()) << "trial " << trial;
        if (WIFSIGNALED(status) && rekeyed < int(sizes.size())) ++killedMidway;

        // Finish undisturbed (files done already fail the old password and
        // stay), then go back the other way.
        ASSERT_EQ(rekey(from, std::chrono::microseconds(-1)), 0);
        from = 1 - from;
    }
    RecordProperty("rekey_killed_midway", killedMidway);
    std::printf("%d of %d re-key runs were killed before finishing\n", killedMidway, kTrials / 2);
}

} // namespace
