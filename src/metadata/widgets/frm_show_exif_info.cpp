#include "metadata/widgets/frm_show_exif_info.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "metadata/exif_overlay.h"

namespace telvarin::metadata {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 687;
constexpr int kFixedValueWidth = 120;

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("??"), parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));  // navy
    l->setPalette(p);
    return l;
}

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

TFrmShowExifInfo::TFrmShowExifInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmShowExifInfo"));
    setWindowTitle(tr("Información Exif de la imagen"));
    resize(kWidth, kHeight);

    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto caption = [panel](const QString& text) { return new QLabel(text, panel); };
    lblAbertura = valueLabel(panel, "lblAbertura");
    lblVelocidad = valueLabel(panel, "lblVelocidad");
    lblModo = valueLabel(panel, "lblModo");
    lbliso = valueLabel(panel, "lbliso");
    lblFlash = valueLabel(panel, "lblFlash");
    lblCaptura = valueLabel(panel, "lblCaptura");
    lblAbertura->setFixedWidth(kFixedValueWidth);
    lblVelocidad->setFixedWidth(kFixedValueWidth);
    grid->addWidget(caption(tr("Abertura")), 0, 0);
    grid->addWidget(lblAbertura, 0, 1);
    grid->addWidget(caption(tr("Velocidad")), 1, 0);
    grid->addWidget(lblVelocidad, 1, 1);
    grid->addWidget(caption(tr("Modo")), 2, 0);
    grid->addWidget(lblModo, 2, 1);
    grid->addWidget(caption(QStringLiteral("ISO")), 0, 2);
    grid->addWidget(lbliso, 0, 3);
    grid->addWidget(caption(QStringLiteral("Flash")), 1, 2);
    grid->addWidget(lblFlash, 1, 3);
    grid->addWidget(caption(tr("Captura")), 2, 2);
    grid->addWidget(lblCaptura, 2, 3);
    grid->setColumnStretch(3, 1);
    memTexto = new QPlainTextEdit(panel);
    memTexto->setObjectName(QStringLiteral("memTexto"));
    memTexto->setReadOnly(true);
    memTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(memTexto, 3, 0, 1, 4);
    grid->setRowStretch(3, 1);
    outer->addWidget(panel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCerrar = new QPushButton(tr("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    buttons->addWidget(btnCerrar);
    outer->addLayout(buttons);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmShowExifInfo::FillExifWindow(const QString& listing) {
    const QByteArray utf8 = listing.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // The memo splits its lines at CR LF as the listing writes them.
    memTexto->setPlainText(QString(listing).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    const ExifHeadline h = HeadlineValues(text);
    lblVelocidad->setText(fromUtf8(h.velocidad));
    lblAbertura->setText(fromUtf8(h.abertura));
    lbliso->setText(fromUtf8(h.iso));
    lblFlash->setText(fromUtf8(h.flash));
    lblModo->setText(fromUtf8(h.modo));
    lblCaptura->setText(fromUtf8(h.captura));
}

void TFrmShowExifInfo::keyPressEvent(QKeyEvent* e) {
    // Escape closes as the button does (with OK, not as a cancel).
    if (e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ShowExifWindow(const QString& listing, QWidget* parent) {
    const QByteArray utf8 = listing.toUtf8();
    const std::string_view trimmed = TrimmedListing(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    TFrmShowExifInfo window(parent);
    window.FillExifWindow(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())));
    window.exec();
}

} // namespace telvarin::metadata
