#pragma once
// The start file decoded while the window is being built. As soon as the
// command line names a picture file, its decode starts on the picture worker,
// fitted to the window the settings will give (at most its whole size, so that
// the decode covers the picture area that window will have); the opening of
// that file later takes the result, or waits for it, instead of starting over.
// The decode is made for the look the settings will ask for: upright as the
// EXIF tag says when "Orientar según EXIF" is on, in the display's colours
// through the colour step made here when "Gestión de color" is on. The window
// then uses that colour step for every decode, so that the look matches.
// The file the list will most likely show next is decoded the same way once
// the start file is, for the first step forward.
//
// Thread: the thread that will run the user interface, before it does.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "viewer/picture_loader.h"

namespace telvarin::viewer {
class PictureWorker;
}
namespace telvarin::colour {
class DisplayColourStage;
}

namespace telvarin {

struct EarlyDecode {
    std::shared_ptr<viewer::PictureWorker> worker;  // the worker the opener then uses; null: none begun
    std::uint64_t ticket = 0;
    QString path;  // the file, as the listing will name it
    QSize area;    // the area it was fitted for
    viewer::PictureLook look;  // what it was made for
    // The file guessed to follow it in the list, decoded the same way once
    // the start file is (0 and empty: none guessed).
    std::uint64_t neighbourTicket = 0;
    QString neighbourPath;
    // The display's profile as given, and the colour step made from it
    // (always, a decode begun or not), which the window goes on using.
    QByteArray displayProfile;
    std::shared_ptr<colour::DisplayColourStage> colourStage;
};

// The file the command line opens (the last argument naming an existing file,
// none with "-AUTORUN" or "-FULLSCREEN", none for a video or an encrypted
// name, which needs a password first, nor a metafile, which the toolkit
// draws), and the window size stored in the
// settings file at settingsPath (the largest stored for any number of
// screens; the design's size when none is). displayProfile: the display's ICC
// profile (empty: sRGB), kept in the result whether a decode began or not.
EarlyDecode StartEarlyDecode(const QStringList& args, const QString& cwd, const QString& settingsPath,
                             const QByteArray& displayProfile);

} // namespace telvarin
