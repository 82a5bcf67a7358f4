/*
 * Builds a real TfrmMain in temporary folders and checks its menus end to end: items and key
 * captions, where each menu drops, the enabling rules and undo captions that refresh as a menu
 * opens, zoom from menus, buttons, keys and the wheel, Escape working through the crop, the
 * red-eye tool and full screen, and what Upload, About, Exit and the picture's context menu do.
 * Each test starts after setupFinished and a settle(), and calls settle() again after anything
 * that posts work. Keys go through press() to the window's focused widget. MenusWithSite overrides
 * writeServiceConfig, which SetUp calls before constructing the window, to add a QUpload.dat.
 */
#include <gtest/gtest.h>

#include "imaging/ui/PictureView.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/MenuRules.h"
#include "shell/ui/MainUnit.h"
#include "shell/ui/Splash.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace palvo;

namespace {

// A main window on a folder of five generated pictures, the first on show.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is the options' program path, where MenusWithSite puts QUpload.dat,
        // and the pictures folder is the one whose first picture is on show once setup ends.
        options = test::FirstStartOptions(program.path(), pictures.path());
        ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 5));
        // Runs before the window is built, so a file written here is already in place when the
        // window starts.
        writeServiceConfig();
        w = std::make_unique<TfrmMain>(options);
        // The spy is attached before show(), and wait() runs the event loop for up to ten seconds
        // until setupFinished arrives.
        QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
        w->show();
        ASSERT_TRUE(finished.wait(10000));
        // Setup finishing is not enough on its own: posted messages and idle work must also be
        // done before the first picture is checked.
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->CurrentFile(), pic(1));
    }
    void TearDown() override {
        // Hides every menu still open, including one a failed assertion left up.
        for (QMenu* menu : w->findChildren<QMenu*>())
            menu->hide();
    }
    virtual void writeServiceConfig() {}
    // A key as the user types it: to the focused widget of the window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        // Falls back to the window itself when nothing has focus or the focused widget belongs to
        // another window.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == w.get() ? focused : w.get(), key, mods);
    }
    // Every posted message delivered and nothing left for the window to do.
    bool settle() { return test::WaitUntilIdle(*w); }
    // 1-based: pic(1) is the picture on show after SetUp.
    QString pic(int i) const { return pictures.path() + QStringLiteral("/pic%1.jpg").arg(i); }
    // Its ASSERTs end only this helper, not the test calling it, as with any gtest subroutine.
    void emptyFolder() {
        w->library().Change2Directory(empty.path());
        ASSERT_TRUE(settle());
        ASSERT_TRUE(w->CurrentFile().isEmpty());
    }

    // A menu's items as "name|text", "-" for a separator and "name>" for a
    // submenu followed by its items indented.
    static QStringList items(const QMenu* menu, const QString& indent = {}) {
        // Walks the actions in menu order, recursing into submenus with two more spaces of indent;
        // plain items that are not visible get " (hidden)", so "mkOrder|Order Prints (hidden)" is
        // an item that is in the menu but not shown.
        QStringList out;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                out << indent + "-";
            } else if (a->menu()) {
                out << indent + a->objectName() + ">" + a->text();
                out << items(a->menu(), indent + "  ");
            } else {
                out << indent + a->objectName() + "|" + a->text() +
                           (a->isVisible() ? "" : " (hidden)");
            }
        }
        return out;
    }

    // pictures holds the generated files, and empty is the folder emptyFolder switches to.
    QTemporaryDir program, pictures, empty;
    StartOptions options;
    test::ScriptedMessages messages;
    // Held by pointer so SetUp can build the window after writeServiceConfig; it is destroyed
    // after TearDown has hidden its menus.
    std::unique_ptr<TfrmMain> w;
};

class MenusWithSite : public Menus {
protected:
    void writeServiceConfig() override {
        // An ASSERT failure here returns only from this function, so SetUp still goes on to build
        // the window.
        QFile file(program.path() + "/QUpload.dat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\r\nWEBSITE_GENERAL=www.palvo.com\r\n");
    }
};

} // namespace

