// The regions of the main window, top to bottom and left to right.
#include "shell/ui/MainUnit.h"

#include "controls/ui/ClickLabel.h"
#include "controls/ui/Controls.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MenuRules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace palvo {

namespace {
// Every region is a named QFrame. A negative height, the default, leaves the height to the layout.
// Any height of zero or more is fixed: the menu bar passes 47, so it stays 47 pixels tall whatever
// the window size. The object name is what other code and style rules find the region by.
QFrame* Region(QWidget* parent, const char* name, int height = -1) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    if (height >= 0)
        frame->setFixedHeight(height);
    return frame;
}

// A bar whose contents keep their own sizes: a window narrower than the
// contents clips them instead of being held wide by them.
void LetShrink(QWidget* bar) {
    // Setting the width explicitly tells Qt that it was chosen on purpose, so the bar's own layout
    // no longer raises the minimum to the sum of its children's widths.
    bar->setMinimumWidth(1);
}

// All the window's flat tool buttons are made here. The hint becomes the tooltip, and auto-raise
// keeps the button frameless until the pointer is over it.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// One view's tab strip: the tab picture with the "originals" and "to upload"
// labels on its two halves.
QFrame* TabStrip(QWidget* parent, const char* name, int active, TabPicture** picture,
                 ClickLabel** originals, ClickLabel** toUpload, const char* pictureName,
                 const char* originalsName, const char* toUploadName) {
    // The strip is fixed at 42 pixels tall. Its one child is the tab picture, inset 6 pixels on
    // each side.
    QFrame* strip = Region(parent, name, 42);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 0, 6, 0);
    *picture = new TabPicture(active, strip);
    (*picture)->setObjectName(QString::fromLatin1(pictureName));
    row->addWidget(*picture);
    // The labels lie inside the picture, not beside it. The 8-pixel top margin lowers the text
    // onto the tab faces.
    auto* labels = new QHBoxLayout(*picture);
    labels->setContentsMargins(0, 8, 0, 0);
    *originals = new ClickLabel(QStringLiteral("originals"), *picture);
    (*originals)->setObjectName(QString::fromLatin1(originalsName));
    *toUpload = new ClickLabel(QStringLiteral("to upload"), *picture);
    (*toUpload)->setObjectName(QString::fromLatin1(toUploadName));
    // Both labels get a stretch of 1, so each fills exactly half of the picture's width.
    for (ClickLabel* label : {*originals, *toUpload}) {
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        labels->addWidget(label, 1);
    }
    return strip;
}

// A label of the menu bar: its menu drops down when the mouse is pressed on it.
class MenuLabel : public QLabel {
public:
    // The label takes the menu bar's look: bold 13-pixel text, 8 pixels of side margin and a hand
    // cursor. Rich text is needed so that the markup produced by setCaption is rendered, not shown
    // literally.
    MenuLabel(const char* name, const QString& caption, QWidget* parent) : QLabel(parent) {
        setObjectName(QString::fromLatin1(name));
        setCaption(caption);
        setTextFormat(Qt::RichText);
        setContentsMargins(8, 0, 8, 0);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        setFont(f);
    }
    // The caption with "&" before the accelerator letter.
    void setCaption(const QString& caption) { setText(AcceleratorMarkup(caption)); }
    // This is the hook called on each mouse press. CreateMenuBar sets it to open the label's menu.
    std::function<void()> pressed;

protected:
    // The base handler runs first. The hook is called only when set, because calling an empty
    // std::function throws.
    void mousePressEvent(QMouseEvent* event) override {
        QLabel::mousePressEvent(event);
        if (pressed)
            pressed();
    }
};

// A hint panel over the picture: one line of text on a pale background.
QFrame* HintPanel(QWidget* parent, const char* name, const QString& text) {
    // The panel is fixed at 28 pixels tall and may be narrower than its text. It starts hidden;
    // endCrop hides it again when an edit ends.
    QFrame* panel = Region(parent, name, 28);
    LetShrink(panel);
    // A QFrame paints no background unless auto-fill is on, so the pale Window colour set below
    // would not show without this line.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xD6));
    panel->setPalette(p);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 0, 10, 0);
    auto* label = new QLabel(text, panel);
    // The text label is named after the panel plus "Text", for example "pnlCropText".
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    row->addWidget(label);
    panel->hide();
    return panel;
}

