/*
 * Builds the Preferences dialog, fills its controls from the program's settings and writes them
 * back when OK is pressed. The constructor builds three tab pages (the third is hidden), wires the
 * controls, fixes the size and fills the controls. showEvent fills them again on every showing, so
 * edits dropped with Cancel do not come back. FillOptions and btnOKClick mirror each other over
 * the main form's shared Settings, plus two values kept outside it: the camera switch in a
 * registry value and the JPEG file association. Clear Cache and Proxy act at once, while Browse
 * and Default only change the field that OK saves.
 */
#include "shell/ui/OptionsUnit.h"

#include "controls/ui/Controls.h"
#include "files/JpegAssociation.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/SettingsFile.h"
#include "foundation/SettingsStore.h"
#include "imaging/ui/PictureViewer.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/HelpLinks.h"
#include "shell/ui/MainUnit.h"
#include "upload/Uploadiface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace palvo {

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Slider and field position used whenever no fixed JPEG quality is stored.
constexpr int kInitialQuality = 95;

} // namespace

TdlgOptions::TdlgOptions(TfrmMain& main, QWidget* parent)
    : QDialog(parent ? parent : &main), main_(main) {
    setObjectName(QStringLiteral("dlgOptions"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* layout = new QVBoxLayout(this);
    pgcOptions = Named(new QTabWidget(this), "pgcOptions");
    pgcOptions->addTab(ImageSettingsTab(), QStringLiteral(" Image Settings "));
    pgcOptions->addTab(OtherSettingsTab(), QStringLiteral(" Other Settings "));
    pgcOptions->addTab(MoreTab(), QStringLiteral("MORE"));
    // Index 2 is the MORE tab. It stays hidden, but its controls are still filled and saved like
    // the others.
    pgcOptions->setTabVisible(2, false);
    pgcOptions->setCurrentIndex(0);
    layout->addWidget(pgcOptions);

    auto* buttons = new QHBoxLayout;
    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnHelp = Named(new QPushButton(QStringLiteral("Help"), this), "btnHelp");
    btnOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TdlgOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TdlgOptions::btnHelpClick);
    // These connects must come after the addTab calls, because the tab builders create the widgets
    // they refer to. Both radios are connected, so one switch runs JPEGRadioClick twice; it reads
    // only the current state, so this does no harm.
    connect(rbAskQuality, &QRadioButton::toggled, this, &TdlgOptions::JPEGRadioClick);
    connect(rbDefaultQuality, &QRadioButton::toggled, this, &TdlgOptions::JPEGRadioClick);
    // The read-only field mirrors the slider and is what btnOKClick parses.
    connect(trkQuality, &QSlider::valueChanged, this,
            [this](int value) { edtQuality->setText(QString::number(value)); });
    // Only a click by the user counts as a change of the association.
    connect(chkJPEGAssociation, &QCheckBox::clicked, this, [this] { associationChanged_ = true; });
    connect(btnProxy, &QPushButton::clicked, this, &TdlgOptions::btnProxyClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TdlgOptions::btnBrowseClick);
    connect(btnDefault, &QPushButton::clicked, this, &TdlgOptions::btnDefaultClick);
    connect(btnClearCache, &QPushButton::clicked, this, &TdlgOptions::btnClearCacheClick);

    // The designed client area, or what the platform's fonts need.
    const QSize designed(401, 413);
    // expandedTo takes the larger value in each dimension. A size hint of 380 × 450 gives a fixed
    // size of 401 × 450.
    setFixedSize(designed.expandedTo(sizeHint()));
    // The signals are already connected here, so filling the controls also triggers
    // JPEGRadioClick.
    FillOptions();
}

QWidget* TdlgOptions::ImageSettingsTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* display =
        Named(new QGroupBox(QStringLiteral("Initial Picture Display"), page), "rgInitialDisplay");
    auto* displayLayout = new QVBoxLayout(display);
    rbReceiverView = Named(
        new QRadioButton(QStringLiteral("Show picture as it will appear in a Palvo Receiver")),
        "rbReceiverView");
    rbFullSize = Named(new QRadioButton(QStringLiteral("Show picture full size")), "rbFullSize");
    displayLayout->addWidget(rbReceiverView);
    displayLayout->addWidget(rbFullSize);
    layout->addWidget(display);

    auto* jpeg = Named(new QGroupBox(QStringLiteral("JPEG settings"), page), "grpJPEG");
    auto* jpegLayout = new QGridLayout(jpeg);
    // The two radio buttons share the group box: choosing one un-chooses the other.
    rbAskQuality = Named(
        new QRadioButton(QStringLiteral("Ask me to specify JPEG quality setting on file saving")),
        "rbAskQuality");
    rbDefaultQuality = Named(new QRadioButton(QStringLiteral("Do not ask me - always default to:")),
                             "rbDefaultQuality");
    edtQuality = Named(new QLineEdit, "edtQuality");
    edtQuality->setReadOnly(true);
    edtQuality->setMaximumWidth(40);
    lblPercent = Named(new QLabel(QStringLiteral("%")), "lblPercent");
    trkQuality = Named(new QSlider(Qt::Horizontal), "trkQuality");
    // Starts at 1 because a stored quality of 0 means "ask on each save".
    trkQuality->setRange(1, 100);
    lblLowQuality = Named(new QLabel(QStringLiteral("Low quality")), "lblLowQuality");
    lblHighQuality = Named(new QLabel(QStringLiteral("High quality")), "lblHighQuality");
    chkJPEGAssociation = Named(new QCheckBox(QStringLiteral(
                                   "Make Palvo Sender the default application for JPEG pictures")),
                               "chkJPEGAssociation");
    chkJPEGAssociation->setToolTip(QStringLiteral(
        "Open all JPEG pictures in this application when they are double-clicked in the file "
        "manager"));
    jpegLayout->addWidget(rbAskQuality, 0, 0, 1, 4);
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(rbDefaultQuality);
    defaultRow->addWidget(edtQuality);
    defaultRow->addWidget(lblPercent);
    defaultRow->addStretch();
    jpegLayout->addLayout(defaultRow, 1, 0, 1, 4);
    auto* barRow = new QHBoxLayout;
    barRow->addSpacing(20);
    barRow->addWidget(lblLowQuality);
    barRow->addWidget(trkQuality, 1);
    barRow->addWidget(lblHighQuality);
    jpegLayout->addLayout(barRow, 2, 0, 1, 4);
    jpegLayout->addWidget(chkJPEGAssociation, 3, 0, 1, 4);
    layout->addWidget(jpeg);

    auto* other = Named(new QGroupBox(QStringLiteral("Other"), page), "grpOther");
    auto* otherLayout = new QVBoxLayout(other);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(QStringLiteral("Image Display Quality:")));
    cbxDisplayQuality = Named(new QComboBox, "cbxDisplayQuality");
    cbxDisplayQuality->addItems({QStringLiteral("Faster response, lower quality"),
                                 QStringLiteral("Medium speed, medium quality"),
                                 QStringLiteral("Slower speed, higher quality")});
    qualityRow->addWidget(cbxDisplayQuality, 1);
    otherLayout->addLayout(qualityRow);
    chkHideFileExtensions =
        Named(new QCheckBox(QStringLiteral("Hide file extensions")), "chkHideFileExtensions");
    chkConfirmDeleteUploadPic =
        Named(new QCheckBox(QStringLiteral("Confirm deletion of files modified for upload")),
              "chkConfirmDeleteUploadPic");
    chkQuickFixBeforeUpload =
        Named(new QCheckBox(QStringLiteral("Apply Quick Fix before uploading images")),
              "chkQuickFixBeforeUpload");
    otherLayout->addWidget(chkHideFileExtensions);
    otherLayout->addWidget(chkConfirmDeleteUploadPic);
    otherLayout->addWidget(chkQuickFixBeforeUpload);
    layout->addWidget(other);
    layout->addStretch();
    return page;
}