TEST_F(Menus, EveryMenuHoldsItsItemsKeysAndSeparators) {
    // Each menu with its items in items() form, where a tab separates an item's text from the key
    // it shows.
    struct Expected {
        QMenu* menu;
        QStringList items;
    };
    const Expected menus[] = {
        {w->Popfilemenu,
         {"mkGetPhotos|&Get Pictures...\tCtrl+O",
          "-",
          "mkSave|&Save\tCtrl+S",
          "mkSaveAs|Save &as...\tCtrl+Shift+S",
          "mksavetoupload|Save to Upload",
          "-",
          "mkRenamePhoto|Rename Picture\tF2",
          "mkRenameFolder|Rename Folder\tAlt+F2",
          "mkApplyAll>Apply to all selected pictures",
          "  mkMoveCHK|Copy to folder",
          "  mkDeleteCHK|Delete",
          "-",
          "mkFileInfo|Picture Info\tAlt+Enter",
          "mkPrint|&Print\tCtrl+P",
          "mkSetImageasWallpaper>Set picture as wallpaper",
          "  mkWPCentered|Centered within screen",
          "  mkWPTiled|Tiled",
          "  mkWPStretched|Stretched to fit screen",
          "-",
          "mkExit|E&xit\tAlt+F4"}},
        {w->mnuEdit,
         {"mkUndo|Undo\tCtrl+Z", "mkRedo|Redo", "mkClipboard|&Copy\tCtrl+C",
          "mkPaste|&Paste\tCtrl+V", "-", "mkSelectAll|Select All\tCtrl+A",
          "mkDeselectall|Select None", "-", "mkPreferences|Preferences..."}},
        {w->popPhotoMenu,
         {"mkZoom>&Zoom", "  mkZoomIn|Zoom In", "  mkZoomOut|Zoom Out", "mkRotate>Rotate",
          "  mkRotateLeft|Left\tAlt+L", "  mkRotateRight|Right\tAlt+R", "mkCrop>Crop",
          "  mkPalvoCrop|Palvo Crop", "  mkFreeCrop|Free Crop", "mkQuickFix|Quick Fix",
          "mkRedEye|Red-eye"}},
        {w->MenuView,
         {"mkPostcard>Postcard", "  mkPostcardLeft|Create Postcard Left",
          "  mkPostcardRight|Create Postcard Right", "mkCaption>Caption",
          "  mkCaptionTop|Create Caption Top", "  mkCaptionBottom|Create Caption Bottom", "-",
          "mkPalvoStationery|Load Palvo Stationery", "mkPalvoHolidays|Load Palvo Holiday Cards",
          "mkPalvoOccasions|Load Palvo Occasion Cards",
          "mkDownloadStat|Download More Stationery and Cards...", "-",
          "mkBackgroundColor|Set Background Color...",
          "mkBlurredFill|Fill Frame with Blurred Picture"}},
        {w->Popsitemenu,
         {"mkSignUp|Sign Up", "-", "mkUpload|Upload Pictures", "mkOrder|Order Prints (hidden)",
          "mkShare|Share Online (hidden)", "-", "mkVisit|Visit Palvo.com"}},
        {w->Pophelpmenu,
         {"Contents1|User's Guide\tF1", "mkQuickStart|Quick Start Guide\tCtrl+H", "-",
          "mkHelpCenter|Go to Palvo online help center", "-", "mkCheckUpdate|Check for Updates",
          "mkAbout|About Palvo Sender"}},
        {w->Popupfiles,
         {"mkRename|Rename Picture", "mkFileDescription|Picture Info", "MenuItem14|Print Picture",
          "-", "pukRotate>Rotate", "  Rotateleft1|Left", "  pukrotate90|Right",
          "pukCrop>Crop picture", "  pukPalvoCrop|Palvo Crop", "  pukFreecrop|Free Crop",
          "Quickfix1|Quick Fix", "pukredeye|Remove Red-eye", "pukZoom>Zoom", "  pukZoomIn|Zoom In",
          "  pukZoomOut|Zoom Out"}},
    };
    for (const Expected& m : menus) {
        EXPECT_EQ(items(m.menu), m.items) << m.menu->objectName().toStdString();
        EXPECT_TRUE(m.menu->toolTipsVisible()) << m.menu->objectName().toStdString();
        // The keys are the keyboard map's: no item registers a shortcut.
        for (const QAction* a : m.menu->findChildren<QAction*>())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    }
    // The crop and red-eye items in both the Picture menu and the picture's context menu can be
    // checked, which the context-menu test relies on.
    for (QAction* checkable : {w->mkPalvoCrop, w->mkFreeCrop, w->mkRedEye, w->pukPalvoCrop,
                               w->pukFreecrop, w->pukredeye})
        EXPECT_TRUE(checkable->isCheckable()) << checkable->objectName().toStdString();

    // The labels of the menu bar, in order, left of the logo.
    const QList<QLabel*> labels = {w->lblFileMenu,     w->lblPictureMenu, w->lblEditMenu,
                                   w->lblCreativeMenu, w->lblSiteMenu,    w->lblHelpMenu};
    // The labels are rich text: <u> underlines the Alt letter and &nbsp; pads the Creative Tools
    // label.
    const QStringList texts = {"<u>F</u>ile",      "<u>P</u>icture",
                               "<u>E</u>dit",      "&nbsp;Creative&nbsp;<u>T</u>ools&nbsp;&nbsp;",
                               "Palvo.<u>c</u>om", "<u>H</u>elp"};
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->parentWidget(), w->pnlMenu);
        EXPECT_EQ(labels[i]->text(), texts[i]);
        // The last label is bounded by the logo rather than a next label; for example a label at x
        // 10 with width 40 has right() 49 and passes when the next one starts at 49 or later.
        const int right = i + 1 < labels.size() ? labels[i + 1]->x() : w->imgLogo1->x();
        EXPECT_LE(labels[i]->geometry().right(), right) << i;
    }
}

