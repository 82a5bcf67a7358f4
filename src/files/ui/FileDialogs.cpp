/*
 * Provides the modal dialogs that the file operations ask through. TdlgMove picks a target folder
 * for copying or moving pictures: a folder-only tree and a text field keep each other in step.
 * Move or Copy closes it only on a folder that exists or was just created, leaving moveChosen()
 * and targetFolder() for the caller. TdlgReplace asks whether one file may be replaced and stores
 * the button pressed as an OverwriteAnswer; WindowFilePrompts runs it for each askOverwrite call.
 */
#include "files/ui/FileDialogs.h"

#include "controls/ui/Controls.h"
#include "controls/ui/InputDialog.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace palvo {

TdlgMove::TdlgMove(bool move, int count, const QString& fileName, const QString& startFolder,
                   QWidget* parent)
    : QDialog(parent), move_(move) {
    setObjectName(QStringLiteral("dlgMove"));
    setModal(true);
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    lblPrompt->setTextFormat(Qt::PlainText);

    model_ = new QFileSystemModel(this);
    // Only folders and drives are listed, without . and ..; setting the root path starts the model
    // loading from /.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QStringLiteral("/"));
    tvFolders = new QTreeView(this);
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tvFolders->hideColumn(column);
    tvFolders->header()->hide();
    tvFolders->setMinimumSize(420, 300);
    // The model reads folders in the background: the current folder is
    // brought into view again as its parents arrive.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex index = tvFolders->currentIndex();
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tvFolders->expand(up);
        if (index.isValid())
            tvFolders->scrollTo(index, QAbstractItemView::PositionAtCenter);
    });

    auto* lblFolder = new QLabel(QStringLiteral("Folder:"), this);
    edtFolder = new QLineEdit(this);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    lblFolder->setBuddy(edtFolder);

    btnMove = NamedButton(this, "btnMove", QStringLiteral("Move"));
    btnMove->setDefault(true);
    btnCopy = NamedButton(this, "btnCopy", QStringLiteral("Copy"));
    btnNewFolder = NamedButton(this, "btnNewFolder", QStringLiteral("New folder"));
    btnCancel = NamedButton(this, "btnCancel", QStringLiteral("Cancel"));

    connect(btnMove, &QPushButton::clicked, this, &TdlgMove::btnMoveClick);
    connect(btnCopy, &QPushButton::clicked, this, &TdlgMove::btnCopyClick);
    connect(btnNewFolder, &QPushButton::clicked, this, &TdlgMove::btnNewFolderClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a folder in the tree overwrites the field with its path. New folder is enabled only
    // when the tree's folder is longer than two characters: / (one) disables it and /usr (four)
    // enables it.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    edtFolder->setText(model_->filePath(index));
                btnNewFolder->setEnabled(treeFolder().size() > 2);
            });
    // textEdited fires only on typing, not on setText, and the tree follows only once the typed
    // text is an existing folder. The blocker stops currentChanged from rewriting the field
    // mid-edit, and dropping the trailing separator lets /usr/ find the /usr index.
    connect(edtFolder, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (FolderExistsQuiet(text.trimmed())) {
            const QSignalBlocker quiet(tvFolders->selectionModel());
            const QModelIndex index = model_->index(ExcludeTrailingSeparator(text.trimmed()));
            tvFolders->setCurrentIndex(index);
            tvFolders->scrollTo(index);
            btnNewFolder->setEnabled(treeFolder().size() > 2);
        }
    });

    auto* field = new QHBoxLayout;
    field->addWidget(lblFolder);
    field->addWidget(edtFolder, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch();
    buttons->addWidget(btnMove);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(tvFolders, 1);
    layout->addLayout(field);
    layout->addLayout(buttons);

    setTexts(count, fileName);
    // The start folder is shown only after the tree and buttons exist, because showFolder uses
    // both.
    showFolder(startFolder);
}

void TdlgMove::setTexts(int count, const QString& fileName) {
    setWindowTitle(move_ ? QStringLiteral("Move Pictures") : QStringLiteral("Copy Pictures"));
    const QString verb = move_ ? QStringLiteral("move") : QStringLiteral("copy");
    // Counts under 2 name the file; larger counts show the number. Move with 3 gives "Where would
    // you like to move these 3 files".
    lblPrompt->setText(
        count < 2
            ? QStringLiteral("Where would you like to %1 the file, %2").arg(verb, fileName)
            : QStringLiteral("Where would you like to %1 these %2 files").arg(verb).arg(count));
}

