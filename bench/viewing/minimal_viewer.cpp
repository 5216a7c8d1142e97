// The anchor of the start-up figure: a Qt program that does nothing but show
// one picture fitted to a window of the viewer's size, decoded at that size
// (QImageReader::setScaledSize, which lets the JPEG decoder scale), and notes
// the moment it is on screen in $TELVARIN_PAINT_LOG, as the viewer does.

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

namespace {

class Picture final : public QWidget {
public:
    explicit Picture(const QString& path) {
        resize(802, 416);
        QImageReader reader(path);
        reader.setScaledSize(reader.size().scaled(size(), Qt::KeepAspectRatio));
        image_ = reader.read();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(0, 0), fitted), image_);
        if (logged_) return;
        logged_ = true;
        QFile f(qEnvironmentVariable("TELVARIN_PAINT_LOG"));
        if (f.open(QIODevice::Append)) f.write("painted " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n');
    }

private:
    QImage image_;
    bool logged_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    Picture w(QString::fromLocal8Bit(argv[1]));
    w.show();
    return app.exec();
}