TEST_F(MenusWithSite, TheSiteMenuIsNamedAfterTheServicesWebSite) {
    // The same text as the plain fixture expects, now with the service file in place.
    EXPECT_EQ(w->lblSiteMenu->text(), "Palvo.<u>c</u>om");
    EXPECT_EQ(w->mkVisit->text(), "Visit Palvo.com");
    // Alt+S and Alt+C both open the site menu and Alt+Shift+S opens nothing, as the key map's rows
    // expect.
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(w->Popsitemenu->isVisible());
    w->Popsitemenu->hide();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(w->Popsitemenu->isVisible());
    w->Popsitemenu->hide();
    press(Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w->Popsitemenu->isVisible());
}

TEST_F(Menus, LabelsAndAltKeysDropTheirMenusUnderTheLabel) {
    struct Case {
        Qt::Key key;
        QLabel* label;
        QMenu* menu;
    };
    const Case cases[] = {
        {Qt::Key_F, w->lblFileMenu, w->Popfilemenu},
        {Qt::Key_P, w->lblPictureMenu, w->popPhotoMenu},
        {Qt::Key_E, w->lblEditMenu, w->mnuEdit},
        {Qt::Key_T, w->lblCreativeMenu, w->MenuView},
        {Qt::Key_C, w->lblSiteMenu, w->Popsitemenu},
        {Qt::Key_H, w->lblHelpMenu, w->Pophelpmenu},
    };
    for (const Case& c : cases) {
        // The expected point comes from the panel's global top-left, its height and the label's x,
        // and must match for the key and the click alike.
        const QPoint expected = MenuPopupPosition(w->pnlMenu->mapToGlobal(QPoint(0, 0)),
                                                  w->pnlMenu->height(), c.label->x());
        press(c.key, Qt::AltModifier);
        ASSERT_TRUE(c.menu->isVisible()) << c.menu->objectName().toStdString();
        EXPECT_EQ(c.menu->pos(), expected) << c.menu->objectName().toStdString();
        // Hidden before the label press, so the check after it shows the press opened the menu
        // again.
        c.menu->hide();
        QTest::mousePress(c.label, Qt::LeftButton);
        EXPECT_TRUE(c.menu->isVisible()) << c.menu->objectName().toStdString();
        EXPECT_EQ(c.menu->pos(), expected) << c.menu->objectName().toStdString();
        c.menu->hide();
    }
    EXPECT_EQ(w->pnlMenu->height(), 47);
}

