#pragma once
// TFrmGrafico: the colour graph window ("Gráfico"), a stay-on-top tool window
// with a client area of 442 x 164 pixels. It draws the traces that
// viewer::ColourGraph decides, on a white ground with dotted silver lines at
// the levels 0, 63, 127, 192 and 255, and shows the latest values in its
// caption. A click on it, or a key pressed in it without Shift, hides it.
//
// Made once, on first use, then only shown and hidden; a fresh showing
// starts with a wiped graph. It is shown without taking the keyboard.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QWidget>

#include "viewer/colour_graph.h"

namespace telvarin::viewer {

class TFrmGrafico final : public QWidget {
    Q_OBJECT
public:
    TFrmGrafico();

    // ShowGraphSample: a hidden window is shown with a wiped graph, then the
    // sample is plotted.
    void ShowGraphSample(QColor colour);
    void ClearGraph();
    void PlotColour(QColor colour);

    // What is drawn (tests read it).
    const QImage& canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ColourGraph graph_;
    QImage canvas_;
};

} // namespace telvarin::viewer
