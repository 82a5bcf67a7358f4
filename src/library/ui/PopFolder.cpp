/*
 * Draws and runs the recent-folders pop-up. FolderRows paints one 22-pixel row per folder, tracks
 * the hovered row, hints each row's whole path and reports every release with its row, -1 off the
 * rows. TpopFolder holds a reference to the owner's recent-folder list and gives the rows a copy;
 * a right release on a row may remove it and write the shorter list back, while other releases
 * load a folder and accept. A 180 ms timer checks the pointer and rejects the dialog once
 * popupKeepsOpen says no.
 */
#include "library/ui/PopFolder.h"

#include "foundation/QFileRoutine.h"
#include "library/GridGeometry.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace palvo {

FolderRows::FolderRows(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
}

int FolderRows::rowAt(QPoint position) const {
    if (position.y() < 0 || !rect().contains(position))
        return -1;
    // Integer division: y = 45 gives row 2; a row past the last folder gives -1.
    const int row = position.y() / kRowHeight;
    return row < folders.size() ? row : -1;
}

QColor FolderRows::rowTextColour(int row) const {
    return row == hoverRow ? QColor(255, 209, 24) : palette().color(QPalette::Text);
}

QString FolderRows::hintAt(QPoint position) const {
    const int row = rowAt(position);
    return row < 0 ? QString() : QDir::toNativeSeparators(folders[row]);
}

bool FolderRows::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = hintAt(help->pos());
    // Off the rows the hint is hidden and the event ignored; true is returned either way so the
    // base class shows no tooltip of its own.
    if (hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // Shown for the row's strip only, so moving to the next row shows its own.
        const int row = rowAt(help->pos());
        QToolTip::showText(help->globalPos(), hint, this,
                           QRect(0, row * kRowHeight, width(), kRowHeight));
    }
    return true;
}

void FolderRows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (int row = 0; row < folders.size(); ++row) {
        const int top = row * kRowHeight;
        // As in a menu, the row under the pointer is a dark band its gold
        // name stands out on.
        if (row == hoverRow)
            p.fillRect(QRect(0, top, width(), kRowHeight), QColor(0x1C, 0x4A, 0x7E));
        else if (row == selectedRow)
            p.fillRect(QRect(0, top, width(), kRowHeight), QColor(235, 240, 250));
        // A 16 x 16 folder icon at the left, the name from x = 28; only the last path component is
        // drawn, the whole path being the hint.
        icon.paint(&p, QRect(6, top + 2, 16, 16));
        p.setPen(rowTextColour(row));
        p.drawText(QRect(28, top + 3, width() - 30, kRowHeight - 3), Qt::AlignLeft | Qt::AlignTop,
                   LastPathComponent(folders[row]));
    }
}

void FolderRows::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // Repaints only when the hovered row changes, not on every move.
    if (row != hoverRow) {
        hoverRow = row;
        update();
    }
}

void FolderRows::leaveEvent(QEvent*) {
    if (hoverRow != -1) {
        hoverRow = -1;
        update();
    }
}

void FolderRows::mouseReleaseEvent(QMouseEvent* event) {
    // Emitted for every release, off-row ones included, so the dialog decides what a miss means.
    Q_EMIT rowReleased(rowAt(event->position().toPoint()), event->button(),
                       event->globalPosition().toPoint());
}

TpopFolder::TpopFolder(QStringList& recentFolders, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), recent_(recentFolders) {
    setObjectName(QStringLiteral("popFolder"));
    setFixedSize(228, 234);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    rows_ = new FolderRows(this);
    rows_->setObjectName(QStringLiteral("lbxRecent"));
    rows_->setGeometry(3, 4, width() - 6, height() - 8);
    // A copy; changes reach the owner's list only through removeSelected.
    rows_->folders = recent_;
    connect(rows_, &FolderRows::rowReleased, this, &TpopFolder::rowReleased);
    askRemove = [this](QPoint at) {
        QMenu menu(this);
        QAction* remove = menu.addAction(QStringLiteral("Remove folder from list"));
        return menu.exec(at) == remove;
    };
    timer_.setInterval(180);
    connect(&timer_, &QTimer::timeout, this, [this] { checkPointer(QCursor::pos()); });
    timer_.start();
}

void TpopFolder::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // A menu's frame: a grey hairline with a lighter line inside it.
    QPainter p(this);
    p.setPen(QColor(0xA9, 0xB4, 0xC2));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(0xEE, 0xF2, 0xF7));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void TpopFolder::checkPointer(QPoint globalPointer) {
    // The pop-up's frame in screen coordinates; it counts as entered only when the pointer is
    // inside the 1-pixel inset.
    const QRect frame(mapToGlobal(QPoint(0, 0)), size());
    if (frame.adjusted(1, 1, -1, -1).contains(globalPointer))
        enteredOnce_ = true;
    if (!popupKeepsOpen(frame, globalPointer, enteredOnce_)) {
        // The timer stops first so no further tick reaches a rejected dialog.
        timer_.stop();
        reject();
    }
}

void TpopFolder::removeSelected() {
    if (rows_->selectedRow < 0 || rows_->selectedRow >= rows_->folders.size())
        return;
    rows_->folders.removeAt(rows_->selectedRow);
    // Written back through the reference, then both indexes reset because the rows below have
    // shifted.
    recent_ = rows_->folders;
    rows_->selectedRow = -1;
    rows_->hoverRow = -1;
    rows_->update();
}

void TpopFolder::rowReleased(int row, Qt::MouseButton button, QPoint globalPosition) {
    // A right release off the rows does nothing; on a row it selects it before the menu opens.
    if (button == Qt::RightButton) {
        if (row < 0)
            return;
        rows_->selectedRow = row;
        rows_->update();
        if (askRemove && askRemove(globalPosition))
            removeSelected();
        return;
    }
    // A left release off the rows falls back to the row selected earlier; with none, a beep and
    // nothing else.
    if (row >= 0)
        rows_->selectedRow = row;
    if (rows_->selectedRow < 0) {
        QApplication::beep();
        return;
    }
    const QString folder = rows_->folders.value(rows_->selectedRow);
    // Stopped and hidden before loadDirectory, so no tick closes it and it is off screen while the
    // folder loads; accepted only afterwards.
    timer_.stop();
    hide();
    if (loadDirectory)
        loadDirectory(folder);
    accept();
}

} // namespace palvo