TEST_F(Menus, EnablingRulesRunAsTheMenusOpen) {
    // Edit: Select None needs a non-empty upload list, Select All pictures.
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_TRUE(w->mkSelectAll->isEnabled());
    EXPECT_FALSE(w->mkDeselectall->isEnabled());
    w->mnuEdit->hide();
    // With pic2 checked in the grid the upload list is no longer empty, and Select None turns on.
    w->library().ThumbGridCheckItem(pic(2), true);
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_TRUE(w->mkDeselectall->isEnabled());
    // With no history the captions name no command, and only Undo shows its key.
    EXPECT_EQ(w->mkUndo->text(), "Undo\tCtrl+Z");
    EXPECT_EQ(w->mkRedo->text(), "Redo");
    w->mnuEdit->hide();

    // The captions follow the undo history: a turn, a Quick Fix, one undo.
    w->btnrotate90->click();
    w->btnQuickFix->click();
    ASSERT_TRUE(settle());
    // Undoes the Quick Fix, leaving the turn to undo and the Quick Fix to redo, which the captions
    // then name.
    w->runMenuCommand(w->mkUndo);
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_EQ(w->mkUndo->text(), "Undo Rotate\tCtrl+Z");
    EXPECT_EQ(w->mkRedo->text(), "Redo Quick Fix");
    EXPECT_TRUE(w->mkUndo->isEnabled());
    EXPECT_TRUE(w->mkRedo->isEnabled());
    w->mnuEdit->hide();

    // Picture: the zoom item follows the zoom-in button and the view.
    w->popPhotoMenu->popup(QPoint(10, 10));
    EXPECT_TRUE(w->mkZoom->isEnabled());
    EXPECT_TRUE(w->mkRotate->isEnabled());
    EXPECT_TRUE(w->mkCrop->isEnabled());
    for (QAction* turn : {w->mkRotateLeft, w->mkRotateRight}) // they follow the crop
        EXPECT_TRUE(turn->isEnabled()) << turn->objectName().toStdString();
    w->popPhotoMenu->hide();
    // File: "Save as" with a current picture.
    w->Popfilemenu->popup(QPoint(10, 10));
    EXPECT_TRUE(w->mkSaveAs->isEnabled());
    EXPECT_TRUE(w->mkGetPhotos->isEnabled());
    EXPECT_TRUE(w->mkExit->isEnabled());
    w->Popfilemenu->hide();

    w->lblSelUpload1Click(true);
    // With no picture current, zoom, crop and the turns go off in the Picture menu, and the
    // Creative Tools menu leaves the zoom item off as well.
    emptyFolder();
    EXPECT_FALSE(w->btnZoomIn2->isEnabled());
    w->popPhotoMenu->popup(QPoint(10, 10));
    EXPECT_FALSE(w->mkZoom->isEnabled());
    EXPECT_FALSE(w->mkCrop->isEnabled() || w->mkRotateLeft->isEnabled() ||
                 w->mkRotateRight->isEnabled());
    w->popPhotoMenu->hide();
    w->MenuView->popup(QPoint(10, 10));
    EXPECT_FALSE(w->mkZoom->isEnabled());
    w->MenuView->hide();
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_FALSE(w->mkSelectAll->isEnabled());
    EXPECT_TRUE(w->mkDeselectall->isEnabled()); // the upload list still holds pic2
    w->mnuEdit->hide();
}

