#pragma once
// ShowFolderBanner: in full screen, the name of a folder the walk reaches is
// shown in large letters on the full-screen window's label, fading in from
// grey 20 to white, held, and fading out, about one second in all; the
// picture panel is hidden meanwhile and shown again at the end.
//
// The fade runs on timers and never holds the user interface: its steps are
// the schedule below, and a clock the tests control can drive it (run it
// with a zero-delay timer and read the schedule).
//
// Thread: user-interface thread.

#include <QObject>
#include <QString>

#include <vector>

class QTimer;

namespace telvarin::browser {

// What the banner needs of the full-screen window.
class BannerLabel {
public:
    virtual ~BannerLabel() = default;
    // Hides the picture panel and shows `text` centred on the label, in grey `grey`.
    virtual void showBanner(const QString& text, int grey) = 0;
    // The label's text colour: red, green and blue all `grey` (0..255).
    virtual void setBannerGrey(int grey) = 0;
    // Hides the label and shows the picture panel again.
    virtual void hideBanner() = 0;
};

struct BannerStep {
    int grey;     // the level shown at this step
    int holdMs;   // how long it stays before the next step
};

// The fade: 0, then 20 ... 255 each 20 ms (the last held 700 ms more), then
// 200 ... 20 each 20 ms, then the label goes.
const std::vector<BannerStep>& FolderBannerSteps();

class FolderBanner : public QObject {
    Q_OBJECT
public:
    explicit FolderBanner(QObject* parent = nullptr);

    // The label the banner is drawn on; nullptr: none (no full-screen window).
    void setLabel(BannerLabel* label) { label_ = label; }

    // Starts the fade with `text`; a banner already running starts over.
    void show(const QString& text);
    // Ends a running banner at once (the label hidden, the panel back).
    void finish();
    bool running() const { return step_ >= 0; }

signals:
    void finished();

private:
    void next();

    BannerLabel* label_ = nullptr;
    QTimer* timer_;
    int step_ = -1;  // index into FolderBannerSteps(); -1: not running
};

} // namespace telvarin::browser
