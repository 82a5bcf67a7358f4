#pragma once

#include <Qt>

#include <QList>

namespace palvo {

// What a key of the main window asks for. The window runs each command; the
// map itself decides nothing but which commands a key means.
enum class Command {
    None,
    Close,
    Save,
    SaveAs,
    OpenFileMenu,
    OpenPictureMenu,
    OpenEditMenu,
    OpenCreativeMenu,
    OpenSiteMenu,
    OpenHelpMenu,
    RotateLeft,
    RotateRight,
    ToggleFullScreen,
    SelectAll,
    DeselectAll,
    Copy,
    Delete,
    QuickStart,
    PictureInfo,
    UploadLoggingQuestion,
    GetPictures,
    Print,
    Paste,
    Undo,
    Redo,
    ZoomIn,
    ZoomOut,
    // StepPicture(delta), then show the picture.
    StepPicture,
    // Full screen: the slide position moves by delta, or to the first or the
    // last picture, then the picture is shown.
    SlideBy,
    SlideToFirst,
    SlideToLast,
    // Shows the current picture (the grid has already moved its selection).
    ShowPicture,
    EndCrop,
    EndRedEye,
    LeaveFullScreen,
    StopLoad,
    HelpContents,
    RenamePicture,
    RenameFolder,
    ListFolderAgain,
};

struct KeyCommand {
    Command command = Command::None;
    int delta = 0; // StepPicture and SlideBy
    friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// What the window knows when a key comes up.
struct KeyContext {
    bool fullScreen = false;
    bool gridFocused = false;
    bool pictureCurrent = false;
    // The grid's selected file is the picture on show.
    bool gridSelectionIsCurrent = false;
    bool loading = false;
    bool cropActive = false;
    bool redEyeActive = false;
    // The Edit menu's rules for Undo and Redo.
    bool undoAvailable = false;
    bool redoAvailable = false;
};

struct KeyOutcome {
    // In the order they run; a key can mean two (Ctrl with the keypad's
    // plus zooms twice, Alt with Ctrl may open a menu and run a command).
    QList<KeyCommand> commands;
    // The key is used up: the focused control does not see it come up.
    bool consumed = false;
};

// The keyboard map: a key that came up, with the modifiers (Shift, Ctrl,
// Alt, and the keypad flag) that were held when it went down.
[[nodiscard]] KeyOutcome keyCommand(int key, Qt::KeyboardModifiers modifiers,
                                    const KeyContext& context);

// The eight keys that move the grid's selection.
[[nodiscard]] bool isNavigationKey(int key);

} // namespace palvo
