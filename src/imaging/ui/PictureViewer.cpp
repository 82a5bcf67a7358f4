/*
 * Shows one picture at a time from the grid or from a file named from outside, and keeps the
 * frame, zoom and background of the picture view in step with it. ShowImage checks the state gate
 * and resets the host's edit state, then startLoad hands the decode to a two-thread pool.
 * loadFinished, queued back to the GUI thread, opens the document and puts its picture into the
 * view, and endOfLoad undoes the cursor, gauge and loading state that startLoad set. The shared
 * counter generation_ rises with each new load, abort, clear or destruction, and any worker task
 * or queued result whose captured generation no longer matches is dropped. The zoom methods keep
 * state.ZoomPercent and the view's own zoom in step, and UpdatePalvoView refreshes the background
 * colour and the blurred backdrop, which a worker also makes.
 */
#include "imaging/ui/PictureViewer.h"

#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "imaging/FrameFill.h"
#include "imaging/PictureDocument.h"
#include "imaging/ViewerGeometry.h"
#include "imaging/ui/PictureView.h"
#include "library/FolderNavigation.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace palvo {

namespace {

// The frame panel's face and the holder's colours.
const QColor kFrameFace(0xCC, 0xCC, 0xCC);
const QColor kHolderNormal(0xDE, 0xDE, 0xDE);

// A load that takes longer than this shows the gauge.
constexpr int kGaugeDelayMs = 250;

// The largest decoration picture LoadTImage reads.
constexpr qint64 kLoadTImageMaxPixels = 16'000'000;

// Sets the palette's Window colour and turns on automatic background fill, because without it Qt
// does not paint the widget's own background and the parent's colour shows through.
void setBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Reads the first two bytes and matches the JPEG start-of-image marker. A file that cannot be
// opened or is shorter than two bytes counts as not JPEG.
bool startsAsJpeg(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    return head.size() == 2 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8;
}

} // namespace

// The widgets nest as holder, then the raised panel qpnlJustImage, then pnlJustImage, then the
// PictureView. The panel's geometry is set by pnlImageHolderResize, while the two inner widgets
// are placed by their layouts.
PictureViewer::PictureViewer(ViewerHost& host, const Settings& settings,
                             const ServiceConfig& config, PictureDocument& document,
                             QWidget* holder, QObject* parent)
    : QObject(parent), host_(host), settings_(settings), config_(config), pnlImageHolder(holder),
      document_(document) {
    // The same two threads serve both picture decodes and backdrop frames, so a backdrop can be
    // made while a decode runs.
    pool_.setMaxThreadCount(2);
    setBackground(*holder, kHolderNormal);
    qpnlJustImage = new QFrame(holder);
    qpnlJustImage->setObjectName(QStringLiteral("qpnlJustImage"));
    qpnlJustImage->setFrameShape(QFrame::Panel);
    qpnlJustImage->setFrameShadow(QFrame::Raised);
    setBackground(*qpnlJustImage, kFrameFace);
    // The decoration, with the panel's own edge and the designed inner
    // border, adds up to the frame's extra size: a full-sized receiver frame
    // shows the receiver's picture at its own size.
    auto* frameLayout = new QVBoxLayout(qpnlJustImage);
    const int edge = qpnlJustImage->frameWidth() + kInnerBorderDesigned;
    const int across = kFrameExtraWidth - 2 * edge;
    const int down = kFrameExtraHeight - 2 * edge;
    // Any odd pixel goes to the left and bottom margins. For example, across = 5 gives left 3 and
    // right 2, and down = 5 gives top 2 and bottom 3.
    frameLayout->setContentsMargins(across - across / 2, down / 2, across / 2, down - down / 2);
    pnlJustImage = new QFrame(qpnlJustImage);
    pnlJustImage->setObjectName(QStringLiteral("pnlJustImage"));
    setBackground(*pnlJustImage, kHolderNormal);
    frameLayout->addWidget(pnlJustImage);
    auto* innerLayout = new QVBoxLayout(pnlJustImage);
    Qimage = new PictureView(pnlJustImage);
    Qimage->setObjectName(QStringLiteral("Qimage"));
    Qimage->setDisplayQuality(settings_.DisplayQuality);
    innerLayout->addWidget(Qimage);
    // This must come after innerLayout exists, because setInnerBorder sets its margins through
    // pnlJustImage->layout().
    setInnerBorder(kInnerBorderDesigned);

    gaugeTimer_ = new QTimer(this);
    gaugeTimer_->setSingleShot(true);
    gaugeTimer_->setInterval(kGaugeDelayMs);
    // The timer is single-shot and endOfLoad stops it. Loading is checked again so the gauge only
    // shows for a load that is still under way.
    connect(gaugeTimer_, &QTimer::timeout, this, [this] {
        if (state.Loading)
            host_.showLoadGauge(true);
    });
    // During a load the picture is re-fitted by loadFinished once the new picture is in the view,
    // so only the background is refreshed here.
    connect(Qimage, &PictureView::viewResized, this, [this] {
        if (!state.Loading)
            updateimagesize(false);
        UpdatePalvoView();
    });
    connect(Qimage, &PictureView::zoomChanged, this, [this] { UpdatePalvoView(); });
    connect(Qimage, &PictureView::wheelZoomStep, this, [this](bool in) { zoom(in); });
    // The holder's resize events reach eventFilter, which lays the frame panel out again.
    holder->installEventFilter(this);
    receiverView_ = settings_.Shrink;
    pnlImageHolderResize();
}

