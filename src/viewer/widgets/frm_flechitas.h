#pragma once
// TfrmFlechitas: the quick-button window a pointer gesture opens. A tiny
// stay-on-top tool window of 33 x 107 pixels with three flat 24 x 24 buttons:
// sbFolderUp ("Subir un Nivel"), sbMovePrevious and sbMoveNext, at (2, 2),
// (2, 27) and (2, 52), and under them a close button. It never takes the
// keyboard: keys stay with the window the user was typing in.
//
// The owner connects the buttons to its commands and keeps a guarded
// reference: closing the window frees it.
//
// Thread: the user-interface thread.

#include <QWidget>

class QToolButton;

namespace telvarin::viewer {

class TfrmFlechitas final : public QWidget {
    Q_OBJECT
public:
    TfrmFlechitas();

    QToolButton* sbFolderUp = nullptr;
    QToolButton* sbMovePrevious = nullptr;
    QToolButton* sbMoveNext = nullptr;
    QToolButton* sbCerrar = nullptr;

signals:
    // The right button released over a walk button: five steps.
    void previousRightReleased();
    void nextRightReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace telvarin::viewer