TEST_F(Menus, EveryCommandIsAvailableWithAPictureOnShow) {
    // Every menu has run its rules once.
    for (QMenu* menu : {w->Popfilemenu, w->mnuEdit, w->popPhotoMenu, w->MenuView, w->Popsitemenu,
                        w->Pophelpmenu, w->Popupfiles}) {
        menu->popup(QPoint(10, 10));
        menu->hide();
    }
    // The picture menu's turns follow the crop.
    for (QAction* turn : {w->mkRotateLeft, w->mkRotateRight})
        EXPECT_TRUE(turn->isEnabled()) << turn->objectName().toStdString();
    for (const char* name :
         {"mkGetPhotos", "mkExit", "mkSelectAll", "mkZoomIn", "mkZoomOut", "mkUpload", "mkAbout",
          "pukZoomIn", "pukZoomOut", "mkPreferences", "mkSignUp", "mkVisit", "Contents1",
          "mkQuickStart", "mkHelpCenter", "mkCheckUpdate", "mkSetImageasWallpaper", "mkWPCentered",
          "mkWPTiled", "mkWPStretched", "mkSaveAs", "mksavetoupload", "mkClipboard", "mkPaste",
          "mkQuickFix", "mkRedEye", "Rotateleft1", "pukrotate90", "Quickfix1", "pukredeye",
          "mkFileInfo", "mkFileDescription", "mkPrint", "MenuItem14", "mkDownloadStat",
          "mkPalvoCrop", "mkFreeCrop", "pukPalvoCrop", "pukFreecrop", "mkPostcardLeft",
          "mkPostcardRight", "mkCaptionTop", "mkCaptionBottom", "mkPalvoStationery",
          "mkPalvoHolidays", "mkPalvoOccasions", "mkBackgroundColor", "mkBlurredFill", "mkRename",
          "mkRenamePhoto", "mkRenameFolder", "mkMoveCHK", "mkDeleteCHK"}) {
        // Looked up by objectName across the window's children, so a renamed item fails the ASSERT
        // and stops the test.
        auto* action = w->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
        EXPECT_NE(action->toolTip(), "Not available yet") << name;
    }

    // The toolbar: with a picture on show every button works.
    for (QToolButton* b : {w->btnZoomIn2, w->btnZoomOut, w->btnrotate270, w->btnrotate90,
                           w->btnPalvoCrop, w->btnFreeCrop, w->btnQuickFix, w->btnredeye,
                           w->btnAddText, w->btnRename, w->btnFileInfo})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // No crop or red-eye under way: the apply and cancel buttons and both tool panels stay hidden.
    EXPECT_FALSE(w->btndocrop->isVisible() || w->btnCancelCrop->isVisible());
    EXPECT_FALSE(w->pnlCrop->isVisible() || w->pnlRedEye->isVisible());
    EXPECT_TRUE(w->lblZoom->isVisible());
    // Each Enabled/Disabled image pair shows one of its two, and swaps when no picture is current
    // below.
    EXPECT_TRUE(w->imgButtonTextEnabled->isVisible());
    EXPECT_FALSE(w->imgButtonTextDisabled->isVisible());
    EXPECT_TRUE(w->imgPalvoEn->isVisible());
    EXPECT_FALSE(w->imgPalvoDis->isVisible());
    EXPECT_EQ(w->pnlToolbar->height(), 107);
    // The toolbar and status bar fit into the window's design width.
    EXPECT_LE(w->minimumSizeHint().width(), 943);
    // Left to right.
    const QList<QToolButton*> order = {w->btnrotate270, w->btnrotate90,  w->btnZoomIn2,
                                       w->btnZoomOut,   w->btnPalvoCrop, w->btnFreeCrop,
                                       w->btnQuickFix,  w->btnredeye,    w->btnAddText};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;
    EXPECT_EQ(w->btnPalvoCrop->toolTip(), "Trim unwanted portions of picture");

    emptyFolder();
    // With the folder empty the zoom label and both zoom buttons go, and each image pair swaps to
    // its disabled half.
    EXPECT_FALSE(w->btnZoomIn2->isEnabled() || w->btnZoomOut->isEnabled());
    EXPECT_FALSE(w->lblZoom->isVisible());
    EXPECT_FALSE(w->imgButtonTextEnabled->isVisible());
    EXPECT_TRUE(w->imgButtonTextDisabled->isVisible());
    EXPECT_FALSE(w->imgPalvoEn->isVisible());
    EXPECT_TRUE(w->imgPalvoDis->isVisible());
}

