/*
 * Maps the Settings struct onto SettingsFile keys. ReadSettings opens the key of the default
 * program name, creating it if needed, and takes ApplicationName from it. When that name leads to
 * another file, it reads each value from that key and falls back to the default key for values it
 * lacks. writereg writes every text from SettingsTexts to the key of the current program name.
 * ReadWindowPosition checks the saved window placement against the screen. Before writing, a
 * damaged key is cut down to the names SettingsTexts and the read-only fields use, so unknown
 * lines do not survive a save.
 */
#include "foundation/SettingsStore.h"

#include "foundation/Messages.h"
#include "foundation/SettingsFile.h"
#include "foundation/Version.h"

#include <QFileInfo>
#include <QSet>

namespace palvo {

QString Settings::programName() const {
    // An empty ApplicationName falls back to kDefaultProgramName, so the key path is never built
    // from an empty name.
    return ApplicationName.isEmpty() ? QString::fromLatin1(kDefaultProgramName) : ApplicationName;
}

namespace {

// A damaged key is written back with only the values this program knows;
// the damaged file itself is kept aside by the save.
void DropUnknownIfDamaged(SettingsFile& key) {
    if (!key.isCorrupt())
        return;
    // The three read-only fields are listed by hand because SettingsTexts does not write them;
    // everything SettingsTexts writes, including AppVersion and Options, is added next.
    QSet<QString> known{QStringLiteral("applicationname"), QStringLiteral("defaultcropratio"),
                        QStringLiteral("useappforcamera")};
    for (const auto& entry : SettingsTexts(Settings{}))
        known.insert(entry.first.toCaseFolded());
    // Names are compared case-folded on both sides, matching how SettingsFile itself compares
    // names.
    key.retain([&](const QString& name) { return known.contains(name.toCaseFolded()); });
}

} // namespace

WindowPosition
ReadWindowPosition(const std::function<std::optional<QString>(const QString&)>& lookup,
                   QSize screen) {
    const int sw = screen.width();
    const int sh = screen.height();
    WindowPosition pos;
    bool leftRead = false;
    bool failed = false;
    auto readInt = [&](const char* name, int* out) {
        // Once one value has failed, every later readInt returns false without calling lookup, so
        // the values after it keep whatever pos holds.
        if (failed)
            return false;
        if (!ParseDecimal(lookup(QString::fromLatin1(name)).value_or(QString()), out))
            failed = true;
        return !failed;
    };

    // Read order is height, left, width, SPMax, top. A height below 100 or above the screen
    // height, such as 1100 on a 1024-high screen, becomes 460.
    if (readInt("SPHeight", &pos.height) && (pos.height < 100 || pos.height > sh))
        pos.height = 460;
    // leftRead records that SPLeft parsed, so the first-run placement below can keep the left edge
    // that was read.
    if (readInt("SPLeft", &pos.left)) {
        leftRead = true;
        // Leaves at least 100 pixels on screen: on a 1280-wide screen, 1250 is past 1180 and
        // becomes 20.
        if (pos.left < 0 || pos.left > sw - 100)
            pos.left = 20;
    }
    if (readInt("SPWidth", &pos.width) && (pos.width < 150 || pos.width > sw))
        pos.width = 624;
    // SPMax is read only when height, left and width all parsed.
    if (!failed)
        pos.maximised = TextToBool(lookup(QStringLiteral("SPMax")).value_or(QString()), false);
    if (readInt("SPTop", &pos.top) && (pos.top < 0 || pos.top > sh - 100))
        pos.top = 14;
    // Falling through means some value failed to parse, and the sizes are replaced according to
    // screen width.
    if (!failed)
        return pos;

    // Wide screen: a fixed 950 by 690 window, not maximised, at the left edge read earlier or at
    // 0.
    if (sw > 800) {
        pos.width = 950;
        pos.height = 690;
        pos.maximised = false;
        if (!leftRead)
            pos.left = 0;
        pos.top = 0; // the top edge is read last, so it was never read
    } else {
        pos.width = 630;
        pos.height = 450;
        // Small screen: centred and maximised; on an 800 by 600 screen, left is (800-630)/2 = 85
        // and top is (600-450)/2 = 75.
        pos.left = (sw - 630) / 2;
        pos.top = (sh - 450) / 2;
        pos.maximised = true;
    }
    return pos;
}

void ReadSettings(Settings& s, const SettingsEnvironment& env) {
    const QString defaultName = QString::fromLatin1(kDefaultProgramName);
    SettingsFile defaults(SettingsFile::pathFor(defaultName));
    // open(true) creates the default key when it is missing; only an unreadable or unwritable file
    // stops reading, leaving settings at their defaults.
    if (!defaults.open(true)) {
        qMessageDlg(QStringLiteral("Error encountered opening your registry file."),
                    MsgType::Information, mbOK);
        return;
    }
    // ApplicationName is always taken from the default key, because it decides which key holds
    // everything else.
    s.ApplicationName = defaults.value(QStringLiteral("ApplicationName")).value_or(QString());
    // Under another program name the values are read from the key writereg
    // writes; what that key doesn't hold yet (the first run under the name)
    // comes from the default key.
    std::optional<SettingsFile> own;
    // The own key is used only when the program name gives a different path from the default
    // key's.
    if (SettingsFile::pathFor(s.programName()) != defaults.path()) {
        own.emplace(SettingsFile::pathFor(s.programName()));
        // open(false) succeeds for a missing own file, leaving it empty, so on a first run under a
        // new name every value comes from the default key.
        if (!own->open(false)) {
            qMessageDlg(QStringLiteral("Error encountered opening your registry file."),
                        MsgType::Information, mbOK);
            return;
        }
    }
    // key is the file the UseAppforCamera repair below writes to: the own key when there is one.
    SettingsFile& key = own ? *own : defaults;
    auto lookup = [&](const QString& name) {
        std::optional<QString> v = key.value(name);
        // A value in the own key wins; the default key is asked only when the own key lacks the
        // name.
        return v || !own ? v : defaults.value(name);
    };
    auto text = [&](const char* name) {
        return lookup(QString::fromLatin1(name)).value_or(QString());
    };
    // The field's current value, its default, is passed as TextToBool's second argument.
    auto readBool = [&](const char* name, bool& field) { field = TextToBool(text(name), field); };
    // The field changes only when ParseDecimal accepts the text, so a missing or non-numeric value
    // keeps the default.
    auto readInt = [&](const char* name, int& field) {
        int v = 0;
        if (ParseDecimal(text(name), &v))
            field = v;
    };
    auto readInt16 = [&](const char* name, std::int16_t& field) {
        int v = 0;
        if (ParseDecimal(text(name), &v))
            field = static_cast<std::int16_t>(v);
    };
    auto readColour = [&](const char* name, Colour& field) {
        field = TextToColour(text(name), field);
    };

    readInt("MinCheckDaysInterval", s.MinCheckDaysInterval);
    readInt("NextCheckDate", s.NextCheckDate);
    readBool("cancancel", s.cancancel);
    readBool("CheckJPEGAss", s.CheckJPEGAss);
    readBool("CheckForCards", s.CheckForCards);
    s.DefaultCameraSource = text("DefaultCameraSource");
    readColour("PalvoBackgroundColor", s.PalvoBackgroundColor);
    s.LastMoveFolder = text("LastMoveFolder");
    readBool("StartUpDirectorySaveLast", s.StartUpDirectorySaveLast);
    readBool("Shrink", s.Shrink);
    readBool("HideFileExtensions", s.HideFileExtensions);
    readBool("EnforceMinimumCropSize", s.EnforceMinimumCropSize);
    readBool("ShowDlgProgress", s.ShowDlgProgress);
    readBool("AutomaticCameraDownload", s.AutomaticCameraDownload);
    readBool("ConfirmDeleteFile", s.ConfirmDeleteFile);
    readBool("ConfirmDeleteUploadPic", s.ConfirmDeleteUploadPic);
    s.DefaultFontName = text("DefaultFontName");
    readBool("DefaultFontBold", s.DefaultFontBold);
    readBool("DefaultFontItalic", s.DefaultFontItalic);
    readInt("DefaultFontAlign", s.DefaultFontAlign);
    readInt("DefaultFontSize", s.DefaultFontSize);
    readColour("DefaultFontColor", s.DefaultFontColor);
    s.DefaultFontText = text("DefaultFontText");
    readColour("DefaultFontBGColor", s.DefaultFontBGColor);
    s.WorkFolder = text("WorkFolder");
    readBool("QuickFixBeforeUpload", s.QuickFixBeforeUpload);
    readBool("ShowStartUp", s.ShowStartUp);
    readBool("DeleteCameraPhotos", s.DeleteCameraPhotos);
    readInt16("FolderNameMethod", s.FolderNameMethod);
    readInt16("FileNameMethod", s.FileNameMethod);
    s.PhotoDirectory = text("PhotoDirectory");
    readInt("DisplayQuality", s.DisplayQuality);
    readBool("DeleteToRecycleBin", s.DeleteToRecycleBin);
    int quality = 0;
    // Only the low 8 bits are kept: 300 is stored as 44.
    if (ParseDecimal(text("AlwaysUseJPEGComp"), &quality))
        s.AlwaysUseJPEGComp = static_cast<std::uint8_t>(quality & 0xFF);
    readInt16("PalvoSave", s.PalvoSave);
    readInt("DefaultCropRatio", s.DefaultCropRatio);

    s.StartUpDirectory = text("StartUpDirectory");
    // A saved folder that is no longer a directory is dropped, and it and an empty one are
    // replaced by the pictures folder, or "/" when that is empty.
    if (!s.StartUpDirectory.isEmpty() && !QFileInfo(s.StartUpDirectory).isDir())
        s.StartUpDirectory.clear();
    if (s.StartUpDirectory.isEmpty())
        s.StartUpDirectory = TextOrDefault(env.picturesFolder, QStringLiteral("/"));

    const WindowPosition pos = ReadWindowPosition(lookup, env.screen);
    s.SPHeight = pos.height;
    s.SPWidth = pos.width;
    s.SPLeft = pos.left;
    s.SPTop = pos.top;
    s.SPMax = pos.maximised;
    readInt("WPanel", s.WPanel);
    // A number this program doesn't know is the colour fill.
    int fill = 0;
    // Only the exact number 1 selects the blurred picture; "2" or text that doesn't parse both
    // give the background colour.
    s.FrameFill = ParseDecimal(text("FrameFill"), &fill) && fill == int(MarginFill::BlurredPicture)
                      ? MarginFill::BlurredPicture
                      : MarginFill::BackgroundColour;

    // The camera switch is repaired when it isn't a boolean text.
    try {
        // TextToBoolStrict raises EQFunctionError for text it doesn't accept as boolean, and that
        // sends control to the repair below.
        s.UseAppforCamera = TextToBoolStrict(text("UseAppforCamera"));
    } catch (const EQFunctionError&) {
        s.UseAppforCamera = true;
        // Done before setValue so that, when the key is damaged, unknown names are dropped and the
        // repaired value is kept.
        DropUnknownIfDamaged(key);
        key.setValue(QStringLiteral("UseAppforCamera"), QStringLiteral("True"));
        // A failed save only shows a message; the settings already read stay in place.
        if (!key.save()) {
            qMessageDlg(
                QStringLiteral("Error encountered loading user settings from registry!.\n\n") +
                    QStringLiteral("The settings file %1 could not be written.").arg(key.path()),
                MsgType::Information, mbOK);
        }
    }
}

QVector<QPair<QString, QString>> SettingsTexts(const Settings& s) {
    auto b = [](bool v) { return BoolToText(v); };
    auto n = [](int v) { return QString::number(v); };
    auto c = [](Colour v) { return ColourToText(v); };
    // The list order is the writing order: SettingsFile keeps existing names in place and adds new
    // ones at the end in this order. AppVersion and Options are written but never read back.
    return {
        {"MinCheckDaysInterval", n(s.MinCheckDaysInterval)},
        {"NextCheckDate", n(s.NextCheckDate)},
        {"cancancel", b(s.cancancel)},
        {"CheckJPEGAss", b(s.CheckJPEGAss)},
        {"CheckForCards", b(s.CheckForCards)},
        {"DefaultCameraSource", s.DefaultCameraSource},
        {"PalvoBackgroundColor", c(s.PalvoBackgroundColor)},
        {"LastMoveFolder", s.LastMoveFolder},
        {"StartUpDirectorySaveLast", b(s.StartUpDirectorySaveLast)},
        {"Shrink", b(s.Shrink)},
        {"HideFileExtensions", b(s.HideFileExtensions)},
        {"EnforceMinimumCropSize", b(s.EnforceMinimumCropSize)},
        {"ShowDlgProgress", b(s.ShowDlgProgress)},
        {"AutomaticCameraDownload", b(s.AutomaticCameraDownload)},
        {"ConfirmDeleteFile", b(s.ConfirmDeleteFile)},
        {"ConfirmDeleteUploadPic", b(s.ConfirmDeleteUploadPic)},
        {"DefaultFontName", s.DefaultFontName},
        {"DefaultFontBold", b(s.DefaultFontBold)},
        {"DefaultFontItalic", b(s.DefaultFontItalic)},
        {"DefaultFontAlign", n(s.DefaultFontAlign)},
        {"DefaultFontSize", n(s.DefaultFontSize)},
        {"DefaultFontColor", c(s.DefaultFontColor)},
        {"DefaultFontText", s.DefaultFontText},
        {"DefaultFontBGColor", c(s.DefaultFontBGColor)},
        {"WorkFolder", s.WorkFolder},
        {"QuickFixBeforeUpload", b(s.QuickFixBeforeUpload)},
        {"ShowStartUp", b(s.ShowStartUp)},
        {"DeleteCameraPhotos", b(s.DeleteCameraPhotos)},
        {"FolderNameMethod", n(s.FolderNameMethod)},
        {"FileNameMethod", n(s.FileNameMethod)},
        {"PhotoDirectory", s.PhotoDirectory},
        {"DisplayQuality", n(s.DisplayQuality)},
        {"DeleteToRecycleBin", b(s.DeleteToRecycleBin)},
        {"AppVersion", s.programName() + QLatin1Char(' ') + ProductVersionText()},
        {"Options", QString()},
        {"StartUpDirectory", s.StartUpDirectory},
        {"SPHeight", n(s.SPHeight)},
        {"SPWidth", n(s.SPWidth)},
        {"SPLeft", n(s.SPLeft)},
        {"AlwaysUseJPEGComp", n(s.AlwaysUseJPEGComp)},
        {"PalvoSave", n(s.PalvoSave)},
        {"SPMax", b(s.SPMax)},
        {"SPTop", n(s.SPTop)},
        {"WPanel", n(s.WPanel)},
        {"FrameFill", n(int(s.FrameFill))},
    };
}

bool writereg(Settings& s, const QString& currentFolder) {
    // open(false) lets the first write create the key; only a file that exists but can't be read
    // fails here.
    SettingsFile key(SettingsFile::pathFor(s.programName()));
    if (!key.open(false)) {
        qMessageDlg(QStringLiteral("Registry Update Failed, using defaults"), MsgType::Information,
                    mbOK);
        return false;
    }
    // The floppy drive was never remembered; on this platform no folder starts
    // with a drive letter, so only the emptiness test remains meaningful.
    if (s.StartUpDirectorySaveLast && !currentFolder.isEmpty() &&
        !currentFolder.toUpper().startsWith(QLatin1Char('A')))
        s.StartUpDirectory = currentFolder;
    // Done before the values are set, so the known names are written back even when the damaged
    // file had lost them.
    DropUnknownIfDamaged(key);
    // setValue replaces existing values in place, so their positions in the file don't change.
    for (const auto& [name, text] : SettingsTexts(s))
        key.setValue(name, text);
    // A failed save leaves the file on disk unchanged; the caller gets false after the message.
    if (!key.save()) {
        qMessageDlg(QStringLiteral("Error encountered writing your settings to the registry!"),
                    MsgType::Information, mbOK);
        return false;
    }
    return true;
}

bool resetregistry(const QString& programName) {
    SettingsFile key(SettingsFile::pathFor(programName));
    // A key that was never written counts as reset.
    return key.erase();
}

} // namespace palvo
