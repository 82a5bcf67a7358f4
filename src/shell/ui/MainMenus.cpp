// The main window's menus: the six menus of the menu bar with their enabling
// rules, the picture context menu, and the edit toolbar's commands. The keys
// shown beside the items are handled by the keyboard map (MainKeys.cpp), so
// no item carries a shortcut of its own.
#include "shell/ui/MainUnit.h"

#include "imaging/ui/PictureView.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MenuRules.h"
#include "shell/ui/Splash.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace palvo {

namespace {

// A menu item; the text after a tab is the key shown beside it.
QAction* Item(QMenu* menu, const char* name, const QString& text, const QString& keys = {}) {
    // Example: text "&Save" with keys "Ctrl+S" becomes "&Save\tCtrl+S". With no keys, only the
    // text is used.
    auto* action = menu->addAction(keys.isEmpty() ? text : text + QLatin1Char('\t') + keys);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A submenu entry; the submenu is a child of the menu and named after it.
QMenu* Submenu(QMenu* menu, const char* name, const QString& text, QAction** entry) {
    // Example: name "mkZoom" gives an entry action named "mkZoom" and a submenu named
    // "mkZoomMenu". The entry action is returned through the pointer argument, because the
    // enabling rules act on the entry, not on the submenu.
    auto* sub = new QMenu(text, menu);
    sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    sub->setToolTipsVisible(true);
    *entry = menu->addMenu(sub);
    (*entry)->setObjectName(QString::fromLatin1(name));
    return sub;
}

QMenu* TopMenu(QWidget* parent, const char* name) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->setToolTipsVisible(true);
    return menu;
}

// A menu item or a widget alike.
void SetEnabled(QObject* control, bool enabled) {
    // The object is tried as a QAction first. An object that is neither a QAction nor a QWidget is
    // silently left unchanged.
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

} // namespace

void TfrmMain::CreateMenus() {
    Popfilemenu = TopMenu(this, "Popfilemenu");
    mkGetPhotos = Item(Popfilemenu, "mkGetPhotos", QStringLiteral("&Get Pictures..."),
                       QStringLiteral("Ctrl+O"));
    Popfilemenu->addSeparator();
    mkSave = Item(Popfilemenu, "mkSave", QStringLiteral("&Save"), QStringLiteral("Ctrl+S"));
    mkSaveAs = Item(Popfilemenu, "mkSaveAs", QStringLiteral("Save &as..."),
                    QStringLiteral("Ctrl+Shift+S"));
    mksavetoupload = Item(Popfilemenu, "mksavetoupload", QStringLiteral("Save to Upload"));
    Popfilemenu->addSeparator();
    mkRenamePhoto =
        Item(Popfilemenu, "mkRenamePhoto", QStringLiteral("Rename Picture"), QStringLiteral("F2"));
    mkRenameFolder = Item(Popfilemenu, "mkRenameFolder", QStringLiteral("Rename Folder"),
                          QStringLiteral("Alt+F2"));
    QMenu* applyAll = Submenu(Popfilemenu, "mkApplyAll",
                              QStringLiteral("Apply to all selected pictures"), &mkApplyAll);
    mkMoveCHK = Item(applyAll, "mkMoveCHK", QStringLiteral("Copy to folder"));
    mkDeleteCHK = Item(applyAll, "mkDeleteCHK", QStringLiteral("Delete"));
    Popfilemenu->addSeparator();
    mkFileInfo = Item(Popfilemenu, "mkFileInfo", QStringLiteral("Picture Info"),
                      QStringLiteral("Alt+Enter"));
    mkPrint = Item(Popfilemenu, "mkPrint", QStringLiteral("&Print"), QStringLiteral("Ctrl+P"));
    QMenu* wallpaper = Submenu(Popfilemenu, "mkSetImageasWallpaper",
                               QStringLiteral("Set picture as wallpaper"), &mkSetImageasWallpaper);
    mkWPCentered = Item(wallpaper, "mkWPCentered", QStringLiteral("Centered within screen"));
    mkWPTiled = Item(wallpaper, "mkWPTiled", QStringLiteral("Tiled"));
    mkWPStretched = Item(wallpaper, "mkWPStretched", QStringLiteral("Stretched to fit screen"));
    Popfilemenu->addSeparator();
    mkExit = Item(Popfilemenu, "mkExit", QStringLiteral("E&xit"), QStringLiteral("Alt+F4"));

    popPhotoMenu = TopMenu(this, "popPhotoMenu");
    QMenu* zoom = Submenu(popPhotoMenu, "mkZoom", QStringLiteral("&Zoom"), &mkZoom);
    mkZoomIn = Item(zoom, "mkZoomIn", QStringLiteral("Zoom In"));
    mkZoomOut = Item(zoom, "mkZoomOut", QStringLiteral("Zoom Out"));
    QMenu* rotate = Submenu(popPhotoMenu, "mkRotate", QStringLiteral("Rotate"), &mkRotate);
    mkRotateLeft = Item(rotate, "mkRotateLeft", QStringLiteral("Left"), QStringLiteral("Alt+L"));
    mkRotateRight = Item(rotate, "mkRotateRight", QStringLiteral("Right"), QStringLiteral("Alt+R"));
    QMenu* crop = Submenu(popPhotoMenu, "mkCrop", QStringLiteral("Crop"), &mkCrop);
    mkPalvoCrop = Item(crop, "mkPalvoCrop", QStringLiteral("Palvo Crop"));
    mkFreeCrop = Item(crop, "mkFreeCrop", QStringLiteral("Free Crop"));
    mkQuickFix = Item(popPhotoMenu, "mkQuickFix", QStringLiteral("Quick Fix"));
    mkRedEye = Item(popPhotoMenu, "mkRedEye", QStringLiteral("Red-eye"));

    mnuEdit = TopMenu(this, "mnuEdit");
    mkUndo = Item(mnuEdit, "mkUndo", QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
    mkRedo = Item(mnuEdit, "mkRedo", QStringLiteral("Redo"));
    mkClipboard = Item(mnuEdit, "mkClipboard", QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    mkPaste = Item(mnuEdit, "mkPaste", QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    mnuEdit->addSeparator();
    mkSelectAll =
        Item(mnuEdit, "mkSelectAll", QStringLiteral("Select All"), QStringLiteral("Ctrl+A"));
    mkDeselectall = Item(mnuEdit, "mkDeselectall", QStringLiteral("Select None"));
    mnuEdit->addSeparator();
    mkPreferences = Item(mnuEdit, "mkPreferences", QStringLiteral("Preferences..."));

    MenuView = TopMenu(this, "MenuView");
    QMenu* postcard = Submenu(MenuView, "mkPostcard", QStringLiteral("Postcard"), &mkPostcard);
    mkPostcardLeft = Item(postcard, "mkPostcardLeft", QStringLiteral("Create Postcard Left"));
    mkPostcardRight = Item(postcard, "mkPostcardRight", QStringLiteral("Create Postcard Right"));
    QMenu* caption = Submenu(MenuView, "mkCaption", QStringLiteral("Caption"), &mkCaption);
    mkCaptionTop = Item(caption, "mkCaptionTop", QStringLiteral("Create Caption Top"));
    mkCaptionBottom = Item(caption, "mkCaptionBottom", QStringLiteral("Create Caption Bottom"));
    MenuView->addSeparator();
    mkPalvoStationery =
        Item(MenuView, "mkPalvoStationery", QStringLiteral("Load Palvo Stationery"));
    mkPalvoHolidays = Item(MenuView, "mkPalvoHolidays", QStringLiteral("Load Palvo Holiday Cards"));
    mkPalvoOccasions =
        Item(MenuView, "mkPalvoOccasions", QStringLiteral("Load Palvo Occasion Cards"));
    mkDownloadStat =
        Item(MenuView, "mkDownloadStat", QStringLiteral("Download More Stationery and Cards..."));
    MenuView->addSeparator();
    mkBackgroundColor =
        Item(MenuView, "mkBackgroundColor", QStringLiteral("Set Background Color..."));
    mkBlurredFill =
        Item(MenuView, "mkBlurredFill", QStringLiteral("Fill Frame with Blurred Picture"));

    Popsitemenu = TopMenu(this, "Popsitemenu");
    mkSignUp = Item(Popsitemenu, "mkSignUp", QStringLiteral("Sign Up"));
    Popsitemenu->addSeparator();
    mkUpload = Item(Popsitemenu, "mkUpload", QStringLiteral("Upload Pictures"));
    mkOrder = Item(Popsitemenu, "mkOrder", QStringLiteral("Order Prints"));
    mkShare = Item(Popsitemenu, "mkShare", QStringLiteral("Share Online"));
    // Order and Share stay hidden, but their triggers are still connected below, to the same
    // upload handler.
    mkOrder->setVisible(false);
    mkShare->setVisible(false);
    Popsitemenu->addSeparator();
    // mkVisit, mkHelpCenter and mkAbout are created with no text. updateSiteMenu and
    // PophelpmenuPopup, called right after these menus are built, fill it in.
    mkVisit = Item(Popsitemenu, "mkVisit", QString());

    Pophelpmenu = TopMenu(this, "Pophelpmenu");
    Contents1 =
        Item(Pophelpmenu, "Contents1", QStringLiteral("User's Guide"), QStringLiteral("F1"));
    mkQuickStart = Item(Pophelpmenu, "mkQuickStart", QStringLiteral("Quick Start Guide"),
                        QStringLiteral("Ctrl+H"));
    Pophelpmenu->addSeparator();
    mkHelpCenter = Item(Pophelpmenu, "mkHelpCenter", QString());
    Pophelpmenu->addSeparator();
    mkCheckUpdate = Item(Pophelpmenu, "mkCheckUpdate", QStringLiteral("Check for Updates"));
    mkAbout = Item(Pophelpmenu, "mkAbout", QString());

    Popupfiles = TopMenu(this, "Popupfiles");
    mkRename = Item(Popupfiles, "mkRename", QStringLiteral("Rename Picture"));
    mkFileDescription = Item(Popupfiles, "mkFileDescription", QStringLiteral("Picture Info"));
    MenuItem14 = Item(Popupfiles, "MenuItem14", QStringLiteral("Print Picture"));
    Popupfiles->addSeparator();
    QMenu* pukRotateMenu = Submenu(Popupfiles, "pukRotate", QStringLiteral("Rotate"), &pukRotate);
    Rotateleft1 = Item(pukRotateMenu, "Rotateleft1", QStringLiteral("Left"));
    pukrotate90 = Item(pukRotateMenu, "pukrotate90", QStringLiteral("Right"));
    QMenu* pukCropMenu = Submenu(Popupfiles, "pukCrop", QStringLiteral("Crop picture"), &pukCrop);
    pukPalvoCrop = Item(pukCropMenu, "pukPalvoCrop", QStringLiteral("Palvo Crop"));
    pukFreecrop = Item(pukCropMenu, "pukFreecrop", QStringLiteral("Free Crop"));
    Quickfix1 = Item(Popupfiles, "Quickfix1", QStringLiteral("Quick Fix"));
    pukredeye = Item(Popupfiles, "pukredeye", QStringLiteral("Remove Red-eye"));
    QMenu* pukZoomMenu = Submenu(Popupfiles, "pukZoom", QStringLiteral("Zoom"), &pukZoom);
    pukZoomIn = Item(pukZoomMenu, "pukZoomIn", QStringLiteral("Zoom In"));
    pukZoomOut = Item(pukZoomMenu, "pukZoomOut", QStringLiteral("Zoom Out"));

    // These items only show a checked state. popPhotoMenuPopup, PopupfilesPopup and MenuViewClick
    // copy it from the matching toolbar button or setting each time a menu opens.
    for (QAction* checkable :
         {mkPalvoCrop, mkFreeCrop, mkRedEye, pukPalvoCrop, pukFreecrop, pukredeye, mkBlurredFill})
        checkable->setCheckable(true);
    updateSiteMenu();
    PophelpmenuPopup();

    // Enabling is recomputed from current state just before each menu shows, rather than kept up
    // to date continuously.
    connect(Popfilemenu, &QMenu::aboutToShow, this, &TfrmMain::MenuImageClick);
    connect(popPhotoMenu, &QMenu::aboutToShow, this, &TfrmMain::popPhotoMenuPopup);
    connect(mnuEdit, &QMenu::aboutToShow, this, &TfrmMain::mnuEditClick);
    connect(MenuView, &QMenu::aboutToShow, this, &TfrmMain::MenuViewClick);
    connect(Pophelpmenu, &QMenu::aboutToShow, this, &TfrmMain::PophelpmenuPopup);
    connect(Popupfiles, &QMenu::aboutToShow, this, &TfrmMain::PopupfilesPopup);
    // The site name may change once setup finishes, so the site caption and Visit item are rebuilt
    // then.
    connect(this, &TfrmMain::setupFinished, this, &TfrmMain::updateSiteMenu);

    // The commands that work today. Each control of a command leads to the
    // one function that carries it out.
    connect(mkGetPhotos, &QAction::triggered, this, &TfrmMain::BtnOpenFolderClick);
    connect(mkExit, &QAction::triggered, this, &TfrmMain::close);
    connect(mkSelectAll, &QAction::triggered, this, [this] { library_->btnSelectAllClick(true); });
    connect(mkDeselectall, &QAction::triggered, this,
            [this] { library_->btnSelectAllClick(false); });
    for (QAction* upload : {mkUpload, mkOrder, mkShare})
        connect(upload, &QAction::triggered, this, &TfrmMain::btnUploadClick);
    connect(mkAbout, &QAction::triggered, this, &TfrmMain::mkAboutClick);
    for (QAction* in : {mkZoomIn, pukZoomIn})
        connect(in, &QAction::triggered, this, [this] { viewer_->zoom(true); });
    for (QAction* out : {mkZoomOut, pukZoomOut})
        connect(out, &QAction::triggered, this, [this] { viewer_->zoom(false); });
    connect(btnZoomIn2, &QToolButton::clicked, this, [this] { viewer_->zoom(true); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { viewer_->zoom(false); });
    // At most one crop button is down.
    connect(btnPalvoCrop, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            btnFreeCrop->setChecked(false);
    });
    connect(btnFreeCrop, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            btnPalvoCrop->setChecked(false);
    });

    for (QAction* rename : {mkRename, mkRenamePhoto})
        connect(rename, &QAction::triggered, this, &TfrmMain::mkRenamePhotoClick);
    connect(btnRename, &QToolButton::clicked, this, &TfrmMain::mkRenamePhotoClick);
    connect(mkRenameFolder, &QAction::triggered, this, &TfrmMain::mkRenameFolderClick);
    connect(mkMoveCHK, &QAction::triggered, this, &TfrmMain::btnMoveClick);
    connect(mkDeleteCHK, &QAction::triggered, this, [this] { DeletebtnClick(true); });

    connectHelpCommands();
}

// ------------------------------------------------------------------ menu bar

QMenu* TfrmMain::menuOfLabel(const QLabel* label) const {
    // Only the six menu-bar labels map to a menu. Any other label gives nullptr.
    if (label == lblFileMenu)
        return Popfilemenu;
    if (label == lblPictureMenu)
        return popPhotoMenu;
    if (label == lblEditMenu)
        return mnuEdit;
    if (label == lblCreativeMenu)
        return MenuView;
    if (label == lblSiteMenu)
        return Popsitemenu;
    if (label == lblHelpMenu)
        return Pophelpmenu;
    return nullptr;
}

void TfrmMain::lblFileMenuMouseDown(QLabel* label) {
    QMenu* menu = menuOfLabel(label);
    if (!menu)
        return;
    // The menu opens under the menu bar, lined up with the pressed label's x position within the
    // bar.
    menu->popup(
        MenuPopupPosition(pnlMenu->mapToGlobal(QPoint(0, 0)), pnlMenu->height(), label->x()));
}

// Enabling is otherwise refreshed only when a menu opens, so the rules are re-run here before a
// command is triggered from outside a menu. A disabled or hidden action does nothing. For example,
// mkOrder stays hidden, so it never fires through this path. The site menu and picture context
// menu are not refreshed here.
void TfrmMain::runMenuCommand(QAction* action) {
    MenuImageClick();
    mnuEditClick();
    popPhotoMenuPopup();
    MenuViewClick();
    PophelpmenuPopup();
    if (action->isEnabled() && action->isVisible())
        action->trigger();
}

// ------------------------------------------------------------------ enabling rules

void TfrmMain::MenuImageClick() {
    // FileMenuRules decides from these inputs which File items are enabled.
    FileMenuInputs in;
    in.pictureCurrent = !CurrentFile().isEmpty();
    in.loading = Loading();
    in.changed = Changed();
    // File > Save overwrites whatever the save-over setting allows.
    in.maySaveOver = true;
    const FileMenuEnabling out = FileMenuRules(in);
    SetEnabled(mkSave, out.save);
    // Save As, Save to Upload and Picture Info are enabled or disabled together, by the saveAs
    // result.
    for (QAction* item : {mkSaveAs, mksavetoupload, mkFileInfo})
        SetEnabled(item, out.saveAs);
    // The wallpaper submenu needs a current file, no load under way, and a non-empty view.
    SetEnabled(mkSetImageasWallpaper,
               in.pictureCurrent && !in.loading && !viewer_->view().isEmpty());
    SetEnabled(mkRenamePhoto, btnRename->isEnabled());
}

void TfrmMain::mnuEditClick() {
    EditMenuInputs in;
    in.undo = undoState();
    in.pictureShown = !CurrentFile().isEmpty() && !viewer_->view().isEmpty();
    in.loading = Loading();
    in.gridItems = ThumbGrid->ItemCount();
    in.uploadEntries = uploadList_->count();
    const EditMenuEnabling out = EditMenuRules(in);
    // setText replaces the whole text, so the key shown after the tab must be added again each
    // time. Redo shows no key.
    mkUndo->setText(out.undoCaption + QStringLiteral("\tCtrl+Z"));
    mkRedo->setText(out.redoCaption);
    SetEnabled(mkUndo, out.undo);
    SetEnabled(mkRedo, out.redo);
    SetEnabled(mkClipboard, out.copy);
    SetEnabled(mkSelectAll, out.selectAll);
    SetEnabled(mkDeselectall, out.selectNone);
}

namespace {
// Most inputs are the enabled states of toolbar buttons, so this menu follows whatever already
// enabled or disabled those buttons. The Palvo Crop button is not read.
PictureMenuInputs PictureInputs(TfrmMain& w) {
    PictureMenuInputs in;
    in.rotateLeftButton = w.btnrotate270->isEnabled();
    in.rotateRightButton = w.btnrotate90->isEnabled();
    in.freeCropButton = w.btnFreeCrop->isEnabled();
    in.quickFixButton = w.btnQuickFix->isEnabled();
    in.redEyeButton = w.btnredeye->isEnabled();
    in.zoomInButton = w.btnZoomIn2->isEnabled();
    in.pictureCurrent = !w.CurrentFile().isEmpty();
    in.loading = w.Loading();
    in.viewEmpty = w.viewer().view().isEmpty();
    return in;
}
} // namespace

void TfrmMain::popPhotoMenuPopup() {
    const PictureMenuEnabling out = PictureMenuRules(PictureInputs(*this));
    SetEnabled(mkRotateRight, out.right);
    SetEnabled(mkRotateLeft, out.left);
    SetEnabled(mkRotate, out.rotate);
    SetEnabled(mkRedEye, out.redEye);
    SetEnabled(mkCrop, out.crop);
    SetEnabled(mkQuickFix, out.quickFix);
    // The zoom item follows the zoom-in button here too, so that it is never
    // stale when this menu opens.
    SetEnabled(mkZoom, out.zoom);
    // The check marks copy the toolbar buttons' state at the moment the menu opens.
    mkPalvoCrop->setChecked(btnPalvoCrop->isChecked());
    mkFreeCrop->setChecked(btnFreeCrop->isChecked());
    mkRedEye->setChecked(btnredeye->isChecked());
}

void TfrmMain::MenuViewClick() {
    // This refreshes the zoom entry with the same rule as the Picture menu. The Blurred Fill check
    // mark follows the frame-fill setting.
    SetEnabled(mkZoom, PictureMenuRules(PictureInputs(*this)).zoom);
    mkBlurredFill->setChecked(settings_.FrameFill == MarginFill::BlurredPicture);
}

void TfrmMain::PophelpmenuPopup() {
    // Both texts are rebuilt each time the Help menu opens, so they follow the current program
    // name in settings.
    mkHelpCenter->setText(
        QStringLiteral("Go to %1 online help center").arg(QStringLiteral("Palvo")));
    mkAbout->setText(QStringLiteral("About ") + settings_.programName());
}

void TfrmMain::PopupfilesPopup() {
    pukredeye->setChecked(btnredeye->isChecked());
    pukFreecrop->setChecked(btnFreeCrop->isChecked());
    pukPalvoCrop->setChecked(btnPalvoCrop->isChecked());
}

void TfrmMain::popupFiles(QPoint globalPosition) {
    // Without a current file, the context menu does not open at all.
    if (CurrentFile().isEmpty())
        return;
    Popupfiles->popup(globalPosition);
}

// ------------------------------------------------------------------ commands

void TfrmMain::mkAboutClick() {
    // The modal dialog is wrapped between Keypreparation(false) and endKeypreparation. exec blocks
    // until the dialog closes, so the second call runs only after that.
    Keypreparation(false);
    // The file name is appended directly to programFolder, with no separator added between them.
    TAboutBox about(settings_.programName(), folders_.programFolder + QStringLiteral("Splash.xdl"),
                    this);
    about.exec();
    endKeypreparation();
}

// ------------------------------------------------------------------ edit tools

bool TfrmMain::CropButtonDown() const {
    return btnPalvoCrop->isChecked() || btnFreeCrop->isChecked();
}

bool TfrmMain::redEyeActive() const {
    return btnredeye->isChecked();
}

// The flag is ignored. This ends crop and red-eye sessions alike. It hides both hint panels and
// the Apply and Cancel buttons, and returns the view's selection, darkening and cursor to normal.
// It does not release the red-eye button; cancelredeye does that before calling here.
void TfrmMain::endCrop(bool) {
    pnlRedEye->hide();
    pnlCrop->hide();
    // Unchecking fires the crop buttons' toggled(false) handlers, which change nothing.
    btnPalvoCrop->setChecked(false);
    btnFreeCrop->setChecked(false);
    btndocrop->hide();
    btnCancelCrop->hide();
    PictureView& view = viewer_->view();
    view.setDarkenOutside(false);
    view.clearSelection();
    view.setSelecting(false);
    view.setCrossCursor(false);
    cropSession_.reset();
    // The zoom label rested while the crop was under way.
    viewer_->updateimagesize(true);
}

void TfrmMain::cancelredeye() {
    // If the red-eye button is up and its panel is hidden, there is nothing to end, and the crop
    // state is left alone.
    if (!btnredeye->isChecked() && pnlRedEye->isHidden())
        return;
    btnredeye->setChecked(false);
    endCrop(false);
}

// This ends whichever edit tool is active, crop first, then red-eye. It returns true if a tool was
// ended and false if none was active.
bool TfrmMain::endActiveEditTool() {
    if (CropButtonDown()) {
        endCrop(false);
        return true;
    }
    if (redEyeActive()) {
        cancelredeye();
        return true;
    }
    return false;
}

} // namespace palvo
