#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace palvo {

class TfrmMain;

// "Preferences": the settings that have controls, the thumbnail cache, the
// upload library's proxy settings and the JPEG association. Filled from the
// main window's settings when shown; OK stores everything and writes the
// settings, Cancel stores nothing (clearing the cache has happened already).
class TdlgOptions : public QDialog {
    Q_OBJECT
public:
    explicit TdlgOptions(TfrmMain& main, QWidget* parent = nullptr);

    // Fills the controls (also done when the dialog is shown).
    void FillOptions();
    void btnOKClick();
    void btnClearCacheClick();
    void btnBrowseClick();
    void btnDefaultClick();
    void btnProxyClick();
    void btnHelpClick();
    // The JPEG box was clicked since the dialog was filled.
    [[nodiscard]] bool associationChanged() const { return associationChanged_; }
    [[nodiscard]] const QString& previousViewer() const { return previousViewer_; }

    QTabWidget* pgcOptions = nullptr;
    // " Image Settings "
    QRadioButton* rbReceiverView = nullptr;
    QRadioButton* rbFullSize = nullptr;
    QRadioButton* rbAskQuality = nullptr;
    QRadioButton* rbDefaultQuality = nullptr;
    QLineEdit* edtQuality = nullptr;
    QLabel* lblPercent = nullptr;
    QSlider* trkQuality = nullptr;
    QLabel* lblLowQuality = nullptr;
    QLabel* lblHighQuality = nullptr;
    QCheckBox* chkJPEGAssociation = nullptr;
    QComboBox* cbxDisplayQuality = nullptr;
    QCheckBox* chkHideFileExtensions = nullptr;
    QCheckBox* chkConfirmDeleteUploadPic = nullptr;
    QCheckBox* chkQuickFixBeforeUpload = nullptr;
    // " Other Settings "
    QPushButton* btnProxy = nullptr;
    QLineEdit* edtWorkFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnClearCache = nullptr;
    QRadioButton* rbPalvoSave[3] = {};
    // "MORE", never shown: its values pass through unchanged.
    QCheckBox* chkUseAppforCamera = nullptr;
    QCheckBox* chkAutomaticCameraDownload = nullptr;
    QCheckBox* chkConfirmDeleteFile = nullptr;
    QCheckBox* chkStartUpDirectorySaveLast = nullptr;
    QLineEdit* edtStartUpDirectory = nullptr;
    // The buttons.
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void JPEGRadioClick();
    QWidget* ImageSettingsTab();
    QWidget* OtherSettingsTab();
    QWidget* MoreTab();

    TfrmMain& main_;
    bool associationChanged_ = false;
    QString previousViewer_;
};

} // namespace palvo
