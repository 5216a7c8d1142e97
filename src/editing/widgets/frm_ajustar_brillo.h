#pragma once
// TfrmAjustarBrillo, "Modificar": a scroll bar for the brightness (-100 to
// 100 %) and the black-and-white and non-linear switches. Every change is
// announced at once (changed) so that the main window shows it as the
// preview. Modal; "&Aceptar" (default) accepts, "&Cancelar" or Escape
// rejects; no title-bar buttons.
//
// Thread: the user-interface thread.

#include <QDialog>

#include "editing/brightness.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace telvarin::editing {

class TfrmAjustarBrillo final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAjustarBrillo(QWidget* parent = nullptr);

    BrightnessSettings settings() const;

    QScrollBar* sbBrillo = nullptr;
    QLabel* lblBrillo = nullptr;
    QCheckBox* chkBW = nullptr;
    QCheckBox* chkNoLineal = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

signals:
    // The bar moved or a switch was clicked.
    void changed(const telvarin::editing::BrightnessSettings& settings);

private:
    void sbBrilloChange();
};

} // namespace telvarin::editing
