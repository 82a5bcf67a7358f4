#pragma once

#include "foundation/ShellRoutine.h"

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace palvo {

// The copy and move dialog: a folder tree, the "Folder:" field and the
// buttons Move (default), Copy, New folder and Cancel. It closes with Move
// or Copy only on a folder that exists (or was created when offered).
class TdlgMove : public QDialog {
    Q_OBJECT
public:
    // move: the mode of the last use; count and name: the files to go.
    TdlgMove(bool move, int count, const QString& fileName, const QString& startFolder,
             QWidget* parent = nullptr);

    // After Move or Copy: the mode chosen and the target folder (ending in "/").
    [[nodiscard]] bool moveChosen() const { return move_; }
    [[nodiscard]] QString targetFolder() const;

    // The tree's folder and the field follow each other.
    void showFolder(const QString& folder);
    void btnMoveClick() { finish(true); }
    void btnCopyClick() { finish(false); }
    void btnNewFolderClick();

    QTreeView* tvFolders = nullptr;
    QLabel* lblPrompt = nullptr;
    QLineEdit* edtFolder = nullptr;
    QPushButton* btnMove = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnNewFolder = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void setTexts(int count, const QString& fileName);
    void finish(bool move);
    [[nodiscard]] QString treeFolder() const;

    QFileSystemModel* model_ = nullptr;
    bool move_ = false;
};

// The question before a file is replaced: Replace, Skip, Replace All and
// Cancel.
class TdlgReplace : public QDialog {
    Q_OBJECT
public:
    TdlgReplace(const QString& target, QWidget* parent = nullptr);
    [[nodiscard]] OverwriteAnswer answer() const { return answer_; }

    QLabel* lblQuestion = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    OverwriteAnswer answer_ = OverwriteAnswer::Cancel;
};

// The file operations' questions as the windows ask them: the replace
// question above, errors through the message routine.
class WindowFilePrompts : public MessageFileOperationPrompts {
public:
    explicit WindowFilePrompts(QWidget* parent) : parent_(parent) {}
    OverwriteAnswer askOverwrite(const QString& source, const QString& target) override;

private:
    QWidget* parent_;
};

} // namespace palvo
