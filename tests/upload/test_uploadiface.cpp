/*
 * Tests Uploadiface, which loads an upload library from a path and forwards calls to it, against a
 * missing path and against the test libraries named by the PALVO_RECORDING_* macros. The recording
 * library writes one line per call to the file named by PALVO_RECORD_FILE. PALVO_RECORD_RESULT and
 * PALVO_RECORD_OUTCOMES set what it returns, so they are set before the calls are made.
 * test::ScriptedMessages captures every message the wrapper shows, so load errors can be counted
 * without a window.
 */
#include <gtest/gtest.h>

#include "support/ScriptedMessages.h"
#include "upload/Uploadiface.h"

#include <QFile>
#include <QTemporaryDir>

using namespace palvo;

namespace {
// Reads the record as UTF-8 lines. A missing file gives an empty list, and SkipEmptyParts drops
// the empty piece after the last line break.
QStringList recorded(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
const QString kLoadError = "An error was encountered loading the DLL, libQUpload.so.";
} // namespace

// A failed load is not remembered: each of the four calls tries again and shows the error, so
// there are four identical messages.
TEST(Uploadiface, MissingLibraryReportsAndRetriesOnEveryCall) {
    test::ScriptedMessages messages;
    Uploadiface lib("/no/such/folder/libQUpload.so");
    EXPECT_EQ(lib.CheckForUpdate(nullptr, "Palvo Sender", "1.0.4.3", false), -9);
    // static_cast<std::int16_t>(0xFFF7) is -9 in two's complement, the same value CheckForUpdate
    // returned above.
    EXPECT_EQ(lib.UploadImagesToServer(nullptr, "Palvo Sender", "1.0.4.3", "upload",
                                       "Upload Images to Palvo", {"a.jpg"}, 0, 0, {"640"}, {"480"}),
              static_cast<std::int16_t>(0xFFF7));
    EXPECT_FALSE(lib.DownloadInternetFile(nullptr, "http://x/", "/tmp/x"));
    lib.PromptForProxySettings(nullptr);
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(messages.texts(), QStringList(4, kLoadError));
}

// The file loads but the wrapper does not keep it, so isLoaded stays false and the one call shows
// the error once.
TEST(Uploadiface, LibraryWithoutAnEntryPointIsNotKept) {
    test::ScriptedMessages messages;
    Uploadiface lib(PALVO_RECORDING_NO_PROXY_LIB);
    EXPECT_EQ(lib.CheckForUpdate(nullptr, "Palvo Sender", "1.0.4.3", true), -9);
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(messages.texts(), QStringList{kLoadError});
}

TEST(Uploadiface, HandsTheArgumentsInOrder) {
    QTemporaryDir dir;
    const QString record = dir.path() + "/record.txt";
    qputenv("PALVO_RECORD_FILE", record.toUtf8());
    test::ScriptedMessages messages;
    {
        Uploadiface lib(PALVO_RECORDING_LIB);
        EXPECT_EQ(lib.CheckForUpdate(nullptr, "Palvo Sender", "1.0.4.3", false), 9);
        EXPECT_TRUE(lib.isLoaded());
        EXPECT_EQ(lib.UploadImagesToServer(nullptr, "Palvo Sender", "1.0.4.3", "upload",
                                           "Upload Images to Palvo", {"/tmp/a b.jpg", "/tmp/ü.jpg"},
                                           0, 0, {"640", "480"}, {"480", "360"}),
                  2);
        EXPECT_TRUE(lib.DownloadInternetFile(nullptr, "http://h/x.zip", "/tmp/x.zip"));
        lib.PromptForProxySettings(nullptr);
        // A library without the window-free sign-in: the call says so, quietly.
        EXPECT_EQ(lib.SignInToServer("demo", "secret"), Uploadiface::kNotLoaded);
        lib.release();
        EXPECT_FALSE(lib.isLoaded());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    // Each call is one line. The upload's fields are joined by ';', each list element is followed
    // by '|', and the false flag is written as 0. SignInToServer leaves no line.
    EXPECT_EQ(
        recorded(record),
        (QStringList{"CheckForUpdate Palvo Sender 1.0.4.3 0",
                     "UploadImagesToServer Palvo Sender;1.0.4.3;upload;Upload Images to "
                     "Palvo;/tmp/a b.jpg|/tmp/ü.jpg|;0;0;640|480|;480|360|",
                     "DownloadInternetFile http://h/x.zip /tmp/x.zip", "PromptForProxySettings"}));
}

// The outcome of every file: as the library tells it, or, from a library
// without per-file outcomes, every file stored after a result > 0 and none
// otherwise; none at all when no library could be loaded.
TEST(Uploadiface, GivesEveryFileAnOutcome) {
    using O = UploadFileOutcome;
    struct Case {
        const char* library;
        const char* outcomes; // PALVO_RECORD_OUTCOMES, nullptr for none
        const char* result;   // PALVO_RECORD_RESULT
        std::int16_t expectedResult;
        std::vector<O> expected;
    };
    // In the first row the digits of "2130" line up one by one with the four expected outcomes; in
    // the second, "1" covers only the first file. The plain library ignores outcomes, so result 3
    // stores all four files and -3 stores none.
    const Case cases[] = {
        {PALVO_RECORDING_LIB, "2130", "2", 2, {O::AlreadyHad, O::Stored, O::Refused, O::NotSent}},
        {PALVO_RECORDING_LIB, "1", "0", 0, {O::Stored, O::NotSent, O::NotSent, O::NotSent}},
        {PALVO_RECORDING_PLAIN_LIB, "2130", "3", 3, std::vector(4, O::Stored)},
        {PALVO_RECORDING_PLAIN_LIB, "2130", "-3", -3, std::vector(4, O::NotSent)},
        {"/no/such/folder/libQUpload.so", "1111", "4", -9, std::vector(4, O::NotSent)},
    };
    QTemporaryDir dir;
    qputenv("PALVO_RECORD_FILE", (dir.path() + "/record.txt").toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.outcomes + " " + c.result);
        qputenv("PALVO_RECORD_OUTCOMES", c.outcomes);
        qputenv("PALVO_RECORD_RESULT", c.result);
        test::ScriptedMessages messages;
        Uploadiface lib(c.library);
        // Starts with one stale element, so the check proves the vector is replaced whole and ends
        // with exactly four entries.
        std::vector<O> outcomes{O::Refused}; // replaced whole
        EXPECT_EQ(lib.UploadImagesToServer(nullptr, "Palvo Sender", "1.0.4.3", "upload",
                                           "Upload Images to Palvo", {"a", "b", "c", "d"}, 0, 0,
                                           QStringList(4, "640"), QStringList(4, "480"), &outcomes),
                  c.expectedResult);
        EXPECT_EQ(outcomes, c.expected);
    }
    // Cleared so that later tests in the process do not inherit this library behaviour.
    qunsetenv("PALVO_RECORD_OUTCOMES");
    qunsetenv("PALVO_RECORD_RESULT");
}
