#pragma once
// TFrmConfig: the settings dialog ("Configuraciones"), opened on its first
// page, on the help page or on the about page. Its rules are
// app/settings_dialog.h; the form shows the values and hands them back.

#include <QDialog>

#include "app/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace telvarin {

class TFrmConfig final : public QDialog {
    Q_OBJECT
public:
    enum class Page { First, Help, About };

    // programVersion: the running program's version record ("" when none).
    TFrmConfig(const QString& programVersion, QWidget* parent = nullptr);

    void setValues(const ConfigValues& values, long double nameDeviation, bool alphabetical);
    ConfigValues values() const;
    void showPage(Page page);

    QTabWidget* Tabs = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabBookMarks = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabMonitorAdjust = nullptr;
    QWidget* TabAyuda = nullptr;
    QWidget* TabAbout = nullptr;
    QPlainTextEdit* memIgnorar = nullptr;
    QCheckBox* chkAutohide = nullptr;
    QCheckBox* chkAutoAjustar = nullptr;
    QCheckBox* chkContinueNextFolder = nullptr;
    QCheckBox* chkSmartOrder = nullptr;
    QCheckBox* chkPapelera = nullptr;
    QCheckBox* chkMiniaturas = nullptr;
    QLabel* LblStdDevActual = nullptr;
    QLabel* lblStdDevLimite = nullptr;
    QLabel* LblResultadoOrden = nullptr;
    QPlainTextEdit* memBookMarks = nullptr;
    QLineEdit* txtShrinkToMySize = nullptr;
    QLineEdit* txtJoinFolder1 = nullptr;
    QLineEdit* txtJoinFolder2 = nullptr;
    QComboBox* cboIdioma = nullptr;
    QCheckBox* chkMantenerZoom = nullptr;
    QSpinBox* spnSegundosPresentacion = nullptr;
    QCheckBox* chkOrientarSegunExif = nullptr;
    QCheckBox* chkGestionDeColor = nullptr;
    QLabel* imgGreyScale = nullptr;
    QLabel* imgGreyScaleFine = nullptr;
    QPlainTextEdit* TxtHelp = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void DrawGreyScale();
};

} // namespace telvarin
