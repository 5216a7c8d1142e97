#include "app/frm_ask.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace telvarin {

TFrmAsk::TFrmAsk(const QString& message, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAsk"));
    setWindowTitle(tr("Información"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(picture, 0, Qt::AlignTop);
    lblMensaje = new QLabel(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setWordWrap(true);
    row->addWidget(lblMensaje, 1);
    v->addLayout(row);
    chkNoPreguntarMas = new QCheckBox(tr("No volver a Preguntar"), this);
    chkNoPreguntarMas->setObjectName(QStringLiteral("chkNoPreguntarMas"));
    v->addWidget(chkNoPreguntarMas);
    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton(tr("&Sí"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnNo = new QPushButton(tr("&No"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    v->addLayout(buttons);
    setFixedWidth(420);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace telvarin
