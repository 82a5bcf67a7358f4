// The picture being edited: edit state, undo and redo, turns through the
// pending-save file, and saving that never loses the picture on disk.
#include "CameraExif.h"
#include "ImagingTestUtil.h"
#include "support/FileFailures.h"

#include "imaging/IEFunctions.h"
#include "imaging/JpegCodec.h"
#include "imaging/Orientation.h"
#include "imaging/PictureDocument.h"
#include "imaging/PictureEdits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace palvo;
using namespace palvo::test;

namespace {

QImage solid(QRgb colour) {
    return solidImage(32, 24, colour);
}

// Decodes the file with the same decoder call as the other imaging tests, so pictures can be
// compared pixel for pixel.
QImage decoded(const QString& path) {
    return decodeJpeg(readFile(path), 1).image;
}

// Gives the permission bits including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file reads as mode 0.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Members are built in declaration order, so cache must come before doc, which takes its path, and
// folder before jpeg. The pending-save file lives in cache, apart from the picture's folder.
class Document : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid() && cache.isValid());
        // Whole 16 x 16 blocks, so that turns are lossless.
        ASSERT_TRUE(writeFile(jpeg, encodeJpeg(gradientImage(64, 48), {})));
        // Kept as the pixels to compare against after turns and undos.
        original = decoded(jpeg);
        ASSERT_TRUE(doc.openFile(jpeg));
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    QStringList filesInFolder() const {
        // Hidden files are included and sorted by name, so a leftover temporary file beside the
        // picture would break an equality check.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir folder;
    QTemporaryDir cache;
    TIEFunctions ie;
    PictureDocument doc{ie, cache.path()};
    QImage original;
    const QString jpeg = folder.filePath(QStringLiteral("picture.jpg"));
};

} // namespace

// --- the rules

TEST(SetImageChanged, FlagRules) {
    // The four EditState flags are, in order, Changed, MadeForReceiver, LosslessPending and
    // Untitled, as the named fields used in the other tests match them.
    struct Case {
        const char* what;
        EditState before;
        bool changed, madeForReceiver, resetLossless;
        EditState after;
    };
    const EditState clean{};
    const EditState edited{true, false, false, false};
    const EditState turned{true, false, true, false};
    const EditState forReceiver{true, true, false, false};
    const EditState pasted{true, false, false, true};
    // A false changed clears both Changed and the receiver mark. A false resetLossless keeps
    // LosslessPending. Untitled survives even an unchanged call.
    const Case cases[] = {
        {"an edit", clean, true, false, true, edited},
        {"an edit for the receiver", clean, true, true, true, forReceiver},
        {"a later edit keeps the receiver mark", forReceiver, true, false, true, forReceiver},
        {"a turn keeps the lossless state", turned, true, false, false, turned},
        {"an edit after a turn ends it", turned, true, false, true, edited},
        {"saved: the receiver mark goes", forReceiver, false, false, true, clean},
        {"unchanged though asked for the receiver", forReceiver, false, true, true, clean},
        {"unchanged without reset keeps lossless", turned, false, false, false,
         {false, false, true, false}},
        {"untitled stays untitled", pasted, false, false, true, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imageChanged(c.before, c.changed, c.madeForReceiver, c.resetLossless), c.after)
            << c.what;
    }
}

// A turn needs the file's size plus 1 MB free: a 30 MB file needs 31 MB. A free size of -1 counts
// as enough room.
TEST(RotationRoom, FileSizeAndOneMegabyteMustBeFree) {
    constexpr std::int64_t MB = 1'048'576;
    struct Case {
        std::int64_t fileSize, freeBytes;
        bool room;
    };
    const Case cases[] = {
        {30 * MB, 20 * MB, false}, {30 * MB, 31 * MB, true}, {30 * MB, 31 * MB - 1, false},
        {0, MB, true},             {0, MB - 1, false},       {30 * MB, -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roomToRotate(c.fileSize, c.freeBytes), c.room) << c.fileSize << " " << c.freeBytes;
    }
}

// --- undo and redo

