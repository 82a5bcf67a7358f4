// The idle handler's order: which step a pass takes next, what holds a
// step back, and which steps end the pass.
#include <gtest/gtest.h>

#include "shell/IdleSteps.h"

#include <vector>

using namespace palvo;

namespace palvo {
// Prints a step as its number in gtest failure messages; it sits in namespace palvo because gtest
// finds PrintTo through argument-dependent lookup on IdleStep.
void PrintTo(IdleStep s, std::ostream* os) {
    *os << "step " << int(s);
}
} // namespace palvo

namespace {

using S = IdleStep;

// The steps one pass takes, gathering the same inputs before each.
std::vector<IdleStep> pass(IdleInputs in) {
    std::vector<IdleStep> steps;
    // Clears any after the caller left set, so every pass starts from the top of the order.
    in.after = S::None;
    // The only input that changes between calls is after, fed the step just taken, so nextIdleStep
    // must answer with the first due step that comes later than it; the pass ends when it returns
    // None.
    for (IdleStep s = nextIdleStep(in); s != S::None; s = nextIdleStep(in)) {
        steps.push_back(s);
        // A step that ends the pass is still recorded before the loop stops, so with
        // terminatePending set the pass is {Terminate} and nothing after it is asked for.
        if (endsIdlePass(s))
            break;
        in.after = s;
    }
    return steps;
}

IdleInputs everything() {
    IdleInputs in;
    // Every request is set except terminatePending and reshowRequested, while keyPreview, loading
    // and displayReady keep their defaults, which the first test shows hold nothing back.
    in.gridRepaintRequest = in.cameraPending = in.firstIdlePending = in.maskRefreshRequest = true;
    in.getPicturesRequest = in.deleteRequest = in.closePending = in.showPictureRequest = true;
    in.rotationLockRelease = in.updateCheckPending = true;
    in.gridPrecacheDue = in.folderGridPrecacheDue = true;
    return in;
}

} // namespace

// Each step alone: the request that makes it due, and what holds it back.
TEST(IdleSteps, EachStepAndWhatHoldsItBack) {
    struct Row {
        const char* what;
        // Applied to default inputs, so each row sees only its own request and gate.
        void (*set)(IdleInputs&);
        IdleStep expected;
    };
    // The number in each label is the step's place in the pass order; a row that changes a gate
    // expects None when the gate holds the step back and the step itself when it doesn't.
    const Row rows[] = {
        {"nothing to do", [](IdleInputs&) {}, S::None},
        {"1 terminate", [](IdleInputs& i) { i.terminatePending = true; }, S::Terminate},
        {"2 grid repaint", [](IdleInputs& i) { i.gridRepaintRequest = true; }, S::RepaintGrid},
        {"3 camera", [](IdleInputs& i) { i.cameraPending = true; }, S::LaunchCamera},
        {"3 camera behind the busy gate",
         [](IdleInputs& i) {
             i.cameraPending = true;
             // keyPreview false is the busy gate: it holds back the camera, the replayed show and
             // the grid pre-cache, but not a fresh show or the dialog pre-cache.
             i.keyPreview = false;
         },
         S::None},
        {"4 first idle", [](IdleInputs& i) { i.firstIdlePending = true; }, S::FirstIdle},
        {"5 mask", [](IdleInputs& i) { i.maskRefreshRequest = true; }, S::RefreshMask},
        {"6 Get Pictures", [](IdleInputs& i) { i.getPicturesRequest = true; }, S::GetPictures},
        {"6 Get Pictures while loading",
         [](IdleInputs& i) {
             i.getPicturesRequest = true;
             // loading holds back Get Pictures, both kinds of show and the grid pre-cache.
             i.loading = true;
         },
         S::None},
        {"7 delete", [](IdleInputs& i) { i.deleteRequest = true; }, S::Delete},
        {"7 delete before the display is ready",
         [](IdleInputs& i) {
             i.deleteRequest = true;
             // Only this row sets displayReady false, and it holds the delete back.
             i.displayReady = false;
         },
         S::None},
        {"8 close", [](IdleInputs& i) { i.closePending = true; }, S::Close},
        {"9 show", [](IdleInputs& i) { i.showPictureRequest = true; }, S::ShowPicture},
        {"9 show behind the busy gate",
         [](IdleInputs& i) {
             i.showPictureRequest = true;
             i.keyPreview = false;
         },
         S::ShowPicture},
        {"9 show while loading",
         [](IdleInputs& i) {
             i.showPictureRequest = true;
             i.loading = true;
         },
         S::None},
        {"9 replayed show", [](IdleInputs& i) { i.reshowRequested = true; }, S::ShowPicture},
        {"9 replayed show behind the busy gate",
         [](IdleInputs& i) {
             i.reshowRequested = true;
             i.keyPreview = false;
         },
         S::None},
        {"9 replayed show while loading",
         [](IdleInputs& i) {
             i.reshowRequested = true;
             i.loading = true;
         },
         S::None},
        {"10 rotation lock", [](IdleInputs& i) { i.rotationLockRelease = true; },
         S::ReleaseRotationLock},
        {"11 update check", [](IdleInputs& i) { i.updateCheckPending = true; }, S::UpdateCheck},
        {"12 pre-cache", [](IdleInputs& i) { i.gridPrecacheDue = true; }, S::PrecacheGrid},
        {"12 pre-cache behind the busy gate",
         [](IdleInputs& i) {
             i.gridPrecacheDue = true;
             i.keyPreview = false;
         },
         S::None},
        {"12 pre-cache while loading",
         [](IdleInputs& i) {
             i.gridPrecacheDue = true;
             i.loading = true;
         },
         S::None},
        {"13 dialog pre-cache", [](IdleInputs& i) { i.folderGridPrecacheDue = true; },
         S::PrecacheFolderGrid},
        // The dialog is open behind its own command's busy gate.
        {"13 dialog pre-cache behind the busy gate",
         [](IdleInputs& i) {
             i.folderGridPrecacheDue = true;
             i.keyPreview = false;
         },
         S::PrecacheFolderGrid},
    };
    for (const Row& r : rows) {
        IdleInputs in;
        r.set(in);
        EXPECT_EQ(nextIdleStep(in), r.expected) << r.what;
        // Once taken, the pass goes past it.
        in.after = r.expected;
        // None rows skip this check, since after = None is the starting state and would only
        // repeat the first question.
        if (r.expected != S::None) {
            EXPECT_EQ(nextIdleStep(in), S::None) << r.what;
        }
    }
}

