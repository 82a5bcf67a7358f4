#include "shell/IdleSteps.h"

namespace palvo {

namespace {

bool due(IdleStep step, const IdleInputs& in) {
    switch (step) {
    case IdleStep::None:
        return false;
    case IdleStep::Terminate:
        return in.terminatePending;
    case IdleStep::RepaintGrid:
        return in.gridRepaintRequest;
    case IdleStep::LaunchCamera:
        // Not in the middle of a command's modal step.
        return in.cameraPending && in.keyPreview;
    case IdleStep::FirstIdle:
        return in.firstIdlePending;
    case IdleStep::RefreshMask:
        return in.maskRefreshRequest;
    case IdleStep::GetPictures:
        return in.getPicturesRequest && !in.loading;
    case IdleStep::Delete:
        return in.deleteRequest && in.displayReady;
    case IdleStep::Close:
        return in.closePending;
    case IdleStep::ShowPicture:
        // A replayed show also waits for the busy gate, so that it does not
        // land in the middle of a command.
        return !in.loading && (in.showPictureRequest || (in.reshowRequested && in.keyPreview));
    case IdleStep::ReleaseRotationLock:
        return in.rotationLockRelease;
    case IdleStep::UpdateCheck:
        return in.updateCheckPending;
    case IdleStep::PrecacheGrid:
        // Never beside a load or a modal step.
        return in.gridPrecacheDue && in.keyPreview && !in.loading;
    case IdleStep::PrecacheFolderGrid:
        // The dialog is the modal step itself.
        return in.folderGridPrecacheDue;
    }
    return false;
}

} // namespace

IdleStep nextIdleStep(const IdleInputs& inputs) {
    for (int s = int(inputs.after) + 1; s <= int(IdleStep::PrecacheFolderGrid); ++s) {
        if (due(IdleStep(s), inputs))
            return IdleStep(s);
    }
    return IdleStep::None;
}

bool endsIdlePass(IdleStep step) {
    switch (step) {
    case IdleStep::Terminate:
    case IdleStep::LaunchCamera:
    case IdleStep::GetPictures:
    case IdleStep::Close:
    case IdleStep::ReleaseRotationLock:
        return true;
    default:
        return false;
    }
}

} // namespace palvo
