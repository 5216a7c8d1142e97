// Which event switches full screen which way.

#include <gtest/gtest.h>

#include "viewer/full_screen.h"

namespace telvarin::viewer {
namespace {

using C = FullScreenCause;
using A = FullScreenAction;

TEST(FullScreenRules, ActionForEachCause) {
    struct Case {
        const char* name;
        C cause;
        bool on;
        ContentKind kind;
        bool fileSelected;
        A action;
    };
    const Case cases[] = {
        {"Shift+Enter on a picture", C::ShiftEnter, false, ContentKind::Picture, true, A::Enter},
        {"Shift+Enter again", C::ShiftEnter, true, ContentKind::Picture, true, A::Leave},
        {"Shift+Enter on a folder entry", C::ShiftEnter, false, ContentKind::None, false, A::Enter},
        {"Shift+Enter on a video: the player's own", C::ShiftEnter, false, ContentKind::Video, true,
         A::PlayerFullScreen},
        {"Shift+Enter on a video in full screen", C::ShiftEnter, true, ContentKind::Video, true, A::PlayerFullScreen},
        {"the button", C::Button, false, ContentKind::Picture, true, A::Enter},
        {"the button with a video", C::Button, false, ContentKind::Video, true, A::Enter},
        {"the button in full screen", C::Button, true, ContentKind::Picture, true, A::None},
        {"Backspace in full screen", C::Backspace, true, ContentKind::Picture, false, A::Leave},
        {"Backspace in the window", C::Backspace, false, ContentKind::Picture, false, A::None},
        {"a left click beside the picture", C::PanelLeftClick, true, ContentKind::Picture, true, A::Leave},
        {"the same in the window", C::PanelLeftClick, false, ContentKind::Picture, true, A::None},
        {"a climb that ends on a file", C::CheckMessage, true, ContentKind::Picture, true, A::None},
        {"a climb that ends on a folder or nothing", C::CheckMessage, true, ContentKind::Picture, false, A::Leave},
        {"a climb in the window", C::CheckMessage, false, ContentKind::Picture, false, A::None},
    };
    for (const auto& c : cases) {
        ViewState v;
        v.fullScreen = c.on;
        v.contentKind = c.kind;
        EXPECT_EQ(FullScreenActionFor(c.cause, v, c.fileSelected), c.action) << c.name;
    }
}

} // namespace
} // namespace telvarin::viewer
