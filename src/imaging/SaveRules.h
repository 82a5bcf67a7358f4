#pragma once

#include <QString>
#include <QStringList>

namespace palvo {

// The answers of the save-changes dialog.
enum SavePromptResult : int {
    SaveToUpload = 1, // a copy for upload into the work folder
    SaveNot = 2,      // do not save
    SaveOver = 6,     // over the picture's own file
    SaveAsNew = 7,    // under a name the user chooses
};

// A save that asks for no quality: the upload copy's JPEG quality 100.
inline constexpr int kQualityModeUploadCopy = 999;
// The JPEG quality dialog's starting value, and its value for a box whose
// text is not a number.
inline constexpr int kQualityDialogStart = 95;
inline constexpr int kQualityNotANumber = 75;

// A pasted picture's path: it has no file of its own yet.
[[nodiscard]] bool isUntitledPath(const QString& path);

// Whether the save-changes dialog may offer to save over the file, by the
// "PalvoSave" setting: 0 always; 1 unless the picture was made for the
// receiver or the file lies in one of the card folders (compared without
// regard to case); 2 never. Any other value counts as 0.
[[nodiscard]] bool CanSaveCurrentImage(int palvoSave, bool madeForReceiver, const QString& fileName,
                                       const QStringList& cardFolders);

// A name chosen in Save As without an extension gets ".jpg".
[[nodiscard]] QString withSaveExtension(const QString& path);

// A new name for a pasted picture: folder + "Untitled.jpg", or while that
// is taken "Untitled2.jpg", "Untitled3.jpg" and so on.
[[nodiscard]] QString getnewfilename(const QString& folder);

// Where a copy for upload of the picture goes: the work folder + the file's
// name with ".jpg", made unique with "_". A path already in the work folder
// is used as it is.
[[nodiscard]] QString uploadCopyPath(const QString& workFolder, const QString& picture);

// The quality dialog's bar position for the box's text: a number is taken
// within 1..100, anything else gives kQualityNotANumber.
[[nodiscard]] int qualityFromText(const QString& text);

// The save-changes dialog's message for the picture.
[[nodiscard]] QString saveChangesMessage(const QString& fileName);

} // namespace palvo
