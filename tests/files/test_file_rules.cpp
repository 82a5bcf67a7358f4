// The rename rules and the one-step rename on real files.
#include <gtest/gtest.h>

#include "files/FileRules.h"
#include "foundation/FileFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace palvo;

TEST(FileRules, NewNamesAreCheckedForLengthWithTheirFolderThenForCharacters) {
    const QString folder = QStringLiteral("/pictures/");
    struct Case {
        QString name;
        NameCheck expected;
    };
    // The folder "/pictures/" has 10 characters, so a 230-character name makes 240 and is
    // accepted, while 231 makes 241 and is too long.
    const Case cases[] = {
        {QString(240 - folder.size(), QLatin1Char('a')), NameCheck::Accepted},
        {QString(241 - folder.size(), QLatin1Char('a')), NameCheck::TooLong},
        {QString(241 - folder.size(), QLatin1Char(':')), NameCheck::TooLong},
        {QStringLiteral("harbour: dusk"), NameCheck::ForbiddenCharacter},
        {QStringLiteral("a/b"), NameCheck::ForbiddenCharacter},
        {QStringLiteral("a\\b"), NameCheck::ForbiddenCharacter},
        {QStringLiteral("why?"), NameCheck::ForbiddenCharacter},
        {QStringLiteral("Ünïcode – fine"), NameCheck::Accepted},
    };
    // The name goes into the failure message so a failing row shows which name it was.
    for (const Case& c : cases)
        EXPECT_EQ(checkNewName(folder, c.name), c.expected) << c.name.toStdString();
    // Only the part after the last dot is kept as the extension, with its case: "old.name.JPG"
    // renamed to "new" gives "new.JPG".
    EXPECT_EQ(renamedPicturePath(QStringLiteral("/p/old.name.JPG"), QStringLiteral("new")),
              QStringLiteral("/p/new.JPG"));
}

TEST(FileRules, ARenameNeverTouchesAnExistingTargetUnlessToldAndThenReplacesItInOneStep) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.jpg"),
                  b = dir.path() + QStringLiteral("/b.jpg");
    ASSERT_TRUE(test::writeFile(a, "first") && test::writeFile(b, "second"));
    // Without permission to replace, an existing target is reported and both files keep their
    // contents.
    EXPECT_EQ(renamePath(a, b, false), RenameResult::TargetExists);
    EXPECT_EQ(test::readFile(a), "first");
    EXPECT_EQ(test::readFile(b), "second");

    // With permission, the source is gone and the target holds the source's former contents.
    EXPECT_EQ(renamePath(a, b, true), RenameResult::Done);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(test::readFile(b), "first");

    // A failed replace (the source is gone) leaves the target as it was.
    EXPECT_EQ(renamePath(a, b, true), RenameResult::Failed);
    EXPECT_EQ(test::readFile(b), "first");

    // A letter-case change is a rename of its own.
    const QString upper = dir.path() + QStringLiteral("/B.jpg");
    // Renaming b.jpg to B.jpg without replacing succeeds, and afterwards the folder lists only the
    // upper-case name.
    EXPECT_EQ(renamePath(b, upper, false), RenameResult::Done);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("B.jpg")});
}

TEST(FileRules, OnlyFilesThatLeftTheirSourceAndLieCompleteInTheFolderCountAsMoved) {
    QTemporaryDir from, into;
    const QString gone = from.path() + QStringLiteral("/gone.jpg");
    const QString stayed = from.path() + QStringLiteral("/stayed.jpg");
    const QString lost = from.path() + QStringLiteral("/lost.jpg");
    // Only the target copy of gone.jpg exists, so it has left its source and lies in the folder.
    ASSERT_TRUE(test::writeFile(into.path() + QStringLiteral("/gone.jpg"), "x"));
    // stayed.jpg exists in both folders, so it still lies at its source and does not count as
    // moved.
    ASSERT_TRUE(test::writeFile(stayed, "y") &&
                test::writeFile(into.path() + QStringLiteral("/stayed.jpg"), "y"));
    // lost.jpg exists in neither folder and is left out too, so exactly one entry is expected.
    const QList<MovedFile> moved = filesMovedInto({gone, stayed, lost}, into.path());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.front().source, gone);
    EXPECT_EQ(moved.front().target, into.path() + QStringLiteral("/gone.jpg"));
}