PictureViewer::~PictureViewer() {
    // No worker may report to a viewer that is gone.
    ++generation_;
    pool_.clear();
    pool_.waitForDone();
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

void PictureViewer::setInnerBorder(int border) {
    pnlJustImage->layout()->setContentsMargins(border, border, border, border);
}

// Only resizes of the holder are handled; the base result is returned so every event still reaches
// its target.
bool PictureViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlImageHolder && event->type() == QEvent::Resize)
        pnlImageHolderResize();
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------------ showing

QString PictureViewer::wantedFile() const {
    // An explicitly given file wins. In full screen the grid index saved on entering is used
    // instead of the grid's current row.
    if (state.FileGivenExplicitly)
        return state.CurrentFile;
    const int index = fullScreen_ ? state.GridIndexBeforeFullScreen : host_.gridCurrentIndex();
    return host_.gridFileName(index);
}

void PictureViewer::ShowImage() {
    // An edit in progress blocks showing before anything is touched, including the selection
    // status.
    if (state.EditBusy)
        return;
    host_.doselectstatus();
    try {
        switch (state.showGate(host_.gridItemCount())) {
        case ViewerState::ShowGate::EditBusy:
        case ViewerState::ShowGate::NotReady:
            return;
        case ViewerState::ShowGate::NoPictures:
            qMessageDlg(QStringLiteral("There are no pictures to display."), MsgType::Information,
                        mbOK);
            return;
        // A load is already running. It is aborted only when a different file is now wanted; for
        // the same file it keeps going.
        case ViewerState::ShowGate::Queued:
            if (wantedFile() != loadingFile_)
                setAbortRequested();
            return;
        case ViewerState::ShowGate::Go:
            break;
        }
        // The user is asked to save changes before the change state is reset, so unsaved edits to
        // the old picture are offered first.
        host_.ClearEditactions();
        if (host_.Changed())
            host_.PromptSaveChanges(false, false);
        host_.storeDescription();
        host_.resetChangeState();

        Qimage->setToolTip(QString());
        host_.clearFileNameLabel();
        state.beginLoad();
        host_.setloading(true);
        // Each show starts again from the Shrink setting, which drops the previous picture's
        // full-size mode.
        SetCurrentShrinkToFit(settings_.Shrink);
        host_.deleteLeftoverTempFiles();
        if (!state.FileGivenExplicitly)
            state.CurrentFile = wantedFile();
        DebugLog::write(QStringLiteral("ShowImage"),
                        QStringLiteral("Current file=") + state.CurrentFile);
        if (state.CurrentFile.isEmpty()) {
            QApplication::beep();
            endOfLoad();
            return;
        }
        // The explicit flag is used only once, so the next show follows the grid again.
        state.FileGivenExplicitly = false;
        if (!QFileInfo(state.CurrentFile).isFile()) {
            DebugLog::write(QStringLiteral("ShowImage"),
                            QStringLiteral("File Not Found: ") + state.CurrentFile);
            // The generation is read before the modal box, because a show started inside its event
            // loop raises it. A mismatch afterwards means the newer load owns the state.
            const quint64 generation = generation_.load();
            qMessageDlg(
                LoadStrFromRes(QStringLiteral("Unable to locate file %s."), state.CurrentFile),
                MsgType::Warning, mbOK);
            // The message box runs the event loop: a show the user asked for
            // meanwhile has taken over, and its picture stays.
            if (generation != generation_.load())
                return;
            QApplication::beep();
            state.CurrentFile.clear();
            endOfLoad();
            return;
        }
        startLoad(state.CurrentFile);
    } catch (const std::exception& e) {
        DebugLog::write(QStringLiteral("ShowImage"),
                        QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
        // The same guard as for a missing file: only a load that was not overtaken during the box
        // ends itself.
        const quint64 generation = generation_.load();
        qMessageDlg(QStringLiteral("Unexplained loading error"), MsgType::Warning, mbOK);
        if (generation != generation_.load())
            return;
        QApplication::beep();
        state.CurrentFile.clear();
        endOfLoad();
    }
}

void PictureViewer::startLoad(const QString& fileName) {
    // The busy cursor is pushed only once even if loads follow one another, because endOfLoad pops
    // it once.
    if (!waitCursor_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        waitCursor_ = true;
    }
    state.LoadFailed = false;
    host_.docurrfileinfo();
    loadingFile_ = fileName;
    // This number identifies the load. Every later check compares it with generation_.
    const quint64 generation = ++generation_;
    gaugeTimer_->start();
    // Made here so that its process-wide set-up runs on this thread; only
    // the worker touches it afterwards.
    auto functions = std::make_shared<TIEFunctions>();
    // The task checks the generation before and after the decode, so a load overtaken while it
    // waited or ran never reaches loadFinished.
    pool_.start([this, generation, fileName, functions] {
        // A load overtaken before it began is not started at all.
        if (generation_.load() != generation)
            return;
        TImageIO io;
        QString error;
        const bool ok = functions->LoadIntoIO(io, fileName, false, error, 0);
        if (generation_.load() != generation)
            return;
        // The destructor waits for this task, so the viewer is still there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, ok, io = std::move(io), error] {
                loadFinished(generation, ok, io, error);
            },
            Qt::QueuedConnection);
    });
}

