#pragma once

#include "acquire/GetPixRules.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace palvo {

class TIEFunctions;
class TQCheckThumbGrid;
class TlbxIEThumbGrid;

// "Get Pictures": browse the computer with thumbnails of every folder's
// pictures and folder tiles, and choose the folder the main window shows.
// A folder on a camera is offered to the camera handling instead.
class TdlgGetPix : public QDialog {
    Q_OBJECT

public:
    // Takes over the main grid's formats, error picture, cache folder and
    // size, colour mode and hiding of extensions; starts in its folder.
    TdlgGetPix(QWidget* parent, TQCheckThumbGrid& mainGrid, TIEFunctions* functions,
               const QString& startFolder);
    ~TdlgGetPix() override;

    // The folder shown ("" for My Computer), ending in "/".
    [[nodiscard]] QString currentFolder() const { return currentFolder_; }
    [[nodiscard]] int pictureCount() const { return pictureCount_; }
    // The folder the user chose to copy from a camera; empty otherwise.
    [[nodiscard]] QString cameraFolder() const { return cameraFolder_; }
    // Whether a folder lies on a camera; the camera test by default.
    std::function<bool(const QString& folder)> isCameraFolder;
    // Shows the dialog's help topic; Help does nothing without it.
    std::function<void()> OnHelp;
    // Mount points for My Computer; the system's by default.
    std::function<QStringList()> mountRoots;

    // Shows the folder ("" for My Computer).
    void navigate(const QString& folder);
    // The grid list of the folder, as the grid shows it.
    QStringList filebox;

    // --- controls
    QLineEdit* PTShellCombo1 = nullptr;
    TlbxIEThumbGrid* DirThumbGrid = nullptr;
    QTreeWidget* PTShellList1 = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnMyPictures = nullptr;
    QToolButton* btnMyDocuments = nullptr;
    QToolButton* btnDesktop = nullptr;
    QToolButton* btnMyComputer = nullptr;
    QToolButton* btnViewMode = nullptr;
    QMenu* mnuViewMode = nullptr;

    // --- handlers
    void btnOKClick();
    void btnOpenFolderClick();
    void btnBackClick();
    void btnUpClick();
    void setFileDetails(bool fileDetails);

private:
    enum class Accept { Ok, OpenFolder };
    void acceptFolder(Accept action);
    // The grid list, counts, texts and the grid, after a listing.
    void refresh(const GetPixListing& listing);
    void fillDetails();
    // The entry chosen in the grid or in the details list; empty for none.
    [[nodiscard]] QString selectedEntry() const;
    bool drawFolderTile(QImage& bitmap, bool selected) const;
    void updateOpenButton(const QString& entry);

    QStackedWidget* views_ = nullptr;
    QString currentFolder_;
    int pictureCount_ = 0;
    bool detailsStale_ = true;
    QString cameraFolder_;
    FolderHistory history_;
};

} // namespace palvo
