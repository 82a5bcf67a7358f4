// The record of sent pictures: lookups by stamp and by content, the limit,
// damaged files, and a save killed half way.
#include "upload/SentRecord.h"

#include "upload/UploadFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using namespace palvo;

namespace {

SentEntry entry(int i, const QString& service = "http://127.0.0.1:8080") {
    SentEntry e;
    e.source = QString("/home/u/Pictures/IMG_%1.jpg").arg(i);
    e.size = 1000 + i;
    e.modified = 1700000000000LL + i;
    e.sourceHash = ContentHash(QByteArray::number(i));
    e.jpegHash = ContentHash("jpeg" + QByteArray::number(i));
    e.service = service;
    e.sentAt = 1800000000000LL + i;
    return e;
}

std::vector<SentEntry> entries(int first, int count) {
    std::vector<SentEntry> out;
    for (int i = first; i < first + count; ++i)
        out.push_back(entry(i, i % 3 ? "http://a.example" : "http://b.example/"));
    return out;
}

QList<SentEntry> asList(const std::vector<SentEntry>& v) {
    return QList<SentEntry>(v.begin(), v.end());
}

TEST(SentRecord, RecognisesAPictureByItsStampAndAfterARenameByItsContent) {
    QTemporaryDir dir;
    const QString picture = dir.path() + "/beach.jpg";
    const QString other = dir.path() + "/other.jpg";
    ASSERT_TRUE(test::putFile(picture, QByteArray(5000, 'a')));
    ASSERT_TRUE(test::putFile(other, QByteArray(5000, 'b'))); // the same size, other bytes
    ASSERT_TRUE(test::putFile(dir.path() + "/prepared.jpg", "jpeg bytes"));
    const QDateTime when = QDateTime::fromString("2026-12-13T10:00:00Z", Qt::ISODate);

    const QString file = dir.path() + "/sent.dat";
    {
        SentRecord record(file);
        ASSERT_TRUE(record.addAndSave(
            {sentEntryFor(picture, dir.path() + "/prepared.jpg", "http://svc", when)}));
    }
    // A new record reads the file: the picture, its hashes, its date.
    SentRecord record(file);
    ASSERT_TRUE(record.load());
    ASSERT_EQ(record.count(), 1);
    const SentEntry& e = record.entries().front();
    EXPECT_EQ(e.sourceHash, FileContentHash(picture));
    EXPECT_EQ(e.jpegHash, ContentHash("jpeg bytes"));
    EXPECT_EQ(e.service, "http://svc");
    EXPECT_EQ(e.sentTime(), when);
    EXPECT_NE(record.findByStamp(picture, fileStampOf(picture)), nullptr);
    EXPECT_TRUE(record.lookup(picture));
    EXPECT_FALSE(record.lookup(other));

    // Renamed, then moved into another folder: found by its content.
    const QString renamed = dir.path() + "/sub/beach 2.jpg";
    QDir().mkpath(dir.path() + "/sub");
    ASSERT_TRUE(QFile::rename(picture, renamed));
    EXPECT_EQ(record.findByStamp(renamed, fileStampOf(renamed)), nullptr);
    QByteArray hash;
    const auto found = record.lookup(renamed, &hash);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, picture);
    EXPECT_EQ(hash, e.sourceHash);

    // Changed in place: neither stamp nor content match any more.
    ASSERT_TRUE(test::putFile(renamed, QByteArray(5000, 'c')));
    EXPECT_FALSE(record.lookup(renamed));
    EXPECT_FALSE(record.lookup(dir.path() + "/missing.jpg"));
}