// The strip of captions under the edit buttons, one caption per button.
constexpr int kToolButtonWidth = 54;
// Each label has the same fixed width as a toolbar button, and the row has no spacing or margins.
// So the n-th caption sits under the n-th button, provided the buttons are laid out the same way,
// with spacing 0 from the left.
QWidget* CaptionStrip(QWidget* parent, const char* name, const QStringList& captions,
                      const QColor& colour) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const QString& caption : captions) {
        // Each word on a line of its own, so every caption sits alike under
        // its button whatever its length.
        auto* label =
            new QLabel(QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n')), strip);
        // Example: "Rotate Left" becomes "Rotate" above "Left", and is centred in a 54-pixel
        // column.
        label->setFixedWidth(kToolButtonWidth);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
        QFont f = label->font();
        f.setPixelSize(11);
        label->setFont(f);
        row->addWidget(label);
    }
    // The trailing stretch keeps the captions packed to the left, as the buttons above them are.
    row->addStretch();
    return strip;
}
} // namespace

void TfrmMain::CreateMenuBar(QWidget* bar) {
    // The bar must already have a QHBoxLayout installed. The cast is unchecked, and CreateRegions
    // creates menuRow before calling this.
    auto* menuRow = static_cast<QHBoxLayout*>(bar->layout());
    // Each entry holds the address of the member to fill, so a single loop both creates the labels
    // and stores them in their fields.
    struct Entry {
        QLabel** member;
        const char* name;
        QString caption;
    };
    const Entry entries[] = {
        {&lblFileMenu, "lblFileMenu", QStringLiteral("&File")},
        {&lblPictureMenu, "lblPictureMenu", QStringLiteral("&Picture")},
        {&lblEditMenu, "lblEditMenu", QStringLiteral("&Edit")},
        {&lblCreativeMenu, "lblCreativeMenu", QStringLiteral(" Creative &Tools  ")},
        {&lblSiteMenu, "lblSiteMenu", SiteMenuCaption(SiteName(serviceConfig_.GeneralWebsite))},
        {&lblHelpMenu, "lblHelpMenu", QStringLiteral("&Help")},
    };
    for (const Entry& entry : entries) {
        auto* label = new MenuLabel(entry.name, entry.caption, bar);
        // Every label calls the same handler and passes itself. menuOfLabel then maps the label to
        // its menu, so adding a label here also needs a case there.
        label->pressed = [this, label] { lblFileMenuMouseDown(label); };
        *entry.member = label;
        menuRow->addWidget(label);
    }
}

// This is called once from CreateMenus and again on setupFinished. It needs both lblSiteMenu, from
// CreateMenuBar, and mkVisit, from CreateMenus, to exist. The cast holds because CreateMenuBar
// created lblSiteMenu as a MenuLabel.
void TfrmMain::updateSiteMenu() {
    const QString site = SiteName(serviceConfig_.GeneralWebsite);
    static_cast<MenuLabel*>(lblSiteMenu)->setCaption(SiteMenuCaption(site));
    mkVisit->setText(QStringLiteral("Visit ") + site);
}

