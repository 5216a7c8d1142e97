// Fuzz target of the file-request block's fields as the client writes them
// (crypto/commands/request_service.h): the input, cut or padded to the
// block's 1552 bytes, read as the viewer reads it each second. Checked: every
// text stays within its 256-byte field (at most 255 characters), and a
// receiving block's name becomes a name the system takes (one leading "/").
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/commands/request_service.h"
#include "platform/shared_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::crypto;
    std::vector<std::uint8_t> area(kRequestAreaBytes, 0);
    std::memcpy(area.data(), data, std::min(size, area.size()));
    const RequestArea r = parseRequestArea(area.data());
    for (const RequestArea::Slot& slot : r.slot) {
        if (slot.path.size() > 255 || slot.block.size() > 255) std::abort();
        if (slot.block.isEmpty()) continue;
        const QByteArray name = telvarin::platform::SharedBlock::normalised(slot.block);
        if (!name.startsWith('/') || name.size() > slot.block.size() + 1) std::abort();
    }
    return 0;
}
