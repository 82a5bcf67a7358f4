#pragma once

#include <QList>
#include <QSet>
#include <Qt>

namespace palvo {

// Where a grid's selection flags live: the grid's own set of item indices, or
// the flags of a list control the grid shows.
class SelectionFlags {
public:
    virtual ~SelectionFlags() = default;
    [[nodiscard]] virtual bool isSelected(int index) const = 0;
    virtual void setSelected(int index, bool on) = 0;
    virtual void clear() = 0;
};

// Flags kept as a set of item indices.
class SetSelectionFlags : public SelectionFlags {
public:
    [[nodiscard]] bool isSelected(int index) const override { return set_.contains(index); }
    void setSelected(int index, bool on) override;
    void clear() override { set_.clear(); }
    [[nodiscard]] int count() const { return int(set_.size()); }
    // The selected indices in ascending order.
    [[nodiscard]] QList<int> indices() const;

private:
    QSet<int> set_;
};

// The press and release rules of both thumbnail grids as a state machine over
// item indices. A real press carries the item under the pointer; a simulated
// one (keys, reloads) acts on the current item. The grid turns pointer
// positions into items, scrolls and repaints; this decides what is current
// and what is selected.
class GridSelection {
public:
    explicit GridSelection(SelectionFlags& flags) : flags_(&flags) {}
    void setFlags(SelectionFlags& flags) { flags_ = &flags; }
    [[nodiscard]] SelectionFlags& flags() const { return *flags_; }

    // Several items may be selected (Shift ranges, Ctrl toggles); otherwise
    // the selection is the current item alone.
    bool MultipleSelect = false;

    int CurrentIndex = -1;
    int PreviousIndex = -1;
    int AnchorIndex = -1;
    // Set by every reload, cleared by a press: releases are ignored while set.
    bool NoPressSinceReload = true;

    // A press on `target` (real) or on the current item (simulated). False
    // when it is invalid (no such item); its release is then ignored too.
    bool press(bool real, int target, int itemCount, Qt::KeyboardModifiers modifiers);
    // The release that ends a press. False when it is ignored.
    bool release(bool real, int itemCount, Qt::KeyboardModifiers modifiers);
    // Makes the item current, keeping the previous one.
    void makeCurrent(int index);
    // A reload: nothing current, nothing selected, no press since.
    void reset();
    // Marks the press as invalid (a check-box press ends the selection's part).
    void setPressInvalid(bool invalid) { pressInvalid_ = invalid; }
    [[nodiscard]] bool pressInvalid() const { return pressInvalid_; }
    // Whether the target was selected when the last press began.
    [[nodiscard]] bool wasSelected() const { return wasSelected_; }

private:
    SelectionFlags* flags_;
    bool pressInvalid_ = false;
    bool extending_ = false;
    bool wasSelected_ = false;
};

} // namespace palvo
