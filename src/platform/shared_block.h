#pragma once
// A named block of shared memory (POSIX shm_open) that only this user can
// reach. Whoever made a block, the viewer uses it only
// when fstat shows it is owned by the current user and open to nobody else
// (no group or other permission bits); anything else is refused, so plain
// bytes are never handed to, nor requests taken from, another user.
//
// Names get a leading "/" when they lack one; a name with any other "/" is
// refused by the system.
//
// The bytes are read and written through the block's descriptor (pread,
// pwrite), not through a mapping: a client that shrinks its block while the
// viewer uses it then makes a write fail instead of killing the viewer with
// SIGBUS. Both reach the same memory pages as a client's mapping.
//
// Thread: an object belongs to one thread.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace telvarin::platform {

class SharedBlock {
public:
    // Creates the block (mode 0600) or opens it when it exists, and makes it
    // at least `size` bytes long. nullptr, with the reason in *error, when
    // any step fails or the check refuses it.
    static std::unique_ptr<SharedBlock> createOrOpen(const QByteArray& name, std::size_t size,
                                                     QString* error = nullptr);
    // Opens an existing block; size() is its length now.
    static std::unique_ptr<SharedBlock> open(const QByteArray& name, QString* error = nullptr);
    // Removes the name (the mapping stays valid until the object goes).
    static bool unlink(const QByteArray& name);

    ~SharedBlock();  // closes
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Exactly n bytes at offset; false when the block is shorter now, or on
    // any other failure (nothing is written past the block's end).
    bool readAt(std::size_t offset, void* data, std::size_t n) const;
    bool writeAt(std::size_t offset, const void* data, std::size_t n);
    std::size_t size() const { return size_; }
    const QByteArray& name() const { return name_; }

    // The name with its leading "/".
    static QByteArray normalised(const QByteArray& name);

private:
    SharedBlock(QByteArray name, int fd, std::size_t size) : name_(std::move(name)), fd_(fd), size_(size) {}

    QByteArray name_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

} // namespace telvarin::platform
