// Kills a process in the middle of encrypting or decrypting a large file, at
// random moments, and checks that nothing is ever lost: afterwards the
// source is intact, or the new file is complete and verifiable, or both; any
// other name is a recognisable hidden temporary file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/container.h"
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

// Runs CryptFile in a child process; kills it after delay unless it is
// negative. Returns the child's wait status.
int RunChild(const std::string& path, Direction direction, std::chrono::microseconds delay)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            const auto r = CryptFile(path, kPassword, direction, false);
            _exit(r.outcome == CryptOutcome::Done ? 0 : 2);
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

TEST(CrashSafety, KillAtRandomMomentsLosesNothing)
{
    TempFolder dir;
    const std::string plainPath = dir / "video.mp4";
    const std::string encPath = plainPath + "_";
    const auto plain = Pattern(kFileBytes, 42);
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

    std::mt19937 rng(20261216);
    int killedMidway = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool encrypting = trial % 2 == 0;
        const std::string source = encrypting ? plainPath : encPath;
        std::uniform_int_distribution<long> pick(0, window.count() * 5 / 4);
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
    RecordProperty("killed_midway", killedMidway);
    std::printf("%d of %d runs were killed before finishing\n", killedMidway, kTrials);
}

} // namespace