// Everything requested at once: a pass runs in order up to the first step
// that ends it; each row takes the previous row's ending request away.
TEST(IdleSteps, APassRunsInOrderUpToTheFirstStepThatEndsIt) {
    struct Row {
        const char* what;
        void (*change)(IdleInputs&);
        // The exact steps one pass takes, in order, including the one that ends it.
        std::vector<IdleStep> steps;
    };
    const Row rows[] = {
        {"terminate first", [](IdleInputs& i) { i.terminatePending = true; }, {S::Terminate}},
        {"the camera ends the pass before the first idle work",
         [](IdleInputs& i) { i.terminatePending = false; },
         {S::RepaintGrid, S::LaunchCamera}},
        {"Get Pictures",
         [](IdleInputs& i) { i.cameraPending = false; },
         {S::RepaintGrid, S::FirstIdle, S::RefreshMask, S::GetPictures}},
        {"close after the delete",
         [](IdleInputs& i) { i.getPicturesRequest = false; },
         {S::RepaintGrid, S::FirstIdle, S::RefreshMask, S::Delete, S::Close}},
        {"the rotation lock after the show",
         [](IdleInputs& i) { i.closePending = false; },
         {S::RepaintGrid, S::FirstIdle, S::RefreshMask, S::Delete, S::ShowPicture,
          S::ReleaseRotationLock}},
        {"the whole pass",
         [](IdleInputs& i) { i.rotationLockRelease = false; },
         {S::RepaintGrid, S::FirstIdle, S::RefreshMask, S::Delete, S::ShowPicture, S::UpdateCheck,
          S::PrecacheGrid, S::PrecacheFolderGrid}},
    };
    // One set of inputs serves all rows and each change stays in it, so reordering the rows
    // changes what they expect.
    IdleInputs in = everything();
    for (const Row& r : rows) {
        r.change(in);
        // In the second row terminate is off and the camera is pending, so the pass takes
        // RepaintGrid, then LaunchCamera, which ends it before FirstIdle although FirstIdle is
        // still requested.
        EXPECT_EQ(pass(in), r.steps) << r.what;
    }
    // The steps that close the rows above, Terminate, LaunchCamera, GetPictures, Close and
    // ReleaseRotationLock, are the ones that end a pass; this loop checks that None and every step
    // the full pass ran through do not.
    for (IdleStep s : {S::None, S::RepaintGrid, S::FirstIdle, S::RefreshMask, S::Delete,
                       S::ShowPicture, S::UpdateCheck, S::PrecacheGrid, S::PrecacheFolderGrid})
        EXPECT_FALSE(endsIdlePass(s)) << int(s);
}
