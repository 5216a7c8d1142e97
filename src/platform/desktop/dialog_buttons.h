#pragma once

// The row of "&Aceptar" and "&Cancelar" that ends the program's dialogs:
// right-aligned, "&Aceptar" the default button (Enter), "&Cancelar" rejecting
// the dialog (as Escape does). Header-only, so that any form library can use
// it with Qt Widgets alone.

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace telvarin::platform {

struct DialogButtons {
    QPushButton* accept = nullptr;  // "btnAceptar"; its click is the caller's to connect
    QPushButton* cancel = nullptr;  // "btnCancelar"; already rejects the dialog
};

inline DialogButtons AddAcceptCancelRow(QDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    DialogButtons b;
    b.accept = new QPushButton(QCoreApplication::translate("platform", "&Aceptar"), dialog);
    b.accept->setObjectName(QStringLiteral("btnAceptar"));
    b.accept->setDefault(true);
    b.cancel = new QPushButton(QCoreApplication::translate("platform", "&Cancelar"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancelar"));
    row->addStretch(1);
    row->addWidget(b.accept);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

} // namespace telvarin::platform