TEST_F(Menus, ZoomFromTheMenusAndButtons) {
    // Zoom is compared through the zoom label's text, so each round trip must land on the same
    // text: in then out gives back before.
    const QString before = w->lblZoom->text();
    w->mkZoomIn->trigger();
    const QString zoomedIn = w->lblZoom->text();
    EXPECT_NE(zoomedIn, before);
    w->pukZoomOut->trigger();
    EXPECT_EQ(w->lblZoom->text(), before);
    QTest::mouseClick(w->btnZoomIn2, Qt::LeftButton);
    EXPECT_EQ(w->lblZoom->text(), zoomedIn);
    QTest::mouseClick(w->btnZoomOut, Qt::LeftButton);
    EXPECT_EQ(w->lblZoom->text(), before);
    // With Alt held the zoom keys keep their meaning.
    QApplication::setActiveWindow(w.get());
    w->ThumbGrid->setFocus();
    press(Qt::Key_Equal, Qt::AltModifier);
    EXPECT_EQ(w->lblZoom->text(), zoomedIn);
    press(Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(w->lblZoom->text(), before);
    // Ctrl with the wheel over the picture: a step a notch.
    QWidget* viewport = w->viewer().view().viewport();
    // 120 is one wheel notch in Qt's angle delta, so +120 zooms in one step and -120 back out.
    for (const auto& [notch, expected] : {std::pair{120, zoomedIn}, std::pair{-120, before}}) {
        const QPointF at = viewport->rect().center();
        QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        // Sent straight to the viewport, the widget that gets the wheel over the picture.
        QApplication::sendEvent(viewport, &turn);
        EXPECT_EQ(w->lblZoom->text(), expected) << notch;
    }
}

TEST_F(Menus, EscapeEndsTheCropThenTheRedEyeToolThenFullScreen) {
    w->viewer().dofullscreen(true);
    // Lets full screen take effect before fullScreen() is asked.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(w->fullScreen());
    // A crop under way: one of the buttons down, apply, cancel, hint and selection shown.
    w->btnFreeCrop->setChecked(true);
    w->btnPalvoCrop->setChecked(true);
    EXPECT_FALSE(w->btnFreeCrop->isChecked()); // at most one crop button is down
    EXPECT_TRUE(w->CropButtonDown());
    // The list names its type because the buttons and the panel have different pointer types,
    // which a plain braced list in a range-for would not deduce into one list.
    for (QWidget* shown :
         std::initializer_list<QWidget*>{w->btndocrop, w->btnCancelCrop, w->pnlCrop})
        shown->show();
    // A selection under way in the view, which the crop's Escape must end as well.
    w->viewer().view().setSelecting(true);
    w->viewer().view().setSelection(QRect(10, 10, 100, 80));

    press(Qt::Key_Escape);
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_TRUE(w->btndocrop->isHidden() && w->btnCancelCrop->isHidden() && w->pnlCrop->isHidden());
    EXPECT_FALSE(w->viewer().view().selecting());
    EXPECT_FALSE(w->viewer().view().hasSelection());
    EXPECT_TRUE(w->fullScreen()); // only the crop ended

    w->btnredeye->setChecked(true);
    w->pnlRedEye->show();
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->btnredeye->isChecked());
    EXPECT_TRUE(w->pnlRedEye->isHidden());
    EXPECT_TRUE(w->fullScreen());

    // Neither tool is active now, so the third press leaves full screen.
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->fullScreen());
}

TEST_F(Menus, TheBusyGateEndsAnEditTool) {
    w->btnPalvoCrop->setChecked(true);
    w->pnlCrop->show();
    // Closing the busy gate drops the crop tool and hides its panel.
    w->Keypreparation(false);
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_TRUE(w->pnlCrop->isHidden());
    // Reopens the gate the previous call closed.
    w->endKeypreparation();
}