TEST_F(Document, MenuCaptionsAndEnablingFollowTheHistory) {
    // Each case starts by reopening the file, so every case begins with empty history and a clean
    // state.
    struct Case {
        const char* what;
        std::function<void(PictureDocument&)> steps;
        QString undo, redo;
        bool canUndo, canRedo, lossless;
    };
    const QRect eye(10, 10, 12, 12);
    // A turn counts as lossless only on a picture not edited since opening. After an undone Quick
    // Fix the turn is a pixel turn, and undoing inside the lossless state drops every step at
    // once.
    const Case cases[] = {
        {"just opened", [](PictureDocument&) {}, "Undo", "Redo", false, false, false},
        {"Quick Fix", [](PictureDocument& d) { d.quickFix(); }, "Undo Quick Fix", "Redo", true,
         false, false},
        {"Quick Fix, red-eye, undo",
         [&](PictureDocument& d) {
             d.quickFix();
             d.removeRedEye(eye);
             d.undo();
         },
         "Undo Quick Fix", "Redo Red Eye Removal", true, true, false},
        {"Quick Fix undone",
         [](PictureDocument& d) {
             d.quickFix();
             d.undo();
         },
         "Undo", "Redo Quick Fix", false, true, false},
        {"a turn of the unchanged picture", [](PictureDocument& d) { d.rotate(true); },
         "Undo Rotate", "Redo", true, false, true},
        {"two turns, then undo in the lossless state",
         [](PictureDocument& d) {
             d.rotate(true);
             d.rotate(false);
             d.undo();
         },
         "Undo", "Redo", false, false, false},
        {"Quick Fix undone, then a turn",
         [](PictureDocument& d) {
             d.quickFix();
             d.undo();
             d.rotate(true);
         },
         "Undo Rotate", "Redo", true, false, false},
        {"a turn, then Quick Fix", [](PictureDocument& d) {
             d.rotate(true);
             d.quickFix();
         },
         "Undo Quick Fix", "Redo", true, false, false},
        {"a turn, Quick Fix, undo",
         [](PictureDocument& d) {
             d.rotate(true);
             d.quickFix();
             d.undo();
         },
         "Undo Rotate", "Redo Quick Fix", true, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(doc.openFile(jpeg));
        c.steps(doc);
        EXPECT_EQ(doc.undoCaption(), c.undo) << c.what;
        EXPECT_EQ(doc.redoCaption(), c.redo) << c.what;
        EXPECT_EQ(doc.canUndo(), c.canUndo) << c.what;
        EXPECT_EQ(doc.canRedo(), c.canRedo) << c.what;
        const UndoState s = doc.undoState();
        EXPECT_EQ(s.losslessPending, c.lossless) << c.what;
        // Undo is enabled when the history has steps or a lossless turn is pending. The document's
        // snapshot mirrors the history's captions.
        EXPECT_EQ(s.undoCount > 0 || s.losslessPending, c.canUndo) << c.what;
        EXPECT_EQ(s.lastUndo, doc.history().undoCaption()) << c.what;
        EXPECT_EQ(s.nextRedo, doc.history().redoCaption()) << c.what;
    }
}

// The history holds 20 steps, so the 21st edit drops the oldest. Passing true only for edit 3 sets
// the receiver mark, and later edits keep it.
TEST_F(Document, TheTwentyFirstEditDropsTheOldest) {
    // Edit n gives the solid picture n.
    const auto picture = [](int n) { return solid(qRgb(n * 10, 255 - n * 10, n)); };
    // Odd edits are captioned Crop and even ones Add Text.
    for (int n = 1; n <= 21; ++n) {
        doc.applyEdit(n % 2 ? QStringLiteral("Crop") : QStringLiteral("Add Text"), picture(n),
                      n == 3);
    }
    EXPECT_EQ(doc.history().undoCount(), 20);
    EXPECT_TRUE(doc.state().MadeForReceiver);
    // Undoing edit n + 1 restores picture n. After 20 undos the picture is edit 1's.
    for (int n = 20; n >= 1; --n) {
        ASSERT_EQ(doc.undo(), PictureDocument::UndoOutcome::Restored) << n;
        ASSERT_EQ(doc.picture(), picture(n)) << n;
    }
    // The picture as loaded was the oldest step: it is gone.
    EXPECT_EQ(doc.undo(), PictureDocument::UndoOutcome::Nothing);
    EXPECT_EQ(doc.picture(), picture(1));
    EXPECT_EQ(doc.undoCaption(), QStringLiteral("Undo"));
    // The last step undone was edit 2, an even one, hence Add Text.
    EXPECT_EQ(doc.redoCaption(), QStringLiteral("Redo Add Text"));
    // Picture 1 differs from the file on disk, so the picture stays changed.
    EXPECT_TRUE(doc.state().Changed);
}

TEST_F(Document, ANewEditClearsRedoAndAnotherPictureEmptiesBoth) {
    doc.quickFix();
    const QImage fixed = doc.picture();
    doc.removeRedEye(QRect(0, 0, 20, 20));
    doc.applyEdit(QStringLiteral("Crop"), solid(qRgb(9, 9, 9)));
    ASSERT_EQ(doc.undo(), PictureDocument::UndoOutcome::Restored);
    ASSERT_EQ(doc.undo(), PictureDocument::UndoOutcome::Restored);
    EXPECT_EQ(doc.picture(), fixed);
    // Crop and red-eye are on the redo list. Redoing red-eye leaves Crop next.
    EXPECT_EQ(doc.history().redoCount(), 2);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.redoCaption(), QStringLiteral("Redo Crop"));

    doc.quickFix();
    EXPECT_EQ(doc.history().redoCount(), 0);
    EXPECT_FALSE(doc.redo());
    // Quick Fix, red-eye and the new Quick Fix: three steps, with the redone Crop gone.
    EXPECT_EQ(doc.history().undoCount(), 3);

    // Opening the file again, opening an untitled picture and closing each empty both lists. Close
    // runs last, so the document ends with no picture and a clean state.
    const std::function<void()> others[] = {
        [&] { ASSERT_TRUE(doc.openFile(jpeg)); },
        [&] { doc.openUntitled(path("Untitled.jpg"), solid(qRgb(1, 2, 3))); },
        [&] { doc.close(); },
    };
    for (const auto& another : others) {
        ASSERT_TRUE(doc.openFile(jpeg));
        doc.quickFix();
        doc.quickFix();
        ASSERT_EQ(doc.undo(), PictureDocument::UndoOutcome::Restored);
        another();
        EXPECT_EQ(doc.history().undoCount(), 0);
        EXPECT_EQ(doc.history().redoCount(), 0);
    }
    EXPECT_FALSE(doc.hasPicture());
    EXPECT_EQ(doc.state(), EditState());
}

