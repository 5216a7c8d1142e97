// Copies a file through the crash-safe writer (fileops::AtomicWriter) in
// 1 MiB pieces, as telvarin-crypt hands it its output, without any cipher:
// the disk's part of an encryption or decryption alone, for
// bench/crypto/compare_file.sh to time against dd conv=fsync.
//
//   writer_copy SOURCE TARGET
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fileio/file_ops.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: writer_copy SOURCE TARGET\n");
        return 2;
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    try {
        telvarin::fileops::AtomicWriter writer(argv[2], 0644);
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t got = read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
                return 1;
            }
            if (got == 0) break;
            writer.Write(buffer.data(), static_cast<std::size_t>(got));
        }
        writer.Commit();
    } catch (const telvarin::fileops::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
