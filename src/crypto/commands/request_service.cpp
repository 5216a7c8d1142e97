#include "crypto/commands/request_service.h"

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

} // namespace

RequestService::RequestService(CryptoState& crypto, QTimer* pollTimer, QByteArray blockName, QObject* parent)
    : QObject(parent), crypto_(crypto), pollTimer_(pollTimer), blockName_(std::move(blockName)) {
    socket_.setHandler([this](const platform::Frame& f) { return answer(f); });
}

RequestService::~RequestService() {
    StopRequestService();
    closeSocket();
}

bool RequestService::listen(const QString& socketPath, QString* error) {
    return socket_.listen(socketPath, error);
}

void RequestService::closeSocket() {
    socket_.close();
}

void RequestService::StartRequestService() {
    StopRequestService();
    if (crypto_.folderPassword.empty()) return;
    auto block = platform::SharedBlock::createOrOpen(blockName_, kBlockBytes);
    if (!block) return;  // the service stays off
    const auto idle = le32(frIdle);
    const std::uint8_t empty = 0;
    bool ok = block->writeAt(kStateOffset, idle.data(), idle.size());
    for (int slot = 0; slot < kSlots; ++slot) ok = ok && block->writeAt(kPathOffset + slot * kFieldBytes, &empty, 1);
    if (!ok) return;
    block_ = std::move(block);
    if (pollTimer_) pollTimer_->start();
}

void RequestService::StopRequestService() {
    if (pollTimer_) pollTimer_->stop();
    if (!block_) return;
    block_.reset();
    platform::SharedBlock::unlink(blockName_);
}

void RequestService::PollRequests() {
    if (!block_) return;
    std::array<std::uint8_t, kBlockBytes> b {};
    if (!block_->readAt(0, b.data(), b.size()) || readLe32(b.data() + kStateOffset) != frRequest) return;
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
            const QByteArray path = fieldText(b.data() + kPathOffset + slot * kFieldBytes);
            const QByteArray name = fieldText(b.data() + kNameOffset + slot * kFieldBytes);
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

std::optional<platform::Frame> RequestService::answer(const platform::Frame& request) {
    auto word = [](std::uint32_t kind, std::uint32_t value) {
        const auto bytes = le32(value);
        return platform::Frame{kind, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    };
    if (request.kind == WM_PASSWORD_QUERY)
        return word(WM_PASSWORD_QUERY, crypto_.folderPassword.empty() ? 0 : REQUEST_ACK);
    if (request.kind != CD_FILE_REQUEST) return word(request.kind, 0);

    QByteArray path(reinterpret_cast<const char*>(request.bytes.data()), static_cast<qsizetype>(request.bytes.size()));
    if (const qsizetype zero = path.indexOf('\0'); zero >= 0) path.truncate(zero);
    if (path.isEmpty() || crypto_.folderPassword.empty()) return word(CD_FILE_REQUEST, 0);
    try {
        OpenResult r = OpenContainer(nativeBytes(path), crypto_.folderPassword);
        if (!r.checksumMatched) {
            SecureWipe(r.plain.data(), r.plain.size());
            return word(CD_FILE_REQUEST, 0);
        }
        platform::Frame data{CD_FILE_DATA, std::move(r.plain)};
        return data;  // the server wipes it once sent
    } catch (...) {
        return word(CD_FILE_REQUEST, 0);
    }
}

} // namespace telvarin::crypto
