#pragma once

#include "acquire/CameraDetection.h"
#include "files/JpegAssociation.h"
#include "files/Wallpaper.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ServiceConfig.h"
#include "foundation/SettingsStore.h"
#include "imaging/CardLayout.h"
#include "imaging/CropGeometry.h"
#include "imaging/ui/PictureViewer.h"
#include "library/ui/LibraryController.h"
#include "shell/IdleSteps.h"
#include "shell/KeyMap.h"
#include "shell/MenuRules.h"
#include "shell/WindowGeometry.h"
#include "upload/UploadRun.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QEventLoop;
class QFrame;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QUrl;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;

namespace palvo {

class ClickLabel;
class PictureDocument;
class TDraggableLabel;
class ProgressDisplay;
class TabPicture;
class TdlgGetPix;
class TIEFunctions;
class TQCheckThumbGrid;
class TSplash;
class SentMarks;
class SentRecord;
class UploadList;
class Uploadiface;

// The guarded stages of start-up, each with its own failure message, and
// the second-start hand-off.
enum class StartStage { Options, Settings, Window, Arguments, HandOff };

// What a start of the main window may be given besides the machine itself;
// tests use it to pin the screen, the colour depth and the waits.
struct StartOptions {
    QStringList arguments;                 // command-line arguments, without the program
    int splashMinimumMs = 1750;            // the splash shows at least this long
    std::optional<QSize> screenSize;       // default: the primary screen
    std::optional<int> colourDepth;        // default: the primary screen's depth
    QString uploadLibraryPath;             // default: the program folder's libQUpload.so
    std::optional<ProgramFolders> folders; // default: resolved from this machine
    // Called as each stage begins; a test throws from it to see the stage's
    // failure reported and start-up go on.
    std::function<void(StartStage)> beforeStage;
    // The desktop that shows the wallpaper; default: this session's desktop.
    std::shared_ptr<WallpaperDesktop> wallpaperDesktop;
    // The first idle pass offers the quick-start guide (when the settings
    // ask for it); tests of other things switch it off.
    bool quickStartAtFirstIdle = true;
};

// The main window. It owns every long-lived object of the run: settings,
// service configuration, folders, lists and the upload library binding.
class TfrmMain : public QMainWindow, public LibraryHost, public UploadRunHost, public ViewerHost {
    Q_OBJECT
public:
    explicit TfrmMain(StartOptions options = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The splash shown by the program entry; Setup frees it.
    void setSplash(TSplash* splash);

    // The second-start hand-off: the arguments of a later start, in order.
    void OneInstance1InstanceStarted(const QStringList& arguments);

    // Start-up state: set until Setup has run to its end (nothing is saved
    // at close while it is set), and the idle handler's start-up duties.
    [[nodiscard]] bool notReady() const { return notReady_; }
    [[nodiscard]] bool firstIdlePending() const { return firstIdlePending_; }
    [[nodiscard]] bool updateCheckPending() const { return updateCheckPending_; }
    [[nodiscard]] bool terminatePending() const { return terminatePending_; }

    // The settings, the service configuration and the program's folders.
    [[nodiscard]] Settings& settings() { return settings_; }
    [[nodiscard]] const ServiceConfig& serviceConfig() const { return serviceConfig_; }
    [[nodiscard]] const ProgramFolders& folders() const { return folders_; }

    // The upload list, the folder navigation (current folder, listing, recent
    // folders) and the grid's controller.
    [[nodiscard]] UploadList& uploadList() { return *uploadList_; }
    [[nodiscard]] SentRecord& sentRecord();
    [[nodiscard]] FolderNavigation& navigation() { return library_->folders(); }
    [[nodiscard]] LibraryController& library() { return *library_; }

    // The current folder (shown in the folders view) and picture.
    [[nodiscard]] QString GetCurrentFolder() const;
    [[nodiscard]] PictureViewer& viewer() { return *viewer_; }
    [[nodiscard]] QString GetFolder(int kind) const;

    // Views and status.
    [[nodiscard]] bool folderViewActive() const;
    // Shows the originals view (folders true) or the upload view.
    void SwitchView(bool folders, bool force);
    void doselectstatus() override;
    void clearcurrfile() override;
    [[nodiscard]] static QString ExtractJustName(const QString& path);
    // Moves delta pictures on in the active list; true when it hit an end.
    bool StepPicture(int delta);
    void btnPreviousClick();
    void btnNextClick();
    void btnUploadClick();
    // How the last upload command ended.
    [[nodiscard]] UploadOutcome lastUploadOutcome() const { return lastUploadOutcome_; }
    void BtnOpenFolderClick();
    void lblSelUpload1Click(bool originals);
    void imgTabsFoldersMouseUp(int x);
    // The busy gate: ends an edit tool, switches the keyboard map off and,
    // with resolveChanges, settles unsaved changes of the shown picture.
    void Keypreparation(bool resolveChanges);
    void Keypreparation() override { Keypreparation(false); }
    void enterModalStep() override { Keypreparation(true); }
    void endKeypreparation() override;

    // --- LibraryHost
    [[nodiscard]] bool inUploadView() const override { return !folderViewActive(); }
    [[nodiscard]] bool FindInUploadList(const QString& fileName) const override;
    void AddToUploadList(const QString& fileName) override;
    void RemoveFromUploadList(const QString& fileName) override;
    void clearUploadList() override;
    [[nodiscard]] QString CurrentFile() const override { return viewer_->state.CurrentFile; }
    // The picture on show: the given file, or the grid's current one.
    void setCurrentFile(const QString& fileName) override;
    [[nodiscard]] bool Changed() const override;
    [[nodiscard]] bool Loading() const override { return viewer_->state.Loading; }
    [[nodiscard]] bool LoadFailed() const override { return viewer_->state.LoadFailed; }
    [[nodiscard]] bool fullScreen() const override { return viewer_->fullScreen(); }
    int& GridIndexBeforeFullScreen() override { return viewer_->state.GridIndexBeforeFullScreen; }
    void ClearEditactions() override { ClearEditactions(nullptr); }
    void PromptSaveChanges(bool queueForUpload, bool showAgain) override {
        (void)PromptSaveChanges(editedFile(), true, queueForUpload, showAgain);
    }
    void DoShowImage() override;
    void clearViewer() override;
    void setAbortRequested() override { viewer_->setAbortRequested(); }
    void setReshowRequested() override;
    void postRepaintGrid() override;
    void setWindowCaption(const QString& caption) override { setWindowTitle(caption); }
    [[nodiscard]] QString programName() const override { return settings_.programName(); }
    void setPictureToolsEnabled(bool enabled) override;
    void switchRedEyeOff() override { cancelredeye(); }
    [[nodiscard]] bool inModalStep() const override { return !keyPreview_; }
    void showOriginalsView() override { SwitchView(true, false); }
    void recordGetPicturesRequest() override;
    bool runGetPicturesDialog(QString* folder) override;
    void startFileDrag(const QStringList& files) override;
    void popupFiles(QPoint globalPosition) override;

    // --- UploadRunHost
    bool settleCurrentPicture() override;
    [[nodiscard]] QStringList currentFolderPictures() override;
    void setBusyCursor(bool busy) override;
    void showProgress(int current, int total, const QString& message, const QString& caption,
                      bool canCancel) override;
    void hideProgress() override;
    void processEvents() override;
    [[nodiscard]] void* windowHandle() override { return this; }
    void uploadListEmptied() override;
    void uploadListChanged() override;
    void sentRecordChanged() override;

    // --- ViewerHost
    [[nodiscard]] int gridItemCount() const override;
    [[nodiscard]] int gridCurrentIndex() const override;
    [[nodiscard]] QString gridFileName(int index) const override;
    [[nodiscard]] int gridIndexOf(const QString& fileName) const override;
    void selectGridIndex(int index) override;
    void refreshGrid() override;
    void focusGrid() override;
    void setloading(bool loading) override;
    void docurrfileinfo() override;
    void clearFileNameLabel() override;
    void setZoomLabel(const QString& text) override;
    void showLoadGauge(bool visible) override;
    void setModeButtons(bool receiverView) override;
    void setFullScreenButton(bool down) override;
    [[nodiscard]] bool debugMode() const override { return debugLogging_; }
    [[nodiscard]] bool windowClosing() const override { return closed_; }
    void storeDescription() override { SaveCaption(); }
    void resetChangeState() override;
    void loadDescription(const QString& fileName) override;
    void deleteLeftoverTempFiles() override {}
    [[nodiscard]] bool cropUnderWay() const override { return CropButtonDown(); }
    [[nodiscard]] bool redEyeActive() const override;
    void selectionOverlayChanged() override {}
    void repositionCaption() override;
    QString Updatecurrentdirectory(const QString& folder) override;
    void setWindowFullScreen(bool on) override;
    void setFullScreenChrome(bool fullScreen) override;
    [[nodiscard]] Uploadiface& uploadLibrary();
    [[nodiscard]] ProgressDisplay& progressDisplay();

    // Whether an idle pass has work to do, and whether one is on its way:
    // with no work the idle handler stays quiet until something sets some.
    [[nodiscard]] bool idleWorkPending() const;
    [[nodiscard]] bool idlePassScheduled() const { return idleScheduled_; }

    // Posts one of the internal messages to this window.
    void postMessage(int message, const QString& text = QString(), bool flag = false);

    // The camera drive waiting for the next idle moment, and the camera
    // switch as the preferences last read it (off until they are opened).
    [[nodiscard]] const PendingCamera& pendingCamera() const { return pendingCamera_; }
    void setUseAppforCameraInMemory(bool on) { useAppforCameraInMemory_ = on; }
    // The busy gate: when off, the keyboard map is silent and a pending
    // camera launch waits.
    [[nodiscard]] bool keyPreview() const { return keyPreview_; }
    // A show asked for by WM_SHOW_LATER, waiting for an idle pass.
    [[nodiscard]] bool showPictureRequested() const { return showPictureRequest_; }
    // The delete command runs again at an idle moment once the display is
    // ready (it was asked for while a picture loaded).
    void recordDeleteRequest();
    [[nodiscard]] bool deleteRequested() const { return deleteRequest_; }
    // The rotation lock: a rotate command takes it and has it released at
    // the next idle pass, so rotate clicks queued meanwhile only beep.
    // Taking it fails (with a beep) while it is held.
    bool takeRotationLock();
    void releaseRotationLockAtIdle();
    [[nodiscard]] bool rotationLocked() const { return rotationLocked_; }

    // --- menus and edit tools
    // A menu label was pressed: its menu drops down under it.
    void lblFileMenuMouseDown(QLabel* label);
    // The enabling rules, run as each menu opens.
    void MenuImageClick();
    void mnuEditClick();
    void popPhotoMenuPopup();
    void MenuViewClick();
    void PophelpmenuPopup();
    void PopupfilesPopup();
    // The site menu's label follows the service configuration.
    void updateSiteMenu();
    // A key's route to a menu command: the menus' rules run first, and the
    // command runs only when its item is enabled.
    void runMenuCommand(QAction* action);
    void mkAboutClick();
    // Preferences, the guide, help, the service's pages, the update check
    // and the wallpaper (MainHelp.cpp).
    void mkPreferencesClick();
    void mkQuickStartClick();
    void Contents1Click();
    // The help topic ("" for the contents) in the owner's help window.
    void DisplayHelp(QWidget* owner, const QString& topic);
    [[nodiscard]] QString helpFolder() const;
    // The web page of the menu item (sign up, help center, any other: the site).
    void mkwebsiteClick(QAction* sender);
    void mkCheckUpdateClick();
    void DoWallpaperClick(WallpaperStyle style);
    // The program as the desktop file of the JPEG association names it.
    [[nodiscard]] ProgramEntry programEntry() const;
    // A crop button is down.
    [[nodiscard]] bool CropButtonDown() const;
    // Ends a crop: buttons up, no selection, apply, cancel and hint hidden.
    void endCrop(bool applied);
    // Ends the red-eye tool without applying it.
    void cancelredeye();
    // Ends a crop, else the red-eye tool; false when neither was active.
    bool endActiveEditTool();
    // What the Edit menu shows of the undo history.
    [[nodiscard]] UndoState undoState() const;

    // --- the picture being edited (MainEditing.cpp): the window forwards
    // its commands to the document and repaints.
    [[nodiscard]] PictureDocument& document() { return *document_; }
    // The file of the picture being edited: after a save under a name in
    // another folder it is that file, while the grid's current one stays.
    [[nodiscard]] QString editedFile() const;
    // Ends any pending edit mode except the one whose control is named.
    void ClearEditactions(const QObject* except);
    // The save-changes decision for a changed picture being left: ask (or
    // save over the file), then save over it, save a copy for upload, save
    // under another name or not at all. False when the changes were not
    // saved.
    bool PromptSaveChanges(const QString& fileName, bool ask, bool queueForUpload, bool reshow);
    // The save-changes dialog's answer (a SavePromptResult).
    int ShowSaveChangesDialog(const QString& fileName);
    [[nodiscard]] bool CanSaveCurrentImage(const QString& fileName) const;
    void mksaveimageClick();
    void mksaveasClick() { (void)DoSaveAs(); }
    // Save As: true when done (saved, cancelled or refused), false when the
    // write failed.
    bool DoSaveAs();
    // Save As until done; true when the picture was saved.
    bool ForceSave();
    // Writes the picture to the file (qualityMode kQualityModeUploadCopy:
    // JPEG quality 100 without asking); false when refused or failed, with
    // the message shown.
    bool displayconvertdlg(const QString& fileName, int qualityMode = 0);
    bool saveimageenioimage(const QString& fileName, int qualityMode);
    // The JPEG quality to write with; -1 when the dialog was cancelled.
    int displayJPEGcompression();
    void mksavetouploadClick();
    void SaveToUploadFolder(const QString& path);
    void btnPasteFromCLipboardClick();
    void mkClipboardClick();
    void mkUndoClick();
    void mkRedoClick();
    void mkUndoAllClick();
    void btnrotateImageClick(bool clockwise);
    bool LosslessRotateCrop(bool clockwise, bool inPlace, const QString& fileName);
    void btnQuickFix222Click();
    void btnredeyeClick(bool down);
    void DoRedEyeRemoval();
    // The apply and cancel buttons of a pending edit.
    void btndocropClick();
    void btnCancelCropClick();

    // --- the crop, text and card tools (MainCrop.cpp)
    // Either crop button went down or up.
    void btnCropClick();
    // A crop menu item: starts a crop of the kind, or switches the kind of
    // the crop under way.
    void mkFreeCropClick(bool palvo);
    void StartCrop(bool palvo);
    void SaveCrop();
    // Ends the crop; with ask and a selection, asks whether to apply it.
    void CancelCrop(bool ask);
    // The crop under way (none while no crop button is down).
    [[nodiscard]] const std::optional<CropSession>& cropSession() const { return cropSession_; }
    // The text button went down or up.
    void btnAddTextClick(bool down);
    void StartAddText();
    void DoAddText();
    void CancelAddText(bool ask);
    void EndAddText();
    void DragLabelDblClick();
    // Text is being placed: the label is over the picture.
    [[nodiscard]] bool addingText() const;
    // The label's bounds and shown font after a zoom, mode change or resize.
    void ResetDragLabelPositions(bool refit);
    void mkPostcardRightClick(CardLayout layout);
    void mkBackgroundColorClick();
    // The margins of the receiver's frame: the blurred picture when checked,
    // else the background colour.
    void mkBlurredFillClick(bool checked);
    // Opens one of the program's stationery and card folders (GetFolder
    // kinds 20, 21, 22).
    void mkPalvoStatClick(int kind);
    // The overwrite check before a file is replaced: a read-only file is
    // asked about and made writable; false when the user said no or it
    // could not be.
    bool overwriteAllowed(const QString& path, const QString& incomingName);
    // The overwrite check, then the file moved to the trash (the viewer let
    // go of it first) and its thumbnails dropped.
    bool dodeletefile(const QString& path, const QString& incomingName);
    // Both thumbnail caches forget the file (only memory when memoryOnly).
    void deletethumb(const QString& path, bool memoryOnly);
    // Long edit work runs here on a thread of its own while the window's
    // event loop goes on; the user's input waits until it is done, and no
    // load starts meanwhile. An exception from the work is logged.
    void runLongWork(const std::function<void()>& work);
    [[nodiscard]] bool longWorkRunning() const { return longWork_; }

    // --- window geometry
    // Stores the window's position into the settings fields; nothing when
    // asked to skip in full-screen mode and full-screen mode is on.
    void SaveWindowPositions(bool skipInFullScreen);
    // Full-screen bounds: on, the client area covers the screen and the
    // toolbar hides; off, the bounds from before come back.
    void SetWindowFS(bool on);
    // The resize rule, raised by the window, the splitter or the red-eye tool.
    void FormResize(ResizeSource source);
    [[nodiscard]] int panelWidthToRestore() const { return panelWidthToRestore_; }

    // Opens a picture given by its path: its folder becomes the current folder
    // and the picture the current one.
    void directshow(const QString& path);

    // --- file commands (MainFiles.cpp)
    // The grid's ticked pictures: in the originals view those on the upload
    // list, in the upload view all.
    [[nodiscard]] QStringList tickedPictures() const;
    // Deletes the ticked pictures (ticked) or the shown one.
    void DeletebtnClick(bool ticked);
    // Copies or moves the ticked pictures to a folder.
    void btnMoveClick();
    void mkRenamePhotoClick();
    // Renames the shown picture (the new name without folder or extension);
    // true when it was renamed.
    bool RenameCurrentFile(const QString& newName);
    void mkRenameFolderClick();
    // --- picture information, captions, printing and the stationery download
    // (MainInfo.cpp). The caption of the picture on show lives in the hidden
    // box edtSubject; descriptions are kept nowhere else, so GetCaption reads
    // an empty text and SaveCaption stores nothing.
    QLineEdit* edtSubject = nullptr;
    [[nodiscard]] QString GetCaption(const QString& fileName, int kind) const;
    void SaveCaption();
    void edtSubjectEnter();
    void edtSubjectExit();
    void mkFileInfoClick();
    void mkPrintClick();
    void mkDownloadStatClick();

    // Regions of the window (filled by the window's later parts).
    QFrame* pnlMenu = nullptr;
    QLabel* imgLogo1 = nullptr;
    QFrame* LeftPanel = nullptr;
    QFrame* pnlGetPhotos = nullptr;
    ClickLabel* lblfolder = nullptr;
    QToolButton* btnRecentFolder = nullptr;
    QToolButton* BtnOpenFolder = nullptr;
    QToolButton* btnUpload = nullptr;
    QFrame* pnlTabsFolders = nullptr;
    TabPicture* imgTabsFolders = nullptr;
    ClickLabel* lblSelFolders1 = nullptr;
    ClickLabel* lblSelUpload1 = nullptr;
    QFrame* pnlTabsUpload = nullptr;
    TabPicture* imgTabsUpload = nullptr;
    ClickLabel* lblSelFolders2 = nullptr;
    ClickLabel* lblSelUpload2 = nullptr;
    QFrame* pnlselection = nullptr;
    QToolButton* btnSelectAll = nullptr;
    QToolButton* btndeselectall = nullptr;
    TQCheckThumbGrid* ThumbGrid = nullptr;
    QSplitter* splitter = nullptr;
    QFrame* pnlToolbar = nullptr;
    QFrame* pnlImageHolder = nullptr;
    QFrame* xpnlStatusbar = nullptr;
    QProgressBar* pbrLoad = nullptr;
    QLabel* lblFilename = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QLabel* lblZoom = nullptr;
    QToolButton* btnPalvoOn = nullptr;
    QToolButton* btnPalvoOff = nullptr;
    QToolButton* fullscreenbtn = nullptr;
    QLineEdit* edtdirectory = nullptr;

    // The menu bar's labels and their menus.
    QLabel* lblFileMenu = nullptr;
    QLabel* lblPictureMenu = nullptr;
    QLabel* lblEditMenu = nullptr;
    QLabel* lblCreativeMenu = nullptr;
    QLabel* lblSiteMenu = nullptr;
    QLabel* lblHelpMenu = nullptr;
    QMenu* Popfilemenu = nullptr;
    QMenu* popPhotoMenu = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* MenuView = nullptr;
    QMenu* Popsitemenu = nullptr;
    QMenu* Pophelpmenu = nullptr;
    // File
    QAction* mkGetPhotos = nullptr;
    QAction* mkSave = nullptr;
    QAction* mkSaveAs = nullptr;
    QAction* mksavetoupload = nullptr;
    QAction* mkRenamePhoto = nullptr;
    QAction* mkRenameFolder = nullptr;
    QAction* mkApplyAll = nullptr;
    QAction* mkMoveCHK = nullptr;
    QAction* mkDeleteCHK = nullptr;
    QAction* mkFileInfo = nullptr;
    QAction* mkPrint = nullptr;
    QAction* mkSetImageasWallpaper = nullptr;
    QAction* mkWPCentered = nullptr;
    QAction* mkWPTiled = nullptr;
    QAction* mkWPStretched = nullptr;
    QAction* mkExit = nullptr;
    // Edit
    QAction* mkUndo = nullptr;
    QAction* mkRedo = nullptr;
    QAction* mkClipboard = nullptr;
    QAction* mkPaste = nullptr;
    QAction* mkSelectAll = nullptr;
    QAction* mkDeselectall = nullptr;
    QAction* mkPreferences = nullptr;
    // Picture
    QAction* mkZoom = nullptr;
    QAction* mkZoomIn = nullptr;
    QAction* mkZoomOut = nullptr;
    QAction* mkRotate = nullptr;
    QAction* mkRotateLeft = nullptr;
    QAction* mkRotateRight = nullptr;
    QAction* mkCrop = nullptr;
    QAction* mkPalvoCrop = nullptr;
    QAction* mkFreeCrop = nullptr;
    QAction* mkQuickFix = nullptr;
    QAction* mkRedEye = nullptr;
    // Creative Tools
    QAction* mkPostcard = nullptr;
    QAction* mkPostcardLeft = nullptr;
    QAction* mkPostcardRight = nullptr;
    QAction* mkCaption = nullptr;
    QAction* mkCaptionTop = nullptr;
    QAction* mkCaptionBottom = nullptr;
    QAction* mkPalvoStationery = nullptr;
    QAction* mkPalvoHolidays = nullptr;
    QAction* mkPalvoOccasions = nullptr;
    QAction* mkDownloadStat = nullptr;
    QAction* mkBackgroundColor = nullptr;
    QAction* mkBlurredFill = nullptr;
    // site
    QAction* mkSignUp = nullptr;
    QAction* mkUpload = nullptr;
    QAction* mkOrder = nullptr;
    QAction* mkShare = nullptr;
    QAction* mkVisit = nullptr;
    // Help
    QAction* Contents1 = nullptr;
    QAction* mkQuickStart = nullptr;
    QAction* mkHelpCenter = nullptr;
    QAction* mkCheckUpdate = nullptr;
    QAction* mkAbout = nullptr;
    // The picture context menu.
    QMenu* Popupfiles = nullptr;
    QAction* mkRename = nullptr;
    QAction* mkFileDescription = nullptr;
    QAction* MenuItem14 = nullptr;
    QAction* pukRotate = nullptr;
    QAction* Rotateleft1 = nullptr;
    QAction* pukrotate90 = nullptr;
    QAction* pukCrop = nullptr;
    QAction* pukPalvoCrop = nullptr;
    QAction* pukFreecrop = nullptr;
    QAction* Quickfix1 = nullptr;
    QAction* pukredeye = nullptr;
    QAction* pukZoom = nullptr;
    QAction* pukZoomIn = nullptr;
    QAction* pukZoomOut = nullptr;

    // The edit toolbar, its caption strips, the pending edit's apply and
    // cancel buttons and the hint panels over the picture.
    QToolButton* btnrotate270 = nullptr;
    QToolButton* btnrotate90 = nullptr;
    QToolButton* btnZoomIn2 = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnPalvoCrop = nullptr;
    QToolButton* btnFreeCrop = nullptr;
    QToolButton* btnQuickFix = nullptr;
    QToolButton* btnredeye = nullptr;
    QToolButton* btnAddText = nullptr;
    QWidget* imgButtonTextEnabled = nullptr;
    QWidget* imgButtonTextDisabled = nullptr;
    QToolButton* btndocrop = nullptr;
    QToolButton* btnCancelCrop = nullptr;
    QFrame* pnlCrop = nullptr;
    QFrame* pnlRedEye = nullptr;
    // The placed text's label over the picture.
    TDraggableLabel* DragLabel = nullptr;
    // Status bar additions.
    QToolButton* btnRename = nullptr;
    QToolButton* btnFileInfo = nullptr;
    QLabel* imgPalvoEn = nullptr;
    QLabel* imgPalvoDis = nullptr;

Q_SIGNALS:
    // Setup has run to its end (or stopped early).
    void setupFinished();
    // An upload command has ended, however it ended.
    void uploadCommandEnded(UploadOutcome outcome);
    // A drag of these files out of the window starts.
    void fileDragStarted(const QList<QUrl>& urls);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Setup();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void InitialCode();
    void CreateRegions();
    void PlaceWindow();
    void ApplyArtwork();
    void ConnectGeometry();
    void noteNormalBounds();
    void applyMaximumTrackingSize();
    [[nodiscard]] QSize geometryScreen() const;
    void enterStage(StartStage stage);
    void WaitForSplash();
    void HideSplash();
    void Terminate();
    void ShowStartupPicture();
    void pgcModesChange();
    // After an undo that discards every edit: the file shown again.
    void showFileAgain();
    // The viewer's picture changed by an edit: shown, status and menus.
    void editShown(bool keepScroll);
    void ConnectEditing();
    void ConnectCreativeTools();
    // The picture's offset inside the view (where a smaller one is centred).
    [[nodiscard]] QPoint pictureOffsetInView() const;
    // The keys: key-down goes to the grid, key-up runs the keyboard map with
    // the key and modifiers as they went down.
    void installKeyPreview();
    bool FormKeyDown(const QKeyEvent& event);
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    [[nodiscard]] KeyContext keyContext() const;
    void runKeyCommand(const KeyCommand& key);
    void ConnectControls();
    void ConnectInfoCommands();
    void CreateMenuBar(QWidget* bar);
    void CreateToolbar();
    void CreateMenus();
    void connectHelpCommands();
    // Writes the picture on show, with its edits, to the file.
    bool writeShownPicture(const QString& target);
    void runUpdateCheck(bool interactive);
    [[nodiscard]] QMenu* menuOfLabel(const QLabel* label) const;
    void WndProc(class MainMessageEvent& message);
    // A press on the still picture moved 50 pixels starts a drag of its file.
    bool viewerDragFilter(QObject* watched, QEvent* event);

    // The idle handler: runs when the event queue has just become empty.
    void scheduleIdle();
    void doidle();
    [[nodiscard]] IdleInputs idleInputs(IdleStep after) const;
    void runIdleStep(IdleStep step);

    StartOptions options_;
    bool foldersResolved_ = false;
    bool windowCreated_ = false;
    bool setupPending_ = true;
    bool notReady_ = true;
    bool firstIdlePending_ = false;
    bool updateCheckPending_ = false;
    bool terminatePending_ = false;
    bool closePending_ = false;
    bool debugLogging_ = false;
    Settings settings_;
    ServiceConfig serviceConfig_;
    ProgramFolders folders_;
    // Files to delete at close, and at a relisting, once they can be.
    QStringList pendingDeletion_;
    UploadOutcome lastUploadOutcome_ = UploadOutcome::NotStarted;
    PendingCamera pendingCamera_;
    // The Get Pictures dialog while it is open: the idle passes pre-cache its grid.
    TdlgGetPix* getPix_ = nullptr;
    bool useAppforCameraInMemory_ = false;
    bool keyPreview_ = true;
    bool showPictureRequest_ = false;
    bool gridRepaintRequest_ = false;
    bool getPicturesRequest_ = false;
    std::unique_ptr<TIEFunctions> editFunctions_;
    std::unique_ptr<PictureDocument> document_;
    bool clearingEditModes_ = false;
    bool savePromptOpen_ = false;
    bool longWork_ = false;
    std::optional<CropSession> cropSession_;
    // A crop computation is running (the resize rule leaves the picture alone).
    bool cropComputing_ = false;
    // The selection mask is redrawn at the next idle pass.
    bool maskRefreshRequest_ = false;
    QSize screenSize_;
    QElapsedTimer startTime_;
    QPointer<TSplash> splash_;
    QEventLoop* splashWait_ = nullptr;
    std::unique_ptr<Uploadiface> upload_;
    std::unique_ptr<ProgressDisplay> progress_;
    std::unique_ptr<TIEFunctions> ieFunctions_;
    std::unique_ptr<UploadList> uploadList_;
    std::unique_ptr<SentMarks> sentMarks_;
    std::unique_ptr<LibraryController> library_;
    std::unique_ptr<PictureViewer> viewer_;
    QList<QStringList> handOffQueue_;
    // Keys down in this window, with the modifiers held as each went down.
    struct KeyDown {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
    };
    QHash<quint32, KeyDown> keysDown_;
    bool setupRunning_ = false;
    bool closed_ = false;
    bool idleScheduled_ = false;
    bool inIdle_ = false;
    bool deleteRequest_ = false;
    // The copy and move dialog's last mode in this run (copy at start).
    bool lastMoveWasMove_ = false;
    // A drag of our own files is under way: the window takes no drop of it.
    bool ownDrag_ = false;
    // Where the left button went down on the picture, while it may start a drag.
    std::optional<QPoint> viewerPress_;
    bool rotationLocked_ = false;
    bool rotationLockRelease_ = false;
    int panelWidthToRestore_ = 0;
    QRect normalBounds_;
    std::optional<QPoint> framePositionWanted_; // placed, frame not yet seen
    bool maximisedBeforeFullScreen_ = false;
    bool resizeHandlingEnabled_ = false;
    bool switchingFullScreen_ = false;
    WindowShowState lastResizeState_ = WindowShowState::Normal;
};

} // namespace palvo
