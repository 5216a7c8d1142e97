#pragma once
// FolderProgress: the progress box of a folder-wide command ("Encriptar toda
// la Carpeta", "Achicar a 640 toda la carpeta"...): window-modal over the main
// window, a bar of files done and "&Cancelar".
//
// It appears only from step(), never from a timer of its own: once the
// command has run kShowAfterMs, and only while no other dialog is waiting for
// the user. A prompt that a step opens (a password asked for) keeps the
// keyboard, and the box never comes up over it; a command that ends sooner
// shows nothing at all. While shown, each step lets the event loop run, so
// that the box is drawn and its button answers.
//
// Thread: user-interface thread.

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace telvarin {

class FolderProgress final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    // `total`: the number of steps (0: a bar without an end).
    FolderProgress(const QString& windowTitle, const QString& title, int total, QWidget* parent);

    // `done` steps of total are done. False once the user pressed Cancelar.
    bool step(int done);

    QLabel* lblTitle = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    // Escape and the close box count as Cancelar; the command closes the box.
    void reject() override;

private:
    QElapsedTimer clock_;
    bool cancelled_ = false;
};

} // namespace telvarin