QWidget* TdlgOptions::OtherSettingsTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    btnProxy = Named(new QPushButton(QStringLiteral("Proxy Server Settings")), "btnProxy");
    auto* proxyRow = new QHBoxLayout;
    proxyRow->addWidget(btnProxy);
    proxyRow->addStretch();
    layout->addLayout(proxyRow);

    auto* work = Named(new QGroupBox(QStringLiteral("Work folder"), page), "grpWorkFolder");
    auto* workLayout = new QVBoxLayout(work);
    auto* workLabel =
        new QLabel(QStringLiteral("Store images edited for uploading in the following folder:"));
    workLabel->setWordWrap(true);
    workLayout->addWidget(workLabel);
    edtWorkFolder = Named(new QLineEdit, "edtWorkFolder");
    edtWorkFolder->setReadOnly(true);
    workLayout->addWidget(edtWorkFolder);
    auto* workButtons = new QHBoxLayout;
    btnBrowse = Named(new QPushButton(QStringLiteral("Browse...")), "btnBrowse");
    btnDefault = Named(new QPushButton(QStringLiteral("Default")), "btnDefault");
    workButtons->addStretch();
    workButtons->addWidget(btnBrowse);
    workButtons->addWidget(btnDefault);
    workLayout->addLayout(workButtons);
    layout->addWidget(work);

    btnClearCache =
        Named(new QPushButton(QStringLiteral("Clear Thumbnail Cache")), "btnClearCache");
    auto* cacheRow = new QHBoxLayout;
    cacheRow->addWidget(btnClearCache);
    cacheRow->addStretch();
    layout->addLayout(cacheRow);

    auto* edits =
        Named(new QGroupBox(QStringLiteral("When performing picture edits"), page), "rgPalvoSave");
    auto* editsLayout = new QVBoxLayout(edits);
    // The array index of each radio is the PalvoSave value stored for it, 0 to 2.
    const QString rules[3] = {
        QStringLiteral("Always allow saving over the original picture"),
        QStringLiteral("Do not allow saving to the original picture after a Palvo edit"),
        QStringLiteral("Never allow saving to the original picture")};
    for (int i = 0; i < 3; ++i) {
        rbPalvoSave[i] = new QRadioButton(rules[i]);
        rbPalvoSave[i]->setObjectName(QStringLiteral("rbPalvoSave%1").arg(i));
        editsLayout->addWidget(rbPalvoSave[i]);
    }
    layout->addWidget(edits);
    layout->addStretch();
    return page;
}