// Two lossless turns make two undo steps and no redo.
TEST_F(Document, UndoOfALosslessTurnDiscardsEveryEditAndShowsTheFile) {
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    EXPECT_EQ(doc.history().undoCount(), 2);
    EXPECT_TRUE(doc.state().LosslessPending);
    EXPECT_FALSE(doc.redo());

    // Undo does not restore a kept picture. It clears the history and the state and tells the
    // caller to reload, which a second undo then has nothing left to do.
    EXPECT_EQ(doc.undo(), PictureDocument::UndoOutcome::ReloadFromFile);
    EXPECT_EQ(doc.history().undoCount(), 0);
    EXPECT_EQ(doc.history().redoCount(), 0);
    EXPECT_EQ(doc.state(), EditState());
    EXPECT_EQ(doc.undo(), PictureDocument::UndoOutcome::Nothing);
    // Reloading shows the file's own pixels and removes the pending-save file.
    ASSERT_TRUE(doc.reloadFromFile());
    EXPECT_EQ(doc.picture(), original);
    EXPECT_FALSE(QFile::exists(doc.pendingSaveFile()));
    // The file itself was never touched.
    EXPECT_EQ(decoded(jpeg), original);

    // Undo all does the same from any state.
    doc.quickFix();
    // Undo all starts from a pixel edit here, not a turn, and still empties the history.
    doc.undoAll();
    EXPECT_EQ(doc.history().undoCount(), 0);
    EXPECT_EQ(doc.state(), EditState());
}