void PictureViewer::loadFinished(quint64 generation, bool ok, const TImageIO& io,
                                 const QString& error) {
    // A result is dropped if a newer load or an abort raised the generation, or if no load is
    // marked as under way.
    if (generation != generation_.load() || !state.Loading)
        return; // aborted: a newer request is waiting
    // An abort asked for after the decode ended is taken here, as the last
    // progress report would have taken it.
    if (state.AbortRequested) {
        // QimageProgress takes the pending abort, closes the document, clears the view and ends
        // the load.
        QimageProgress();
        return;
    }
    // The file this load read; CurrentFile may name a newer one by now.
    const QString fileName = loadingFile_;
    try {
        if (ok) {
            document_.open(fileName, io);
            state.ImageInfo = io.Params;
            // The picture goes in first, then it is scrolled to its top-left corner, then it is
            // fitted, so the fit measures the new picture.
            Qimage->setImage(document_.picture());
            Qimage->setScrollOffset({0, 0});
            updateimagesize(false);
        } else {
            DebugLog::write(QStringLiteral("loadimagefile"),
                            QStringLiteral("Error: ") +
                                (error.isEmpty() ? QStringLiteral("Er") : error));
            host_.clearFileNameLabel();
            document_.close();
            Qimage->clear();
            state.LoadFailed = true;
            qMessageDlg(LoadStrFromRes(QStringLiteral("An error was encountered loading the file, "
                                                      "%s.  The image may be corrupt or you may "
                                                      "be running low on memory."),
                                       fileName),
                        MsgType::Warning, mbOK);
            // The message box runs the event loop: a show the user asked
            // for meanwhile has ended this load and may have loaded another
            // picture, which this load must leave alone.
            if (generation != generation_.load())
                return;
        }
        // The description and file information are refreshed after both a success and a failure.
        host_.loadDescription(fileName);
        host_.docurrfileinfo();
        Qimage->setToolTip(QString());
        Qimage->updateCursor();
    } catch (const std::exception& e) {
        DebugLog::write(QStringLiteral("ShowImage"),
                        QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
        qMessageDlg(LoadStrFromRes(QStringLiteral("Error encountered loading file, %s"), fileName),
                    MsgType::Warning, mbOK);
    }
    // endOfLoad runs only if no newer show took over during the error box; otherwise that load's
    // own end will run.
    if (generation == generation_.load())
        endOfLoad();
}

// Does nothing unless state.takeAbort() reports a pending abort, so a late timer after the load
// ended is harmless.
void PictureViewer::QimageProgress() {
    if (!state.takeAbort())
        return;
    // The decode still running on its thread is dropped when it ends.
    ++generation_;
    document_.close();
    Qimage->clear();
    endOfLoad();
}

// Undoes what startLoad set up. loadEnded is emitted last, so listeners see the view background
// and loading state already reset.
void PictureViewer::endOfLoad() {
    gaugeTimer_->stop();
    host_.showLoadGauge(false);
    state.endLoad();
    loadingFile_.clear();
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    host_.setloading(false);
    UpdatePalvoView();
    Q_EMIT loadEnded();
}

// This is ignored when no load is under way. The single-shot timer with zero delay defers the
// abort to the event loop.
void PictureViewer::setAbortRequested() {
    if (!state.Loading)
        return;
    state.AbortRequested = true;
    // Taken at the next turn of the event loop, as a progress report would.
    QTimer::singleShot(0, this, [this] { QimageProgress(); });
}

// When idle, only the reshow flag is set, for idleReshow to pick up. During a load the flag is set
// as well, and the load is aborted only if it reads a file other than the one now wanted.
void PictureViewer::setReshowRequested() {
    if (!state.Loading) {
        state.ReshowRequested = true;
        return;
    }
    state.ReshowRequested = true;
    if (wantedFile() != loadingFile_)
        setAbortRequested();
}

// Returns true only when a pending reshow was taken and a show was started.
bool PictureViewer::idleReshow() {
    if (!state.takeReshowRequest())
        return false;
    host_.DoShowImage();
    return true;
}

// Waits for every pooled task, backdrop frames as well as decodes. It returns false if the timeout
// ends first.
bool PictureViewer::waitForDecodes(int timeoutMs) {
    return pool_.waitForDone(timeoutMs);
}

void PictureViewer::clearViewer() {
    // With no picture on show, a load still under way is dropped: it must
    // not put its picture into the emptied view when it ends, and there is
    // nothing to show again in its place.
    if (state.Loading) {
        // The pending abort and reshow flags are cleared too, so neither a queued QimageProgress
        // nor idleReshow restarts anything.
        ++generation_;
        state.AbortRequested = false;
        state.ReshowRequested = false;
        state.LoadAborted = true;
        endOfLoad();
    }
    document_.close();
    Qimage->clear();
    Qimage->setToolTip(QString());
    state.ImageInfo = TImageProperties();
    UpdatePalvoView();
}

void PictureViewer::showEdited(bool keepScroll) {
    // The offset is read before setImage, which scrolls to the top-left corner, so it can be put
    // back afterwards.
    const QPoint scroll = Qimage->scrollOffset();
    Qimage->setImage(document_.picture());
    updateimagesize(false);
    if (keepScroll)
        Qimage->setScrollOffset(scroll);
    UpdatePalvoView();
}

// ------------------------------------------------------------------ modes and zoom

void PictureViewer::SetCurrentShrinkToFit(bool on) {
    // Also updates the mode buttons and re-lays the frame panel, whose size depends on this mode.
    receiverView_ = on;
    host_.setModeButtons(on);
    pnlImageHolderResize();
}

void PictureViewer::btnPalvoOffClick(bool receiverViewDown) {
    SetCurrentShrinkToFit(receiverViewDown);
    // Choosing the receiver view drops the user's zoom, so the automatic fit applies again.
    if (receiverViewDown)
        state.UserZoomed = false;
    updateimagesize(false);
    if (host_.cropUnderWay() || host_.redEyeActive())
        host_.selectionOverlayChanged();
    host_.repositionCaption();
}

void PictureViewer::showZoomLabel() {
    if (!host_.cropUnderWay())
        host_.setZoomLabel(QString::number(int(Qimage->zoom())) + QLatin1Char('%'));
}

void PictureViewer::updateimagesize(bool keepZoom) {
    // Nothing is fitted while the window closes or after a failed load.
    if (host_.windowClosing() || state.LoadFailed)
        return;
    // The view shrinks on its own only in receiver view when the user has not zoomed.
    Qimage->setAutoShrink(!state.UserZoomed && receiverView_);
    const QSize viewSize = Qimage->viewSize();
    // The fitted zoom is taken from shownPictureZoom, unless keepZoom is set, the user chose a
    // zoom, or the view has no size yet.
    if (!state.UserZoomed && !keepZoom && !viewSize.isEmpty())
        Qimage->setZoom(shownPictureZoom(Qimage->image().size(), viewSize, receiverView_));
    // An empty view records 100.
    if (!state.UserZoomed)
        state.ZoomPercent = Qimage->isEmpty() ? 100 : int(Qimage->zoom());
    showZoomLabel();
    // A user zoom is applied again without the stop at the fit zoom, because isStep is false.
    if (state.UserZoomed && !keepZoom)
        applyZoom(state.ZoomPercent, false);
}

void PictureViewer::zoom(bool zoomIn) {
    if (state.LoadFailed)
        return;
    // The user's zoom holds from here on, also through the re-fit that the
    // larger frame of the full-size view causes.
    state.UserZoomed = true;
    SetCurrentShrinkToFit(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // zoomStep works from the recorded percent, not the view's current zoom. A refused step
    // changes nothing, and a step flagged to beep is still applied.
    const ZoomStep step = zoomStep(state.ZoomPercent, zoomIn);
    if (!step.refused) {
        if (step.beep)
            QApplication::beep();
        applyZoom(step.value, true);
    }
    QApplication::restoreOverrideCursor();
}

void PictureViewer::applyZoom(int value, bool isStep) {
    const int current = int(Qimage->zoom());
    if (isStep)
        value =
            stopAtFit(current, value, fitZoomPercent(Qimage->image().size(), Qimage->viewSize()));
    // The requested value is stored; displayedZoom may give the view a different figure.
    state.ZoomPercent = value;
    const int shown = displayedZoom(value);
    if (shown != current) {
        // Automatic shrink is turned off first so a later resize does not fit over the chosen
        // zoom. setZoom is skipped when the figure is unchanged.
        Qimage->setAutoShrink(false);
        Qimage->setZoom(shown);
    }
    if (host_.cropUnderWay() || host_.redEyeActive())
        host_.selectionOverlayChanged();
    Qimage->updateCursor();
    host_.repositionCaption();
    showZoomLabel();
    if (host_.debugMode()) {
        const QRect g = Qimage->geometry();
        host_.setWindowCaption(QStringLiteral("Zoom: %1%   L=%2, T=%3, W=%4, H=%5")
                                   .arg(int(Qimage->zoom()))
                                   .arg(g.left())
                                   .arg(g.top())
                                   .arg(g.width())
                                   .arg(g.height()));
    }
}

void PictureViewer::UpdatePalvoView() {
    // The colour depends on the drawn and view sizes, the mode and full screen. The backdrop is
    // null unless a blurred frame is ready for this picture.
    const Colour colour = viewBackground(Qimage->drawnSize(), Qimage->viewSize(), receiverView_,
                                         fullScreen_, settings_.PalvoBackgroundColor);
    Qimage->setBackgroundColour(ColourToQColor(colour));
    Qimage->setBackdrop(receiverBackdrop());
}

QImage PictureViewer::receiverBackdrop() {
    const QImage& picture = Qimage->image();
    const QSize frame(config_.MaxWidth, config_.MaxHeight);
    // A backdrop exists only in receiver view outside full screen with the blurred fill, for a
    // picture and a frame that are not empty.
    if (!receiverView_ || fullScreen_ || settings_.FrameFill != MarginFill::BlurredPicture ||
        picture.isNull() || frame.isEmpty()) {
        return {};
    }
    // The key pairs the picture's cache key with the frame size, so a new picture or frame size
    // needs a new backdrop.
    const BackdropKey key{picture.cacheKey(), frame};
    if (key == backdropMade_)
        return backdrop_;
    // A frame already being made for the same key is not started again. Until it arrives a null
    // backdrop is returned.
    if (key != backdropWanted_) {
        backdropWanted_ = key;
        // The frame of the picture as the upload will make it (the view
        // draws the picture itself over its middle); a large picture takes
        // a while, so a worker makes it.
        pool_.start([this, picture, key] {
            QImage made = receiverFrame(picture, key.frame.width(), key.frame.height(), Qt::black,
                                        MarginFill::BlurredPicture);
            QMetaObject::invokeMethod(
                this,
                [this, key, made = std::move(made)] {
                    // Only the latest wanted key is kept. A result for an older key is thrown
                    // away.
                    if (key != backdropWanted_)
                        return; // another picture or frame is wanted by now
                    backdrop_ = made;
                    backdropMade_ = key;
                    // This call now finds the key in backdropMade_ and hands the view the stored
                    // backdrop.
                    UpdatePalvoView();
                },
                Qt::QueuedConnection);
        });
    }
    return {};
}

void PictureViewer::pnlImageHolderResize() {
    if (!pnlImageHolder)
        return;
    // The frame panel is placed in the holder minus kHolderBorder on each side, in coordinates
    // inside that area, and then moved by its top-left corner.
    const QRect inner = pnlImageHolder->rect().adjusted(kHolderBorder, kHolderBorder,
                                                        -kHolderBorder, -kHolderBorder);
    const QRect frame =
        framePanelRect(inner.size(), config_.MaxWidth, config_.MaxHeight, !receiverView_);
    qpnlJustImage->setGeometry(frame.translated(inner.topLeft()));
    host_.repositionCaption();
    UpdatePalvoView();
}

void PictureViewer::settingsChanged() {
    Qimage->setDisplayQuality(settings_.DisplayQuality);
    UpdatePalvoView();
}

// ------------------------------------------------------------------ full screen

void PictureViewer::dofullscreen(bool on) {
    // Full screen is refused when the grid is empty, and the button is set back to off.
    if (on && host_.gridItemCount() <= 0) {
        host_.setFullScreenButton(false);
        return;
    }
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    host_.setFullScreenButton(on);
    if (on) {
        // The grid row is saved so wantedFile keeps using it while the grid is hidden.
        state.GridIndexBeforeFullScreen = host_.gridCurrentIndex();
        host_.setWindowFullScreen(true);
        setBackground(*pnlImageHolder, Qt::black);
        setBackground(*pnlJustImage, Qt::black);
        setInnerBorder(kInnerBorderFullScreen);
        if (state.CurrentFile.isEmpty())
            host_.DoShowImage();
    } else {
        host_.setWindowFullScreen(false);
        setInnerBorder(kInnerBorderAfterFullScreen);
        setBackground(*pnlImageHolder, kHolderNormal);
        setBackground(*pnlJustImage, kHolderNormal);
        host_.refreshGrid();
        // The saved row is selected again only if the grid still has that row.
        if (state.GridIndexBeforeFullScreen >= 0 &&
            state.GridIndexBeforeFullScreen < host_.gridItemCount())
            host_.selectGridIndex(state.GridIndexBeforeFullScreen);
    }
    host_.doselectstatus();
    host_.setFullScreenChrome(on);
    // Only a visible grid can take the focus.
    if (!on)
        host_.focusGrid();
    pnlImageHolderResize();
}

void PictureViewer::leaveFullScreenWhenEmpty() {
    // Acts only in full screen with an empty grid: it tells the user and switches back.
    if (!fullScreen_ || host_.gridItemCount() > 0)
        return;
    qMessageDlg(QStringLiteral("There are no images remaining in this folder!  Switching to "
                               "Normal mode."),
                MsgType::Information, mbOK);
    dofullscreen(false);
}

// ------------------------------------------------------------------ files from outside

void PictureViewer::directshow(const QString& fileName) {
    DebugLog::write(QStringLiteral("directshow"), QStringLiteral("Start, file=") + fileName);
    // Files given during a modal step are ignored.
    if (host_.inModalStep())
        return;
    try {
        const QFileInfo info(fileName);
        const QString folder = IncludeTrailingSeparator(info.absolutePath());
        // The current folder always changes to the file's folder. Only a file with a picture
        // extension is then shown.
        const QString now = host_.Updatecurrentdirectory(folder);
        DebugLog::write(QStringLiteral("directshow"),
                        QStringLiteral("Calling updatecurrentdirectory=") + folder);
        DebugLog::write(QStringLiteral("directshow"), QStringLiteral("directory is now: ") + now);
        if (ExtensionInFilter(fileName, QString::fromLatin1(PictureExtensions))) {
            const QString path = info.absoluteFilePath();
            state.CurrentFile = path;
            // The explicit flag makes wantedFile return this path even if the grid has no row for
            // it.
            state.FileGivenExplicitly = true;
            const int index = host_.gridIndexOf(path);
            DebugLog::write(QStringLiteral("directshow"),
                            QStringLiteral("Index of Image =") + QString::number(index));
            if (index >= 0) {
                host_.selectGridIndex(index);
                if (fullScreen_)
                    state.GridIndexBeforeFullScreen = index;
            }
            host_.DoShowImage();
        }
    } catch (...) {
        qMessageDlg(
            QStringLiteral("Error processing file, it may be corrupted or no longer be available."),
            MsgType::Warning, mbOK);
    }
    DebugLog::write(QStringLiteral("directshow"), QStringLiteral("end"));
}

QImage PictureViewer::ReadProgramPicture(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return {};
    QImage picture;
    // Files starting with the JPEG marker go through LoadJPEGBitmap. Any failure gives a null
    // picture.
    if (startsAsJpeg(fileName)) {
        TIEFunctions functions;
        int scale = 1;
        if (!functions.LoadJPEGBitmap(picture, fileName, -1, -1, scale, false))
            return {};
        return picture;
    }
    // The program's own pictures carry their own extension: the content
    // decides the format, and a picture far larger than a window is refused.
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The header gives the size without decoding. The product is taken in 64 bits, so 5000 × 4000
    // = 20,000,000 is refused, while 4000 × 4000 = 16,000,000 is allowed because it is not
    // greater.
    if (!size.isValid() || qint64(size.width()) * size.height() > kLoadTImageMaxPixels)
        return {};
    return reader.read();
}

// The label is fixed to the picture's own size. False is returned and the label left unchanged
// when nothing could be read.
bool PictureViewer::LoadTImage(QLabel& imageControl, const QString& fileName) {
    const QImage picture = ReadProgramPicture(fileName);
    if (picture.isNull())
        return false;
    imageControl.setPixmap(QPixmap::fromImage(picture));
    imageControl.setFixedSize(picture.size());
    return true;
}

} // namespace palvo
