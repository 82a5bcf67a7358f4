/*
 * Small helpers for building and showing widgets, plus application-wide tooltip timing.
 * HintTiming::install sets a proxy style that fixes the wake-up delay. It also puts one event
 * filter on the application that shows every widget tooltip itself, with its own hide pause.
 * install works once; repeat calls, and calls made before a QApplication exists, do nothing.
 */
#include "controls/ui/Controls.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace palvo {

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so focus on the button does not make Enter press it in a dialog.
    button->setAutoDefault(false);
    return button;
}

void PaintWhite(QWidget* widget) {
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
}

void CentreOnScreen(QWidget* window) {
    // Centres on the whole primary screen; with no screen the window stays where it is.
    if (QScreen* screen = QApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
}

void SafeFocus(QWidget* control) {
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus();
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

namespace {
class HintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintTiming::kHintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void HintTiming::install() {
    static HintTiming* filter = nullptr;
    // The static pointer makes the install run at most once per process.
    if (filter || !qApp)
        return;
    // The application takes ownership of the style, which keeps other hints from the default
    // style.
    QApplication::setStyle(new HintStyle);
    filter = new HintTiming;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

bool HintTiming::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty())
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), kHintHidePauseMs);
    // Returning true stops Qt's own tooltip handling, so this hide pause is the one that applies;
    // widgets with no tooltip fall through.
    return true;
}

} // namespace palvo
