#include "app/frm_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "browser/ordering.h"
#include "browser/slideshow.h"
#include "platform/desktop/dialog_buttons.h"

namespace telvarin {
namespace {

constexpr char kWebAddress[] = "https://telvarin.example.org/";

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLabel* valueLabel(QWidget* parent, const char* name, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QLabel* link(QWidget* parent, const QString& address) {
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), parent);
    l->setOpenExternalLinks(true);  // the desktop's browser opens it
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return l;
}

} // namespace

TFrmConfig::TFrmConfig(const QString& programVersion, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(tr("Configuraciones"));
    auto* v = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    v->addWidget(Tabs, 1);

    // Archivos
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* files = new QGridLayout(TabSheet1);
    files->addWidget(new QLabel(tr("No listar"), TabSheet1), 0, 0);
    memIgnorar = new QPlainTextEdit(TabSheet1);
    memIgnorar->setObjectName(QStringLiteral("memIgnorar"));
    files->addWidget(memIgnorar, 1, 0, 4, 1);
    chkAutohide = checkBox(TabSheet1, "chkAutohide", tr("AutoHide"));
    chkAutoAjustar = checkBox(TabSheet1, "chkAutoAjustar", tr("AutoAjustar"));
    chkContinueNextFolder = checkBox(TabSheet1, "chkContinueNextFolder", tr("Continuar en Carpeta Siguiente"));
    chkSmartOrder = checkBox(TabSheet1, "chkSmartOrder", tr("Orden Inteligente"));
    files->addWidget(chkAutohide, 1, 1);
    files->addWidget(chkAutoAjustar, 2, 1);
    files->addWidget(chkContinueNextFolder, 3, 1);
    files->addWidget(chkSmartOrder, 4, 1);
    chkPapelera = checkBox(TabSheet1, "chkPapelera", tr("Borrar enviando a la Papelera"));
    files->addWidget(chkPapelera, 5, 0, 1, 2);
    chkMiniaturas = checkBox(TabSheet1, "chkMiniaturas", tr("Ver Miniaturas"));
    files->addWidget(chkMiniaturas, 6, 0, 1, 2);
    auto* scatter = new QGroupBox(TabSheet1);
    auto* sg = new QGridLayout(scatter);
    sg->addWidget(new QLabel(tr("En base a la dispersión de nombres de archivos de la"), scatter), 0, 0, 1, 2);
    sg->addWidget(new QLabel(tr("carpeta, decide si ordenar alfabética o numéricamente"), scatter), 1, 0, 1, 2);
    sg->addWidget(new QLabel(tr("Desviación Standard Actual ="), scatter), 2, 0);
    LblStdDevActual = valueLabel(scatter, "LblStdDevActual", QColor(0, 0, 128));
    LblStdDevActual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sg->addWidget(LblStdDevActual, 2, 1);
    sg->addWidget(new QLabel(tr("Límite Desviación ="), scatter), 3, 0);
    lblStdDevLimite = valueLabel(scatter, "lblStdDevLimite", QColor(0, 0, 128));
    lblStdDevLimite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sg->addWidget(lblStdDevLimite, 3, 1);
    LblResultadoOrden = valueLabel(scatter, "LblResultadoOrden", QColor(128, 0, 0));
    sg->addWidget(LblResultadoOrden, 4, 0, 1, 2);
    files->addWidget(scatter, 7, 0, 1, 2);
    Tabs->addTab(TabSheet1, tr("Archivos"));

    // BookMarks
    TabBookMarks = new QWidget;
    TabBookMarks->setObjectName(QStringLiteral("TabBookMarks"));
    auto* bm = new QVBoxLayout(TabBookMarks);
    memBookMarks = new QPlainTextEdit(TabBookMarks);
    memBookMarks->setObjectName(QStringLiteral("memBookMarks"));
    memBookMarks->setLineWrapMode(QPlainTextEdit::NoWrap);
    memBookMarks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memBookMarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bm->addWidget(memBookMarks);
    Tabs->addTab(TabBookMarks, tr("BookMarks"));

    // Varios
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto* misc = new QGridLayout(TabSheet3);
    misc->addWidget(new QLabel(tr("Reajustar Imagenes a (Shrink To)"), TabSheet3), 0, 0);
    txtShrinkToMySize = new QLineEdit(TabSheet3);
    txtShrinkToMySize->setObjectName(QStringLiteral("txtShrinkToMySize"));
    misc->addWidget(txtShrinkToMySize, 0, 1);
    misc->addWidget(new QLabel(tr("(tamaño máximo del lado mayor)"), TabSheet3), 1, 0, 1, 2);
    misc->addWidget(new QLabel(tr("Mostrar esta Carpeta"), TabSheet3), 2, 0);
    txtJoinFolder1 = new QLineEdit(TabSheet3);
    txtJoinFolder1->setObjectName(QStringLiteral("txtJoinFolder1"));
    misc->addWidget(txtJoinFolder1, 2, 1);
    misc->addWidget(new QLabel(tr("Como SubCarpeta de"), TabSheet3), 3, 0);
    txtJoinFolder2 = new QLineEdit(TabSheet3);
    txtJoinFolder2->setObjectName(QStringLiteral("txtJoinFolder2"));
    misc->addWidget(txtJoinFolder2, 3, 1);
    misc->addWidget(new QLabel(tr("Idioma"), TabSheet3), 4, 0);
    cboIdioma = new QComboBox(TabSheet3);
    cboIdioma->setObjectName(QStringLiteral("cboIdioma"));
    // A language names itself in its own words, whatever the language shown.
    cboIdioma->addItems({tr("Automático"), QStringLiteral("Español"), QStringLiteral("English")});
    misc->addWidget(cboIdioma, 4, 1);
    chkMantenerZoom = checkBox(TabSheet3, "chkMantenerZoom",
                               tr("Mantener el Zoom y la Posición al pasar de una imagen a otra"));
    misc->addWidget(chkMantenerZoom, 5, 0, 1, 2);
    misc->addWidget(new QLabel(tr("Segundos de cada imagen en la Presentación (F4)"), TabSheet3), 6, 0);
    spnSegundosPresentacion = new QSpinBox(TabSheet3);
    spnSegundosPresentacion->setObjectName(QStringLiteral("spnSegundosPresentacion"));
    spnSegundosPresentacion->setRange(browser::kMinSlideSeconds, browser::kMaxSlideSeconds);
    misc->addWidget(spnSegundosPresentacion, 6, 1);
    chkOrientarSegunExif = checkBox(TabSheet3, "chkOrientarSegunExif", tr("Orientar según EXIF"));
    misc->addWidget(chkOrientarSegunExif, 7, 0, 1, 2);
    chkGestionDeColor = checkBox(TabSheet3, "chkGestionDeColor", tr("Gestión de color"));
    misc->addWidget(chkGestionDeColor, 8, 0, 1, 2);
    misc->setRowStretch(9, 1);
    Tabs->addTab(TabSheet3, tr("Varios"));

    // Monitor
    TabMonitorAdjust = new QWidget;
    TabMonitorAdjust->setObjectName(QStringLiteral("TabMonitorAdjust"));
    auto* mon = new QVBoxLayout(TabMonitorAdjust);
    mon->addWidget(new QLabel(tr("Ajuste su monitor para que se puedan ver bien los distintos niveles"),
                              TabMonitorAdjust));
    imgGreyScale = new QLabel(TabMonitorAdjust);
    imgGreyScale->setObjectName(QStringLiteral("imgGreyScale"));
    imgGreyScale->setFixedSize(464, 102);
    imgGreyScaleFine = new QLabel(TabMonitorAdjust);
    imgGreyScaleFine->setObjectName(QStringLiteral("imgGreyScaleFine"));
    imgGreyScaleFine->setFixedSize(464, 24);
    mon->addWidget(imgGreyScale);
    mon->addWidget(imgGreyScaleFine);
    mon->addStretch(1);
    Tabs->addTab(TabMonitorAdjust, tr("Monitor"));

    // Ayuda
    TabAyuda = new QWidget;
    TabAyuda->setObjectName(QStringLiteral("TabAyuda"));
    auto* help = new QVBoxLayout(TabAyuda);
    TxtHelp = new QPlainTextEdit(TabAyuda);
    TxtHelp->setObjectName(QStringLiteral("TxtHelp"));
    TxtHelp->setReadOnly(true);
    TxtHelp->setPlainText(HelpText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    help->addWidget(TxtHelp, 1);
    help->addWidget(new QLabel(tr("Ultima versión e info actualizada en:"), TabAyuda));
    help->addWidget(link(TabAyuda, QLatin1String(kWebAddress)));
    Tabs->addTab(TabAyuda, tr("Ayuda"));

    // Acerca de
    TabAbout = new QWidget;
    TabAbout->setObjectName(QStringLiteral("TabAbout"));
    auto* about = new QVBoxLayout(TabAbout);
    auto* logo = new QLabel(TabAbout);
    logo->setPixmap(QIcon(QStringLiteral(":/telvarin/telvarin.svg")).pixmap(64, 64));
    about->addWidget(logo, 0, Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Telvarin Graphic Viewer"), TabAbout);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    about->addWidget(name, 0, Qt::AlignHCenter);
    lblVersion = new QLabel(tr("Versión: ") + programVersion, TabAbout);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    about->addWidget(lblVersion, 0, Qt::AlignHCenter);
    about->addWidget(new QLabel(tr("Un visor de imágenes y videos con archivos encriptados"), TabAbout), 0,
                     Qt::AlignHCenter);
    about->addWidget(new QLabel(tr("Software libre: úselo, cópielo y compártalo."), TabAbout), 0,
                     Qt::AlignHCenter);
    about->addWidget(link(TabAbout, QLatin1String(kWebAddress)), 0, Qt::AlignHCenter);
    about->addWidget(link(TabAbout, QStringLiteral("https://telvarin.example.org/soporte")), 0, Qt::AlignHCenter);
    about->addStretch(1);
    Tabs->addTab(TabAbout, tr("Acerca de"));

    const platform::DialogButtons buttons = platform::AddAcceptCancelRow(this, v);
    btnAceptar = buttons.accept;
    btnCancelar = buttons.cancel;
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int) {
        if (Tabs->currentWidget() == TabMonitorAdjust) DrawGreyScale();
    });
    resize(520, 420);
    Tabs->setCurrentWidget(TabSheet1);
}

