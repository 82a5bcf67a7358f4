// The undo history: bounded memory, spill files and their clean-up.
#include "imaging/UndoHistory.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace palvo;

namespace {

// Picture number n: distinguishable in every pixel.
QImage numbered(int n) {
    // Each byte is n*37 + x + y*5 cut to a byte; x runs over all 192 bytes of a row of 64
    // three-byte pixels.
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x) {
            p[x] = uchar(n * 37 + x + y * 5);
        }
    }
    return image;
}

// 64 x 48 pixels at 3 bytes each is 9216 bytes; the budgets below are counted in these pictures.
const qint64 kPictureBytes = numbered(0).sizeInBytes();

QStringList spillFolders(const QString& cache) {
    return QDir(cache).entryList({QStringLiteral("~undo-*")}, QDir::Dirs | QDir::Hidden);
}

int filesIn(const QString& folder) {
    return int(QDir(folder).entryList({QStringLiteral("*.px")}, QDir::Files).size());
}

// Pictures 0..count-1 edited one after the other: the history holds
// 0..count-2 and picture count-1 is shown.
QImage editInto(UndoHistory& history, int count) {
    // count pictures give count-1 steps: picture n is recorded as the state before edit n+1.
    for (int n = 0; n + 1 < count; ++n) {
        history.record(QStringLiteral("Edit %1").arg(n + 1), numbered(n));
    }
    return numbered(count - 1);
}

} // namespace

TEST(UndoHistory, StepsBeyondTheBudgetGoToFilesAndComeBackExactly) {
    QTemporaryDir cache;
    const qint64 budget = 2 * kPictureBytes;
    UndoHistory history(cache.path(), budget);
    // With a budget of two pictures, 20 steps keep 2 in memory and write 18 to files.
    QImage shown = editInto(history, 21); // 20 steps
    EXPECT_EQ(history.undoCount(), 20);
    EXPECT_LE(history.bytesInMemory(), budget);
    ASSERT_FALSE(history.spillFolder().isEmpty());
    EXPECT_EQ(filesIn(history.spillFolder()), 18);

    for (int n = 19; n >= 0; --n) {
        // Before each undo the undo caption names the step about to be undone; the redo caption
        // names the one undone just before, or nothing on the first pass.
        EXPECT_EQ(history.redoCaption(), n == 19 ? QString() : QStringLiteral("Edit %1").arg(n + 2));
        EXPECT_EQ(history.undoCaption(), QStringLiteral("Edit %1").arg(n + 1));
        shown = history.undo(shown);
        ASSERT_EQ(shown, numbered(n)) << n;
        ASSERT_LE(history.bytesInMemory(), budget);
    }
    // At the start of the history undo returns a null image.
    EXPECT_TRUE(history.undo(shown).isNull());
    for (int n = 1; n <= 20; ++n) {
        shown = history.redo(shown);
        ASSERT_EQ(shown, numbered(n)) << n;
        ASSERT_LE(history.bytesInMemory(), budget);
    }
    EXPECT_TRUE(history.redo(shown).isNull());
    // Each of the 21 pictures was written at most once.
    EXPECT_LE(filesIn(history.spillFolder()), 21);

    // Undo twice and edit: the redo side and its files go.
    shown = history.undo(history.undo(shown));
    // Two undos leave 18 steps; the new edit makes 19 and drops the two redo steps.
    history.record(QStringLiteral("New"), shown);
    EXPECT_EQ(history.redoCount(), 0);
    EXPECT_EQ(history.undoCount(), 19);
    EXPECT_LE(filesIn(history.spillFolder()), 19);

    const QString folder = history.spillFolder();
    // clear removes the spill folder itself, not only its files.
    history.clear();
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(spillFolders(cache.path()).isEmpty());
    EXPECT_EQ(history.undoCount(), 0);
}

