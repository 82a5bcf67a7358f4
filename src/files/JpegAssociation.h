#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace palvo {

// The program as the opener of JPEG pictures, the freedesktop way: a desktop
// file "PalvoSenderJPEG.desktop" in the user's applications folder, and the
// "image/jpeg" default in the user's mimeapps.list. The desktop file also
// remembers the default that was in place before the program took over, so
// that it can be given back.

// Where the user's association files live.
struct AssociationPlaces {
    QString applicationsFolder; // $XDG_DATA_HOME/applications/
    QString configFolder;       // $XDG_CONFIG_HOME/ (mimeapps.list)
    // The desktops of this session ($XDG_CURRENT_DESKTOP), lower case: their
    // own "<desktop>-mimeapps.list" overrides mimeapps.list.
    QStringList desktops;
    [[nodiscard]] static AssociationPlaces current();
    [[nodiscard]] QString mimeappsList() const {
        return configFolder + QStringLiteral("mimeapps.list");
    }
};

// What the desktop file says of the program.
struct ProgramEntry {
    QString executable; // the program's full path
    QString icon;       // an icon file's full path, or an icon name
};

inline constexpr const char* kJpegMimeType = "image/jpeg";
// The program's identifier: the program name without blanks, then "JPEG".
[[nodiscard]] QString ProgramIdentifier();
// The identifier + ".desktop".
[[nodiscard]] QString ProgramDesktopFile();
// A value is this program's own when its first five letters, in any case,
// are "PALVO" (a shorter value is padded with "Z").
[[nodiscard]] bool IsProgramOwnValue(const QString& value);
// The MIME type of a picture extension (".jpg", ".jpeg", ".jpe"); empty for others.
[[nodiscard]] QString MimeTypeOfExtension(const QString& extension);

// --- the text of the files (pure)
// The Exec argument for a path: as it is when it holds no character a
// desktop file reserves, else quoted, with the characters a quoted argument
// and a desktop file value escape; "%" doubled either way.
[[nodiscard]] QString DesktopExecArgument(const QString& path);
// The whole desktop file; previous is the remembered default (may be empty).
[[nodiscard]] QByteArray DesktopEntryText(const ProgramEntry& program, const QString& previous);
// The remembered default of a desktop file's text; false when it has none.
bool RememberedDefault(const QByteArray& desktopEntry, QString* previous);
// The value of a MIME type in the [Default Applications] group of a
// mimeapps.list text; empty when there is none.
[[nodiscard]] QString DefaultApplication(const QByteArray& mimeapps, const QString& mimeType);
// The text with the MIME type's default set to value, or removed when value
// is empty. Every other line stays exactly as it was.
[[nodiscard]] QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                                const QString& value);

// --- the association
struct AltViewer {
    bool appIsDefault = false;
    QString other = QStringLiteral("None"); // the other program's desktop file, or "None"
    friend bool operator==(const AltViewer&, const AltViewer&) = default;
};

// Whether the program opens pictures of the extension, and the program that
// did before it (or does now), "None" when there is none.
[[nodiscard]] AltViewer GetAltViewer(const QString& extension, const AssociationPlaces& places);

// Writes the desktop file, removes the JPEG default of the session's desktop
// overrides and makes the program (makeDefault) or the other program the
// default; "None" leaves no default. Making default remembers other for the
// give-back. A failure shows "An error was encountered while writing the file
// association information to your registry file." when report is set, and
// gives false; the files are then as they were or wholly rewritten.
bool SetAssociationInfo(bool makeDefault, const QString& other, const ProgramEntry& program,
                        const AssociationPlaces& places, bool report = true);

// The give-back of an uninstall: when the program is the default, the
// previous program becomes it again. Silent; false when it failed.
bool GiveBackAssociation(const ProgramEntry& program, const AssociationPlaces& places);

} // namespace palvo
