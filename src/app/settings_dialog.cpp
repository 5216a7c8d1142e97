#include "app/settings_dialog.h"

#include <QCoreApplication>

#include "app/settings.h"
#include "browser/slideshow.h"
#include "platform/language.h"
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
    v.thumbnailView = s.browser.thumbnailView;
    v.shrinkToMySize = QString::number(s.files.shrinkToMySize);
    v.joinFolder1 = s.browser.joinFolder1;
    v.joinFolder2 = s.browser.joinFolder2;
    v.bookMarks = s.browser.bookMarksList;
    v.language = s.shell.languageSetting;
    v.keepZoom = s.view.keepZoom;
    v.useTrash = s.files.useTrash;
    v.slideSeconds = s.browser.slideSeconds;
    v.orientByExif = s.view.orientByExif;
    v.colourManagement = s.view.colourManagement;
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
    s.browser.thumbnailView = v.thumbnailView;
    s.browser.joinFolder1 = WithTrailingBackslash(v.joinFolder1);
    s.browser.joinFolder2 = WithTrailingBackslash(v.joinFolder2);
    s.files.shrinkToMySize = parseStoredInteger(v.shrinkToMySize).value_or(640);
    s.browser.bookMarksList = v.bookMarks.trimmed();
    s.shell.languageSetting = static_cast<int>(platform::LanguageSettingFromNumber(v.language));
    s.view.keepZoom = v.keepZoom;
    s.files.useTrash = v.useTrash;
    s.browser.slideSeconds = browser::BoundedSlideSeconds(v.slideSeconds);
    s.view.orientByExif = v.orientByExif;
    s.view.colourManagement = v.colourManagement;
}

QString DeviationText(long double value, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<double>(value), 'f', 2);
}

QString OrderVerdict(bool alphabetical) {
    return alphabetical ? QCoreApplication::translate("app", "=> Orden Alfabético")
                        : QCoreApplication::translate("app", "=> Orden Numérico");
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
        QT_TRANSLATE_NOOP("app", "RESUMEN DE COMANDOS:"),
        "",
        QT_TRANSLATE_NOOP("app", "Esc: Minimiza la Aplicación/Cancelar modo de búsqueda"),
        QT_TRANSLATE_NOOP("app", "Rueda del Mouse: Zoom (in/out)"),
        QT_TRANSLATE_NOOP("app", "Click con el botón Izquierdo del Mouse sobre la imagen: Zoom In"),
        QT_TRANSLATE_NOOP("app", "Click con el botón Derecho del Mouse sobre la imagen: saca el Zoom."),
        QT_TRANSLATE_NOOP("app", "Control: Zoom In"),
        QT_TRANSLATE_NOOP("app", "Shift+mover el mouse sobre la imagen: muestra información del Pixel de la imagen."),
        QT_TRANSLATE_NOOP("app", "Shift+Flechas: Mueve la imagen (util para cuando la imagen está zoomeada)."),
        QT_TRANSLATE_NOOP("app", "Shift+Enter: Cambia a modo Pantalla Completa"),
        QT_TRANSLATE_NOOP("app", "BackSpace: Sube un nivel en la estructura de carpetas"),
        QT_TRANSLATE_NOOP("app", "Supr: Envía el archivo a la Papelera (Shift+Supr: lo borra definitivamente)"),
        QT_TRANSLATE_NOOP("app", "Haciendo circulitos con el mouse se abre una botonera rápida."),
        "",
        QT_TRANSLATE_NOOP("app", "F1: Ayuda (esta ventana)"),
        QT_TRANSLATE_NOOP("app", "F2: Renombrar archivo"),
        QT_TRANSLATE_NOOP("app", "F3: Buscar"),
        QT_TRANSLATE_NOOP("app", "F4: Presentación de Imágenes (cualquier tecla o click la termina)"),
        QT_TRANSLATE_NOOP("app", "F6: Olvidar Password"),
        QT_TRANSLATE_NOOP("app", "F7: Encriptar"),
        QT_TRANSLATE_NOOP("app", "F8: DesEncriptar"),
        QT_TRANSLATE_NOOP("app", "F9: Agregar BookMark a la lista de Bookmarks"),
        QT_TRANSLATE_NOOP("app", "F10: Ir a siguiente BookMark (Shift+F10= ir al bookmark anterior)"),
        QT_TRANSLATE_NOOP("app", "F11: Cambiar modo AutoAjustar para la imagen que se está viendo"),
        QT_TRANSLATE_NOOP("app", "F12: Alternar Marca de Solo Lectura (ReadOnly)"),
        "",
        QT_TRANSLATE_NOOP("app", "Alt+Q: Rotar la imagen 90º en sentido anti-horario"),
        QT_TRANSLATE_NOOP("app", "Alt+W: Rotar la imagen 90º en sentido horario"),
        QT_TRANSLATE_NOOP("app", "Alt+S: Achicar la imagen a lo que esté definido en la sección de \"Varios\""),
        QT_TRANSLATE_NOOP("app", "Alt+E: Muestra información de la Imagen (EXIF)"),
        QT_TRANSLATE_NOOP("app", "Alt+F Filtra los Archivos encriptados (hace que se vean o no en la lista)"),
        "",
        QT_TRANSLATE_NOOP("app", "El color Rojo en los Archivos significa que están ReadOnly."),
        "",
        QT_TRANSLATE_NOOP("app", "Parámetros de Línea de Comandos:"),
        QT_TRANSLATE_NOOP("app",
                          "-AUTORUN: abre el primer archivo de la primer carpeta de la unidad donde esté Telvarin"),
        QT_TRANSLATE_NOOP("app", "-FULLSCREEN: abre Telvarin a Pantalla Completa."),
        QT_TRANSLATE_NOOP("app", "Nombre_de_Archivo: Abre el archivo pasado como parámetro."),
    };
    QStringList lines;
    for (const char* l : kLines) lines << (*l ? QCoreApplication::translate("app", l) : QString());
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace telvarin
