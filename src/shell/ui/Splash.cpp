/*
 * Reads the program picture once per widget and paints it by hand. TSplash is a borderless,
 * always-on-top window sized to that picture and centred, with "Starting..." drawn near its bottom
 * edge. TAboutBox is a fixed-size dialog at the picture's full size, with a version label and a
 * Finish button placed at absolute positions. When the picture can't be read, the splash becomes a
 * 1×1 window that paints nothing, and the About box becomes a 480×340 dialog filled with a solid
 * colour.
 */
#include "shell/ui/Splash.h"

#include "controls/ui/Controls.h"
#include "imaging/ui/PictureViewer.h"
#include "shell/ui/FontScaling.h"

#include "foundation/Version.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace palvo {

TSplash::TSplash(const QString& picturePath)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(PictureViewer::ReadProgramPicture(picturePath)) {
    setObjectName(QStringLiteral("Splash"));
    // The splash has no parent, so closing it also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!picture_.isNull())
        setFixedSize(picture_.width(), qMax(1, picture_.height() - 40));
    else
        setFixedSize(1, 1);
    CentreOnScreen(this);
}

void TSplash::showAndPaint() {
    show();
    raise();
    repaint();
    // Lets the splash paint before the application's event loop runs. Clicks and key presses are
    // held back, so none reach the windows early.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull())
        return;
    p.drawImage(0, 0, picture_);
    // The line of this moment, over the picture it shares with the About box.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 170));
    // The text band starts 50 pixels above the window's bottom and is 30 pixels tall. In a
    // 260-pixel-high splash it spans y 210 to 240.
    p.drawText(QRect(0, height() - 50, width(), 30), Qt::AlignCenter,
               QStringLiteral("Starting..."));
}

TAboutBox::TAboutBox(const QString& programName, const QString& picturePath, QWidget* parent)
    : QDialog(parent), picture_(PictureViewer::ReadProgramPicture(picturePath)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ") + programName);
    const QSize size = picture_.isNull() ? QSize(480, 340) : picture_.size();
    setFixedSize(size);

    btnFinish = new QPushButton(QStringLiteral("Finish"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->resize(75, 25);
    // Puts the button 6 pixels in from the bottom-right corner. For the 480×340 fallback size it
    // lands at (399, 309).
    btnFinish->move(size.width() - 6 - btnFinish->width(), size.height() - 6 - btnFinish->height());
    btnFinish->setDefault(true);
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);

    lblVersion = new QLabel(QStringLiteral("Build ") + ProductVersionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont small = lblVersion->font();
    small.setPixelSize(10);
    lblVersion->setFont(small);
    QPalette pal = lblVersion->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lblVersion->setPalette(pal);
    lblVersion->adjustSize();
    // Placed after adjustSize, so the label's real height is used to keep its bottom 6 pixels
    // above the dialog's edge.
    lblVersion->move(8, size.height() - 6 - lblVersion->height());
    ScaleFontsForScreen(*this);
}

void TAboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
    else
        p.fillRect(rect(), QColor(0x14, 0x2F, 0x55));
}

} // namespace palvo
