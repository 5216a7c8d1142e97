#pragma once
// The player panel and the wait spinner as the controller's tests see them:
// what was shown, where, and the spinner's last picture.

#include <QColor>
#include <QImage>
#include <QRect>

#include "viewer/video_opening.h"

namespace telvarin::test {

class FakeVideoWindow final : public viewer::VideoWindow {
public:
    void setPlayerPanelVisible(bool visible) override { playerPanel = visible; }
    bool playerPanelVisible() const override { return playerPanel; }
    QRect playerPanelRect() const override { return {0, 0, 650, 398}; }
    QSize pictureAreaSize() const override { return {650, 416}; }
    QColor areaColour() const override { return {240, 240, 240}; }
    void showWaitPanel(const QRect& bounds, const QColor& colour) override {
        waitShown = true;
        waitBounds = bounds;
        waitColour = colour;
        ++waitShowings;
    }
    void hideWaitPanel() override { waitShown = false; }
    void setWaitPicture(const QImage& picture) override { waitPicture = picture; }

    bool playerPanel = false;
    bool waitShown = false;
    int waitShowings = 0;
    QRect waitBounds;
    QColor waitColour;
    QImage waitPicture;
};

} // namespace telvarin::test