QWidget* TdlgOptions::MoreTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    chkUseAppforCamera =
        Named(new QCheckBox(QStringLiteral("Open Palvo Sender when a camera is connected")),
              "chkUseAppforCamera");
    chkAutomaticCameraDownload =
        Named(new QCheckBox(QStringLiteral("Copy pictures to my computer automatically")),
              "chkAutomaticCameraDownload");
    chkConfirmDeleteFile =
        Named(new QCheckBox(QStringLiteral("Confirm deletion of files")), "chkConfirmDeleteFile");
    chkStartUpDirectorySaveLast =
        Named(new QCheckBox(QStringLiteral("Start in the folder shown last")),
              "chkStartUpDirectorySaveLast");
    edtStartUpDirectory = Named(new QLineEdit, "edtStartUpDirectory");
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkUseAppforCamera, chkAutomaticCameraDownload, chkConfirmDeleteFile,
             chkStartUpDirectorySaveLast, edtStartUpDirectory})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

void TdlgOptions::showEvent(QShowEvent* event) {
    // Fills again before every showing, so reopening after Cancel shows the stored values.
    FillOptions();
    QDialog::showEvent(event);
}

void TdlgOptions::FillOptions() {
    Settings& s = main_.settings();
    const QString program = s.programName();
    // The camera switch comes from the settings key itself.
    const bool camera = TextToBool(ReadRegValue(program, QStringLiteral("UseAppforCamera")), true);
    main_.setUseAppforCameraInMemory(camera);
    chkUseAppforCamera->setChecked(camera);
    // Automatic download shows as checked only while the camera switch is also on.
    chkAutomaticCameraDownload->setChecked(s.AutomaticCameraDownload && camera);

    (s.Shrink ? rbReceiverView : rbFullSize)->setChecked(true);
    // Clamped so that a stored value outside 0..2 still selects a radio: 5 selects the third one.
    rbPalvoSave[std::clamp<int>(s.PalvoSave, 0, 2)]->setChecked(true);
    // Resets the slider to 95 first, so it has a position even in ask mode. A stored fixed value
    // such as 80 then overrides it.
    trkQuality->setValue(kInitialQuality);
    edtQuality->setText(QString::number(kInitialQuality));
    if (s.AlwaysUseJPEGComp != 0) {
        trkQuality->setValue(s.AlwaysUseJPEGComp);
        edtQuality->setText(QString::number(s.AlwaysUseJPEGComp));
        rbDefaultQuality->setChecked(true);
    } else {
        rbAskQuality->setChecked(true);
    }
    // setChecked emits toggled only when the state actually changes. If the stored mode matches
    // the current one, no signal arrives, so this explicit call keeps the enabled states correct
    // either way.
    JPEGRadioClick();

    chkHideFileExtensions->setChecked(s.HideFileExtensions);
    chkConfirmDeleteUploadPic->setChecked(s.ConfirmDeleteUploadPic);
    chkQuickFixBeforeUpload->setChecked(s.QuickFixBeforeUpload);
    // Clamped to the three combo items.
    cbxDisplayQuality->setCurrentIndex(std::clamp(s.DisplayQuality, 0, 2));
    chkConfirmDeleteFile->setChecked(s.ConfirmDeleteFile);
    chkStartUpDirectorySaveLast->setChecked(s.StartUpDirectorySaveLast);
    edtStartUpDirectory->setText(s.StartUpDirectory);
    QString work = s.WorkFolder;
    if (work.isEmpty()) {
        // Falls back to the same folder that the Default button supplies, and tries to create it.
        work = main_.GetFolder(7);
        QDir().mkpath(work); // the field shows the path even when it can't be made
    }
    edtWorkFolder->setText(work);

    // Reads the current .jpg association. The other viewer it reports is kept and passed to
    // SetAssociationInfo when OK is pressed.
    const AltViewer viewer = GetAltViewer(QStringLiteral(".jpg"), AssociationPlaces::current());
    chkJPEGAssociation->setChecked(viewer.appIsDefault);
    previousViewer_ = viewer.other;
    // Cleared after filling, so only clicks made after this point cause the association to be
    // written.
    associationChanged_ = false;
}

