#pragma once
// The media player on Qt Multimedia (GStreamer): a video widget with the
// program's own transport bar, created as a child of `parent`.

#include <memory>

#include "platform/media_player.h"

class QWidget;

namespace telvarin::platform {

std::unique_ptr<MediaPlayer> createMediaPlayer(QWidget* parent);

// Loads and starts the media libraries beneath Qt Multimedia (GStreamer, with
// its plug-in registry, which it rebuilds when it is missing: seconds on a
// fresh account). Any thread; what is already loaded costs nothing. The
// player made afterwards (createMediaPlayer, user-interface thread) then finds
// it done instead of doing it there.
void LoadMediaLibraries();

} // namespace telvarin::platform
