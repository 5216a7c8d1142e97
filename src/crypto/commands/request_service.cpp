#include "crypto/commands/request_service.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>

#include "crypto/container.h"
#include "crypto/secure_wipe.h"
#include "platform/native_path.h"
#include "platform/shared_block.h"
#include "state/crypto_state.h"
#include "text/cp1252.h"

namespace telvarin::crypto {
namespace {

// The block's layout.
constexpr std::size_t kBlockBytes = 1552;
constexpr std::size_t kStateOffset = 0;
constexpr std::size_t kPathOffset = 4;         // + slot * kFieldBytes
constexpr std::size_t kNameOffset = 772;       // + slot * kFieldBytes
constexpr std::size_t kSizeOffset = 1540;      // + slot * 4
constexpr std::size_t kFieldBytes = 256;
constexpr int kSlots = 3;

enum State : std::int32_t { frIdle = 0, frRequest = 1, frDone = 2, frFailed = 3, frNoPassword = 4 };

std::int32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

std::array<std::uint8_t, 4> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// A length-prefixed field's text.
QByteArray fieldText(const std::uint8_t* field) {
    return QByteArray(reinterpret_cast<const char*>(field + 1), field[0]);
}

// A Windows-1252 path or name as the system's bytes.
std::string nativeBytes(const QByteArray& cp1252) {
    return text::fromCp1252(std::string_view(cp1252.constData(), static_cast<std::size_t>(cp1252.size())));
}

// Thrown by a sink to end a pass whose bytes can no longer be delivered.
struct Undeliverable {};

// An answer on its way from the worker to the socket: its bytes are wiped
// wherever it ends, delivered or dropped.
struct PlainAnswer {
    platform::Frame frame;
    ~PlainAnswer() { SecureWipe(frame.bytes.data(), frame.bytes.size()); }
};

platform::Frame word(std::uint32_t kind, std::uint32_t value) {
    const auto bytes = le32(value);
    return platform::Frame{kind, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// The plain bytes of `path`, or the failure answer. Runs on the worker.
platform::Frame decipherForSocket(const QByteArray& path, const Password& password, const std::atomic<bool>& stop) {
    try {
        FileSource source(nativeBytes(path));
        if (source.Size() > kMaxAnswerBytes + kTrailerBytes) return word(CD_FILE_REQUEST, 0);
        std::vector<std::uint8_t> plain;
        plain.reserve(static_cast<std::size_t>(source.Size()));
        ExcludeFromDumps(plain.data(), plain.capacity());
        const Sink collect = [&](const uint8_t* data, std::size_t n) {
            if (stop.load(std::memory_order_relaxed) || plain.size() + n > plain.capacity()) throw Undeliverable{};
            plain.insert(plain.end(), data, data + n);
        };
        bool ok = false;
        try {
            const OpenResult r = DecryptContainer(source, password, collect);
            ok = r.checksumMatched && !source.ChangedSinceOpened();
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            SecureWipe(plain.data(), plain.size());
            return word(CD_FILE_REQUEST, 0);
        }
        return platform::Frame{CD_FILE_DATA, std::move(plain)};
    } catch (...) {
        return word(CD_FILE_REQUEST, 0);
    }
}

} // namespace

RequestArea parseRequestArea(const std::uint8_t* area) {
    RequestArea r;
    r.state = readLe32(area + kStateOffset);
    for (int slot = 0; slot < kSlots; ++slot) {
        r.slot[slot].path = fieldText(area + kPathOffset + slot * kFieldBytes);
        r.slot[slot].block = fieldText(area + kNameOffset + slot * kFieldBytes);
    }
    return r;
}

RequestService::RequestService(CryptoState& crypto, QTimer* pollTimer, QByteArray blockName,
                               platform::FrameServerLimits limits, QObject* parent)
    : QObject(parent),
      crypto_(crypto),
      pollTimer_(pollTimer),
      blockName_(std::move(blockName)),
      socket_(nullptr, limits),
      worker_(std::make_unique<QThreadPool>()),
      stopJobs_(std::make_shared<std::atomic<bool>>(false)) {
    worker_->setMaxThreadCount(1);
    socket_.setHandler([this](const platform::Frame& f, const platform::FrameServer::Reply& reply) { answer(f, reply); });
}

RequestService::~RequestService() {
    StopRequestService();
    closeSocket();
    cancelDeciphering();
    worker_->waitForDone();
}

bool RequestService::listen(const QString& socketPath, QString* error) {
    return socket_.listen(socketPath, error);
}

void RequestService::closeSocket() {
    socket_.close();
}

void RequestService::StartRequestService() {
    if (crypto_.folderPassword.empty()) return;
    if (!block_) {
        QString why;
        block_ = platform::SharedBlock::createOrOpen(blockName_, kBlockBytes, &why);
        if (!block_) {
            // The service stays off; whose the name is does not change often.
            if (!blockRefusalSaid_) emit blockRefused(why);
            blockRefusalSaid_ = true;
            return;
        }
    }
    // A request the client made just now waits for the next tick; anything
    // else starts idle.
    std::uint8_t state[4] = {};
    if (!block_->readAt(kStateOffset, state, sizeof state) || readLe32(state) != frRequest) {
        const auto idle = le32(frIdle);
        const std::uint8_t empty = 0;
        bool ok = block_->writeAt(kStateOffset, idle.data(), idle.size());
        for (int slot = 0; slot < kSlots; ++slot)
            ok = ok && block_->writeAt(kPathOffset + slot * kFieldBytes, &empty, 1);
        if (!ok) {
            block_.reset();
            platform::SharedBlock::unlink(blockName_);
            return;
        }
    }
    if (pollTimer_) pollTimer_->start();
}

void RequestService::StopRequestService() {
    if (pollTimer_) pollTimer_->stop();
    cancelDeciphering();
    if (!block_) return;
    block_.reset();
    platform::SharedBlock::unlink(blockName_);
}

void RequestService::cancelDeciphering() {
    // Jobs in progress stop at their next piece; queued ones start stopped.
    stopJobs_->store(true);
    worker_->clear();
    stopJobs_ = std::make_shared<std::atomic<bool>>(false);
}

void RequestService::PollRequests() {
    if (!block_) return;
    std::array<std::uint8_t, kBlockBytes> b {};
    if (!block_->readAt(0, b.data(), b.size())) return;
    const RequestArea area = parseRequestArea(b.data());
    if (area.state != frRequest) return;
    auto setState = [this](State s) {
        const auto bytes = le32(static_cast<std::uint32_t>(s));
        block_->writeAt(kStateOffset, bytes.data(), bytes.size());
    };
    if (crypto_.folderPassword.empty()) {
        setState(frNoPassword);
        return;
    }
    bool failed = false;
    try {
        for (int slot = 0; slot < kSlots && !failed; ++slot) {
            const QByteArray& path = area.slot[slot].path;
            const QByteArray& name = area.slot[slot].block;
            if (path.isEmpty() || name.isEmpty()) continue;
            const std::uint32_t size = ServeSlot(path, name);
            const auto bytes = le32(size);
            if (!block_->writeAt(kSizeOffset + static_cast<std::size_t>(slot) * 4, bytes.data(), bytes.size()))
                failed = true;
            if (size == 0) failed = true;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    setState(failed ? frFailed : frDone);
}

std::uint32_t RequestService::ServeSlot(const QByteArray& path, const QByteArray& blockName) {
    try {
        auto client = platform::SharedBlock::open(QByteArray::fromStdString(nativeBytes(blockName)));
        if (!client) return 0;
        FileSource source(nativeBytes(path));
        // The checksum first, deciphering into nothing: not a byte reaches the
        // client's block unless the password is right and the bytes fit.
        const OpenResult check = DecryptContainer(source, crypto_.folderPassword, Sink());
        if (!check.checksumMatched || check.plainBytes > client->size() || check.plainBytes > UINT32_MAX) return 0;
        std::uint64_t written = 0;
        const Sink toBlock = [&](const uint8_t* data, std::size_t n) {
            if (!client->writeAt(static_cast<std::size_t>(written), data, n)) throw Undeliverable{};
            written += n;
        };
        const OpenResult r = DecryptContainer(source, crypto_.folderPassword, toBlock);
        if (!r.checksumMatched || written != check.plainBytes || source.ChangedSinceOpened()) return 0;
        return static_cast<std::uint32_t>(written);
    } catch (...) {
        return 0;
    }
}

void RequestService::answer(const platform::Frame& request, const platform::FrameServer::Reply& reply) {
    if (request.kind == WM_PASSWORD_QUERY) {
        reply(word(WM_PASSWORD_QUERY, crypto_.folderPassword.empty() ? 0 : REQUEST_ACK));
        return;
    }
    if (request.kind != CD_FILE_REQUEST) {
        reply(word(request.kind, 0));
        return;
    }
    QByteArray path(reinterpret_cast<const char*>(request.bytes.data()), static_cast<qsizetype>(request.bytes.size()));
    if (const qsizetype zero = path.indexOf('\0'); zero >= 0) path.truncate(zero);
    if (path.isEmpty() || crypto_.folderPassword.empty()) {
        reply(word(CD_FILE_REQUEST, 0));
        return;
    }
    // The worker gets its own copy of the password and of the stop flag; the
    // answer comes back to this thread, where the password is looked at once
    // more: forgotten meanwhile, nothing is handed over.
    QPointer<RequestService> self(this);
    worker_->start([self, reply, path, password = crypto_.folderPassword, stop = stopJobs_]() mutable {
        auto answer = std::make_shared<PlainAnswer>();
        answer->frame = decipherForSocket(path, password, *stop);
        password.Clear();
        QMetaObject::invokeMethod(
            self.data(),
            [self, reply, answer, stop] {
                if (!self || stop->load() || self->crypto_.folderPassword.empty()) {
                    reply(word(CD_FILE_REQUEST, 0));
                    return;
                }
                reply(std::move(answer->frame));
            },
            Qt::QueuedConnection);
    });
}

} // namespace telvarin::crypto