void TdlgOptions::JPEGRadioClick() {
    // The slider, its labels and the field are usable only in fixed-quality mode.
    const bool fixed = rbDefaultQuality->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{trkQuality, lblLowQuality, lblHighQuality,
                                                      lblPercent, edtQuality})
        w->setEnabled(fixed);
}

void TdlgOptions::btnClearCacheClick() {
    const WaitCursor hourglass;
    bool ok = false;
    // The cache is cleared, its index saved, and then files matching "~x*" are deleted from its
    // folder. An exception from any of these steps is reported the same way as a failed delete.
    try {
        ThumbnailCache& cache = main_.ThumbGrid->cache();
        cache.ClearDiskCache();
        cache.SaveDiskCacheIndex();
        ok = DeleteFiles(cache.DiskCacheDirectory(), QStringLiteral("~x*"));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        qMessageDlg(QStringLiteral("An error was encountered clearing your cache"),
                    MsgType::Information, mbOK);
}

void TdlgOptions::btnBrowseClick() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Please select a directory"),
                                          edtWorkFolder->text(), QFileDialog::ShowDirsOnly);
    // A cancelled folder dialog returns an empty string and leaves the field as it was. Otherwise
    // a trailing separator is added: "C:/Pics" becomes "C:/Pics/", while "C:\Pics\" is kept as it
    // is because it ends in a separator once converted.
    if (!folder.isEmpty())
        edtWorkFolder->setText(QDir::fromNativeSeparators(folder).endsWith(QLatin1Char('/'))
                                   ? folder
                                   : folder + QLatin1Char('/'));
    // Brings the preferences dialog back to the front after the folder dialog closes.
    raise();
    activateWindow();
}