TEST_F(Menus, UploadPicturesRunsTheUploadCommand) {
    w->library().ThumbGridCheckItem(pic(2), true);
    // Cleared so the message checked below is one raised by this upload.
    messages.log.clear();
    w->mkUpload->trigger();
    ASSERT_TRUE(settle());
    ASSERT_FALSE(messages.texts().isEmpty());
    // The last message must be the library-load error; the failure stream prints the actual text
    // if not.
    EXPECT_TRUE(messages.texts().last().startsWith("An error was encountered loading the DLL"))
        << messages.texts().last().toStdString();
    // Any outcome other than NotStarted shows the command ran.
    EXPECT_NE(w->lastUploadOutcome(), UploadOutcome::NotStarted);
    EXPECT_EQ(w->uploadList().entries(), QStringList{pic(2)}); // kept for another try
}

TEST_F(Menus, AboutShowsTheAboutBoxUnderTheBusyGate) {
    QString title;
    bool keysOffMeanwhile = false;
    // Runs inside the About box's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = box->metaObject()->className();
            keysOffMeanwhile = !w->keyPreview();
            box->reject();
        }
    });
    w->mkAbout->trigger();
    EXPECT_EQ(title, "palvo::TAboutBox");
    EXPECT_TRUE(keysOffMeanwhile);
    // The gate is open again once the box is gone.
    EXPECT_TRUE(w->keyPreview());
}

TEST_F(Menus, ExitClosesTheWindow) {
    // Triggering Exit hides the window, which stays alive for TearDown.
    w->mkExit->trigger();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Menus, PictureContextMenuNeedsACurrentPictureAndShowsTheToolStates) {
    w->btnPalvoCrop->setChecked(true);
    w->btnredeye->setChecked(true);
    QWidget* viewport = w->viewer().view().viewport();
    // A right click at the view's centre opens the context menu, whose crop and red-eye items
    // mirror the toolbar buttons: Palvo Crop and red-eye checked, Free Crop not.
    QTest::mouseClick(viewport, Qt::RightButton, {}, viewport->rect().center());
    ASSERT_TRUE(w->Popupfiles->isVisible());
    EXPECT_TRUE(w->pukPalvoCrop->isChecked());
    EXPECT_FALSE(w->pukFreecrop->isChecked());
    EXPECT_TRUE(w->pukredeye->isChecked());
    w->Popupfiles->hide();
    // A left click doesn't open it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->rect().center());
    EXPECT_FALSE(w->Popupfiles->isVisible());

    w->btnPalvoCrop->setChecked(false);
    w->btnFreeCrop->setChecked(true);
    w->btnredeye->setChecked(false);
    // The grid's way in must mirror the buttons the same way after they change.
    w->popupFiles(QPoint(20, 20)); // the grid's right click
    ASSERT_TRUE(w->Popupfiles->isVisible());
    EXPECT_FALSE(w->pukPalvoCrop->isChecked());
    EXPECT_TRUE(w->pukFreecrop->isChecked());
    EXPECT_FALSE(w->pukredeye->isChecked());
    w->Popupfiles->hide();

    // With no current picture, neither the view's right click nor popupFiles opens the menu.
    w->clearcurrfile();
    QTest::mouseClick(viewport, Qt::RightButton, {}, viewport->rect().center());
    EXPECT_FALSE(w->Popupfiles->isVisible());
    w->popupFiles(QPoint(20, 20));
    EXPECT_FALSE(w->Popupfiles->isVisible());
}

TEST_F(Menus, AKeysCommandRunsOnlyWhenItsItemIsEnabledAndVisible) {
    const QStringList before = w->uploadList().entries();
    // A key's command runs only when its item is enabled and visible.
    int runs = 0;
    // A standalone action in no menu, so only runMenuCommand's own checks decide whether it fires;
    // runs counts its triggers.
    QAction command;
    QObject::connect(&command, &QAction::triggered, [&] { ++runs; });
    command.setEnabled(false);
    w->runMenuCommand(&command);
    EXPECT_EQ(runs, 0);
    command.setEnabled(true);
    w->runMenuCommand(&command);
    EXPECT_EQ(runs, 1);
    // Enabled but hidden, it still does not run.
    command.setVisible(false);
    w->runMenuCommand(&command);
    EXPECT_EQ(runs, 1);
    // The runs touched nothing else: the picture on show and the upload list are as before.
    EXPECT_EQ(w->CurrentFile(), pic(1));
    EXPECT_EQ(w->uploadList().entries(), before);
}
