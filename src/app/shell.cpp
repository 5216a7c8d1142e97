#include "app/shell.h"

#include <QDir>

#include "text/cp1252.h"

namespace telvarin {

QString absoluteArgument(const QString& arg, const QString& cwd) {
    const bool folderForm = arg.endsWith(QLatin1Char('/'));
    QString abs = QDir::isAbsolutePath(arg) ? arg : cwd + QLatin1Char('/') + arg;
    abs = QDir::cleanPath(abs);
    if (folderForm && !abs.endsWith(QLatin1Char('/'))) abs += QLatin1Char('/');
    return abs;
}

CommandLine ProcessCommandLine(const QStringList& args, const QString& cwd, ViewerState& st, ShellPorts& ports) {
    CommandLine cl;
    cl.anyArgument = !args.isEmpty();
    for (const QString& arg : args) {
        const QString upper = QString::fromStdString(text::upperAsciiLetters(arg.toStdString()));
        if (upper == QLatin1String(kAutorunOption)) {
            cl.autorun = true;
            continue;
        }
        if (upper == QLatin1String(kFullScreenOption)) {
            cl.fullScreen = true;
            continue;
        }
        // Paths keep their letter case: names differing only in case are
        // different files here.
        const QString path = arg.isEmpty() ? QString() : absoluteArgument(arg, cwd);
        if (!path.isEmpty() && ports.pathExists(path)) {
            cl.startTarget = path;
            st.visiting = true;
            continue;
        }
        ports.showError(QStringLiteral("Parámetro: '") + arg + QStringLiteral("' inválido!"));
    }
    return cl;
}

void HandOver(const QString& name, ViewerState& st, ShellPorts& ports) {
    if (name == QLatin1String(kAutorunOption)) {
        ports.autorunOpen();
    } else if (!name.isEmpty()) {
        if (!st.visiting) {
            st.returnPath = st.currentFolder + ports.selectedEntryName();
            st.visiting = true;
        }
        st.showPending = true;
        ports.openPath(name);
    }
    ports.showFromTray();
}

bool AutoHideCheck(ViewerState& st, ShellPorts& ports) {
    if (!st.autoHide || st.fullScreen) return false;
    const QRect r = ports.windowRect();
    const QPoint p = ports.pointerPos();
    // Edges included, as a point on the border still counts as inside.
    if (p.x() >= r.left() && p.x() <= r.left() + r.width() && p.y() >= r.top() && p.y() <= r.top() + r.height()) {
        st.pointerEntered = true;
        return false;
    }
    if (!st.pointerEntered || st.dragOriginX != -1 || st.dragOriginY != -1) return false;
    if (!st.visiting) return true;
    if (!st.returnPath.isEmpty()) {
        ports.openPath(st.returnPath);
        return true;
    }
    ports.endProgram();
    return false;
}

void EndVisit(ViewerState& st) {
    st.visiting = false;
    st.returnPath.clear();
}

} // namespace telvarin
