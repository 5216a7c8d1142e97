// Fuzz target of the settings file's codec (platform/ini_file.h). The input
// is a settings file. Checked, beyond the sanitizers' findings:
//   - what is read and not written comes back byte for byte;
//   - a value written (the input's first line, as text) reads back as it was
//     written, also after the bytes are read again.
#include <cstdlib>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using telvarin::platform::IniFile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini(QStringLiteral("/nonexistent/Telvarin.ini"), QStringLiteral("QWXSettings"));
    ini.loadFromBytes(bytes);
    if (ini.serialized() != bytes) std::abort();

    (void)ini.read(QStringLiteral("File"));
    const qsizetype nl = bytes.indexOf('\n');
    const QString value = QString::fromUtf8(nl < 0 ? bytes : bytes.left(nl));
    ini.write(QStringLiteral("BookMarksList"), value);
    ini.write(QStringLiteral("Nueva"), value);
    if (ini.read(QStringLiteral("BookMarksList")) != value) std::abort();

    IniFile again(QStringLiteral("/nonexistent/Telvarin.ini"), QStringLiteral("QWXSettings"));
    again.loadFromBytes(ini.serialized());
    // A key the input already held twice or more keeps its first spelling;
    // either way the value written is the one read.
    if (again.read(QStringLiteral("Nueva")) != value) std::abort();
    return 0;
}
