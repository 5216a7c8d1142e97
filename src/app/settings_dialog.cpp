#include "app/settings_dialog.h"


#include "app/settings.h"
#include "state/viewer_state.h"
#include "text/rounding.h"

namespace telvarin {

ConfigValues ConfigValuesFrom(const ViewerState& s) {
    ConfigValues v;
    v.ignoredLines = s.browser.ignoredExtensions.join(QStringLiteral("\n"));
    v.autoHide = s.shell.autoHide;
    v.autoAjustar = s.view.autoAjustar;
    v.continueNextFolder = s.browser.continueNextFolder;
    v.smartOrder = s.browser.smartOrder;
    v.shrinkToMySize = QString::number(s.files.shrinkToMySize);
    v.joinFolder1 = s.browser.joinFolder1;
    v.joinFolder2 = s.browser.joinFolder2;
    v.bookMarks = s.browser.bookMarksList;
    return v;
}

void ApplyConfigValues(const ConfigValues& v, ViewerState& s) {
    // A memo's lines are what a comma text reader gets with the line breaks as
    // separators: each line one entry (blanks inside kept), empty lines between
    // entries empty entries.
    QStringList lines = v.ignoredLines.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    s.browser.ignoredExtensions = lines;
    s.shell.autoHide = v.autoHide;
    s.view.autoAjustar = v.autoAjustar;
    s.browser.continueNextFolder = v.continueNextFolder;
    s.browser.smartOrder = v.smartOrder;
    s.browser.joinFolder1 = WithTrailingBackslash(v.joinFolder1);
    s.browser.joinFolder2 = WithTrailingBackslash(v.joinFolder2);
    s.files.shrinkToMySize = parseStoredInteger(v.shrinkToMySize).value_or(640);
    s.browser.bookMarksList = v.bookMarks.trimmed();
}

QString DeviationText(long double value, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<double>(value), 'f', 2);
}

QString OrderVerdict(bool alphabetical) {
    return alphabetical ? QStringLiteral("=> Orden Alfabético") : QStringLiteral("=> Orden Numérico");
}

std::vector<GreyBar> GreyScaleBars(int width, int height, int levels) {
    std::vector<GreyBar> bars;
    const qint64 step = text::roundHalfEvenToInt(static_cast<double>(width) / levels * 10000.0);
    for (int i = 0; i < levels; ++i) {
        const int x0 = static_cast<int>(i * step / 10000), x1 = static_cast<int>((i + 1) * step / 10000);
        bars.push_back({QRect(x0, 0, x1 - x0, height), i * 255 / (levels - 1)});
    }
    return bars;
}

QString HelpText() {
    static const char* const kLines[] = {
        "RESUMEN DE COMANDOS:",
        "",
        "Esc: Minimiza la Aplicación/Cancelar modo de búsqueda",
        "Rueda del Mouse: Zoom (in/out)",
        "Click con el botón Izquierdo del Mouse sobre la imagen: Zoom In",
        "Click con el botón Derecho del Mouse sobre la imagen: saca el Zoom.",
        "Control: Zoom In",
        "Shift+mover el mouse sobre la imagen: muestra información del Pixel de la imagen.",
        "Shift+Flechas: Mueve la imagen (util para cuando la imagen está zoomeada).",
        "Shift+Enter: Cambia a modo Pantalla Completa",
        "BackSpace: Sube un nivel en la estructura de carpetas",
        "Haciendo circulitos con el mouse se abre una botonera rápida.",
        "",
        "F1: Ayuda (esta ventana)",
        "F2: Renombrar archivo",
        "F3: Buscar",
        "F6: Olvidar Password",
        "F7: Encriptar",
        "F8: DesEncriptar",
        "F9: Agregar BookMark a la lista de Bookmarks",
        "F10: Ir a siguiente BookMark (Shift+F10= ir al bookmark anterior)",
        "F11: Cambiar modo AutoAjustar para la imagen que se está viendo",
        "F12: Alternar Marca de Solo Lectura (ReadOnly)",
        "",
        "Alt+Q: Rotar la imagen 90º en sentido anti-horario",
        "Alt+W: Rotar la imagen 90º en sentido horario",
        "Alt+S: Achicar la imagen a lo que esté definido en la sección de \"Varios\"",
        "Alt+E: Muestra información de la Imagen (EXIF)",
        "Alt+F Filtra los Archivos encriptados (hace que se vean o no en la lista)",
        "",
        "El color Rojo en los Archivos significa que están ReadOnly.",
        "",
        "Parámetros de Línea de Comandos:",
        "-AUTORUN: abre el primer archivo de la primer carpeta de la unidad donde esté Telvarin",
        "-FULLSCREEN: abre Telvarin a Pantalla Completa.",
        "Nombre_de_Archivo: Abre el archivo pasado como parámetro.",
    };
    QStringList lines;
    for (const char* l : kLines) lines << QString::fromUtf8(l);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace telvarin
