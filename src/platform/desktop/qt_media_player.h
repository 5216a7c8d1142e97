#pragma once
// The media player on Qt Multimedia (GStreamer): a video widget with the
// program's own transport bar, created as a child of `parent`.

#include <memory>

#include "platform/media_player.h"

class QWidget;

namespace telvarin::platform {

std::unique_ptr<MediaPlayer> createMediaPlayer(QWidget* parent);

} // namespace telvarin::platform
