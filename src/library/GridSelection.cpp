/*
 * Keeps selection flags and the press/release rules of the thumbnail grids. A press records the
 * current, previous and anchor items, decides whether the old selection survives, and selects the
 * target. The matching release then applies a Ctrl toggle, a Shift range, or a collapse to the
 * current item. press() hands release() three private values: pressInvalid_, wasSelected_ and
 * extending_. reset() sets NoPressSinceReload, and until the next press a release returns true
 * without touching the flags.
 */
#include "library/GridSelection.h"

#include <algorithm>

namespace palvo {

void SetSelectionFlags::setSelected(int index, bool on) {
    if (on)
        set_.insert(index);
    else
        set_.remove(index);
}

QList<int> SetSelectionFlags::indices() const {
    // QSet iterates in no fixed order, so the copy is sorted to give ascending indices.
    QList<int> out(set_.begin(), set_.end());
    std::sort(out.begin(), out.end());
    return out;
}

bool GridSelection::press(bool real, int target, int itemCount, Qt::KeyboardModifiers modifiers) {
    NoPressSinceReload = false;
    // A simulated press acts on CurrentIndex; while that is -1 the range check below rejects it.
    if (!real)
        target = CurrentIndex;
    // For example, with itemCount 5 a target of 5 is invalid; pressInvalid_ then makes the
    // matching release return false.
    if (itemCount <= 0 || target < 0 || target >= itemCount) {
        pressInvalid_ = true;
        return false;
    }
    pressInvalid_ = false;
    // PreviousIndex changes only when an item was current, so after reset() it still holds the
    // item from before the reload.
    if (CurrentIndex != -1)
        PreviousIndex = CurrentIndex;
    CurrentIndex = target;
    // Read before any flag changes; with single selection it is always false.
    wasSelected_ = MultipleSelect && flags_->isSelected(target);
    // A Shift press leaves the anchor where it was, so the release can select from the anchor to
    // the new current item.
    if (!(modifiers & Qt::ShiftModifier))
        AnchorIndex = CurrentIndex;
    // A press on a selected item (a right press for a menu too) keeps the
    // selection, and so do Shift, Ctrl and keys with several items allowed.
    const bool keep =
        wasSelected_ ||
        (MultipleSelect && (!real || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))));
    if (!keep)
        flags_->clear();
    flags_->setSelected(target, true);
    return true;
}

bool GridSelection::release(bool real, int itemCount, Qt::KeyboardModifiers modifiers) {
    if (pressInvalid_ || itemCount <= 0 || CurrentIndex < 0)
        return false;
    if (NoPressSinceReload)
        return true;
    if ((modifiers & Qt::ControlModifier) && MultipleSelect) {
        // Ctrl-click toggles: a real release takes back a selection that was
        // there before the press.
        extending_ = true;
        if (!real)
            flags_->setSelected(CurrentIndex, true);
        else if (wasSelected_)
            flags_->setSelected(CurrentIndex, false);
    } else if ((modifiers & Qt::ShiftModifier) && MultipleSelect) {
        // A second Shift release in a row replaces the earlier range instead of adding to it:
        // anchor 2 and current 6 select 2 through 6.
        if (extending_ && !(modifiers & Qt::ControlModifier))
            flags_->clear();
        extending_ = true;
        // With no anchor the range is just the current item.
        const int anchor = AnchorIndex < 0 ? CurrentIndex : AnchorIndex;
        for (int i = std::min(anchor, CurrentIndex); i <= std::max(anchor, CurrentIndex); ++i)
            flags_->setSelected(i, true);
    } else {
        // A press on an item already selected kept the whole selection, so this release narrows it
        // to that item; a press on an unselected item was already narrowed by press().
        if (wasSelected_ || !real) {
            flags_->clear();
            flags_->setSelected(CurrentIndex, true);
        }
        extending_ = false;
    }
    return true;
}

// Touches neither the selection nor the anchor.
void GridSelection::makeCurrent(int index) {
    if (CurrentIndex != -1)
        PreviousIndex = CurrentIndex;
    CurrentIndex = index;
}

// PreviousIndex, AnchorIndex and pressInvalid_ keep their values.
void GridSelection::reset() {
    CurrentIndex = -1;
    extending_ = false;
    wasSelected_ = false;
    NoPressSinceReload = true;
    flags_->clear();
}

} // namespace palvo
