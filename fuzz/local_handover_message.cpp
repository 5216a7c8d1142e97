// Fuzz target of what the hand-over receiver makes of a connection's bytes
// (platform/handover_channel.h) and of the name it hands on
// (platform/native_path.h). The first input byte splits the rest into the
// pieces a socket might deliver. Checked: the message is the bytes sent when
// they fit, empty when they do not, and a name decoded from it encodes back
// to the very same bytes (file names are bytes).
#include <cstdlib>

#include "platform/handover_channel.h"
#include "platform/native_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::platform;
    if (size < 1) return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = static_cast<qsizetype>(size - 1);
    HandoverMessageReader reader;
    for (qsizetype at = 0; at < n; at += piece) reader.append(p + at, std::min(piece, n - at));
    const QByteArray message = reader.finish();
    const QByteArray sent(p, n);
    if (message != (n > kMaxHandoverBytes ? QByteArray() : sent)) std::abort();

    const QString name = decodePath(message);
    if (encodePath(name) != message) std::abort();
    (void)displayText(name);
    return 0;
}
