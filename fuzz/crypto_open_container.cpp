// OpenContainer on arbitrary bytes and passwords. The first input byte gives
// the password length (0 to 255), the next bytes the password, the rest is the
// file. Besides never reading outside the input, the streamed read must agree
// with the whole-file read on every verdict and byte.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "crypto/container.h"
#include "crypto/password.h"

using namespace telvarin::crypto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::size_t pwLength = std::min<std::size_t>(data[0], size - 1);
    const Password password =
        Password::FromCp1252(std::string_view(reinterpret_cast<const char*>(data + 1), pwLength));
    const uint8_t* file = data + 1 + pwLength;
    const std::size_t fileSize = size - 1 - pwLength;

    const OpenResult whole = OpenContainerBytes(file, fileSize, password);

    std::vector<uint8_t> streamed;
    MemorySource source(file, fileSize);
    const OpenResult stream =
        DecryptContainer(source, password, [&](const uint8_t* d, std::size_t n) { streamed.insert(streamed.end(), d, d + n); });

    if (whole.checksumMatched != stream.checksumMatched || whole.hasTrailer != stream.hasTrailer ||
        whole.noDecrypt != stream.noDecrypt || whole.description != stream.description)
        std::abort();
    if (whole.hasTrailer && whole.plain != streamed) std::abort();
    return 0;
}
