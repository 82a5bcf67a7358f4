// The main window's keyboard map, row by row: each key with its modifiers
// and the window's state, and what the window is asked to do.
#include <gtest/gtest.h>

#include "shell/KeyMap.h"

using namespace palvo;

namespace palvo {
// Prints a command as its number and delta, so a mismatched list reads as pairs in the failure
// message.
void PrintTo(const KeyCommand& k, std::ostream* os) {
    *os << "{" << int(k.command) << ", " << k.delta << "}";
}
} // namespace palvo

namespace {

// Short names for single modifiers; rows combine them with | into Qt::KeyboardModifiers flags.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
// Qt sets KeypadModifier on keys from the numeric keypad, which is how rows tell keypad 0, + and -
// from the main keys.
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// Window states the rows refer to.
KeyContext normal() {
    KeyContext c;
    // The base state: the grid has focus and a picture is current, every other field at its
    // default, which the rows treat as no full screen, no tool, nothing loading and a grid
    // selection that differs from the current picture.
    c.gridFocused = true;
    c.pictureCurrent = true;
    return c;
}
KeyContext fullScreen() {
    KeyContext c = normal();
    c.fullScreen = true;
    // In full screen the grid has no focus and its selection counts as current, the state in which
    // the navigation rows slide.
    c.gridFocused = false;
    c.gridSelectionIsCurrent = true;
    return c;
}
// Builds normal() and lets a lambda change it, so each test names only what differs.
template <typename F> KeyContext with(F change) {
    KeyContext c = normal();
    change(c);
    return c;
}

struct Row {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyContext context;
    // The commands expected in order; an empty list means the key runs nothing.
    QList<KeyCommand> commands;
    // Whether keyCommand reports the key as used up; the S rows and every navigation row expect
    // false, all other rows true even when nothing runs.
    bool consumed;
};

void expectRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        // Each row calls keyCommand once with its own context, so rows share no state.
        const KeyOutcome out = keyCommand(r.key, r.modifiers, r.context);
        // QList comparison checks order, so {OpenHelpMenu, QuickStart} and its reverse differ.
        EXPECT_EQ(out.commands, r.commands) << r.what << ", key " << r.key;
        EXPECT_EQ(out.consumed, r.consumed) << r.what << ", key " << r.key;
    }
}

using C = Command;

} // namespace

TEST(KeyMap, CloseAndTheSaveKeys) {
    // The S rows leave the key unconsumed whatever runs; Ctrl+Alt+S still saves, Alt+Shift+S and a
    // plain S run nothing, and a plain F4 is used up with no command.
    expectRows({
        {"Alt+F4", Qt::Key_F4, kAlt, normal(), {{C::Close}}, true},
        {"F4", Qt::Key_F4, kNone, normal(), {}, true},
        {"Ctrl+Shift+S", Qt::Key_S, kCtrl | kShift, normal(), {{C::SaveAs}}, false},
        {"Ctrl+S", Qt::Key_S, kCtrl, normal(), {{C::Save}}, false},
        {"Ctrl+Alt+S", Qt::Key_S, kCtrl | kAlt, normal(), {{C::Save}}, false},
        {"Alt+S", Qt::Key_S, kAlt, normal(), {{C::OpenSiteMenu}}, false},
        {"Alt+Shift+S", Qt::Key_S, kAlt | kShift, normal(), {}, false},
        {"S", Qt::Key_S, kNone, normal(), {}, false},
    });
}

