#pragma once
// TFrmShowExifInfo, "Información Exif de la imagen": the six headline values
// of the picture on screen (aperture, shutter speed, exposure mode, ISO, flash,
// capture date) above the full EXIF listing. Modal, on top of the other
// windows, centred on its parent; "&Cerrar", Escape or the system menu close it.
//
// Thread: the user-interface thread.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace telvarin::metadata {

class TFrmShowExifInfo final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmShowExifInfo(QWidget* parent = nullptr);

    // The memo gets the listing, one tag a line; the value labels get what
    // the listing holds for them, "??" where it has nothing.
    void FillExifWindow(const QString& listing);

    QLabel* lblAbertura = nullptr;
    QLabel* lblVelocidad = nullptr;
    QLabel* lblModo = nullptr;
    QLabel* lbliso = nullptr;
    QLabel* lblFlash = nullptr;
    QLabel* lblCaptura = nullptr;
    QPlainTextEdit* memTexto = nullptr;
    QPushButton* btnCerrar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Shows the window for a listing (trimmed first) and returns when it closes.
void ShowExifWindow(const QString& listing, QWidget* parent);

} // namespace telvarin::metadata