TEST(SentRecord, KeepsTheNewestHundredThousandAndOneEntryPerPictureSentAgain) {
    QTemporaryDir dir;
    SentRecord record(dir.path() + "/sent.dat");
    record.add(asList(entries(0, kSentRecordLimit + 3)));
    ASSERT_EQ(record.count(), kSentRecordLimit);
    EXPECT_EQ(record.entries().front(), entries(3, 1).front());
    EXPECT_EQ(record.findByHash(entry(2).sourceHash), nullptr);
    EXPECT_NE(record.findByHash(entry(3).sourceHash), nullptr);

    // A picture sent again moves to the end instead of being kept twice.
    SentEntry again = entry(10);
    again.sentAt += 5;
    record.add({again});
    EXPECT_EQ(record.count(), kSentRecordLimit);
    EXPECT_EQ(record.entries().back(), again);
    EXPECT_EQ(record.findByHash(again.sourceHash)->sentAt, again.sentAt);

    // The file holds what memory holds, and a file written by a larger
    // record is cut to the limit when read.
    ASSERT_TRUE(record.save());
    SentRecord small(record.filePath(), 10);
    ASSERT_TRUE(small.load());
    ASSERT_EQ(small.count(), 10);
    EXPECT_EQ(small.entries().back(), again);
    SentRecord whole(record.filePath());
    ASSERT_TRUE(whole.load());
    EXPECT_EQ(whole.entries(), record.entries());
}

TEST(SentRecord, ADamagedFileIsReadAsFarAsItIsSound) {
    const std::vector<SentEntry> written = entries(0, 6);
    const QByteArray bytes = SentRecord::encode(written);
    std::vector<SentEntry> read;
    ASSERT_TRUE(SentRecord::decode(bytes, &read));
    ASSERT_EQ(read, written);

    // Cut at every length: never more than a prefix of what was written, and
    // sound only where a record ends.
    std::size_t previous = 0;
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        if (SentRecord::decode(bytes.left(cut), &read)) {
            EXPECT_TRUE(bytes.left(cut).startsWith(SentRecord::encode(read)));
        }
        ASSERT_LE(read.size(), written.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), written.begin()));
        EXPECT_GE(read.size(), previous);
        previous = read.size();
    }
    EXPECT_EQ(previous, written.size() - 1);

    // Any byte changed: the entries before it survive, none after.
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        SCOPED_TRACE(at);
        QByteArray damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x5A);
        EXPECT_FALSE(SentRecord::decode(damaged, &read));
        EXPECT_TRUE(std::equal(read.begin(), read.end(), written.begin()));
        EXPECT_LT(read.size(), written.size());
    }

    // Files that are not a record at all.
    const QList<QByteArray> foreign = {
        QByteArray(), QByteArray("upload.dat\n/home/u/a.jpg\n"), QByteArray(100000, '\xFF'),
        bytes.left(12) + QByteArray("\xFF\xFF\xFF\x7F", 4) + QByteArray(64, 'x')};
    for (const QByteArray& junk : foreign) {
        EXPECT_FALSE(SentRecord::decode(junk, &read));
        EXPECT_TRUE(read.empty());
    }

    // From the disk: a damaged file loads what is sound, a missing one nothing.
    QTemporaryDir dir;
    const QString file = dir.path() + "/sent.dat";
    ASSERT_TRUE(test::putFile(file, bytes.left(bytes.size() - 3)));
    SentRecord record(file);
    EXPECT_FALSE(record.load());
    EXPECT_EQ(record.count(), 5);
    EXPECT_NE(record.findByHash(entry(4).sourceHash), nullptr);
    SentRecord none(dir.path() + "/none.dat");
    EXPECT_FALSE(none.load());
    EXPECT_EQ(none.count(), 0);
}