void TdlgMove::showFolder(const QString& folder) {
    // The field gets the folder exactly as passed, separator included. The tree gets it with the
    // trailing separator dropped, or / when that leaves an empty path; signals are blocked so
    // currentChanged does not replace the field's text.
    const QString path = ExcludeTrailingSeparator(folder);
    edtFolder->setText(folder);
    // A folder that does not exist leaves the tree where it was and disables New folder, while the
    // field still shows the text.
    if (!FolderExistsQuiet(path.isEmpty() ? folder : path)) {
        btnNewFolder->setEnabled(false);
        return;
    }
    const QSignalBlocker quiet(tvFolders->selectionModel());
    const QModelIndex index = model_->index(path.isEmpty() ? QStringLiteral("/") : path);
    tvFolders->setCurrentIndex(index);
    tvFolders->scrollTo(index);
    btnNewFolder->setEnabled(treeFolder().size() > 2);
}

QString TdlgMove::treeFolder() const {
    const QModelIndex index = tvFolders->currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

QString TdlgMove::targetFolder() const {
    return IncludeTrailingSeparator(edtFolder->text());
}

void TdlgMove::finish(bool move) {
    const QString folder = edtFolder->text().trimmed();
    // A blank field shows a warning and keeps the dialog open.
    if (folder.isEmpty()) {
        qMessageDlg(QStringLiteral("You have not selected a destination folder!"), MsgType::Warning,
                    mbOK);
        return;
    }
    // The mode is recorded before the folder check, so moveChosen() follows the last button
    // pressed even when the dialog stays open.
    move_ = move;
    // ForceFolder offers the creation and reports a failure.
    if (!FolderExistsQuiet(folder) && !ForceFolder(folder, true, true))
        return;
    accept();
}

void TdlgMove::btnNewFolderClick() {
    const QString parent = treeFolder();
    // Uses the same rule as the button's enabling (more than two characters), so a direct call on
    // / does nothing.
    if (parent.size() <= 2)
        return;
    QString name;
    // A cancelled dialog or a blank name ends quietly; the name is trimmed before it is joined to
    // the parent.
    if (!QInputDialog(QStringLiteral("Create Subfolder"),
                      QStringLiteral("Please enter the name of the folder you want to create"),
                      name, this) ||
        name.trimmed().isEmpty())
        return;
    const QString folder = IncludeTrailingSeparator(parent) + name.trimmed();
    // A name containing / is refused before mkdir runs, so only one new level directly under the
    // tree's folder can be made; either failure reports the full path.
    if (name.contains(QLatin1Char('/')) || !QDir().mkdir(folder)) {
        qMessageDlg(
            LoadStrFromRes(QStringLiteral("Error encountered creating the folder, %s!"), folder),
            MsgType::Warning, mbOK);
        return;
    }
    showFolder(folder);
}

TdlgReplace::TdlgReplace(const QString& target, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgReplace"));
    setModal(true);
    setWindowTitle(MessageCaption(MsgType::Confirmation));
    lblQuestion = new QLabel(
        LoadStrFromRes(
            QStringLiteral(
                "A file exists by the name, %s.  Are you sure you want to overwrite it?"),
            target),
        this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    lblQuestion->setTextFormat(Qt::PlainText);
    btnReplace = NamedButton(this, "btnReplace", QStringLiteral("Replace"));
    btnSkip = NamedButton(this, "btnSkip", QStringLiteral("Skip"));
    btnReplaceAll = NamedButton(this, "btnReplaceAll", QStringLiteral("Replace All"));
    btnCancel = NamedButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnSkip->setDefault(true);
    // Each button stores its answer and accepts. Closing the window any other way leaves answer_
    // at its initial Cancel, and Skip being the default means Enter keeps the existing file.
    const auto answerWith = [this](QPushButton* button, OverwriteAnswer answer) {
        connect(button, &QPushButton::clicked, this, [this, answer] {
            answer_ = answer;
            accept();
        });
    };
    answerWith(btnReplace, OverwriteAnswer::Overwrite);
    answerWith(btnSkip, OverwriteAnswer::Skip);
    answerWith(btnReplaceAll, OverwriteAnswer::OverwriteAll);
    answerWith(btnCancel, OverwriteAnswer::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnReplace, btnSkip, btnReplaceAll, btnCancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// The source path is not used. exec() blocks until a button is pressed or the window closes, and
// the answer read back is Cancel unless a button was pressed.
OverwriteAnswer WindowFilePrompts::askOverwrite(const QString&, const QString& target) {
    TdlgReplace dialog(target, parent_);
    dialog.exec();
    return dialog.answer();
}

} // namespace palvo
