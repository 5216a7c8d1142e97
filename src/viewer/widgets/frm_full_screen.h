#pragma once
// TFrmFullScreen: the full-screen window. Black, borderless, on top of the
// other windows, covering one screen. The main window moves its picture area
// into it (takePanel) and takes it back (releasePanel); key presses and wheel
// turns that reach this window go to the main window's handlers unchanged.
// Its label lblTexto carries the folder banner (browser::BannerLabel): the
// picture area is hidden while the banner shows.
//
// Made anew at each entry to full screen and freed at each exit.
//
// Thread: the user-interface thread.

#include <QWidget>

#include <functional>

#include "browser/folder_banner.h"

class QLabel;
class QScreen;

namespace telvarin::viewer {

// lblTexto's font size, pixels.
inline constexpr int kBannerFontPixels = 21;

class TFrmFullScreen final : public QWidget, public browser::BannerLabel {
    Q_OBJECT
public:
    explicit TFrmFullScreen(QWidget* owner);

    // The main window's key handler (true: consumed) and wheel handler
    // (delta in wheel units, 120 a notch; pointer in screen coordinates).
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnForwardKeyDown;
    std::function<bool(int delta, QPoint globalPointer)> OnForwardMouseWheel;

    // The picture area becomes this window's only content, filling it.
    void takePanel(QWidget* panel);
    // Forgets the picture area before its owner takes it back (the banner
    // no longer hides or shows it).
    void releasePanel();
    // Covers `screen` and shows, with the keyboard.
    void showOn(QScreen* screen);

    QLabel* lblTexto = nullptr;

    // BannerLabel
    void showBanner(const QString& text, int grey) override;
    void setBannerGrey(int grey) override;
    void hideBanner() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void centreLabel();

    QWidget* panel_ = nullptr;
};

} // namespace telvarin::viewer