TEST(SentRecord, DatesAndTheQuestionReadInTheUsersLocale) {
    const QDateTime when(QDate(2026, 12, 13), QTime(12, 0));
    const struct {
        QLocale locale;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "13 December 2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "December 13, 2026"},
        {QLocale(QLocale::German, QLocale::Germany), "13. Dezember 2026"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(sentDateText(when), c.text);
    }

    // The question before an upload, in each of its forms.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const struct {
        int sent, total;
        const char* text;
    } questions[] = {
        {1, 1, "The picture to upload was sent to the frame before, on 13 December 2026."},
        {1, 10,
         "1 of the 10 pictures to upload was sent to the frame before, on 13 December 2026."},
        {3, 10,
         "3 of the 10 pictures to upload were sent to the frame before, last on 13 December "
         "2026."},
        {4, 4, "All 4 pictures to upload were sent to the frame before, last on 13 December 2026."},
    };
    for (const auto& q : questions)
        EXPECT_EQ(sentBeforeQuestion(q.sent, q.total, when), q.text);
    QLocale::setDefault(QLocale::c());
}

constexpr int kChildEntries = 30000;

// The child of the next test: saves a large record again and again, each
// time with another generation number in every entry, and says before each
// save which one it writes.
TEST(SentRecordChild, SavesWithoutEnd) {
    const QByteArray file = qgetenv("PALVO_SENT_CHILD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "run by SentRecord.ASaveKilledHalfWayLeavesTheOldRecord";
    std::vector<SentEntry> big = entries(0, kChildEntries);
    for (std::int64_t generation = 1;; ++generation) {
        for (SentEntry& e : big)
            e.sentAt = generation;
        std::printf("writing %lld\n", static_cast<long long>(generation));
        std::fflush(stdout);
        SentRecord record(QString::fromLocal8Bit(file));
        record.add(asList(big));
        ASSERT_TRUE(record.save());
    }
}

// The open files of a process that lie in the folder.
QStringList openFilesIn(qint64 pid, const QString& folder) {
    QStringList open;
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds + "/" + fd);
        if (target.startsWith(folder + "/"))
            open << target;
    }
    return open;
}

// The process's state letter in /proc ('T' once it has stopped).
char processState(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

// A save that dies half way (SIGKILL) leaves the record as it was before
// that save, whole. The writer is caught with its new file open in the
// folder, stopped to make sure, and only then killed.
TEST(SentRecord, ASaveKilledHalfWayLeavesTheOldRecord) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString file = folder + "/sent.dat";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(file);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PALVO_SENT_CHILD_FILE", file);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SentRecordChild.SavesWithoutEnd"});
        ASSERT_TRUE(child.waitForStarted());
        const qint64 pid = child.processId();
        // Once the second save has begun, the first is complete on disk.
        QByteArray said;
        while (!said.contains("writing 2\n") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("writing 2\n")) << said.toStdString();
        // Watch (without stopping it) until its new file is open in the
        // folder; then stop it, and kill it if the file is still open.
        bool caught = false;
        while (!caught) {
            const char state = processState(pid);
            ASSERT_TRUE(state != 'Z' && state != '?') << "the writer ended";
            if (openFilesIn(pid, folder).isEmpty()) {
                QThread::yieldCurrentThread();
                continue;
            }
            ::kill(pid_t(pid), SIGSTOP);
            for (char now = processState(pid); now != 'T'; now = processState(pid))
                ASSERT_TRUE(now != 'Z' && now != '?') << "the writer ended";
            const QStringList open = openFilesIn(pid, folder);
            caught = !open.isEmpty();
            // What is being written is never the record itself.
            EXPECT_FALSE(open.contains(file)) << open.join(", ").toStdString();
            ::kill(pid_t(pid), caught ? SIGKILL : SIGCONT);
        }
        ASSERT_TRUE(caught);
        ASSERT_TRUE(child.waitForFinished(60000));

        // The record on disk is one whole generation.
        SentRecord record(file);
        ASSERT_TRUE(record.load());
        ASSERT_EQ(record.count(), kChildEntries);
        const std::int64_t generation = record.entries().front().sentAt;
        EXPECT_GE(generation, 1);
        for (const SentEntry& e : record.entries())
            ASSERT_EQ(e.sentAt, generation);
    }
}

} // namespace
