#include "editing/widgets/frm_ajustar_brillo.h"
#include "platform/desktop/dialog_buttons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace telvarin::editing {

TfrmAjustarBrillo::TfrmAjustarBrillo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAjustarBrillo"));
    setWindowTitle(tr("Modificar"));

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Ajuste de Color"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(tr("Brillo"), group), 0, 0);
    sbBrillo = new QScrollBar(Qt::Horizontal, group);
    sbBrillo->setObjectName(QStringLiteral("sbBrillo"));
    sbBrillo->setRange(-100, 100);
    sbBrillo->setSingleStep(1);
    sbBrillo->setPageStep(10);
    sbBrillo->setValue(0);
    sbBrillo->setMinimumWidth(200);
    grid->addWidget(sbBrillo, 0, 1);
    lblBrillo = new QLabel(QString::fromStdString(BrightnessLabel(0)), group);
    lblBrillo->setObjectName(QStringLiteral("lblBrillo"));
    lblBrillo->setMinimumWidth(lblBrillo->fontMetrics().horizontalAdvance(QStringLiteral("+100%")));
    grid->addWidget(lblBrillo, 0, 2);
    chkBW = new QCheckBox(tr("Convertir a Blanco y Negro"), group);
    chkBW->setObjectName(QStringLiteral("chkBW"));
    grid->addWidget(chkBW, 1, 0, 1, 3);
    chkNoLineal = new QCheckBox(tr("Ajustar Brillo en forma no-lineal"), group);
    chkNoLineal->setObjectName(QStringLiteral("chkNoLineal"));
    chkNoLineal->setChecked(true);
    grid->addWidget(chkNoLineal, 2, 0, 1, 3);
    outer->addWidget(group);

    const platform::DialogButtons buttons = platform::AddAcceptCancelRow(this, outer);
    btnAceptar = buttons.accept;
    btnCancelar = buttons.cancel;

    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbBrillo, &QScrollBar::valueChanged, this, [this] { sbBrilloChange(); });
    connect(chkBW, &QCheckBox::clicked, this, [this] { sbBrilloChange(); });
    connect(chkNoLineal, &QCheckBox::clicked, this, [this] { sbBrilloChange(); });
}

BrightnessSettings TfrmAjustarBrillo::settings() const {
    return {sbBrillo->value(), chkBW->isChecked(), chkNoLineal->isChecked()};
}

void TfrmAjustarBrillo::sbBrilloChange() {
    lblBrillo->setText(QString::fromStdString(BrightnessLabel(sbBrillo->value())));
    emit changed(settings());
}

} // namespace telvarin::editing
