#include "platform/media_player.h"

namespace telvarin::platform {

QString durationText(qint64 ms) {
    if (ms < 0) ms = 0;
    const qint64 total = (ms + 500) / 1000;
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace telvarin::platform
