// Fuzz target of the WMF/EMF player. It needs QtGui (a QGuiApplication on the
// offscreen platform, created on the first input), so the fuzz preset, which
// builds no Qt, leaves it out; ordinary builds replay its saved inputs. The
// last input byte holds the options (reader_harness.h).
#include <cstdlib>

#include <QGuiApplication>

#include "formats/metafile/metafile_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "readers_metafile";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    return reader_harness::RunReader<telvarin::formats::metafile::TMetafileGraphic>(data, size);
}
