#pragma once
// The tool windows as the controller's tests see them: every order recorded,
// every question answered from plain fields. Moving the pointer moves the
// fake window's pointer.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <optional>

#include "viewer/tool_windows.h"

namespace telvarin::test {

class FakeToolWindows final : public viewer::ToolWindows {
public:
    explicit FakeToolWindows(QPoint& pointer) : pointer_(pointer) {}

    void enterFullScreen() override { calls << "enter full screen"; }
    std::optional<QRect> quickButtonsRect() const override { return quickButtons; }
    void showQuickButtons(const QRect& r) override {
        quickButtons = r;
        calls << "quick buttons";
    }
    void closeQuickButtons() override {
        quickButtons.reset();
        calls << "quick buttons closed";
    }
    void showGraphSample(QColor c) override {
        samples << c;
        graphShown = true;
    }
    void hideGraph() override { graphShown = false; }
    void setPictureCursor(bool c) override { crosshair = c; }
    QColor pixelAt(QPoint) const override { return pixel; }
    bool pointerMovable() const override { return movable; }
    void movePointer(QPoint p) override {
        moves << p;
        pointer_ = p;
    }
    QRect pictureAreaRect() const override { return area; }
    QRect listRect() const override { return list; }
    QRect screenRect() const override { return screen; }

    QStringList calls;
    std::optional<QRect> quickButtons;
    QList<QColor> samples;
    bool graphShown = false;
    bool crosshair = false;
    QColor pixel = Qt::black;
    bool movable = false;  // as on Wayland, unless a test says otherwise
    QList<QPoint> moves;
    QRect area{101, 101, 650, 416};
    QRect list{753, 101, 120, 416};
    QRect screen{0, 0, 1280, 800};

private:
    QPoint& pointer_;
};

} // namespace telvarin::test
