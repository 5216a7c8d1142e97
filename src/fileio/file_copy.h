#pragma once
// A copy of one file to a name that must be free, crash-safely: written under
// a hidden temporary name beside the target (AtomicWriter), flushed, and given
// its name only if that name is still free. A full disk, a killed program or
// a name taken meanwhile never leaves a truncated file that looks like the
// original, and never replaces a file.
//
// No Qt; any thread; no shared state.

#include <cstdint>
#include <functional>
#include <string>

namespace telvarin::fileops {

// Bytes done and total of a long copy; called after each chunk.
using CopyProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Copies the regular file `from` to the new name `to`. The copy keeps the
// source's permission bits (the copy of a marked file is marked) and its
// modification time. The source must stay unchanged while it is copied
// (EAGAIN otherwise), and every byte must arrive (EIO otherwise).
// Returns 0, or the errno value of what failed: EEXIST when `to` is taken,
// EISDIR / EINVAL when the source is a folder / not a regular file. On any
// failure nothing is left at `to` and no temporary file remains.
int CopyToNewName(const std::string& from, const std::string& to, const CopyProgress& progress = {});

} // namespace telvarin::fileops