TEST(KeyMap, AltOpensTheMenusAndRotates) {
    // Ctrl+Alt+H opens the Help menu and then asks for Quick Start, while Ctrl+Alt+C only opens
    // the site menu, with no Copy after it.
    expectRows({
        {"Alt+C", Qt::Key_C, kAlt, normal(), {{C::OpenSiteMenu}}, true},
        {"Alt+E", Qt::Key_E, kAlt, normal(), {{C::OpenEditMenu}}, true},
        {"Alt+F", Qt::Key_F, kAlt, normal(), {{C::OpenFileMenu}}, true},
        {"Alt+H", Qt::Key_H, kAlt, normal(), {{C::OpenHelpMenu}}, true},
        {"Alt+P", Qt::Key_P, kAlt, normal(), {{C::OpenPictureMenu}}, true},
        {"Alt+T", Qt::Key_T, kAlt, normal(), {{C::OpenCreativeMenu}}, true},
        {"Alt+L", Qt::Key_L, kAlt, normal(), {{C::RotateLeft}}, true},
        {"Alt+R", Qt::Key_R, kAlt, normal(), {{C::RotateRight}}, true},
        {"Alt+Enter", Qt::Key_Return, kAlt, normal(), {{C::PictureInfo}}, true},
        {"Alt+keypad Enter",
         Qt::Key_Enter,
         kAlt | Qt::KeypadModifier,
         normal(),
         {{C::PictureInfo}},
         true},
        // Alt ends the navigation keys here, in full screen too.
        {"Alt+PageDown", Qt::Key_PageDown, kAlt, fullScreen(), {}, true},
        {"Alt+Left", Qt::Key_Left, kAlt, normal(), {}, true},
        // Other keys keep their plain meaning.
        {"Alt+F2", Qt::Key_F2, kAlt, normal(), {{C::RenameFolder}}, true},
        {"Alt+=", Qt::Key_Equal, kAlt, normal(), {{C::ZoomIn}}, true},
        {"Alt+-", Qt::Key_Minus, kAlt, normal(), {{C::ZoomOut}}, true},
        {"Alt+Space", Qt::Key_Space, kAlt, normal(), {{C::StepPicture, +1}}, true},
        // With Ctrl as well, the Ctrl row runs after the menu.
        {"Ctrl+Alt+H",
         Qt::Key_H,
         kCtrl | kAlt,
         normal(),
         {{C::OpenHelpMenu}, {C::QuickStart}},
         true},
        {"Ctrl+Alt+C", Qt::Key_C, kCtrl | kAlt, normal(), {{C::OpenSiteMenu}}, true},
    });
}