void TfrmMain::CreateToolbar() {
    // pnlToolbar must already exist; CreateRegions creates it just before calling this. The
    // toolbar row has the tool grid on the left, which stretches, and the Apply and Cancel buttons
    // on the right.
    auto* row = new QHBoxLayout(pnlToolbar);
    row->setContentsMargins(8, 8, 8, 4);
    auto* tools = new QGridLayout;
    tools->setSpacing(0);
    tools->setContentsMargins(0, 0, 0, 0);
    struct Tool {
        QToolButton** member;
        const char* name;
        const char* hint;
        // One table row per button, in left-to-right order. The caption list follows the same
        // order, which keeps each caption under its button.
        const char* caption; // also the button's text, read out in place of its picture
    };
    const Tool list[] = {
        {&btnrotate270, "btnrotate270", "Rotate left", "Rotate Left"},
        {&btnrotate90, "btnrotate90", "Rotate right", "Rotate Right"},
        {&btnZoomIn2, "btnZoomIn2", "Zoom in", "Zoom In"},
        {&btnZoomOut, "btnZoomOut", "Zoom out", "Zoom Out"},
        {&btnPalvoCrop, "btnPalvoCrop", "Trim unwanted portions of picture", "Palvo Crop"},
        {&btnFreeCrop, "btnFreeCrop", "Trim unwanted portions of picture", "Free Crop"},
        {&btnQuickFix, "btnQuickFix", "Correct color and brightness of picture", "Quick Fix"},
        {&btnredeye, "btnredeye", "Remove red-eye from your picture", "Red-eye"},
        {&btnAddText, "btnAddText", "Add text to the image", "Add Text"},
    };
    QStringList captions;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (const Tool& tool : list) {
        QToolButton* b = Button(pnlToolbar, tool.name, QString::fromLatin1(tool.caption),
                                QString::fromLatin1(tool.hint));
        // Width kToolButtonWidth matches the caption columns in CaptionStrip. 52 is the button
        // height.
        b->setFixedSize(kToolButtonWidth, 52);
        *tool.member = b;
        buttons->addWidget(b);
        captions << QString::fromLatin1(tool.caption);
    }
    buttons->addStretch();
    // These four buttons stay down while their edit mode lasts. CropButtonDown and redEyeActive
    // read that state, and the crop pair is kept mutually exclusive in CreateMenus.
    for (QToolButton* b : {btnPalvoCrop, btnFreeCrop, btnredeye, btnAddText})
        b->setCheckable(true);
    tools->addLayout(buttons, 0, 0);
    // Two caption strips with the same text, one dark and one grey. Both are placed in grid cell
    // (1, 0), so they overlap, and only one is meant to be visible at a time.
    imgButtonTextEnabled =
        CaptionStrip(pnlToolbar, "imgButtonTextEnabled", captions, QColor(0x33, 0x33, 0x33));
    imgButtonTextDisabled =
        CaptionStrip(pnlToolbar, "imgButtonTextDisabled", captions, QColor(0xA0, 0xA0, 0xA0));
    tools->addWidget(imgButtonTextEnabled, 1, 0);
    tools->addWidget(imgButtonTextDisabled, 1, 0);
    // At start the dark strip is hidden and the grey one shows.
    imgButtonTextEnabled->hide();
    row->addLayout(tools, 1);
    btndocrop = Button(pnlToolbar, "btndocrop", QStringLiteral("Apply"),
                       QStringLiteral("Apply this edit to picture"));
    btnCancelCrop = Button(pnlToolbar, "btnCancelCrop", QStringLiteral("Cancel"),
                           QStringLiteral("Do not apply this edit to picture"));
    // Apply and Cancel get the tool button size but start hidden. endCrop hides them again.
    for (QToolButton* b : {btndocrop, btnCancelCrop}) {
        b->setFixedSize(kToolButtonWidth, 52);
        b->hide();
        row->addWidget(b, 0, Qt::AlignTop);
    }
}