// --- turns

TEST_F(Document, TurnsGoThroughThePendingSaveFileInThreeCases) {
    // The pending-save file is named after the picture's format: ~qsave.jpg here, ~qsave.png for a
    // PNG.
    EXPECT_EQ(doc.pendingSaveFile(), QDir(cache.path()).filePath(QStringLiteral("~qsave.jpg")));
    // The picture unchanged: the file itself is turned into the pending-save file.
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    EXPECT_TRUE(doc.state().LosslessPending);
    EXPECT_TRUE(doc.state().Changed);
    // The picture shown is decoded from the pending-save file, so it matches what a save would
    // copy.
    const QImage once = decoded(doc.pendingSaveFile());
    EXPECT_LE(maxDifference(once, applyTurn(original, kTurnRight)), 3);
    EXPECT_EQ(doc.picture(), once);
    // With only lossless turns pending, a save to the picture's own file can copy the pending-save
    // file.
    EXPECT_TRUE(doc.savesLosslessly(jpeg));

    // A turn pending: the pending-save file is turned once more.
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    EXPECT_TRUE(doc.state().LosslessPending);
    EXPECT_LE(maxDifference(decoded(doc.pendingSaveFile()), applyTurn(original, kTurnHalf)), 3);
    EXPECT_EQ(doc.picture(), decoded(doc.pendingSaveFile()));

    // Pixel edits: they are written at quality 100 first, then turned; the
    // picture is no longer in any file as it is, so a save encodes it.
    doc.quickFix();
    const QImage fixed = doc.picture();
    // rotate(false) turns left.
    ASSERT_EQ(doc.rotate(false), RotateResult::Rotated);
    EXPECT_FALSE(doc.state().LosslessPending);
    EXPECT_TRUE(doc.state().Changed);
    EXPECT_FALSE(doc.savesLosslessly(jpeg));
    // The mean tolerance allows for the quality-100 encoding on the way to the turn.
    EXPECT_LE(meanDifference(doc.picture(), applyTurn(fixed, kTurnLeft)), 2.0);
    EXPECT_EQ(doc.undoCaption(), QStringLiteral("Undo Rotate"));
    // Two turns, the Quick Fix and this turn make four steps.
    EXPECT_EQ(doc.history().undoCount(), 4);
    // The file is as it was all along.
    EXPECT_EQ(decoded(jpeg), original);
}

TEST_F(Document, FourRightTurnsAndASaveGiveTheOriginalPixelsWithOrientationOne) {
    ASSERT_TRUE(writeFile(jpeg, phoneJpeg(gradientImage(64, 48), 1)));
    original = decoded(jpeg);
    ASSERT_TRUE(doc.openFile(jpeg));
    // The mode is changed after opening, so the save must take the file's mode at save time.
    ASSERT_EQ(::chmod(QFile::encodeName(jpeg).constData(), 0640), 0);
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    // One turn saved: the file is the lossless copy, not an encoding of the
    // picture.
    const QByteArray turned = readFile(doc.pendingSaveFile());
    // The first save writes the pending-save file's bytes unchanged and leaves the state clean.
    ASSERT_EQ(doc.save(-1), SaveResult::Saved);
    EXPECT_EQ(readFile(jpeg), turned);
    EXPECT_EQ(doc.state(), EditState());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(doc.rotate(true), RotateResult::Rotated) << i;
    }
    ASSERT_EQ(doc.save(-1), SaveResult::Saved);
    // Four lossless right turns in two saves give back the stored pixels exactly, with the EXIF
    // make kept, the mode kept and no file left beside the picture.
    EXPECT_EQ(decoded(jpeg), original);
    EXPECT_EQ(factsOf(readFile(jpeg)).orientation, 1);
    EXPECT_EQ(factsOf(readFile(jpeg)).make, "Test");
    EXPECT_EQ(modeOf(jpeg), 0640u);
    EXPECT_EQ(filesInFolder(), QStringList{"picture.jpg"});
}

