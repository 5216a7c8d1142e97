#include "app/shell.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/native_path.h"

namespace telvarin {

QString absoluteArgument(const QString& arg, const QString& cwd) {
    const bool folderForm = arg.endsWith(QLatin1Char('/'));
    QString abs = QDir::isAbsolutePath(arg) ? arg : cwd + QLatin1Char('/') + arg;
    abs = QDir::cleanPath(abs);
    if (folderForm && !abs.endsWith(QLatin1Char('/'))) abs += QLatin1Char('/');
    return abs;
}

QString UpperOptionWord(const QString& arg) {
    QString out = arg;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

CommandLine ProcessCommandLine(const QStringList& args, const QString& cwd, ShellState& st, ShellPorts& ports) {
    CommandLine cl;
    cl.anyArgument = !args.isEmpty();
    for (const QString& arg : args) {
        const QString upper = UpperOptionWord(arg);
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
        ports.showError(QCoreApplication::translate("app", "Parámetro: '") + platform::displayText(arg) +
                        QCoreApplication::translate("app", "' inválido!"));
    }
    return cl;
}

void HandOver(const QString& name, ShellState& st, ShellPorts& ports) {
    if (name == QLatin1String(kAutorunOption)) {
        ports.autorunOpen();
    } else if (!name.isEmpty()) {
        if (!st.visiting) {
            st.returnPath = ports.currentPosition();
            st.visiting = true;
        }
        st.showPending = true;
        ports.openPath(name);
    }
    ports.showFromTray();
}

bool AutoHideCheck(ShellState& st, const ViewState& view, ShellPorts& ports) {
    if (!st.autoHide || view.fullScreen) return false;
    const QRect r = ports.windowRect();
    const QPoint p = ports.pointerPos();
    // Edges included, as a point on the border still counts as inside.
    if (p.x() >= r.left() && p.x() <= r.left() + r.width() && p.y() >= r.top() && p.y() <= r.top() + r.height()) {
        st.pointerEntered = true;
        return false;
    }
    if (!st.pointerEntered || view.dragOriginX != -1 || view.dragOriginY != -1) return false;
    if (!st.visiting) return true;
    if (!st.returnPath.isEmpty()) {
        ports.openPath(st.returnPath);
        return true;
    }
    ports.endProgram();
    return false;
}

void EndVisit(ShellState& st) {
    st.visiting = false;
    st.returnPath.clear();
}

} // namespace telvarin
