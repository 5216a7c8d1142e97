#include "formats/graphic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/errors.h"

namespace telvarin::formats {

TGraphicExGraphic::~TGraphicExGraphic() = default;

void TGraphicExGraphic::ReportProgress(ProgressStage stage, int percent, bool redraw, const Rect& rect,
                                       std::string_view text)
{
    if (!progress_) return;
    ProgressEvent e;
    e.stage = stage;
    e.percent = percent;
    e.redraw = redraw;
    e.rect = rect;
    e.text = text;
    progress_(e);
}

void TGraphicExGraphic::ProgressStart(std::string_view text)
{
    progressRect_ = {0, 0, int32_t(properties_.width), int32_t(properties_.height)};
    ReportProgress(ProgressStage::Starting, 0, false, progressRect_, text);
}

void TGraphicExGraphic::ProgressRows(std::string_view text, uint64_t rowsDone, uint64_t rowsTotal, bool redraw)
{
    if (!progress_ || rowsTotal == 0) return;
    if (rowsDone > rowsTotal) rowsDone = rowsTotal;
    progressRect_ = {0, 0, int32_t(properties_.width), int32_t(rowsDone)};
    ReportProgress(ProgressStage::Running, int(rowsDone * 100 / rowsTotal), redraw, progressRect_, text);
}

void TGraphicExGraphic::ProgressEnd()
{
    ReportProgress(ProgressStage::Ending, 100, false, progressRect_, {});
}

AllocationBudget TGraphicExGraphic::BeginDecode(Stream& stream)
{
    bitmap_.Clear();
    basePosition_ = stream.position();
    stream.SetFormatName(ShortName());
    return AllocationBudget(limits_, ShortName());
}

void TGraphicExGraphic::LoadFromMemory(std::span<const uint8_t> bytes)
{
    if (bytes.size() > limits_.maxFileSize) throw EPictureTooLarge(std::string(msg::kFileTooLarge));
    Stream stream(bytes);
    stream.SetFormatName(ShortName());
    try {
        DecodeStream(stream);
    } catch (...) {
        bitmap_.Clear();
        throw;
    }
}

void TGraphicExGraphic::LoadFromFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path, limits_.maxFileSize);
    fileName_ = path;
    LoadFromMemory(bytes);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxSize)
{
    // Without blocking: a FIFO or device with a picture's name is refused
    // below instead of being waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw ECannotReadFile(FormatMessage(msg::kCannotReadFile, path));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw ECannotReadFile(FormatMessage(msg::kCannotReadFile, path));
    if (uint64_t(st.st_size) > maxSize) throw EPictureTooLarge(std::string(msg::kFileTooLarge));
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ECannotReadFile(FormatMessage(msg::kCannotReadFile, path));
        if (n == 0) break; // the file shrank while read: decode what is there
        done += size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace telvarin::formats