TEST(KeyMap, CtrlKeys) {
    // Each differs from normal() in one field; undo and redo each allow only their own command, so
    // Ctrl+Z under redo and Ctrl+Shift+Z under undo run nothing.
    const KeyContext noPicture = with([](KeyContext& c) { c.pictureCurrent = false; });
    const KeyContext undo = with([](KeyContext& c) { c.undoAvailable = true; });
    const KeyContext redo = with([](KeyContext& c) { c.redoAvailable = true; });
    // Ctrl+C with no current picture and Ctrl+L without Shift are used up with no command, and
    // Ctrl+Space toggles full screen in both states.
    expectRows({
        {"Ctrl+Space", Qt::Key_Space, kCtrl, normal(), {{C::ToggleFullScreen}}, true},
        {"Ctrl+Space in full screen",
         Qt::Key_Space,
         kCtrl,
         fullScreen(),
         {{C::ToggleFullScreen}},
         true},
        {"Ctrl+A", Qt::Key_A, kCtrl, normal(), {{C::SelectAll}}, true},
        {"Ctrl+Shift+A", Qt::Key_A, kCtrl | kShift, normal(), {{C::DeselectAll}}, true},
        {"Ctrl+C", Qt::Key_C, kCtrl, normal(), {{C::Copy}}, true},
        {"Ctrl+C without a picture", Qt::Key_C, kCtrl, noPicture, {}, true},
        {"Ctrl+D", Qt::Key_D, kCtrl, normal(), {{C::Delete}}, true},
        {"Ctrl+H", Qt::Key_H, kCtrl, normal(), {{C::QuickStart}}, true},
        {"Ctrl+I", Qt::Key_I, kCtrl, normal(), {{C::PictureInfo}}, true},
        {"Ctrl+L", Qt::Key_L, kCtrl, normal(), {}, true},
        {"Ctrl+Shift+L", Qt::Key_L, kCtrl | kShift, normal(), {{C::UploadLoggingQuestion}}, true},
        {"Ctrl+O", Qt::Key_O, kCtrl, normal(), {{C::GetPictures}}, true},
        {"Ctrl+P", Qt::Key_P, kCtrl, normal(), {{C::Print}}, true},
        {"Ctrl+Q", Qt::Key_Q, kCtrl, normal(), {{C::Close}}, true},
        {"Ctrl+V", Qt::Key_V, kCtrl, normal(), {{C::Paste}}, true},
        {"Ctrl+Z", Qt::Key_Z, kCtrl, undo, {{C::Undo}}, true},
        {"Ctrl+Z, nothing to undo", Qt::Key_Z, kCtrl, redo, {}, true},
        {"Ctrl+Shift+Z", Qt::Key_Z, kCtrl | kShift, redo, {{C::Redo}}, true},
        {"Ctrl+Shift+Z, nothing to redo", Qt::Key_Z, kCtrl | kShift, undo, {}, true},
        {"Ctrl+=", Qt::Key_Equal, kCtrl, normal(), {{C::ZoomIn}}, true},
        {"Ctrl+-", Qt::Key_Minus, kCtrl, normal(), {{C::ZoomOut}}, true},
        // The keypad's plus and minus are not used up and zoom a second time.
        {"Ctrl+keypad +", Qt::Key_Plus, kCtrl | kPad, normal(), {{C::ZoomIn}, {C::ZoomIn}}, true},
        {"Ctrl+keypad -",
         Qt::Key_Minus,
         kCtrl | kPad,
         normal(),
         {{C::ZoomOut}, {C::ZoomOut}},
         true},
        // Every other key ends with Ctrl: no stepping, no navigation, no F-keys.
        {"Ctrl+Backspace", Qt::Key_Backspace, kCtrl, normal(), {}, true},
        {"Ctrl+Right", Qt::Key_Right, kCtrl, normal(), {}, true},
        {"Ctrl+F11", Qt::Key_F11, kCtrl, normal(), {}, true},
        {"Ctrl+Escape in full screen", Qt::Key_Escape, kCtrl, fullScreen(), {}, true},
        {"Ctrl+E", Qt::Key_E, kCtrl, normal(), {}, true},
        {"Ctrl+B", Qt::Key_B, kCtrl, normal(), {}, true},
    });
}

TEST(KeyMap, PlainKeys) {
    // Under loading, keypad 0 asks for StopLoad instead of ShowPicture, and the main 0 key runs
    // nothing.
    const KeyContext loading = with([](KeyContext& c) { c.loading = true; });
    // Space steps forward with or without Shift and Backspace steps back; Shift+= arrives as
    // Key_Plus with Shift and still zooms in, and a plain Enter runs nothing though Alt+Enter
    // shows picture info.
    expectRows({
        {"Backspace", Qt::Key_Backspace, kNone, normal(), {{C::StepPicture, -1}}, true},
        {"Space", Qt::Key_Space, kNone, normal(), {{C::StepPicture, +1}}, true},
        {"Shift+Space", Qt::Key_Space, kShift, normal(), {{C::StepPicture, +1}}, true},
        {"keypad 0", Qt::Key_0, kPad, normal(), {{C::ShowPicture}}, true},
        {"keypad 0 while loading", Qt::Key_0, kPad, loading, {{C::StopLoad}}, true},
        {"0", Qt::Key_0, kNone, loading, {}, true},
        {"keypad +", Qt::Key_Plus, kPad, normal(), {{C::ZoomIn}}, true},
        {"= key", Qt::Key_Equal, kNone, normal(), {{C::ZoomIn}}, true},
        {"Shift+= key", Qt::Key_Plus, kShift, normal(), {{C::ZoomIn}}, true},
        {"keypad -", Qt::Key_Minus, kPad, normal(), {{C::ZoomOut}}, true},
        {"- key", Qt::Key_Minus, kNone, normal(), {{C::ZoomOut}}, true},
        {"F1", Qt::Key_F1, kNone, normal(), {{C::HelpContents}}, true},
        {"F2", Qt::Key_F2, kNone, normal(), {{C::RenamePicture}}, true},
        {"F5", Qt::Key_F5, kNone, normal(), {{C::ListFolderAgain}}, true},
        {"F11", Qt::Key_F11, kNone, normal(), {{C::ToggleFullScreen}}, true},
        {"F11 in full screen", Qt::Key_F11, kNone, fullScreen(), {{C::ToggleFullScreen}}, true},
        {"a letter", Qt::Key_K, kNone, normal(), {}, true},
        {"Enter", Qt::Key_Return, kNone, normal(), {}, true},
    });
}

