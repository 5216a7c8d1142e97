#include <gtest/gtest.h>

#include <set>

#include "app/shell.h"
#include "state/viewer_state.h"

namespace {

using namespace telvarin;

// Scripted window and file list: records every call in order.
class FakePorts : public ShellPorts {
public:
    bool pathExists(const QString& p) override { return existing.count(p) > 0; }
    void showError(const QString& t) override { calls << "error:" + t; }
    void openPath(const QString& p) override {
        calls << "open:" + p;
        selected = p.mid(p.lastIndexOf('/') + 1);
    }
    QString currentPosition() override { return folder + selected; }
    void autorunOpen() override { calls << "autorun"; }
    void showFromTray() override { calls << "show"; }
    void endProgram() override { calls << "end"; }
    QRect windowRect() override { return {100, 100, 400, 300}; }
    QPoint pointerPos() override { return pointer; }

    std::set<QString> existing{"/fotos/a.jpg", "/fotos/sub", "/work/rel.jpg", "/fotos/sub/"};
    QString folder;
    QString selected;
    QPoint pointer{0, 0};
    QStringList calls;
};

struct ArgCase {
    const char* name;
    QStringList args;
    bool autorun, fullScreen;
    std::optional<QString> target;
    QStringList calls;
};

TEST(CommandLine, Arguments) {
    const ArgCase cases[] = {
        {"none", {}, false, false, std::nullopt, {}},
        {"a file", {"/fotos/a.jpg"}, false, false, "/fotos/a.jpg", {}},
        {"options in any case", {"-autoRun", "-FullScreen"}, true, true, std::nullopt, {}},
        {"relative path made absolute", {"rel.jpg"}, false, false, "/work/rel.jpg", {}},
        {"dot segments resolved", {"/fotos/sub/../a.jpg"}, false, false, "/fotos/a.jpg", {}},
        {"folder keeps its trailing separator", {"/fotos/sub/"}, false, false, "/fotos/sub/", {}},
        {"folder without separator", {"/fotos/sub"}, false, false, "/fotos/sub", {}},
        {"path case is kept", {"/FOTOS/A.JPG"}, false, false, std::nullopt, {"error:Parámetro: '/FOTOS/A.JPG' inválido!"}},
        {"last valid path wins", {"/fotos/a.jpg", "/nada", "/fotos/sub"}, false, false, "/fotos/sub",
         {"error:Parámetro: '/nada' inválido!"}},
        {"unknown option", {"-slideshow"}, false, false, std::nullopt, {"error:Parámetro: '-slideshow' inválido!"}},
        {"empty argument", {""}, false, false, std::nullopt, {"error:Parámetro: '' inválido!"}},
        {"autorun and a path", {"-AUTORUN", "/fotos/a.jpg"}, true, false, "/fotos/a.jpg", {}},
    };
    for (const auto& c : cases) {
        FakePorts ports;
        ViewerState st;
        const CommandLine cl = ProcessCommandLine(c.args, "/work", st.shell, ports);
        EXPECT_EQ(cl.autorun, c.autorun) << c.name;
        EXPECT_EQ(cl.fullScreen, c.fullScreen) << c.name;
        EXPECT_EQ(cl.startTarget, c.target) << c.name;
        EXPECT_EQ(st.shell.visiting, c.target.has_value()) << c.name << ": a valid path starts a visit";
        EXPECT_TRUE(st.shell.returnPath.isEmpty()) << c.name << ": a visit from the command line has no way back";
        EXPECT_EQ(cl.anyArgument, !c.args.isEmpty()) << c.name;
        EXPECT_EQ(ports.calls, c.calls) << c.name;
    }
}

TEST(HandOver, VisitRemembersWhereTheWindowWas) {
    FakePorts ports;
    ShellState st;
    ports.folder = "/casa/";
    ports.selected = "inicio.jpg";

    HandOver("/fotos/a.jpg", st, ports);
    EXPECT_TRUE(st.visiting);
    EXPECT_TRUE(st.showPending);
    EXPECT_EQ(st.returnPath, "/casa/inicio.jpg");
    EXPECT_EQ(ports.calls, QStringList({"open:/fotos/a.jpg", "show"}));

    // A second hand-over during the visit keeps the first way back.
    ports.folder = "/fotos/";
    HandOver("/fotos/sub/", st, ports);
    EXPECT_EQ(st.returnPath, "/casa/inicio.jpg");

    // Navigation ends the visit; the next hand-over remembers the new place.
    EndVisit(st);
    EXPECT_FALSE(st.visiting);
    EXPECT_TRUE(st.returnPath.isEmpty());
    ports.selected.clear();
    HandOver("/fotos/a.jpg", st, ports);
    EXPECT_EQ(st.returnPath, "/fotos/") << "nothing selected: the folder alone";
}

struct HandOverCase {
    const char* name;
    QString message;
    QStringList calls;
    bool visiting;
};

TEST(HandOver, Messages) {
    const HandOverCase cases[] = {
        {"autorun exactly", "-AUTORUN", {"autorun", "show"}, false},
        {"autorun in other case is a path", "-autorun", {"open:-autorun", "show"}, true},
        {"full-screen word is a path when handed over", "-FULLSCREEN", {"open:-FULLSCREEN", "show"}, true},
        {"empty name only shows the window", "", {"show"}, false},
    };
    for (const auto& c : cases) {
        FakePorts ports;
        ShellState st;
        HandOver(c.message, st, ports);
        EXPECT_EQ(ports.calls, c.calls) << c.name;
        EXPECT_EQ(st.visiting, c.visiting) << c.name;
    }
}

struct AutoHideCase {
    const char* name;
    bool autoHide, fullScreen, entered, visiting;
    QString returnPath;
    QPoint pointer;
    int dragX;
    bool answer, enteredAfter;
    QStringList calls;
};

TEST(AutoHide, Answers) {
    const QPoint inside{200, 200}, outside{50, 50}, rightEdge{500, 400};
    const AutoHideCase cases[] = {
        {"switch off", false, false, true, false, "", outside, -1, false, true, {}},
        {"full screen", true, true, true, false, "", outside, -1, false, true, {}},
        {"pointer inside marks entered", true, false, false, false, "", inside, -1, false, true, {}},
        {"edges count as inside", true, false, false, false, "", rightEdge, -1, false, true, {}},
        {"outside before ever entering", true, false, false, false, "", outside, -1, false, false, {}},
        {"outside during a drag", true, false, true, false, "", outside, 10, false, true, {}},
        {"at home: hide", true, false, true, false, "", outside, -1, true, true, {}},
        {"visiting after hand-over: go back and hide", true, false, true, true, "/casa/inicio.jpg", outside, -1,
         true, true, {"open:/casa/inicio.jpg"}},
        {"one-file visit: end the program", true, false, true, true, "", outside, -1, false, true, {"end"}},
    };
    for (const auto& c : cases) {
        FakePorts ports;
        ports.pointer = c.pointer;
        ViewerState st;
        st.shell.autoHide = c.autoHide;
        st.view.fullScreen = c.fullScreen;
        st.shell.pointerEntered = c.entered;
        st.shell.visiting = c.visiting;
        st.shell.returnPath = c.returnPath;
        st.view.dragOriginX = c.dragX;
        EXPECT_EQ(AutoHideCheck(st.shell, st.view, ports), c.answer) << c.name;
        EXPECT_EQ(st.shell.pointerEntered, c.enteredAfter) << c.name;
        EXPECT_EQ(ports.calls, c.calls) << c.name;
        EXPECT_EQ(st.shell.visiting, c.visiting) << c.name << ": AutoHide never ends a visit";
    }
}

TEST(CommandLine, AbsoluteArgument) {
    EXPECT_EQ(absoluteArgument("a.jpg", "/w"), "/w/a.jpg");
    EXPECT_EQ(absoluteArgument("./x/", "/w"), "/w/x/");
    EXPECT_EQ(absoluteArgument("/a//b/", "/w"), "/a/b/");
    EXPECT_EQ(absoluteArgument("/", "/w"), "/");
}

} // namespace