void TFrmConfig::setValues(const ConfigValues& v, long double nameDeviation, bool alphabetical) {
    memIgnorar->setPlainText(v.ignoredLines);
    chkAutohide->setChecked(v.autoHide);
    chkAutoAjustar->setChecked(v.autoAjustar);
    chkContinueNextFolder->setChecked(v.continueNextFolder);
    chkSmartOrder->setChecked(v.smartOrder);
    chkMiniaturas->setChecked(v.thumbnailView);
    txtShrinkToMySize->setText(v.shrinkToMySize);
    txtJoinFolder1->setText(v.joinFolder1);
    txtJoinFolder2->setText(v.joinFolder2);
    cboIdioma->setCurrentIndex(v.language);
    chkMantenerZoom->setChecked(v.keepZoom);
    chkPapelera->setChecked(v.useTrash);
    spnSegundosPresentacion->setValue(v.slideSeconds);
    chkOrientarSegunExif->setChecked(v.orientByExif);
    chkGestionDeColor->setChecked(v.colourManagement);
    memBookMarks->setPlainText(QString(v.bookMarks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QLocale locale;  // the chosen language's
    LblStdDevActual->setText(DeviationText(nameDeviation, locale));
    lblStdDevLimite->setText(DeviationText(browser::kAlphabeticalDeviationLimit, locale));
    LblResultadoOrden->setText(OrderVerdict(alphabetical));
}

ConfigValues TFrmConfig::values() const {
    ConfigValues v;
    v.ignoredLines = memIgnorar->toPlainText();
    v.autoHide = chkAutohide->isChecked();
    v.autoAjustar = chkAutoAjustar->isChecked();
    v.continueNextFolder = chkContinueNextFolder->isChecked();
    v.smartOrder = chkSmartOrder->isChecked();
    v.thumbnailView = chkMiniaturas->isChecked();
    v.shrinkToMySize = txtShrinkToMySize->text();
    v.joinFolder1 = txtJoinFolder1->text();
    v.joinFolder2 = txtJoinFolder2->text();
    v.language = cboIdioma->currentIndex();
    v.keepZoom = chkMantenerZoom->isChecked();
    v.useTrash = chkPapelera->isChecked();
    v.slideSeconds = spnSegundosPresentacion->value();
    v.orientByExif = chkOrientarSegunExif->isChecked();
    v.colourManagement = chkGestionDeColor->isChecked();
    // The bookmark list keeps its CR LF line ends.
    v.bookMarks = memBookMarks->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return v;
}

void TFrmConfig::showPage(Page page) {
    Tabs->setCurrentWidget(page == Page::Help ? TabAyuda : page == Page::About ? TabAbout : TabSheet1);
}

void TFrmConfig::DrawGreyScale() {
    for (auto [label, levels] : {std::pair{imgGreyScale, 11}, std::pair{imgGreyScaleFine, 33}}) {
        QPixmap pm(label->size());
        QPainter p(&pm);
        for (const GreyBar& bar : GreyScaleBars(pm.width(), pm.height(), levels))
            p.fillRect(bar.rect, QColor(bar.grey, bar.grey, bar.grey));
        p.end();
        label->setPixmap(pm);
    }
}

} // namespace telvarin
