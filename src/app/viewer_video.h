#pragma once
// How video playback, the file-request service and the change of password
// reach the window and the rest of the controller: the controller's
// implementation of viewer::VideoPorts and crypto::ChangePasswordPorts.
//
// Thread: user-interface thread.

#include "crypto/commands/change_password.h"
#include "viewer/video_opening.h"

namespace telvarin {

class Viewer;
class WindowPort;

class VideoAdapter final : public viewer::VideoPorts, public crypto::ChangePasswordPorts {
public:
    // Both must outlive the adapter.
    VideoAdapter(Viewer& viewer, WindowPort& window);

    // VideoPorts
    void clearPicture() override;
    void refreshExifOverlay() override;
    void scrollToSelected() override;
    void setStatus(const QString& text, bool append) override;
    QString statusText() const override;
    bool windowVisible() const override;
    bool askDecryptPassword() override;
    void forgetPassword() override;
    void refreshEncryptionHint() override;
    void postReplay() override;
    int openings() const override;

    // ChangePasswordPorts (forgetPassword as above)
    std::optional<crypto::ChangePasswordEntry> askChangePassword(const QString& folder,
                                                                 const QString& password) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done) override;
    void endProgress() override;
    void showInformation(const QString& text) override;
    void showFileError(const QString& text) override;

private:
    Viewer& viewer_;
    WindowPort& window_;
};

} // namespace telvarin