TEST_F(Document, APngTurnIsWrittenAsPngAndSavedByEncodingThePicture) {
    const QString png = path("picture.png");
    const QImage picture = quadrantImage(60, 40);
    ASSERT_TRUE(ie.SaveBitmapToFile(picture, png, 0, false, false));
    ASSERT_TRUE(doc.openFile(png));
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    EXPECT_TRUE(doc.pendingSaveFile().endsWith(QLatin1String("~qsave.png")));
    // The pending file begins with the PNG signature.
    EXPECT_TRUE(readFile(doc.pendingSaveFile()).startsWith("\x89PNG"));
    EXPECT_EQ(doc.picture(), applyTurn(picture, kTurnRight));
    // A PNG cannot take the lossless route, so the save encodes the picture. PNG keeps it exactly.
    EXPECT_FALSE(doc.savesLosslessly(png));
    ASSERT_EQ(doc.save(0), SaveResult::Saved);
    QImage back;
    ASSERT_TRUE(ie.LoadBitmapFromFile(back, png, -1, -1, false));
    EXPECT_EQ(back, applyTurn(picture, kTurnRight));
}

TEST_F(Document, AFailedTurnLeavesThePictureAndTheHistoryAsTheyWere) {
    // The undo leaves one red-eye step to redo. The SetImageChanged call then clears the state, so
    // the next turn has to turn the file itself.
    doc.removeRedEye(QRect(0, 0, 8, 8));
    ASSERT_EQ(doc.undo(), PictureDocument::UndoOutcome::Restored);
    doc.SetImageChanged(false, false, true); // as if just saved
    const QImage before = doc.picture();
    // The file went away under the picture shown.
    ASSERT_TRUE(QFile::remove(jpeg));
    // Without the file the turn fails, and the picture, the state and even the redo step stay.
    EXPECT_EQ(doc.rotate(true), RotateResult::Failed);
    EXPECT_EQ(doc.picture(), before);
    EXPECT_EQ(doc.state(), EditState());
    EXPECT_EQ(doc.history().undoCount(), 0);
    EXPECT_EQ(doc.history().redoCount(), 1);

    // A file turned in place that is no picture stays as it was.
    ASSERT_TRUE(writeFile(path("notes.jpg"), "not a picture"));
    // rotateFileInPlace works on a path without a document. A non-picture keeps its bytes, and a
    // real 64 x 48 JPEG turned left becomes 48 x 64.
    EXPECT_EQ(rotateFileInPlace(ie, path("notes.jpg"), true), RotateResult::Failed);
    EXPECT_EQ(readFile(path("notes.jpg")), "not a picture");
    ASSERT_TRUE(writeFile(path("other.jpg"), encodeJpeg(gradientImage(64, 48), {})));
    EXPECT_EQ(rotateFileInPlace(ie, path("other.jpg"), false), RotateResult::Rotated);
    EXPECT_EQ(decoded(path("other.jpg")).size(), QSize(48, 64));
}

// --- saving

TEST_F(Document, SavingKeepsPermissionsAndAFailedSaveKeepsTheOriginalAndTheChange) {
    ASSERT_EQ(::chmod(QFile::encodeName(jpeg).constData(), 0640), 0);
    doc.quickFix();
    ASSERT_EQ(doc.save(95), SaveResult::Saved);
    EXPECT_FALSE(doc.state().Changed);
    EXPECT_EQ(modeOf(jpeg), 0640u);
    // The tolerance allows for one encoding at quality 95.
    EXPECT_LE(meanDifference(decoded(jpeg), doc.picture()), 1.5);

    // A full disk, then a folder where no new file can be made.
    const std::function<void(std::function<void()>)> failures[] = {
        [](const std::function<void()>& save) {
            // active() is checked so the case fails rather than passes if the limit could not be
            // set.
            FileSizeLimit full(100);
            ASSERT_TRUE(full.active());
            save();
        },
        [&](const std::function<void()>& save) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
            {
                PermissionsObeyed obeyed;
                save();
            }
            // Write access is restored, so later saves and the removal of the temporary folder
            // work.
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        },
    };
    for (const auto& failing : failures) {
        // Fresh edits each round make the picture changed before the failing save.
        doc.removeRedEye(QRect(0, 0, 30, 30));
        doc.quickFix();
        const QByteArray saved = readFile(jpeg);
        failing([&] { EXPECT_EQ(doc.save(95), SaveResult::WriteFailed); });
        EXPECT_EQ(readFile(jpeg), saved);
        EXPECT_TRUE(doc.state().Changed);
        // A failed save leaves no partial or temporary file beside the picture.
        EXPECT_EQ(filesInFolder(), QStringList{"picture.jpg"});
    }

    // The lossless copy fails the same way.
    ASSERT_TRUE(doc.openFile(jpeg));
    ASSERT_EQ(doc.rotate(true), RotateResult::Rotated);
    const QByteArray before = readFile(jpeg);
    // With a turn pending the save copies the pending-save file, so the failure is reported as
    // CopyFailed, and the pending turn stays for another try.
    failures[0]([&] { EXPECT_EQ(doc.save(95), SaveResult::CopyFailed); });
    EXPECT_EQ(readFile(jpeg), before);
    EXPECT_TRUE(doc.state().Changed);
    EXPECT_TRUE(doc.state().LosslessPending);
    EXPECT_EQ(filesInFolder(), QStringList{"picture.jpg"});
}

