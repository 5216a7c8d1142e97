#pragma once
// Size checks of the self-parsed readers, expressed through the shared limits.
// Each returns the message to fail with, or nothing when the size is allowed.

#include <cstdint>
#include <optional>
#include <string>

namespace telvarin::formats::support::limits {

// width x height pixels of `channels` bytes each, as the final picture.
std::optional<std::string> checkPicture(uint64_t width, uint64_t height, uint64_t channels);
// A single working buffer of a * b * c bytes.
std::optional<std::string> checkBuffer(uint64_t a, uint64_t b, uint64_t c);

}  // namespace telvarin::formats::support::limits
