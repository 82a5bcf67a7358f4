#pragma once

namespace palvo {

// The idle handler's steps, in the order one pass takes them.
enum class IdleStep {
    None,
    Terminate,           // end the application; ends the pass
    RepaintGrid,         // the grid's first paint after window creation
    LaunchCamera,        // post the camera launch; ends the pass
    FirstIdle,           // the first idle pass's work
    RefreshMask,         // redraw the selection mask of an edit tool
    GetPictures,         // run Get Pictures again; ends the pass
    Delete,              // run the delete command again
    Close,               // close the main window; ends the pass
    ShowPicture,         // show the current picture and refresh the status
    ReleaseRotationLock, // let the next rotate command run; ends the pass
    UpdateCheck,         // the automatic update check
    PrecacheGrid,        // one more thumbnail of the current folder
    PrecacheFolderGrid,  // one more thumbnail of the Get Pictures dialog's grid
};

// What the idle handler sees: the deferred-work requests and the state
// that holds some of them back.
struct IdleInputs {
    // The step this pass has just done; None at the start of a pass.
    IdleStep after = IdleStep::None;

    bool terminatePending = false;
    bool gridRepaintRequest = false;
    bool cameraPending = false;
    bool firstIdlePending = false;
    bool maskRefreshRequest = false;
    bool getPicturesRequest = false;
    bool deleteRequest = false;
    bool closePending = false;
    // A show asked for by a message or a folder load, and a show asked for
    // while a picture loaded that the viewer replays.
    bool showPictureRequest = false;
    bool reshowRequested = false;
    bool rotationLockRelease = false;
    bool updateCheckPending = false;

    // The busy gate is open (no command's modal step is under way).
    bool keyPreview = true;
    bool loading = false;
    // No picture is loading and the viewer may start the next load.
    bool displayReady = true;
    // A folder is current and its grid has thumbnails left to cache.
    bool gridPrecacheDue = false;
    // The Get Pictures dialog is open and its folder grid has thumbnails
    // left to cache.
    bool folderGridPrecacheDue = false;
};

// The next step of the pass: the first step after inputs.after whose work
// can be done now, or None when the pass has nothing more to do.
[[nodiscard]] IdleStep nextIdleStep(const IdleInputs& inputs);

// Whether a pass stops after the step.
[[nodiscard]] bool endsIdlePass(IdleStep step);

} // namespace palvo
