#pragma once

#include <QObject>

class QPushButton;
class QString;
class QWidget;

namespace palvo {

// A white window background.
void PaintWhite(QWidget* widget);
// Centres the window on the primary screen.
void CentreOnScreen(QWidget* window);

// A dialog's push button named for tests and scripts; Enter in another
// control does not press it.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text);
// Gives the control the keyboard focus when it is enabled and showing.
void SafeFocus(QWidget* control);

// The hourglass for the life of a scope: a command's long step (a lossless
// turn, a look for camera storage, the close). Only windows set it; the
// window-free routines they call never touch the cursor.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hints (tool tips) appear after 750 ms and stay for 7.5 s.
class HintTiming : public QObject {
    Q_OBJECT
public:
    static constexpr int kHintPauseMs = 750;
    static constexpr int kHintHidePauseMs = 7500;

    // Installs the timing for the whole application (once).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace palvo
