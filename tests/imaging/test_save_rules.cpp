/*
 * Checks the save helpers against tables: when saving over the current picture is allowed, how
 * saved, untitled and upload-copy paths are named and made unique on disk, how the quality box
 * text becomes a number, and the wording of the save-changes prompt.
 */
#include "imaging/SaveRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace palvo;

// Setting 0 allows every row, even a receiver picture in a card folder. Setting 1 refuses receiver
// pictures and files lying directly in a card folder. Setting 2 refuses everything.
TEST(SaveRules, TheSaveOverButtonFollowsTheSettingTheReceiverMarkAndTheCardFolders) {
    const QStringList cards{"/prog/Stationery/", "/prog/Occasions/", "/prog/Holidays/"};
    const struct {
        int setting;
        bool madeForReceiver;
        const char* file;
        bool allowed;
    } cases[] = {
        {0, true, "/prog/Stationery/a.jpg", true},
        {1, false, "/home/u/a.jpg", true},
        {1, true, "/home/u/a.jpg", false},
        {1, false, "/prog/stationery/a.jpg", false}, // folders compared without case
        {1, false, "/prog/Holidays/x/a.jpg", true},  // only the folder itself
        {2, false, "/home/u/a.jpg", false},
        {7, true, "/prog/Occasions/a.jpg", true}, // any other value counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanSaveCurrentImage(c.setting, c.madeForReceiver, c.file, cards), c.allowed)
            << c.setting << " " << c.madeForReceiver << " " << c.file;
}

TEST(SaveRules, NamesOfSavedAndPastedPictures) {
    // Only a last part without an extension gets ".jpg"; the dot in "/a.b" belongs to the folder
    // and does not count.
    EXPECT_EQ(withSaveExtension("/a/picture"), "/a/picture.jpg");
    EXPECT_EQ(withSaveExtension("/a/picture.png"), "/a/picture.png");
    EXPECT_EQ(withSaveExtension("/a.b/picture"), "/a.b/picture.jpg");
    EXPECT_TRUE(isUntitledPath("/x/untitled3.jpg"));
    EXPECT_FALSE(isUntitledPath("/x/titled.jpg"));

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    EXPECT_EQ(getnewfilename(dir.path()), folder + "Untitled.jpg");
    // With Untitled.jpg and Untitled2.jpg present, numbering goes on at 3. The folder is passed
    // once without and once with a trailing slash, and both give the same form.
    for (const char* name : {"Untitled.jpg", "Untitled2.jpg"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(getnewfilename(folder), folder + "Untitled3.jpg");

    // A copy for upload: the name with ".jpg", unique in the work folder.
    const QString work = folder + "Work/";
    // The work folder does not exist yet, so the plain name is free. Once beach.jpg exists, _2
    // goes before the extension.
    EXPECT_EQ(uploadCopyPath(work, "/pics/beach.png"), work + "beach.jpg");
    QDir().mkpath(work);
    QFile taken(work + "beach.jpg");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    EXPECT_EQ(uploadCopyPath(work, "/pics/beach.png"), work + "beach_2.jpg");
    EXPECT_EQ(uploadCopyPath(work, work + "beach.jpg"), work + "beach.jpg"); // already there
}

TEST(SaveRules, TheQualityBoxText) {
    const struct {
        const char* text;
        int quality;
    } cases[] = {{"80", 80}, {" 7 ", 7}, {"0", 1}, {"250", 100}, {"", 75}, {"abc", 75}, {"8x", 75}};
    for (const auto& c : cases)
        EXPECT_EQ(qualityFromText(c.text), c.quality) << c.text;
    EXPECT_EQ(saveChangesMessage("/a/b/pic.jpg"),
              "The picture, pic.jpg, has been changed.\nWhat do you want to do?");
}