void TfrmMain::CreateRegions() {
    setObjectName(QStringLiteral("frmMain"));
    // The font set on the window is inherited by every child created below unless a child sets its
    // own, as MenuLabel and CaptionStrip do.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
    PaintWhite(this);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlMenu = Region(central, "pnlMenu", 47);
    LetShrink(pnlMenu);
    auto* menuRow = new QHBoxLayout(pnlMenu);
    menuRow->setContentsMargins(0, 0, 0, 0);
    // This must come after menuRow exists, because CreateMenuBar reads bar->layout(). It also
    // comes before the stretch, so that the menu labels sit on the left and the logo is pushed to
    // the right edge.
    CreateMenuBar(pnlMenu);
    menuRow->addStretch();
    imgLogo1 = new QLabel(pnlMenu);
    imgLogo1->setObjectName(QStringLiteral("imgLogo1"));
    imgLogo1->setFixedSize(198, 47);
    menuRow->addWidget(imgLogo1);
    column->addWidget(pnlMenu);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(3);
    // Neither pane can be dragged to zero width.
    splitter->setChildrenCollapsible(false);
    column->addWidget(splitter, 1);

    LeftPanel = Region(splitter, "LeftPanel");
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    pnlGetPhotos = Region(LeftPanel, "pnlGetPhotos", 136);
    auto* photos = new QVBoxLayout(pnlGetPhotos);
    photos->setContentsMargins(10, 8, 10, 8);
    auto* folderRow = new QHBoxLayout;
    lblfolder = new ClickLabel(QStringLiteral("Select Folder..."), pnlGetPhotos);
    lblfolder->setObjectName(QStringLiteral("lblfolder"));
    folderRow->addWidget(lblfolder, 1);
    btnRecentFolder = Button(pnlGetPhotos, "btnRecentFolder", QStringLiteral("\u25BE"),
                             QStringLiteral("Display recently-viewed folders"));
    folderRow->addWidget(btnRecentFolder);
    photos->addLayout(folderRow);
    BtnOpenFolder = Button(pnlGetPhotos, "BtnOpenFolder", QStringLiteral("Get Pictures..."),
                           QStringLiteral("Find folder with pictures you want to view"));
    photos->addWidget(BtnOpenFolder);
    btnUpload = Button(pnlGetPhotos, "btnUpload", QStringLiteral("Upload"),
                       QStringLiteral("Upload selected pictures"));
    photos->addWidget(btnUpload);
    left->addWidget(pnlGetPhotos);
    // The two strips differ in the index given to TabPicture: 0 for folders, 1 for upload. Both
    // are stacked in the left column, and the upload strip starts hidden.
    pnlTabsFolders = TabStrip(LeftPanel, "pnlTabsFolders", 0, &imgTabsFolders, &lblSelFolders1,
                              &lblSelUpload1, "imgTabsFolders", "lblSelFolders1", "lblSelUpload1");
    pnlTabsUpload = TabStrip(LeftPanel, "pnlTabsUpload", 1, &imgTabsUpload, &lblSelFolders2,
                             &lblSelUpload2, "imgTabsUpload", "lblSelFolders2", "lblSelUpload2");
    pnlTabsUpload->hide();
    left->addWidget(pnlTabsFolders);
    left->addWidget(pnlTabsUpload);
    pnlselection = Region(LeftPanel, "pnlselection", 43);
    auto* selection = new QHBoxLayout(pnlselection);
    selection->setContentsMargins(10, 0, 10, 0);
    selection->addWidget(new QLabel(QStringLiteral("Select:"), pnlselection));
    btnSelectAll = Button(pnlselection, "btnSelectAll", QStringLiteral("All"),
                          QStringLiteral("Select all pictures in folder"));
    btndeselectall = Button(pnlselection, "btndeselectall", QStringLiteral("None"),
                            QStringLiteral("Deselect all pictures in folder"));
    selection->addWidget(btnSelectAll);
    selection->addWidget(btndeselectall);
    selection->addStretch();
    left->addWidget(pnlselection);
    // This takes stretch 1 in the left column, so the thumbnail grid absorbs all height not used
    // by the fixed regions above it.
    ThumbGrid = new TQCheckThumbGrid(LeftPanel);
    ThumbGrid->setObjectName(QStringLiteral("ThumbGrid"));
    ThumbGrid->applyMainWindowLook();
    left->addWidget(ThumbGrid, 1);
    // The line edit is hidden and never added to a layout, so it takes no space.
    edtdirectory = new QLineEdit(LeftPanel);
    edtdirectory->setObjectName(QStringLiteral("edtdirectory"));
    edtdirectory->hide();

    auto* right = Region(splitter, "pnlRight");
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    pnlToolbar = Region(right, "pnlToolbar", 107);
    LetShrink(pnlToolbar);
    rightColumn->addWidget(pnlToolbar);
    CreateToolbar();
    // Both hint panels sit between the toolbar and the picture, and both start hidden (see
    // HintPanel).
    pnlCrop = HintPanel(right, "pnlCrop",
                        QStringLiteral("Move and resize the selection rectangle to frame the area "
                                       "you want to keep"));
    pnlRedEye = HintPanel(right, "pnlRedEye",
                          QStringLiteral("Drag the selection box over a red eye and click Apply"));
    rightColumn->addWidget(pnlCrop);
    rightColumn->addWidget(pnlRedEye);
    // The picture holder is the only region on the right with stretch, so it gets all height not
    // used by the fixed toolbar, hint panels and status bar.
    pnlImageHolder = Region(right, "pnlImageHolder");
    rightColumn->addWidget(pnlImageHolder, 1);
    xpnlStatusbar = Region(right, "xpnlStatusbar", 54);
    LetShrink(xpnlStatusbar);
    auto* status = new QHBoxLayout(xpnlStatusbar);
    status->setContentsMargins(0, 0, 6, 0);
    status->setSpacing(2);
    // Left: the load gauge over the file name, and the rename button.
    auto* fileBox = new QWidget(xpnlStatusbar);
    fileBox->setObjectName(QStringLiteral("pnlFileName"));
    // fileBox has no layout. Its three children are placed by hand inside its 206×54 area: a
    // 4-pixel gauge at y 8, the file name at y 18, and Rename spanning x 146 to 204.
    fileBox->setFixedSize(206, 54);
    pbrLoad = new QProgressBar(fileBox);
    pbrLoad->setObjectName(QStringLiteral("pbrLoad"));
    pbrLoad->setGeometry(8, 8, 136, 4);
    pbrLoad->setRange(0, 100);
    pbrLoad->setTextVisible(false);
    pbrLoad->hide();
    lblFilename = new QLabel(fileBox);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblFilename->setGeometry(8, 18, 136, 20);
    btnRename = Button(fileBox, "btnRename", QStringLiteral("Rename"),
                       QStringLiteral("Change picture filename"));
    btnRename->setGeometry(146, 14, 58, 26);
    status->addWidget(fileBox);
    status->addStretch();
    // Right, kept at the right edge.
    btnPrevious = Button(xpnlStatusbar, "btnPrevious", QStringLiteral("\u25C0"),
                         QStringLiteral("Go to previous picture in folder"));
    btnNext = Button(xpnlStatusbar, "btnNext", QStringLiteral("\u25B6"),
                     QStringLiteral("Go to next picture in folder"));
    btnFileInfo = Button(xpnlStatusbar, "btnFileInfo", QStringLiteral("Info"),
                         QStringLiteral("View picture file information"));
    lblZoom = new QLabel(QStringLiteral("100%"), xpnlStatusbar);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setFixedWidth(40);
    lblZoom->setAlignment(Qt::AlignCenter);
    btnPalvoOn =
        Button(xpnlStatusbar, "btnPalvoOn", QStringLiteral("Frame"),
               QStringLiteral("Display the image as it will appear in the Palvo Receiver"));
    btnPalvoOff = Button(xpnlStatusbar, "btnPalvoOff", QStringLiteral("Full size"),
                         QStringLiteral("Display the image at full size"));
    fullscreenbtn = Button(xpnlStatusbar, "fullscreenbtn", QStringLiteral("Full screen"),
                           QStringLiteral("Show the pictures full screen"));
    for (QToolButton* b : {btnPalvoOn, btnPalvoOff, fullscreenbtn})
        b->setCheckable(true);
    // Frame is the checked view mode at start.
    btnPalvoOn->setChecked(true);
    // The small logos, one visible: the service's mark in colour while there
    // are pictures to show, greyed otherwise (their pictures: MainArtwork).
    imgPalvoEn = new QLabel(xpnlStatusbar);
    imgPalvoEn->setObjectName(QStringLiteral("imgPalvoEn"));
    imgPalvoDis = new QLabel(xpnlStatusbar);
    imgPalvoDis->setObjectName(QStringLiteral("imgPalvoDis"));
    for (QLabel* logo : {imgPalvoEn, imgPalvoDis}) {
        logo->setFixedWidth(44);
        logo->setAlignment(Qt::AlignCenter);
    }
    imgPalvoEn->hide();
    // Order in the list is the left-to-right order after the stretch. Only the tool buttons get
    // the fixed 26-pixel height; the labels keep their layout height.
    for (QWidget* part :
         std::initializer_list<QWidget*>{btnPrevious, btnNext, btnFileInfo, lblZoom, btnPalvoOn,
                                         btnPalvoOff, fullscreenbtn, imgPalvoEn, imgPalvoDis}) {
        if (qobject_cast<QToolButton*>(part))
            part->setFixedHeight(26);
        status->addWidget(part);
    }
    rightColumn->addWidget(xpnlStatusbar);

    // The left pane does not grow when the window is resized; all extra width goes to the right
    // pane. The initial sizes 307 + 636 add up to the 943 width passed to resize below.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({307, 636});
    // This runs after every widget above exists.
    ApplyArtwork();
    setCentralWidget(central);
    resize(943, 607);
    // This must come last. CreateMenus connects signals of widgets created above, such as
    // btnZoomIn2, btnRename and the crop buttons, so they must already exist.
    CreateMenus();
}

} // namespace palvo
