// The main window's start-up and shutdown: creation, first show, Setup, the
// idle handler's start-up duties, the second-start hand-off, close and
// destruction.
#include "shell/ui/MainUnit.h"

#include "acquire/ui/GetPix.h"
#include "controls/ui/ClickLabel.h"
#include "controls/ui/Controls.h"
#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "foundation/QRoutine.h"
#include "foundation/Version.h"
#include "imaging/IEFunctions.h"
#include "imaging/PictureDocument.h"
#include "imaging/UndoHistory.h"
#include "imaging/ui/PictureView.h"
#include "library/TextRoutines.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/CommandLine.h"
#include "shell/ui/FontScaling.h"
#include "shell/ui/MainMessages.h"
#include "shell/ui/ProgressDisplay.h"
#include "shell/ui/Splash.h"
#include "upload/SentMarks.h"
#include "upload/SentRecord.h"
#include "upload/UploadList.h"
#include "upload/Uploadiface.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>

#include <utility>

namespace palvo {

TfrmMain::TfrmMain(StartOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    QScreen* screen = QApplication::primaryScreen();
    screenSize_ =
        options_.screenSize.value_or(screen ? screen->geometry().size() : QSize(1024, 768));
    // A run started with "/DEBUG" logs from its first line.
    DebugLog::setFirstArgument(options_.arguments.value(0));
    FormCreate();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::setSplash(TSplash* splash) {
    splash_ = splash;
}

QString TfrmMain::GetCurrentFolder() const {
    return library_->folders().GetCurrentFolder();
}

QString TfrmMain::GetFolder(int kind) const {
    return palvo::GetFolder(folders_, kind, settings_.programName());
}

Uploadiface& TfrmMain::uploadLibrary() {
    if (!upload_)
        upload_ = std::make_unique<Uploadiface>(options_.uploadLibraryPath);
    return *upload_;
}

ProgressDisplay& TfrmMain::progressDisplay() {
    if (!progress_)
        progress_ = std::make_unique<ProgressDisplay>(pbrLoad, &settings_.ShowDlgProgress);
    return *progress_;
}

void TfrmMain::InitialCode() {
    if (foldersResolved_)
        return;
    folders_ = options_.folders.value_or(ResolveProgramFolders());
    foldersResolved_ = true;
    DebugLog::setProgramFolder(folders_.programFolder);
}

void TfrmMain::FormCreate() {
    // The mark of a running instance for other programs (installers). An
    // object, not a pointer, so the lock file goes when the process ends
    // instead of one being left in the temporary folder at every start.
    static QLockFile mutex(QDir::tempPath() + QStringLiteral("/PALVO_Sender.") +
                           QString::number(QCoreApplication::applicationPid()) +
                           QStringLiteral(".lock"));
    if (!mutex.isLocked())
        mutex.tryLock(0);
    CreateRegions();
    ScaleFontsForScreen(*this);
    // The grid paints nothing until the first idle pass, which repaints it.
    ThumbGrid->BlockDrawing = true;
    gridRepaintRequest_ = true;
    const int minimumPanel = screenSize_.width() <= 800 ? 255 : kTwoColumnGridWidth + 46;
    LeftPanel->setMinimumWidth(minimumPanel);
    InitialCode();

    const QString stars(48, QLatin1Char('*'));
    const QString source = QStringLiteral("Commence");
    DebugLog::write(source, stars);
    DebugLog::write(source, QString());
    DebugLog::write(source, QLatin1String(kDefaultProgramName));
    DebugLog::write(source, QStringLiteral("Version: ") + ProductVersionText());
    DebugLog::write(
        source, QStringLiteral("Date: ") +
                    QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    DebugLog::write(source, QString());
    DebugLog::write(source, stars);

    if (windowCreated_)
        return;
    ieFunctions_ = std::make_unique<TIEFunctions>();
    // The picture being edited has its own image functions: its long steps
    // run on a thread of their own.
    editFunctions_ = std::make_unique<TIEFunctions>();
    document_ = std::make_unique<PictureDocument>(*editFunctions_, GetFolder(3));
    viewer_ = std::make_unique<PictureViewer>(*this, settings_, serviceConfig_, *document_,
                                              pnlImageHolder);
    ThumbGrid->setAttachedIEFunctions(ieFunctions_.get());
    uploadList_ = std::make_unique<UploadList>(settings_, folders_);
    sentMarks_ = std::make_unique<SentMarks>(SentRecord::pathIn(folders_));
    ThumbGrid->OnGetSentDate = [this](const QString& fileName) {
        return sentMarks_ ? sentMarks_->sentAt(fileName) : QDateTime();
    };
    connect(sentMarks_.get(), &SentMarks::fileChanged, this, [this](const QString& fileName) {
        if (fileName.isEmpty())
            ThumbGrid->viewport()->update();
        else
            ThumbGrid->RepaintFile(fileName);
    });
    library_ = std::make_unique<LibraryController>(*this, *ThumbGrid, this);
    library_->showFolderName = [this](const QString& name) {
        lblfolder->setText(MinimizeString(lblfolder->fontMetrics(), lblfolder->width(), name));
    };
    ConnectControls();
    ConnectInfoCommands();
    ConnectEditing();
    ConnectGeometry();
    // A finished thumbnail may let pre-caching go on.
    connect(ThumbGrid, &TQCheckThumbGrid::thumbnailReady, this, &TfrmMain::scheduleIdle);
    installKeyPreview();
    navigation().RecentFolders = readRecentFolders(folders_.dataFolder);
    uploadList_->LoadUploadList();
    PictureViewer::LoadTImage(*imgLogo1, folders_.programFolder + QStringLiteral("Logo.xdl"));
    windowCreated_ = true;
    setAcceptDrops(true);
    setWindowTitle(QLatin1String(kDefaultProgramName));
    SwitchView(true, true);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (splash_)
        splash_->raise();
    // Setup waits for the splash while the event loop runs, so it starts
    // after the show has been handled.
    if (setupPending_)
        QTimer::singleShot(0, this, &TfrmMain::FormShow);
}

void TfrmMain::FormShow() {
    repaint();
    if (!setupPending_)
        return;
    setupPending_ = false;
    Setup();
    if (!closed_)
        updateCheckPending_ = true;
    Q_EMIT setupFinished();
    scheduleIdle();
}

void TfrmMain::Setup() {
    setupRunning_ = true;
    const QStringList& args = options_.arguments;
    const StartArgument first = ClassifyFirstArgument(args);

    if (first == StartArgument::Uninstall) {
        notReady_ = true;
        // The JPEG association goes back to the program it was taken from.
        (void)GiveBackAssociation(programEntry(), AssociationPlaces::current());
        resetregistry(settings_.programName());
        terminatePending_ = true;
        HideSplash();
        setupRunning_ = false;
        Terminate();
        return;
    }

    startTime_.start();
    try {
        enterStage(StartStage::Options);
        // The idle handler runs whenever the event queue has just emptied.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    &TfrmMain::scheduleIdle, Qt::UniqueConnection);
        HintTiming::install();
        resizeHandlingEnabled_ = true;
        pendingDeletion_.clear();
    } catch (...) {
        qMessageDlg(QStringLiteral("Error encountered setting options!"), MsgType::Information,
                    mbOK);
    }

    try {
        enterStage(StartStage::Settings);
        serviceConfig_ = LoadURLsFromINI(folders_.programFolder);
        SettingsEnvironment environment;
        environment.screen = screenSize_;
        environment.picturesFolder = GetFolder(17);
        ReadSettings(settings_, environment);
        library_->applySettings(settings_);
        viewer_->settingsChanged();
        viewer_->SetCurrentShrinkToFit(settings_.Shrink);
    } catch (const std::exception& e) {
        qMessageDlg(QStringLiteral("Error encountered loading user settings from registry!.\n\n") +
                        QString::fromStdString(e.what()),
                    MsgType::Information, mbOK);
    } catch (...) {
        qMessageDlg(QStringLiteral("Error encountered loading user settings from registry!."),
                    MsgType::Information, mbOK);
    }

    try {
        enterStage(StartStage::Window);
        library_->setupCaches(GetFolder(3));
        // Undo snapshots a run that crashed left behind.
        UndoHistory::removeLeftovers(GetFolder(3));
        navigation().LastListedFolder.clear();
        navigation().Updatecurrentdirectory(settings_.StartUpDirectory, false, false, true);
        edtdirectory->setText(GetCurrentFolder());
        PlaceWindow();
    } catch (...) {
        qMessageDlg(QStringLiteral("Registry Read Error"), MsgType::Information, mbOK);
    }

    bool lowColour = false;
    try {
        enterStage(StartStage::Arguments);
        WaitForSplash();
        if (closed_) {
            setupRunning_ = false;
            return;
        }
        HideSplash();

        if (first == StartArgument::Debug) {
            debugLogging_ = true;
            DebugLog::setDebugLogging(true);
        } else if (first == StartArgument::Picture) {
            DebugLog::write(QStringLiteral("StartUp"),
                            QStringLiteral("Calling Directshow with ") + args.first());
            directshow(args.first());
        } else if (first == StartArgument::Camera) {
            CameraParameter(args.value(0), args.value(1), useAppforCameraInMemory_,
                            &pendingCamera_);
        }
        if (first == StartArgument::None || first == StartArgument::Debug)
            pgcModesChange();

        const int depth = options_.colourDepth.value_or(
            QApplication::primaryScreen() ? QApplication::primaryScreen()->depth() : 24);
        if (depth < 16) {
            lowColour = true;
            ThumbGrid->setColours256(true);
            qMessageDlg(QStringLiteral("The display is currently set to show only 256 colors.  "
                                       "To run this application you will need to change this "
                                       "setting to 65,536 (16 bit) colors or more.  To do this, "
                                       "use the display settings of your desktop."),
                        MsgType::Information, mbOK);
            closePending_ = true;
        }
    } catch (...) {
        qMessageDlg(QStringLiteral("Error encountered on start up"), MsgType::Information, mbOK);
    }
    // Whatever failed, the splash doesn't outstay start-up.
    HideSplash();
    if (lowColour || closed_) {
        setupRunning_ = false;
        return;
    }

    ThumbGrid->setThumbDisplayType(TThumbDisplayType::tdtLargeIcon);
    notReady_ = false;
    ThumbGrid->viewport()->update();
    SafeFocus(ThumbGrid);
    firstIdlePending_ = true;
    setupRunning_ = false;

    // Hand-offs that arrived while Setup waited are handled now, in order.
    const QList<QStringList> queued = std::exchange(handOffQueue_, {});
    for (const QStringList& arguments : queued)
        OneInstance1InstanceStarted(arguments);
}

void TfrmMain::enterStage(StartStage stage) {
    if (options_.beforeStage)
        options_.beforeStage(stage);
}

void TfrmMain::WaitForSplash() {
    const qint64 remaining = options_.splashMinimumMs - startTime_.elapsed();
    if (remaining <= 0)
        return;
    // Wait with the event loop running, so the window paints and stays responsive.
    QEventLoop loop;
    splashWait_ = &loop;
    QTimer::singleShot(int(remaining), &loop, &QEventLoop::quit);
    loop.exec();
    splashWait_ = nullptr;
    // A quit of the application can end the wait early; it still counts.
    while (!closed_ && startTime_.elapsed() < options_.splashMinimumMs &&
           !QCoreApplication::closingDown())
        QThread::msleep(5);
}

void TfrmMain::HideSplash() {
    if (splash_)
        splash_->close();
    splash_ = nullptr;
}

void TfrmMain::directshow(const QString& path) {
    if (!folderViewActive() && keyPreview_)
        SwitchView(true, false);
    viewer_->directshow(path);
}

void TfrmMain::OneInstance1InstanceStarted(const QStringList& arguments) {
    if (setupRunning_ || setupPending_) {
        // Handled once start-up has finished, in the order they came.
        handOffQueue_.append(arguments);
        return;
    }
    try {
        enterStage(StartStage::HandOff);
        if (isMinimized())
            showNormal();
        show();
        raise();
        activateWindow();
        if (arguments.isEmpty())
            return;
        if (CameraParameter(arguments.value(0), arguments.value(1), useAppforCameraInMemory_,
                            &pendingCamera_)) {
            scheduleIdle();
            return;
        }
        DebugLog::write(QStringLiteral("OneInstance1InstanceStarted"),
                        QStringLiteral("Calling directshow, file=") + arguments.first());
        if (QFileInfo(arguments.first()).isFile())
            directshow(arguments.first());
    } catch (...) {
        qMessageDlg(QStringLiteral("A picture was launched but cannot be displayed."),
                    MsgType::Information, mbOK);
    }
}

IdleInputs TfrmMain::idleInputs(IdleStep after) const {
    IdleInputs in;
    in.after = after;
    // Once the program has been ended, no pass ends it again.
    in.terminatePending = terminatePending_ && !closed_;
    in.gridRepaintRequest = gridRepaintRequest_;
    in.cameraPending = pendingCamera_.pending();
    in.firstIdlePending = firstIdlePending_;
    in.maskRefreshRequest = maskRefreshRequest_;
    in.getPicturesRequest = getPicturesRequest_;
    in.deleteRequest = deleteRequest_;
    in.closePending = closePending_;
    in.showPictureRequest = showPictureRequest_;
    in.reshowRequested = viewer_->state.ReshowRequested;
    in.rotationLockRelease = rotationLockRelease_;
    in.updateCheckPending = updateCheckPending_;
    in.keyPreview = keyPreview_;
    in.loading = Loading();
    in.displayReady = viewer_->state.Ready && !Loading();
    // One thumbnail at a time: while the grid makes one, it is not due.
    in.gridPrecacheDue = !closed_ && !GetCurrentFolder().isEmpty() && ThumbGrid->precacheDue();
    in.folderGridPrecacheDue = getPix_ && getPix_->DirThumbGrid->precacheDue();
    return in;
}

bool TfrmMain::idleWorkPending() const {
    // Setup's own waits run the event loop; the passes start once it is
    // done, and end with the window.
    if (setupRunning_ || closed_)
        return false;
    // Only what a pass can do now: a request that waits for a load to end
    // would make every pass until then an empty one, back to back. The end
    // of the load asks for the next pass.
    return nextIdleStep(idleInputs(IdleStep::None)) != IdleStep::None;
}

void TfrmMain::scheduleIdle() {
    if (idleScheduled_ || inIdle_ || !idleWorkPending())
        return;
    idleScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        idleScheduled_ = false;
        doidle();
    });
}

void TfrmMain::doidle() {
    if (inIdle_ || setupRunning_ || closed_)
        return;
    inIdle_ = true;
    IdleStep step = IdleStep::None;
    while ((step = nextIdleStep(idleInputs(step))) != IdleStep::None) {
        runIdleStep(step);
        // A step's modal window (the guide) may outlast a close of the
        // window: nothing more runs after that.
        if (endsIdlePass(step) || closed_)
            break;
    }
    inIdle_ = false;
    scheduleIdle();
}

void TfrmMain::runIdleStep(IdleStep step) {
    switch (step) {
    case IdleStep::None:
        break;
    case IdleStep::Terminate:
        Terminate();
        break;
    case IdleStep::RepaintGrid:
        // The first idle moment: the grid paints from now on.
        gridRepaintRequest_ = false;
        ThumbGrid->BlockDrawing = false;
        ThumbGrid->viewport()->update();
        break;
    case IdleStep::LaunchCamera: {
        firstIdlePending_ = false;
        const PendingCamera launch = pendingCamera_;
        pendingCamera_ = {};
        DebugLog::write(QStringLiteral("doidle"),
                        QStringLiteral("Posting WM_LAUNCH_USB with ") + launch.drive);
        postMessage(WM_LAUNCH_USB, launch.drive, launch.settings);
        break;
    }
    case IdleStep::FirstIdle:
        firstIdlePending_ = false;
        if (settings_.ShowStartUp && options_.quickStartAtFirstIdle)
            mkQuickStartClick();
        ShowStartupPicture();
        break;
    case IdleStep::RefreshMask:
        maskRefreshRequest_ = false;
        if (cropUnderWay() || redEyeActive())
            selectionOverlayChanged();
        break;
    case IdleStep::GetPictures:
        getPicturesRequest_ = false;
        BtnOpenFolderClick();
        break;
    case IdleStep::Delete:
        deleteRequest_ = false;
        runKeyCommand({Command::Delete});
        break;
    case IdleStep::Close:
        closePending_ = false;
        close();
        break;
    case IdleStep::ShowPicture:
        if (showPictureRequest_) {
            showPictureRequest_ = false;
            DoShowImage();
        } else {
            viewer_->idleReshow();
        }
        doselectstatus();
        break;
    case IdleStep::ReleaseRotationLock:
        rotationLockRelease_ = false;
        rotationLocked_ = false;
        break;
    case IdleStep::UpdateCheck:
        updateCheckPending_ = false;
        runUpdateCheck(false);
        break;
    case IdleStep::PrecacheGrid:
        // One more thumbnail into the disk cache, made on one of the grid's
        // worker threads.
        ThumbGrid->PrecacheNext();
        break;
    case IdleStep::PrecacheFolderGrid:
        getPix_->DirThumbGrid->PrecacheNext();
        break;
    }
}

void TfrmMain::recordDeleteRequest() {
    deleteRequest_ = true;
    scheduleIdle();
}

bool TfrmMain::takeRotationLock() {
    if (rotationLocked_) {
        QApplication::beep();
        return false;
    }
    rotationLocked_ = true;
    return true;
}

void TfrmMain::releaseRotationLockAtIdle() {
    rotationLockRelease_ = true;
    scheduleIdle();
}

void TfrmMain::postMessage(int message, const QString& text, bool flag) {
    QCoreApplication::postEvent(
        this, new MainMessageEvent(static_cast<MainMessage>(message), text, flag));
}

void TfrmMain::DoShowImage() {
    postMessage(WM_SHOW_IMAGE);
}

bool TfrmMain::event(QEvent* event) {
    if (MainMessageEvent::isMainMessage(event)) {
        WndProc(*static_cast<MainMessageEvent*>(event));
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::WndProc(MainMessageEvent& message) {
    switch (message.message()) {
    case WM_LAUNCH_USB:
        DebugLog::write(QStringLiteral("WndProc"),
                        QStringLiteral("WM_LAUNCH_CAMERA: ") + message.text());
        LaunchCamera(message.text(), message.flag());
        break;
    case WM_REPAINT_GRID:
        ThumbGrid->viewport()->update();
        break;
    case WM_DO_IDLE:
        doidle();
        break;
    case WM_SHOW_LATER:
        showPictureRequest_ = true;
        scheduleIdle();
        break;
    case WM_ROTATE_PICTURE:
        // As the rotate commands do, for the picture on show.
        if (rotationLocked() || Loading() || message.text().isEmpty() ||
            message.text() != CurrentFile() || !takeRotationLock()) {
            message.result = 1;
            break;
        }
        ThumbGrid->setEnabled(false);
        message.result = LosslessRotateCrop(message.flag(), false, message.text()) ? 0 : 1;
        releaseRotationLockAtIdle();
        ThumbGrid->setEnabled(true);
        break;
    case WM_ROTATE_FILE:
        // The file itself, leaving the view and the rotation lock alone.
        message.result =
            !message.text().isEmpty() && LosslessRotateCrop(message.flag(), true, message.text())
                ? 0
                : 1;
        break;
    case WM_SHOW_IMAGE:
        viewer_->ShowImage();
        break;
    case WM_GET_PICTURES:
        BtnOpenFolderClick();
        break;
    case WM_CANCEL_REDEYE:
        cancelredeye();
        break;
    case WM_RESERVED_2029:
        break;
    }
}

void TfrmMain::ShowStartupPicture() {
    // A picture opened meanwhile (the command line's, while the guide was
    // open) stays on show.
    if (!CurrentFile().isEmpty())
        return;
    if (ThumbGrid->ItemCount() > 0) {
        DoShowImage();
        return;
    }
    viewer_->view().setBackgroundColour(Qt::white);
    const QImage startup =
        PictureViewer::ReadProgramPicture(folders_.programFolder + QStringLiteral("startup.xdl"));
    if (!startup.isNull())
        viewer_->view().setImage(startup);
    pbrLoad->hide();
}

void TfrmMain::Terminate() {
    terminatePending_ = true;
    closed_ = true;
    // Ending this way skips the close steps: no setting is written.
    QMainWindow::close();
    QCoreApplication::quit();
}

bool TfrmMain::FormCloseQuery() {
    DebugLog::write(QStringLiteral("FormCloseQuery"), QStringLiteral("Close called"));
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (terminatePending_) {
        closed_ = true;
        event->accept();
        return;
    }
    if (longWork_) {
        // A long edit step is running: the window closes once it is done.
        closePending_ = true;
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    closed_ = true;
    HideSplash();
    if (splashWait_)
        splashWait_->quit();
    event->accept();
}

void TfrmMain::FormClose() {
    if (notReady_)
        return;
    DebugLog::write(QStringLiteral("FormClose"), QStringLiteral("Closing..."));
    // Changes to the picture on show are settled before anything is written.
    Keypreparation(true);
    const WaitCursor hourglass;
    QStringList kept;
    for (const QString& path : pendingDeletion_) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            kept << path;
    }
    pendingDeletion_ = kept;
    SaveWindowPositions(true);
    // A hidden panel (full screen) reports no width: its width to come back to counts.
    settings_.WPanel = LeftPanel->isHidden() ? panelWidthToRestore_ : LeftPanel->width();
    writereg(settings_, GetCurrentFolder());
}

void TfrmMain::FormDestroy() {
    if (windowCreated_) {
        windowCreated_ = false;
        uploadList_->SaveUploadList();
        (void)writeRecentFolders(folders_.dataFolder, navigation().RecentFolders);
        setAcceptDrops(false);
    }
    if (upload_)
        upload_->release();
}

} // namespace palvo
