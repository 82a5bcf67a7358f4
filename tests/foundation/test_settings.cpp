/*
 * Tests how settings are saved to and loaded from a per-program key file in the user's config
 * folder. ReadSettings fills a Settings struct from that file and writereg writes it back; the
 * strict window-position reader and the single-value helpers are tested too. Before each test the
 * fixture deletes the key folder, so every test starts as a first run, and it supplies a fixed
 * screen size and a real temporary pictures folder. The helpers write and read raw key bytes, so
 * tests can plant damaged files and check exact output, including line order.
 */
#include <gtest/gtest.h>

#include "foundation/SettingsFile.h"
#include "foundation/SettingsStore.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace palvo;

namespace {

// The key path as SettingsFile computes it; most tests use the default program name, so they all
// touch the same file.
QString keyPath(const QString& name = QStringLiteral("Palvo Sender")) {
    return SettingsFile::pathFor(name);
}

// Creates the parent folder first, because SetUp removes it, and truncates so the file holds
// exactly the given bytes. An ASSERT inside this void helper only returns from the helper, not
// from the calling test.
void writeKey(const QByteArray& content, const QString& name = QStringLiteral("Palvo Sender")) {
    QDir().mkpath(QFileInfo(keyPath(name)).absolutePath());
    QFile f(keyPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Returns an empty array when the file can't be opened, so a missing key and an empty key read the
// same here.
QByteArray readKey(const QString& name = QStringLiteral("Palvo Sender")) {
    QFile f(keyPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Setting names in file order, each taken from the text before its line's '='; empty lines, such
// as the one after the final newline, are skipped.
QStringList keyNames(const QByteArray& content) {
    QStringList names;
    for (const QByteArray& line : content.split('\n'))
        if (!line.isEmpty())
            names << QString::fromUtf8(line.left(line.indexOf('=')));
    return names;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No key, and no copy of a damaged one, from an earlier test.
        QDir(QFileInfo(keyPath()).path()).removeRecursively();
        // The screen is larger than the 950x690 default window, so a first run keeps those
        // defaults unchanged.
        env.screen = QSize(1280, 1024);
        // Ends in '/' like every StartUpDirectory value the tests compare with.
        env.picturesFolder = pictures.path() + "/";
    }
    // A real, existing folder, so it can serve as the fallback start-up directory when a stored
    // folder doesn't exist.
    QTemporaryDir pictures;
    SettingsEnvironment env;
    test::ScriptedMessages messages;
};

} // namespace

TEST_F(SettingsTest, KeyLivesInTheUsersConfigFolder) {
    EXPECT_EQ(keyPath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             "/Palvo/Palvo Sender.ini");
    EXPECT_TRUE(keyPath().startsWith(qEnvironmentVariable("HOME")));
    // A program name can't lead out of the folder.
    EXPECT_TRUE(SettingsFile::pathFor("../../evil").endsWith("/Palvo/.._.._evil.ini"));
}

// On a first run no message is shown, and the key holds only the camera switch until writereg adds
// every other value.
TEST_F(SettingsTest, FirstRunGivesDefaultsAndRepairsTheCameraSwitch) {
    Settings s;
    ReadSettings(s, env);
    EXPECT_TRUE(messages.shown.isEmpty());
    const Settings d;
    EXPECT_EQ(s.MinCheckDaysInterval, 14);
    EXPECT_EQ(s.PalvoBackgroundColor, 0);
    EXPECT_EQ(s.DefaultFontColor, 255);
    EXPECT_EQ(s.AlwaysUseJPEGComp, 90);
    EXPECT_EQ(s.FileNameMethod, 2);
    EXPECT_EQ(s.DefaultCropRatio, 60);
    EXPECT_EQ(s.StartUpDirectory, env.picturesFolder);
    EXPECT_EQ(s.SPWidth, 950);
    EXPECT_EQ(s.SPHeight, 690);
    EXPECT_EQ(s.SPLeft, 0);
    EXPECT_EQ(s.SPTop, 0);
    EXPECT_FALSE(s.SPMax);
    EXPECT_EQ(s.WPanel, kTwoColumnGridWidth);
    EXPECT_TRUE(s.UseAppforCamera);
    // The key was created and the camera switch written.
    EXPECT_EQ(readKey(), "UseAppforCamera=True\n");

    // An empty current folder leaves StartUpDirectory as it was.
    ASSERT_TRUE(writereg(s, QString()));
    const QStringList names = keyNames(readKey());
    QStringList expected{"UseAppforCamera"};
    // SettingsTexts gives name and text pairs in the order writereg writes them, so this list is
    // the exact file order after the camera switch: 46 names, ending with FrameFill.
    for (const auto& [name, text] : SettingsTexts(s))
        expected << name;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 46);
    EXPECT_EQ(names.last(), "FrameFill");
    EXPECT_EQ(s.FrameFill, MarginFill::BackgroundColour);
    // The version line joins the program name with the version. Options is written even when
    // empty, and colours 0 and 255 are written by name rather than as numbers.
    EXPECT_TRUE(readKey().contains("\nAppVersion=Palvo Sender v1.04\n"));
    EXPECT_TRUE(readKey().contains("\nOptions=\n"));
    EXPECT_TRUE(readKey().contains("\nPalvoBackgroundColor=clBlack\n"));
    EXPECT_TRUE(readKey().contains("\nDefaultFontColor=clRed\n"));
}

// A colour with no name, text with a newline and a backslash, a font name padded with spaces and a
// negative number must all survive a write and a read, even though each setting occupies one line.
TEST_F(SettingsTest, ValuesRoundTripThroughTheirTextForms) {
    Settings s;
    s.PalvoBackgroundColor = 0x123456;
    s.DefaultFontText = "Happy\nBirthday \\ 2024";
    s.DefaultFontName = "  Tahoma  ";
    s.QuickFixBeforeUpload = true;
    s.FolderNameMethod = -3;
    s.DisplayQuality = 7;
    s.FrameFill = MarginFill::BlurredPicture;
    // An existing folder, so the read keeps it instead of falling back to the pictures folder.
    s.StartUpDirectory = pictures.path() + "/";
    ASSERT_TRUE(writereg(s, QString()));
    Settings r;
    ReadSettings(r, env);
    EXPECT_EQ(r.FrameFill, MarginFill::BlurredPicture);
    EXPECT_EQ(r.PalvoBackgroundColor, 0x123456);
    EXPECT_EQ(r.DefaultFontText, s.DefaultFontText);
    EXPECT_EQ(r.DefaultFontName, s.DefaultFontName);
    EXPECT_TRUE(r.QuickFixBeforeUpload);
    EXPECT_EQ(r.FolderNameMethod, -3);
    EXPECT_EQ(r.DisplayQuality, 7);
    EXPECT_EQ(SettingsTexts(r), SettingsTexts(s));
}

// Each value that can't be read takes its default. "yes" is not read as true, but FALSE and true
// are accepted in either case. A '$' hex colour is read as a number. An out-of-range JPEG value
// keeps only its low byte: 300 & 0xFF is 44.
TEST_F(SettingsTest, UnreadableTextsTakeTheirDefaults) {
    writeKey("Shrink=yes\nShowStartUp=FALSE\nHideFileExtensions=true\nDefaultFontSize=big\n"
             "PalvoBackgroundColor=clNoSuch\nDefaultFontColor=$00FF0000\nAlwaysUseJPEGComp=300\n"
             "PalvoSave=65537\nStartUpDirectory=/no/such/folder\nUseAppforCamera=FALSE\n"
             "FrameFill=7\n");
    Settings s;
    // Starting from BlurredPicture shows that FrameFill=7 replaces the field with the colour fill
    // rather than leaving it alone.
    s.FrameFill = MarginFill::BlurredPicture;
    ReadSettings(s, env);
    EXPECT_EQ(s.FrameFill, MarginFill::BackgroundColour);
    EXPECT_TRUE(s.Shrink);
    EXPECT_FALSE(s.ShowStartUp);
    EXPECT_TRUE(s.HideFileExtensions);
    EXPECT_EQ(s.DefaultFontSize, 24);
    EXPECT_EQ(s.PalvoBackgroundColor, 0);
    EXPECT_EQ(s.DefaultFontColor, 0xFF0000);
    EXPECT_EQ(s.AlwaysUseJPEGComp, 300 & 0xFF);
    EXPECT_EQ(s.PalvoSave, 1);
    EXPECT_EQ(s.StartUpDirectory, env.picturesFolder);
    EXPECT_FALSE(s.UseAppforCamera);
    // An explicit FALSE is kept, not rewritten to True.
    EXPECT_FALSE(readKey().contains("UseAppforCamera=True"));
}

TEST_F(SettingsTest, AFileOfTheEarlierSettingsReadsAsTheColourFillAndKeepsItsOrder) {
    // Every value the program wrote before the margin fill came, in order.
    QByteArray earlier = "UseAppforCamera=True\n";
    for (const auto& [name, text] : SettingsTexts(Settings{}))
        if (name != "FrameFill")
            earlier += (name + "=" + text + "\n").toUtf8();
    // The file has every line except FrameFill, as it was before that setting existed.
    writeKey(earlier);
    Settings s;
    s.FrameFill = MarginFill::BlurredPicture;
    ReadSettings(s, env);
    EXPECT_EQ(s.FrameFill, MarginFill::BackgroundColour);
    s.FrameFill = MarginFill::BlurredPicture;
    ASSERT_TRUE(writereg(s, QString()));
    const QByteArray written = readKey();
    // The prefix check stops at StartUpDirectory because that value need not come back as the
    // default's text. FrameFill is appended last, after WPanel, and BlurredPicture is written as
    // 1.
    EXPECT_TRUE(written.startsWith(earlier.left(earlier.indexOf("StartUpDirectory="))));
    EXPECT_TRUE(written.endsWith("\nWPanel=256\nFrameFill=1\n"));
}

// "1" is not accepted as a boolean here, so the read rewrites the line as True.
TEST_F(SettingsTest, CameraSwitchThatIsNotABooleanIsRepaired) {
    writeKey("UseAppforCamera=1\n");
    Settings s;
    ReadSettings(s, env);
    EXPECT_TRUE(s.UseAppforCamera);
    EXPECT_EQ(readKey(), "UseAppforCamera=True\n");
}

// Each case changes or removes one value in good. The lookup returns nullopt for a missing name,
// which the reader treats differently from a bad value.
TEST(WindowPosition, StrictReadingAndCorrections) {
    struct Case {
        const char* name;
        QMap<QString, QString> values;
        QSize screen;
        WindowPosition expected;
    };
    const QMap<QString, QString> good{{"SPHeight", "500"},
                                      {"SPLeft", "30"},
                                      {"SPWidth", "700"},
                                      {"SPMax", "True"},
                                      {"SPTop", "40"}};
    auto with = [&](const QString& k, const QString& v) {
        auto m = good;
        m[k] = v;
        return m;
    };
    auto without = [&](const QString& k) {
        auto m = good;
        m.remove(k);
        return m;
    };
    const QSize big(1024, 768), small(800, 600);
    const Case cases[] = {
        {"all good", good, big, {500, 700, 30, 40, true}},
        {"top beyond screen", with("SPTop", "2000"), big, {500, 700, 30, 14, true}},
        {"height too small", with("SPHeight", "99"), big, {460, 700, 30, 40, true}},
        {"height above screen", with("SPHeight", "769"), big, {460, 700, 30, 40, true}},
        {"left negative", with("SPLeft", "-1"), big, {500, 700, 20, 40, true}},
        {"left beyond", with("SPLeft", "925"), big, {500, 700, 20, 40, true}},
        {"left at limit", with("SPLeft", "924"), big, {500, 700, 924, 40, true}},
        {"width too small", with("SPWidth", "149"), big, {500, 624, 30, 40, true}},
        {"width above screen", with("SPWidth", "1025"), big, {500, 624, 30, 40, true}},
        {"top negative", with("SPTop", "-5"), big, {500, 700, 30, 14, true}},
        {"first run", {}, big, {690, 950, 0, 0, false}},
        {"width not a number", with("SPWidth", "abc"), big, {690, 950, 30, 0, false}},
        {"height not a number", with("SPHeight", "1e3"), big, {690, 950, 0, 0, false}},
        {"top missing", without("SPTop"), big, {690, 950, 30, 0, false}},
        {"small screen first run", {}, small, {450, 630, 85, 75, true}},
        {"small screen bad width", with("SPWidth", "x"), small, {450, 630, 85, 75, true}},
        {"tiny screen", {}, QSize(640, 481), {450, 630, 5, 15, true}},
    };
    for (const auto& c : cases) {
        const auto pos = ReadWindowPosition(
            [&](const QString& name) -> std::optional<QString> {
                if (!c.values.contains(name))
                    return std::nullopt;
                return c.values.value(name);
            },
            c.screen);
        EXPECT_EQ(pos.height, c.expected.height) << c.name;
        EXPECT_EQ(pos.width, c.expected.width) << c.name;
        EXPECT_EQ(pos.left, c.expected.left) << c.name;
        EXPECT_EQ(pos.top, c.expected.top) << c.name;
        EXPECT_EQ(pos.maximised, c.expected.maximised) << c.name;
    }
}

// With StartUpDirectorySaveLast on, as it is by default, writereg stores the current folder into
// the Settings it was given. With it off, the old value stays.
TEST_F(SettingsTest, StartUpDirectoryRememberedAtClose) {
    Settings s;
    ReadSettings(s, env);
    QTemporaryDir current;
    ASSERT_TRUE(writereg(s, current.path() + "/"));
    EXPECT_EQ(s.StartUpDirectory, current.path() + "/");
    Settings off;
    off.StartUpDirectorySaveLast = false;
    off.StartUpDirectory = "/keep/";
    ASSERT_TRUE(writereg(off, current.path() + "/"));
    EXPECT_EQ(off.StartUpDirectory, "/keep/");
    // An empty current folder leaves the value alone.
    Settings none;
    none.StartUpDirectory = "/keep/";
    ASSERT_TRUE(writereg(none, QString()));
    EXPECT_EQ(none.StartUpDirectory, "/keep/");
}

// An ApplicationName in the default key makes later writes go to a key of that name. The default
// key is left unchanged, and values only it holds, like DefaultCropRatio, are still read from it.
TEST_F(SettingsTest, ApplicationNameSettingsPersistUnderTheirOwnKey) {
    // Removes the named key so the first read finds only the default key.
    QFile::remove(keyPath("Grandma's Frame"));
    writeKey("ApplicationName=Grandma's Frame\nShrink=False\nDefaultCropRatio=40\n");
    Settings s;
    ReadSettings(s, env);
    EXPECT_EQ(s.programName(), "Grandma's Frame");
    EXPECT_FALSE(s.Shrink); // the first run under the name reads the default key
    s.Shrink = true;
    s.DefaultFontSize = 31;
    ASSERT_TRUE(writereg(s, QString()));
    const QByteArray other = readKey("Grandma's Frame");
    EXPECT_TRUE(other.contains("AppVersion=Grandma's Frame v1.04\n"));
    EXPECT_TRUE(other.contains("Shrink=True\n"));
    // The default key is left as it was.
    EXPECT_FALSE(readKey().contains("AppVersion"));

    // The next start reads back what was written, and what only the default
    // key holds still comes from there.
    Settings again;
    ReadSettings(again, env);
    EXPECT_TRUE(again.Shrink);
    EXPECT_EQ(again.DefaultFontSize, 31);
    EXPECT_EQ(again.DefaultCropRatio, 40);
    EXPECT_EQ(SettingsTexts(again), SettingsTexts(s));
}

TEST_F(SettingsTest, CorruptFileGivesDefaultsAndIsKeptAside) {
    // The explicit length keeps the bytes after the embedded NUL, which would otherwise end the
    // array.
    const QByteArray garbage("\xff\xfe\x00garbage without equals\nShrink=False\n", 40);
    writeKey(garbage);
    Settings s;
    ReadSettings(s, env);
    // The damaged bytes go aside unchanged to a ".corrupt" copy without any message, and the next
    // write produces a readable file.
    EXPECT_FALSE(s.Shrink); // the readable line still counts
    EXPECT_TRUE(messages.shown.isEmpty());
    QFile aside(keyPath() + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    ASSERT_TRUE(writereg(s, QString()));
    EXPECT_TRUE(readKey().contains("Shrink=False\n"));
}

// Damaged values read as empty, unknown names are dropped on write, and the written key contains
// no NUL and only valid UTF-8.
TEST_F(SettingsTest, DamagedFileKeepsItsFirstCopyAndIsNotDamagedAgain) {
    // NUL bytes inside lines that otherwise look like settings, a line of
    // broken UTF-8 and a name this program doesn't know.
    const QByteArray damaged = QByteArray("Shrink=False\nDefaultFontText=Hap#py\nJu#nk=1\n"
                                          "DefaultFontName=\xc3\x28\nSomethingElse=7\n")
                                   .replace('#', QByteArray(1, '\0'));
    writeKey(damaged);
    const QString aside = keyPath() + ".corrupt";
    // The second start reads the rewritten key, and the first copy must still hold the original
    // damaged bytes.
    for (int start = 1; start <= 2; ++start) {
        Settings s;
        ReadSettings(s, env);
        EXPECT_FALSE(s.Shrink) << start;
        EXPECT_EQ(s.DefaultFontText, "") << start;
        EXPECT_EQ(s.DefaultFontName, "") << start;
        ASSERT_TRUE(writereg(s, QString())) << start;
        const QByteArray written = readKey();
        EXPECT_FALSE(written.contains('\0')) << start;
        // Decoding and re-encoding gives back the same bytes only if the written file is valid
        // UTF-8.
        EXPECT_TRUE(QString::fromUtf8(written).toUtf8() == written) << start;
        EXPECT_FALSE(written.contains("SomethingElse")) << start;
        QFile copy(aside);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << start;
        EXPECT_EQ(copy.readAll(), damaged) << start;
    }
    // Only the key and one copy exist, so the second start made no further copy.
    EXPECT_EQ(QDir(QFileInfo(keyPath()).path()).entryList(QDir::Files).size(), 2);

    // Other damage later goes to a new name; the first copy stays.
    const QByteArray later("Shrink=True\nbroken line\n");
    writeKey(later);
    Settings s;
    ReadSettings(s, env);
    ASSERT_TRUE(writereg(s, QString()));
    QFile first(aside), second(keyPath() + "_2.corrupt");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), damaged);
    EXPECT_EQ(second.readAll(), later);
}

TEST_F(SettingsTest, OversizedFileLosesOnlyTheTornLine) {
    QByteArray big;
    // The loop stops once the filler exceeds 1<<20 bytes, so the trailing Shrink line lies beyond
    // whatever the reader keeps.
    for (int i = 0; big.size() <= (1 << 20); ++i)
        big += "Filler" + QByteArray::number(i) + "=" + QByteArray(60, 'x') + "\n";
    writeKey("ShowStartUp=False\n" + big + "Shrink=False\n");
    SettingsFile key(keyPath());
    ASSERT_TRUE(key.open(false));
    EXPECT_TRUE(key.isCorrupt());
    // Name lookup ignores case. The key is flagged corrupt, yet the lines before the limit are
    // still read.
    EXPECT_EQ(key.value("showstartup"), "False");
    EXPECT_FALSE(key.value("Shrink").has_value());
    const QStringList names = key.names();
    ASSERT_FALSE(names.isEmpty());
    // Every value read is whole: the line the limit cut is gone.
    EXPECT_EQ(key.value(names.last()), QString(60, 'x'));
}

TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten) {
    // A key that exists but can't be read: without read permission, or (for
    // the administrator, whom permissions don't stop) a folder in its place.
    const bool root = geteuid() == 0;
    // Running as root ignores permissions, so a folder in the key's place is used to make the read
    // fail.
    if (root) {
        QDir().mkpath(keyPath());
    } else {
        writeKey("Shrink=False\n");
        // Write-only permission: the file exists but can't be read.
        QFile::setPermissions(keyPath(), QFileDevice::WriteOwner);
    }
    Settings s;
    ReadSettings(s, env);
    // The read fails with a message and keeps the defaults, so Shrink stays true. The write then
    // refuses and shows a second message, which leaves the file's bytes intact.
    ASSERT_EQ(messages.texts(), QStringList{"Error encountered opening your registry file."});
    EXPECT_TRUE(s.Shrink);
    EXPECT_FALSE(writereg(s, QString()));
    EXPECT_EQ(messages.texts().last(), "Registry Update Failed, using defaults");
    if (root) {
        EXPECT_TRUE(QFileInfo(keyPath()).isDir());
        QDir(keyPath()).removeRecursively();
    } else {
        QFile::setPermissions(keyPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readKey(), "Shrink=False\n");
    }
}

// Single-value lookups ignore the case of the name, and writing an empty value makes the read
// return empty. Resetting removes the whole key file, and it reports success again when the file
// is already gone.
TEST_F(SettingsTest, ResetDeletesTheKeyAndSingleValuesWriteOrDelete) {
    WriteRegValue("Palvo Sender", "UseAppforCamera", "False");
    EXPECT_EQ(ReadRegValue("Palvo Sender", "useappforcamera"), "False");
    WriteRegValue("Palvo Sender", "UseAppforCamera", "");
    EXPECT_EQ(ReadRegValue("Palvo Sender", "UseAppforCamera"), "");
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_TRUE(resetregistry("Palvo Sender"));
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_TRUE(resetregistry("Palvo Sender"));
}
