#include "shell/KeyMap.h"

#include <cstddef>

namespace palvo {

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

namespace {

// The keypad's plus, or the "=" key (with Shift it reports "+").
bool isZoomInKey(int key) {
    return key == Qt::Key_Plus || key == Qt::Key_Equal;
}

// The keypad's minus or the "-" key.
bool isZoomOutKey(int key) {
    return key == Qt::Key_Minus;
}

struct KeyRow {
    int key;
    Command command;
};

// With Alt: the menus by their letters, the turns and the picture information.
constexpr KeyRow kAltKeys[] = {
    {Qt::Key_Return, Command::PictureInfo}, {Qt::Key_Enter, Command::PictureInfo},
    {Qt::Key_C, Command::OpenSiteMenu},     {Qt::Key_E, Command::OpenEditMenu},
    {Qt::Key_F, Command::OpenFileMenu},     {Qt::Key_H, Command::OpenHelpMenu},
    {Qt::Key_P, Command::OpenPictureMenu},  {Qt::Key_T, Command::OpenCreativeMenu},
    {Qt::Key_L, Command::RotateLeft},       {Qt::Key_R, Command::RotateRight},
};

// With Ctrl, the keys whose command depends on nothing else.
constexpr KeyRow kCtrlKeys[] = {
    {Qt::Key_Space, Command::ToggleFullScreen},
    {Qt::Key_D, Command::Delete},
    {Qt::Key_H, Command::QuickStart},
    {Qt::Key_I, Command::PictureInfo},
    {Qt::Key_O, Command::GetPictures},
    {Qt::Key_P, Command::Print},
    {Qt::Key_Q, Command::Close},
    {Qt::Key_V, Command::Paste},
};

template <std::size_t N> Command lookUp(const KeyRow (&rows)[N], int key) {
    for (const KeyRow& row : rows) {
        if (row.key == key)
            return row.command;
    }
    return Command::None;
}

// A navigation key's command: only with the grid focused or in full screen,
// and in the window only when the grid's selection is not the picture on
// show already.
void navigate(KeyOutcome& out, const KeyContext& c, Command slide, int delta) {
    if (!c.fullScreen && !c.gridFocused)
        return;
    if (!c.fullScreen && c.pictureCurrent && c.gridSelectionIsCurrent)
        return;
    if (c.fullScreen)
        out.commands.append({slide, delta});
    else
        out.commands.append({Command::ShowPicture, 0});
}

} // namespace

KeyOutcome keyCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext& c) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    KeyOutcome out;
    auto add = [&out](Command command, int delta = 0) { out.commands.append({command, delta}); };

    if (alt && key == Qt::Key_F4)
        add(Command::Close);

    // S is the save keys' and the site menu's alone: the rest of the map
    // does not see it.
    if (key == Qt::Key_S) {
        if (ctrl && shift)
            add(Command::SaveAs);
        else if (ctrl)
            add(Command::Save);
        else if (alt && !shift)
            add(Command::OpenSiteMenu);
        return out;
    }

    if (alt) {
        if (const Command menu = lookUp(kAltKeys, key); menu != Command::None)
            add(menu);
        if (key == Qt::Key_R || key == Qt::Key_C || isNavigationKey(key)) {
            out.consumed = true;
            return out;
        }
        // Any other key goes on with Alt held: Alt+F2 and the zoom keys below.
    }

    if (ctrl) {
        switch (key) {
        case Qt::Key_A:
            add(shift ? Command::DeselectAll : Command::SelectAll);
            break;
        case Qt::Key_C:
            if (c.pictureCurrent)
                add(Command::Copy);
            break;
        case Qt::Key_L:
            if (shift)
                add(Command::UploadLoggingQuestion);
            break;
        case Qt::Key_Z:
            if (shift ? c.redoAvailable : c.undoAvailable)
                add(shift ? Command::Redo : Command::Undo);
            break;
        default:
            if (const Command command = lookUp(kCtrlKeys, key); command != Command::None)
                add(command);
            else if (isZoomInKey(key))
                add(Command::ZoomIn);
            else if (isZoomOutKey(key))
                add(Command::ZoomOut);
            break;
        }
        // The keypad's plus and minus go on and zoom once more below.
        const bool passes = key == Qt::Key_E || key == Qt::Key_X || key == Qt::Key_W ||
                            (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus));
        if (!passes) {
            out.consumed = true;
            return out;
        }
    }

    switch (key) {
    case Qt::Key_Backspace:
        add(Command::StepPicture, -1);
        break;
    case Qt::Key_Space:
        add(Command::StepPicture, +1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        navigate(out, c, Command::SlideBy, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        navigate(out, c, Command::SlideBy, +1);
        break;
    case Qt::Key_PageUp:
        navigate(out, c, Command::SlideBy, -20);
        break;
    case Qt::Key_PageDown:
        navigate(out, c, Command::SlideBy, +20);
        break;
    case Qt::Key_Home:
        navigate(out, c, Command::SlideToFirst, 0);
        break;
    case Qt::Key_End:
        navigate(out, c, Command::SlideToLast, 0);
        break;
    case Qt::Key_Escape:
        if (c.cropActive)
            add(Command::EndCrop);
        else if (c.redEyeActive)
            add(Command::EndRedEye);
        else if (c.fullScreen)
            add(Command::LeaveFullScreen);
        break;
    case Qt::Key_F1:
        add(Command::HelpContents);
        break;
    case Qt::Key_F2:
        add(alt ? Command::RenameFolder : Command::RenamePicture);
        break;
    case Qt::Key_F5:
        add(Command::ListFolderAgain);
        break;
    case Qt::Key_F11:
        add(Command::ToggleFullScreen);
        break;
    case Qt::Key_0:
        if (keypad)
            add(c.loading ? Command::StopLoad : Command::ShowPicture);
        break;
    default:
        if (isZoomInKey(key))
            add(Command::ZoomIn);
        else if (isZoomOutKey(key))
            add(Command::ZoomOut);
        break;
    }
    out.consumed = !isNavigationKey(key);
    return out;
}

} // namespace palvo