TEST(UndoHistory, SmallPicturesStayInMemoryAndTheFolderGoesWithTheHistory) {
    QTemporaryDir cache;
    {
        UndoHistory history(cache.path());
        const QImage shown = editInto(history, 21);
        // The default budget holds all 20 pictures, so no spill folder is made.
        EXPECT_EQ(history.bytesInMemory(), 20 * kPictureBytes);
        EXPECT_TRUE(history.spillFolder().isEmpty());
    }
    QString folder;
    {
        UndoHistory history(cache.path(), kPictureBytes);
        const QImage shown = editInto(history, 5);
        folder = history.spillFolder();
        EXPECT_EQ(filesIn(folder), 3);
    }
    // Destroying the history at the block's end removed its spill folder.
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(spillFolders(cache.path()).isEmpty());
}

TEST(UndoHistory, LeftoversOfAnEndedRunGoAndALiveHistoryStays) {
    QTemporaryDir cache;
    // A run that ends without clearing up, as a crash would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Made with new and left through _exit, so no destructor runs and the folder stays, as
        // after a crash. The exit code tells the parent whether a folder was made.
        auto* history = new UndoHistory(cache.path(), kPictureBytes);
        const QImage shown = editInto(*history, 4);
        ::_exit(history->spillFolder().isEmpty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList crashed = spillFolders(cache.path());
    ASSERT_EQ(crashed.size(), 1);

    UndoHistory live(cache.path(), kPictureBytes);
    QImage shown = editInto(live, 4);
    ASSERT_EQ(spillFolders(cache.path()).size(), 2);

    // Of the two folders, the child's is removed and the live history's folder is kept.
    UndoHistory::removeLeftovers(cache.path());
    EXPECT_EQ(spillFolders(cache.path()), QStringList{QDir(live.spillFolder()).dirName()});
    // The live history still reads its files.
    for (int n = 2; n >= 0; --n) {
        shown = live.undo(shown);
        ASSERT_EQ(shown, numbered(n));
    }
}

TEST(UndoHistory, UnwritableOrLostFilesShortenTheHistoryAndNeverGrowMemory) {
    QTemporaryDir scratch;
    // The cache folder cannot be made: a file stands where it should be.
    QFile blocker(scratch.filePath(QStringLiteral("cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        // The spill folder would lie under a file, so nothing can be written; only the two newest
        // steps, which fit the budget, are kept.
        UndoHistory history(scratch.filePath(QStringLiteral("cache/sub")), 2 * kPictureBytes);
        QImage shown = editInto(history, 10);
        EXPECT_EQ(history.undoCount(), 2);
        EXPECT_LE(history.bytesInMemory(), 2 * kPictureBytes);
        shown = history.undo(history.undo(shown));
        // Of pictures 0..8 only 7 and 8 survived, so two undos reach 7, and both steps move to the
        // redo side.
        EXPECT_EQ(shown, numbered(7));
        EXPECT_EQ(history.redoCount(), 2);
    }
    {
        // A spill file vanishes: the steps from it on are gone, nothing else.
        QTemporaryDir cache;
        UndoHistory history(cache.path(), kPictureBytes);
        QImage shown = editInto(history, 6);
        const QDir spilled(history.spillFolder());
        // Pictures 0..3 were written out; 4 stayed in memory under the one-picture budget.
        for (const QString& name : spilled.entryList({QStringLiteral("*.px")}, QDir::Files)) {
            ASSERT_TRUE(QFile::remove(spilled.filePath(name)));
        }
        shown = history.undo(shown);
        EXPECT_EQ(shown, numbered(4)); // was still in memory
        // The next step's file is gone, so undo gives a null image and drops the remaining undo
        // steps; the redo step is kept.
        EXPECT_TRUE(history.undo(shown).isNull());
        EXPECT_EQ(history.undoCount(), 0);
        EXPECT_EQ(history.redoCount(), 1);
        EXPECT_EQ(history.redo(shown), numbered(5));
    }
}
