/*
 * Checks the pure window geometry helpers with table-driven cases: which position to store in each
 * window state, the largest size the window may be dragged to, which steps a resize triggers, and
 * when and how child fonts follow the window font. Each table row carries its own name, which is
 * streamed into the failure message so that a failing row can be told apart. Nothing here creates
 * a widget; every input is a plain value.
 */
#include <gtest/gtest.h>

#include "shell/WindowGeometry.h"

using namespace palvo;

namespace {

// The position already saved. It is expected back, with the maximised flag set, only when a
// maximised window has no valid normal bounds.
const StoredWindowPosition kStored{20, 14, 624, 460, false};

struct PositionCase {
    const char* name;
    WindowPositionState window;
    bool skip;
    std::optional<StoredWindowPosition> expected;
};

} // namespace

// The last two rows differ from the full-screen row only in skip being false: skipping stores
// nothing, while a window entering full screen still stores its own bounds or its last normal
// bounds.
TEST(WindowGeometry, PositionToStore) {
    const QRect now(100, 50, 900, 650);
    const QRect normal(30, 40, 800, 600);
    const PositionCase cases[] = {
        {"normal window stores its bounds",
         {now, now, false, false},
         true,
         StoredWindowPosition{100, 50, 900, 650, false}},
        {"maximised keeps the last normal bounds",
         {QRect(0, 0, 1280, 1000), normal, true, false},
         true,
         StoredWindowPosition{30, 40, 800, 600, true}},
        {"maximised, never normal, keeps the stored bounds",
         {QRect(0, 0, 1280, 1000), QRect(), true, false},
         true,
         StoredWindowPosition{20, 14, 624, 460, true}},
        {"full screen with skip stores nothing",
         {QRect(0, 0, 1280, 1024), normal, false, true},
         true,
         std::nullopt},
        {"entering full screen stores the bounds",
         {now, now, false, true},
         false,
         StoredWindowPosition{100, 50, 900, 650, false}},
        {"maximised entering full screen",
         {QRect(0, 0, 1280, 1000), normal, true, true},
         false,
         StoredWindowPosition{30, 40, 800, 600, true}},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(windowPositionToStore(kStored, c.window, c.skip), c.expected) << c.name;
}

// The difference between the outer and client sizes is added to the screen size. For example, 966
// - 950 = 16 and 698 - 660 = 38, giving 1280 + 16 by 1024 + 38.
TEST(WindowGeometry, MaximumTrackingSizeLetsTheClientCoverTheScreen) {
    // A frame of 8 pixels each side and a 30-pixel title bar.
    EXPECT_EQ(maximumTrackingSize(QSize(966, 698), QSize(950, 660), QSize(1280, 1024)),
              QSize(1296, 1062));
    // No frame (full screen or a frameless platform): the screen itself.
    EXPECT_EQ(maximumTrackingSize(QSize(950, 690), QSize(950, 690), QSize(800, 600)),
              QSize(800, 600));
}

namespace {

// The baseline every resize row changes from: handling on, a current picture, and a window far
// wider than the grid plus 30.
ResizeInput ready() {
    ResizeInput in;
    in.handlingEnabled = true;
    in.pictureCurrent = true;
    in.windowWidth = 943;
    in.gridWidth = 307;
    return in;
}

struct ResizeCase {
    const char* name;
    ResizeInput in;
    ResizeSteps expected;
};

// Copies the baseline and applies one edit; each lambda captures nothing, so it converts to this
// function pointer.
ResizeInput with(void (*change)(ResizeInput&)) {
    ResizeInput in = ready();
    change(in);
    return in;
}

// The first and fourth fields are always true here. The hidden-panel row differs from this only in
// the fourth field, which its name ties to remembering the panel width.
ResizeSteps steps(std::optional<int> narrow, bool resetScrollBars, bool recompute, bool mask) {
    return {true, narrow, resetScrollBars, true, recompute, mask};
}

} // namespace

TEST(WindowGeometry, ResizeSteps) {
    const ResizeCase cases[] = {
        {"an ordinary resize re-fits the picture", ready(),
         steps(std::nullopt, false, true, false)},
        {"not before Setup", with([](ResizeInput& in) { in.handlingEnabled = false; }), {}},
        {"not while full screen switches",
         with([](ResizeInput& in) { in.switchingFullScreen = true; }),
         {}},
        {"not without a current picture",
         with([](ResizeInput& in) {
             in.pictureCurrent = false;
             // The narrow width shows that a missing picture blocks every step, even the panel
             // narrowing that 200 would otherwise cause.
             in.windowWidth = 200;
         }),
         {}},
        {"the red-eye tool only",
         with([](ResizeInput& in) {
             in.source = ResizeSource::RedEye;
             in.windowWidth = 200;
         }),
         {true, std::nullopt, false, false, false, false}},
        {"narrower than grid + 30 narrows the panel",
         with([](ResizeInput& in) { in.windowWidth = 336; }), steps(306, false, true, false)},
        {"exactly grid + 30 does not", with([](ResizeInput& in) { in.windowWidth = 337; }),
         steps(std::nullopt, false, true, false)},
        {"a splitter move never narrows", with([](ResizeInput& in) {
             // Window width 300 is below 337 and would narrow the panel for any other source. The
             // narrowed width is the window width less 30, for example 336 gives 306.
             in.source = ResizeSource::Splitter;
             in.windowWidth = 300;
         }),
         steps(std::nullopt, false, true, false)},
        {"a maximised window is not narrowed; the state change resets the scroll bars",
         with([](ResizeInput& in) {
             in.state = WindowShowState::Maximised;
             in.windowWidth = 300;
         }),
         steps(std::nullopt, true, true, false)},
        {"minimised back to normal resets the scroll bars",
         with([](ResizeInput& in) { in.lastState = WindowShowState::Minimised; }),
         steps(std::nullopt, true, true, false)},
        {"a crop tool asks for the mask", with([](ResizeInput& in) { in.cropToolActive = true; }),
         steps(std::nullopt, false, true, true)},
        {"a running crop computation keeps the picture", with([](ResizeInput& in) {
             in.cropToolActive = true;
             in.cropComputing = true;
         }),
         steps(std::nullopt, false, false, false)},
        {"a hidden panel's width is not remembered (full screen)",
         with([](ResizeInput& in) { in.panelShown = false; }),
         {true, std::nullopt, false, false, true, false}},
    };
    for (const ResizeCase& c : cases)
        EXPECT_EQ(formResizeSteps(c.in), c.expected) << c.name;
}

TEST(WindowGeometry, FontScaling) {
    // Only equal values apply among the cases shown.
    EXPECT_FALSE(fontScalingApplies(96, 120));
    EXPECT_FALSE(fontScalingApplies(120, 96));
    EXPECT_TRUE(fontScalingApplies(120, 120));
    struct {
        // Heights are negative, and -12 is the design height. The child is scaled by the whole
        // number of times the window font exceeds it: -35 / -12 is about 2.9, which is cut to 2,
        // so -11 becomes -22.
        int child, window, expected;
    } cases[] = {
        {-12, -12, -12}, // the design font: unchanged
        {-11, -24, -22}, // a doubled window font doubles the children
        {-11, -35, -22}, // whole steps only
        {-13, -11, -13}, // a smaller window font leaves them alone
        {-13, 0, -13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledFontHeight(c.child, c.window), c.expected) << c.child << " " << c.window;
}
