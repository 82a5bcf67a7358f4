// The press and release rules of the thumbnail grids, without a window.
#include "library/GridSelection.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// One press and its release on an item index, with the same modifier keys held for both.
struct Click {
    int item;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A named sequence of clicks, with the selected indices and current index expected after it.
struct Case {
    const char* name;
    bool multiple;
    std::vector<Click> clicks;
    QList<int> selected;
    int current;
    // The state between the last press and its release.
    bool beforeLastRelease = false;
};

} // namespace

TEST(GridSelection, ClicksShiftAndCtrl) {
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {"single: the last click only", false, {{1}, {4}}, {4}, 4},
        {"single: Ctrl and Shift change nothing", false, {{1}, {4, ctrl}}, {4}, 4},
        {"multiple: plain click replaces", true, {{1}, {4}}, {4}, 4},
        {"multiple: Ctrl adds", true, {{1}, {4, ctrl}}, {1, 4}, 4},
        {"multiple: Ctrl on a selected item takes it off",
         true,
         {{1}, {4, ctrl}, {1, ctrl}},
         {4},
         1},
        {"multiple: Shift ranges from the anchor, either way",
         true,
         {{5}, {2, shift}},
         {2, 3, 4, 5},
         2},
        {"multiple: a second Shift range replaces the first",
         true,
         {{5}, {2, shift}, {7, shift}},
         {5, 6, 7},
         7},
        {"multiple: a plain click on a selected item keeps it alone",
         true,
         {{1}, {4, ctrl}, {4}},
         {4},
         4},
        {"multiple: a press on a selected item keeps the selection until its release",
         true,
         {{1}, {4, ctrl}, {1}},
         {1, 4},
         1,
         true},
        {"a press outside the items changes nothing", true, {{1}, {12}}, {1}, 1},
    };
    for (const Case& c : cases) {
        SetSelectionFlags flags;
        // The selection writes its checks into flags, and the cases read them back through
        // indices().
        GridSelection selection(flags);
        selection.MultipleSelect = c.multiple;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const Click& click = c.clicks[i];
            // The third argument is the item count, so item 12 of 10 lies outside the items and
            // its press returns false.
            const bool pressed = selection.press(true, click.item, 10, click.modifiers);
            // Stopping before the last release shows the state a press leaves while the button is
            // still down.
            if (c.beforeLastRelease && i + 1 == c.clicks.size())
                break;
            // When the press refuses, the matching release must refuse too; otherwise its result
            // is not checked.
            if (pressed)
                (void)selection.release(true, 10, click.modifiers);
            else
                EXPECT_FALSE(selection.release(true, 10, click.modifiers)) << c.name;
        }
        EXPECT_EQ(flags.indices(), c.selected) << c.name;
        EXPECT_EQ(selection.CurrentIndex, c.current) << c.name;
    }
}

TEST(GridSelection, KeysAndReloads) {
    SetSelectionFlags flags;
    GridSelection selection(flags);
    selection.MultipleSelect = true;
    ASSERT_TRUE(selection.press(true, 2, 10, {}));
    ASSERT_TRUE(selection.release(true, 10, {}));
    // A key moves the current item and presses it; its release with Ctrl
    // adds it.
    selection.makeCurrent(3);
    EXPECT_EQ(selection.PreviousIndex, 2);
    // A press with false and -1 acts on the current item, 3. The Ctrl release then adds it beside
    // the already selected 2.
    ASSERT_TRUE(selection.press(false, -1, 10, {}));
    ASSERT_TRUE(selection.release(false, 10, Qt::ControlModifier));
    EXPECT_EQ(flags.indices(), (QList<int>{2, 3}));
    // After a reload nothing is current or selected and releases are ignored
    // until a press.
    selection.reset();
    EXPECT_EQ(selection.CurrentIndex, -1);
    EXPECT_TRUE(flags.indices().isEmpty());
    // With a count of 0 there is no item to press, so the press refuses.
    EXPECT_FALSE(selection.press(false, -1, 0, {})); // empty list
    EXPECT_FALSE(selection.release(false, 0, {}));
}