void TdlgOptions::btnDefaultClick() {
    edtWorkFolder->setText(main_.GetFolder(7));
}

void TdlgOptions::btnProxyClick() {
    main_.uploadLibrary().PromptForProxySettings(this);
}

void TdlgOptions::btnHelpClick() {
    main_.DisplayHelp(this, QLatin1String(kHelpPreferences));
}

void TdlgOptions::btnOKClick() {
    Settings& s = main_.settings();
    // The grid shows the new names at once.
    if (chkHideFileExtensions->isChecked() != main_.ThumbGrid->HideFileExtensions) {
        s.HideFileExtensions = chkHideFileExtensions->isChecked();
        main_.library().applySettings(s);
        main_.ThumbGrid->viewport()->repaint();
    }
    const bool camera = chkUseAppforCamera->isChecked();
    s.AutomaticCameraDownload = chkAutomaticCameraDownload->isChecked();
    try {
        // If writing the camera switch fails, a warning is shown. The remaining settings are still
        // saved and the dialog still closes.
        WriteRegValue(s.programName(), QStringLiteral("UseAppforCamera"), BoolToText(camera));
    } catch (const ETextError& e) {
        qMessageDlg(e.message(), MsgType::Warning, mbOK);
    }
    // Written only if the user clicked the checkbox since the last fill, even if they clicked it
    // back to its first state.
    if (associationChanged_)
        SetAssociationInfo(chkJPEGAssociation->isChecked(), previousViewer_, main_.programEntry(),
                           AssociationPlaces::current());
    s.Shrink = rbReceiverView->isChecked();
    for (int i = 0; i < 3; ++i)
        if (rbPalvoSave[i]->isChecked())
            s.PalvoSave = std::int16_t(i);
    s.DisplayQuality = cbxDisplayQuality->currentIndex();
    // The viewer is told of the change only after Shrink, PalvoSave and DisplayQuality have been
    // stored.
    main_.viewer().settingsChanged();
    bool number = false;
    const int quality = edtQuality->text().toInt(&number);
    // In fixed mode a field reading "80" stores 80. Ask mode, or a field that does not parse,
    // stores 0, which FillOptions reads back as ask mode.
    s.AlwaysUseJPEGComp =
        rbDefaultQuality->isChecked() && number ? std::uint8_t(std::clamp(quality, 0, 100)) : 0;
    s.WorkFolder = edtWorkFolder->text();
    s.QuickFixBeforeUpload = chkQuickFixBeforeUpload->isChecked();
    s.ConfirmDeleteUploadPic = chkConfirmDeleteUploadPic->isChecked();
    s.ConfirmDeleteFile = chkConfirmDeleteFile->isChecked();
    s.StartUpDirectorySaveLast = chkStartUpDirectorySaveLast->isChecked();
    s.StartUpDirectory = edtStartUpDirectory->text();
    // Saves all settings along with the main form's current folder, then closes the dialog as
    // accepted.
    writereg(s, main_.GetCurrentFolder());
    accept();
}

} // namespace palvo
