#pragma once
// The rules of the settings dialog ("Configuraciones"), apart from its
// widgets: what it shows of the state, what "&Aceptar" takes over, the
// scatter readout, the grey-level bars and the help text.
//
// Thread: the user-interface thread.

#include <QLocale>
#include <QRect>
#include <QString>

#include <vector>

namespace telvarin {

struct ViewerState;

// What the dialog edits, as its controls hold it.
struct ConfigValues {
    QString ignoredLines;        // memIgnorar: one extension per line
    bool autoHide = false;       // chkAutohide
    bool autoAjustar = true;     // chkAutoAjustar
    bool continueNextFolder = true;  // chkContinueNextFolder
    bool smartOrder = false;     // chkSmartOrder
    bool thumbnailView = false;  // chkMiniaturas
    QString shrinkToMySize;      // txtShrinkToMySize
    QString joinFolder1;         // txtJoinFolder1
    QString joinFolder2;         // txtJoinFolder2
    QString bookMarks;           // memBookMarks
    int language = 0;            // cboIdioma: 0 Automático, 1 Español, 2 English
    bool keepZoom = false;       // chkMantenerZoom
    bool useTrash = true;        // chkPapelera
    int slideSeconds = 4;        // spnSegundosPresentacion
    bool orientByExif = true;    // chkOrientarSegunExif
    bool colourManagement = true;  // chkGestionDeColor
};

ConfigValues ConfigValuesFrom(const ViewerState& state);
// "&Aceptar": the values into the state (the caller saves the settings and
// sets the smart-order check mark). The extension lines go through comma
// text (a line with a blank stays one entry, a blank line between entries is
// an empty entry), a shrink size that is not an integer gives 640, the join
// folders get their trailing "/", the bookmark text loses blanks and line
// breaks at both ends.
// The language takes effect at the next start (every text is made in it).
void ApplyConfigValues(const ConfigValues& values, ViewerState& state);

// The scatter readout: the value with two decimals and grouped thousands in
// the user's separators; the limit; the verdict.
QString DeviationText(long double value, const QLocale& locale);
QString OrderVerdict(bool alphabetical);

struct GreyBar {
    QRect rect;
    int grey;  // red, green and blue all this level
};
// The coarse bars (11 levels: 0, 25, 51 ... 255) and the fine ones (33
// levels: 0, 7, 15 ... 247, 255) across a picture of width x height.
std::vector<GreyBar> GreyScaleBars(int width, int height, int levels);

// The help page's text, lines ended by CR LF, the last without.
QString HelpText();

} // namespace telvarin
