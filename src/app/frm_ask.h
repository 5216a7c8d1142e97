#pragma once
// TFrmAsk: the offer to install or upgrade ("Información"), with "No volver a
// Preguntar".

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace telvarin {

class TFrmAsk final : public QDialog {
    Q_OBJECT
public:
    TFrmAsk(const QString& message, QWidget* parent = nullptr);

    QLabel* lblMensaje = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QCheckBox* chkNoPreguntarMas = nullptr;
};

} // namespace telvarin
