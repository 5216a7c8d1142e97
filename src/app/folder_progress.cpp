#include "app/folder_progress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace telvarin {

FolderProgress::FolderProgress(const QString& windowTitle, const QString& title, int total, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FolderProgress"));
    setWindowTitle(windowTitle);
    setWindowModality(Qt::WindowModal);
    auto* v = new QVBoxLayout(this);
    lblTitle = new QLabel(title, this);
    bar = new QProgressBar(this);
    bar->setRange(0, std::max(0, total));
    bar->setValue(0);
    btnCancelar = new QPushButton(tr("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    v->addWidget(lblTitle);
    v->addWidget(bar);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnCancelar);
    v->addLayout(row);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    clock_.start();
}

bool FolderProgress::step(int done) {
    bar->setValue(std::min(done, bar->maximum()));
    if (!isVisible() && clock_.elapsed() >= kShowAfterMs) {
        const QWidget* waiting = QApplication::activeModalWidget();
        if (waiting == nullptr || waiting == this) show();
    }
    if (isVisible()) QCoreApplication::processEvents();
    return !cancelled_;
}

void FolderProgress::reject() {
    cancelled_ = true;
}

} // namespace telvarin