TEST(KeyMap, EscapeEndsOneThingAtATime) {
    // Each context is built once by a lambda called in place so it can stay const; both tools
    // active in full screen is the deepest case.
    const KeyContext cropInFullScreen = [] {
        KeyContext c = fullScreen();
        c.cropActive = true;
        c.redEyeActive = true;
        return c;
    }();
    const KeyContext redEyeInFullScreen = [] {
        KeyContext c = fullScreen();
        c.redEyeActive = true;
        return c;
    }();
    // One press gives one command, taken from crop, then red-eye, then full screen; with none of
    // them Escape is still used up.
    expectRows({
        {"crop, red-eye and full screen",
         Qt::Key_Escape,
         kNone,
         cropInFullScreen,
         {{C::EndCrop}},
         true},
        {"red-eye and full screen",
         Qt::Key_Escape,
         kNone,
         redEyeInFullScreen,
         {{C::EndRedEye}},
         true},
        {"full screen", Qt::Key_Escape, kNone, fullScreen(), {{C::LeaveFullScreen}}, true},
        {"nothing to end", Qt::Key_Escape, kNone, normal(), {}, true},
    });
}

TEST(KeyMap, NavigationKeys) {
    // The grid has moved its selection on key-down; the window shows it.
    const KeyContext moved = normal();
    // The grid did not move (first or last picture): nothing to show.
    const KeyContext stayed = with([](KeyContext& c) { c.gridSelectionIsCurrent = true; });
    // The selection counts as current here, yet with no current picture the rows still expect
    // ShowPicture.
    const KeyContext noPicture = with([](KeyContext& c) {
        c.pictureCurrent = false;
        c.gridSelectionIsCurrent = true;
    });
    // Away from the grid and not in full screen, the keys run nothing.
    const KeyContext elsewhere = with([](KeyContext& c) { c.gridFocused = false; });
    const KeyContext full = fullScreen();
    // Arrows slide by one, Page Up and Page Down by twenty, and Home and End go to the ends with a
    // delta of 0.
    const std::pair<int, KeyCommand> keys[] = {
        {Qt::Key_Left, {C::SlideBy, -1}},     {Qt::Key_Up, {C::SlideBy, -1}},
        {Qt::Key_Right, {C::SlideBy, +1}},    {Qt::Key_Down, {C::SlideBy, +1}},
        {Qt::Key_PageUp, {C::SlideBy, -20}},  {Qt::Key_PageDown, {C::SlideBy, +20}},
        {Qt::Key_Home, {C::SlideToFirst, 0}}, {Qt::Key_End, {C::SlideToLast, 0}},
    };
    std::vector<Row> rows;
    // Six rows for each of the eight keys, 48 in all, every one unconsumed; only full screen
    // slides, with or without Shift, while the windowed cases at most show the grid's selection.
    for (const auto& [key, slide] : keys) {
        rows.push_back({"moved", key, kNone, moved, {{C::ShowPicture}}, false});
        rows.push_back({"stayed", key, kNone, stayed, {}, false});
        rows.push_back({"no picture", key, kNone, noPicture, {{C::ShowPicture}}, false});
        rows.push_back({"focus elsewhere", key, kNone, elsewhere, {}, false});
        rows.push_back({"full screen", key, kNone, full, {slide}, false});
        rows.push_back({"Shift", key, kShift, full, {slide}, false});
    }
    expectRows(rows);
}
