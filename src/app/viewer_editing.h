#pragma once
// How the picture menu's commands reach the window: the controller's
// implementation of editing::EditPorts, forwarding to the WindowPort.
//
// Thread: user-interface thread.

#include "app/window_port.h"
#include "editing/edit_commands.h"

namespace telvarin {

class EditingAdapter final : public editing::EditPorts {
public:
    // Must outlive the adapter.
    explicit EditingAdapter(WindowPort& window);

    void setStatus(const QString& text) override;
    void showError(const QString& text) override;
    void showPicture(const QImage& image) override;
    QRect pictureBounds() const override;
    void setPictureBounds(const QRect& bounds) override;
    bool adjustBrightness(const std::function<void(const editing::BrightnessSettings&)>& preview) override;
    void setListPainting(bool on) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done) override;
    void endProgress() override;

private:
    WindowPort& window_;
};

} // namespace telvarin