TEST_F(Document, SaveAsReplacesAnExistingFileOnlyWithTheCompleteNewOne) {
    const QString pastedName = path("Untitled.jpg");
    const QImage pasted = gradientImage(48, 32);
    // The untitled picture is changed from the start and has a name in the folder, but nothing is
    // written there.
    doc.openUntitled(pastedName, pasted);
    EXPECT_TRUE(doc.state().Untitled);
    EXPECT_TRUE(doc.state().Changed);
    const QString existing = path("holiday.jpg");
    ASSERT_TRUE(writeFile(existing, encodeJpeg(quadrantImage(64, 48), {})));
    const QByteArray existingBytes = readFile(existing);
    {
        FileSizeLimit full(100);
        EXPECT_EQ(doc.saveAs(existing, 90), SaveResult::WriteFailed);
    }
    EXPECT_EQ(readFile(existing), existingBytes);
    // A failed Save As keeps the old name and flags, so the picture can still be saved elsewhere.
    EXPECT_EQ(doc.fileName(), pastedName);
    EXPECT_TRUE(doc.state().Untitled);
    EXPECT_TRUE(doc.state().Changed);

    EXPECT_EQ(doc.saveAs(existing, 90), SaveResult::Saved);
    EXPECT_EQ(doc.fileName(), existing);
    EXPECT_EQ(doc.state(), EditState());
    EXPECT_LE(meanDifference(decoded(existing), pasted), 3.0);
    // Untitled.jpg was never written, and no temporary file is left.
    EXPECT_EQ(filesInFolder(), QStringList({"holiday.jpg", "picture.jpg"}));
}

TEST_F(Document, ACameraPictureKeepsItsExifUprightWhenSaved) {
    // As the sensor saw it, with the orientation that turns it upright.
    ASSERT_TRUE(writeFile(jpeg, phoneJpeg(gradientImage(64, 48), 6)));
    ASSERT_TRUE(doc.openFile(jpeg));
    // Orientation 6 on a sensor picture of 64 x 48 is shown upright as 48 x 64.
    ASSERT_EQ(doc.picture().size(), QSize(48, 64));
    doc.quickFix();
    ASSERT_EQ(doc.save(92), SaveResult::Saved);
    const ExifFacts facts = factsOf(readFile(jpeg));
    EXPECT_EQ(facts.make, "Test");
    EXPECT_EQ(facts.dateTaken, "2021:07:08 09:10:12");
    // The save stores the upright pixels, so the tag becomes 1, the EXIF dimensions become 48 x
    // 64, and the thumbnail is dropped. The other camera tags are kept.
    EXPECT_EQ(facts.orientation, 1);
    EXPECT_EQ(facts.pixelX, 48);
    EXPECT_EQ(facts.pixelY, 64);
    EXPECT_FALSE(facts.thumbnail);
    EXPECT_EQ(decoded(jpeg).size(), QSize(48, 64));
}
