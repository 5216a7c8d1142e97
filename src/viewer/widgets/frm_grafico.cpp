#include "viewer/widgets/frm_grafico.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace telvarin::viewer {

TFrmGrafico::TFrmGrafico()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      canvas_(kGraphClientWidth, kGraphClientHeight, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("FrmGrafico"));
    setWindowTitle(tr("Gráfico"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kGraphClientWidth, kGraphClientHeight);
    ClearGraph();
}

void TFrmGrafico::ShowGraphSample(QColor colour) {
    if (isHidden()) {
        show();
        ClearGraph();
    }
    PlotColour(colour);
}

void TFrmGrafico::ClearGraph() {
    canvas_.fill(Qt::white);
    QPainter p(&canvas_);
    p.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));  // silver
    for (int v : kGraphGridValues) {
        const int y = GraphLevel(v, canvas_.height());
        p.drawLine(0, y, canvas_.width(), y);
    }
    p.end();
    graph_.clear();
    update();
}

void TFrmGrafico::PlotColour(QColor colour) {
    const ColourGraph::Plot plot = graph_.plot(colour);
    if (plot.wiped) {
        ClearGraph();
        return;
    }
    if (plot.lines) {
        QPainter p(&canvas_);
        for (const ColourGraph::Line& l : *plot.lines) {
            p.setPen(l.pen);
            p.drawLine(l.from, l.to);
        }
        update();
    }
    if (plot.caption) setWindowTitle(*plot.caption);
}

void TFrmGrafico::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

void TFrmGrafico::mousePressEvent(QMouseEvent*) {
    hide();
}

void TFrmGrafico::keyPressEvent(QKeyEvent* e) {
    // The Shift key itself counts as held: it is what starts the readout.
    if (e->key() != Qt::Key_Shift && !(e->modifiers() & Qt::ShiftModifier)) hide();
}

} // namespace telvarin::viewer
