#include "upload/CommandLineJob.h"

#include "foundation/DebugLog.h"
#include "foundation/ProgramFolders.h"
#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "foundation/ServiceConfig.h"
#include "foundation/SettingsStore.h"
#include "foundation/Version.h"
#include "library/FolderNavigation.h"
#include "upload/PalvoFile.h"
#include "upload/PreparePipeline.h"
#include "upload/RunFolder.h"
#include "upload/SentRecord.h"
#include "upload/UploadList.h"
#include "upload/Uploadiface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <exception>
#include <optional>

namespace palvo {

namespace {

const char* const kUsage =
    "Usage: PSender --prepare FOLDER_OR_FILES... --out DIR [--jobs N]\n"
    "       PSender --upload FOLDER_OR_FILES... [--jobs N] [--skip-sent]\n"
    "Prepares receiver-ready JPEGs of the pictures (a folder gives its pictures,\n"
    "sorted by name) with the program's settings and service configuration;\n"
    "--prepare writes them into DIR, --upload hands them to the upload library.\n"
    "--skip-sent leaves out the pictures the frame was sent before.\n";

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// "1 picture", "2 pictures".
QString countOf(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The user's settings and the program folder's service configuration.
bool loadConfiguration(Settings& settings, ServiceConfig& config, std::FILE* err) {
    SettingsEnvironment environment;
    environment.picturesFolder = IncludeTrailingSeparator(QDir::homePath());
    ReadSettings(settings, environment);
    try {
        config = LoadURLsFromINI(ProgramFolder());
    } catch (const std::exception& e) {
        print(err, QStringLiteral("Cannot read the service configuration %1: %2")
                       .arg(ProgramFolder() + QLatin1String(kServiceConfigFileName),
                            QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

} // namespace

bool isCommandLineJob(int argc, char** argv) {
    return argc > 1 &&
           (std::strcmp(argv[1], "--prepare") == 0 || std::strcmp(argv[1], "--upload") == 0);
}

CommandLineRequest parseCommandLineJob(const QStringList& arguments) {
    CommandLineRequest r;
    if (arguments.isEmpty())
        return r;
    if (arguments.first() == u"--prepare")
        r.mode = CommandLineRequest::Mode::Prepare;
    else if (arguments.first() == u"--upload")
        r.mode = CommandLineRequest::Mode::Upload;
    else
        return r;
    bool optionsEnded = false;
    bool outGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            r.inputs << a;
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        if (a == u"--help") {
            r.mode = CommandLineRequest::Mode::Help;
            return r;
        }
        if (a == u"--skip-sent") {
            r.skipSent = true;
            continue;
        }
        const bool hasValue = a.contains(u'=');
        const QString name = hasValue ? a.left(a.indexOf(u'=')) : a;
        QString value;
        if (name != u"--out" && name != u"--jobs") {
            r.error = QStringLiteral("Unknown option %1").arg(a);
            return r;
        }
        if (hasValue) {
            value = a.mid(a.indexOf(u'=') + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            r.error = QStringLiteral("%1 needs a value").arg(name);
            return r;
        }
        if (name == u"--out") {
            if (value.isEmpty()) {
                r.error = QStringLiteral("--out needs a folder");
                return r;
            }
            r.outDir = value;
            outGiven = true;
        } else {
            bool ok = false;
            r.jobs = value.toInt(&ok);
            if (!ok || r.jobs < 1 || r.jobs > 64) {
                r.error =
                    QStringLiteral("--jobs needs a number from 1 to 64, not \"%1\"").arg(value);
                return r;
            }
        }
    }
    if (r.mode == CommandLineRequest::Mode::Prepare && !outGiven)
        r.error = QStringLiteral("--prepare needs --out DIR");
    else if (r.mode == CommandLineRequest::Mode::Upload && outGiven)
        r.error = QStringLiteral("--out belongs to --prepare");
    else if (r.mode == CommandLineRequest::Mode::Prepare && r.skipSent)
        r.error = QStringLiteral("--skip-sent belongs to --upload");
    else if (r.inputs.isEmpty())
        r.error = QStringLiteral("No folder or picture given");
    return r;
}

JobInputs collectJobInputs(const QStringList& inputs) {
    JobInputs result;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        const QString path = info.absoluteFilePath();
        QStringList listed;
        if (info.isDir() && (!info.isReadable() || !listPictureFolder(path, &listed))) {
            result.problems << QStringLiteral("%1: cannot read this folder").arg(input);
        } else if (info.isDir()) {
            // The folder's pictures in the order the window lists them.
            int found = 0;
            for (const QString& entry : listed) {
                const QString file = entryPath(entry);
                if (QFileInfo(file).isFile()) {
                    result.pictures << file;
                    ++found;
                }
            }
            if (found == 0)
                result.problems << QStringLiteral("%1: no pictures in this folder").arg(input);
        } else if (info.isFile()) {
            result.pictures << path;
        } else if (info.exists()) {
            result.problems << QStringLiteral("%1: not a file or folder").arg(input);
        } else {
            result.problems << QStringLiteral("%1: no such file or folder").arg(input);
        }
    }
    return result;
}

QStringList preparedOutputNames(const QStringList& pictures, const QString& outDir) {
    const QString folder = IncludeTrailingSeparator(outDir);
    QSet<QString> given;
    QStringList names;
    for (const QString& picture : pictures) {
        const QString name = UniqueFileName(palvoTargetName(picture, folder), QStringLiteral("_"),
                                            0, [&](const QString& p) { return given.contains(p); });
        given.insert(name);
        names << name;
    }
    return names;
}

QStringList skipSentPictures(const QStringList& pictures, const SentRecord& record,
                             std::FILE* err) {
    QStringList left;
    for (const QString& picture : pictures) {
        if (const std::optional<SentEntry> sent = record.lookup(picture))
            print(err, QStringLiteral("skipped, sent on %1: %2")
                           .arg(sentDateText(sent->sentTime()), picture));
        else
            left << picture;
    }
    return left;
}

namespace {

// The sent record of the data folder the window uses.
SentRecord dataFolderSentRecord() {
    return SentRecord(SentRecord::pathIn(ResolveProgramFolders()));
}

// Adds the pictures the service accepted to the sent record.
void recordSentPictures(const QStringList& sources, const QStringList& prepared,
                        const std::vector<UploadFileOutcome>& outcomes, std::FILE* err) {
    const QList<SentEntry> accepted =
        acceptedEntries(sources, prepared, outcomes, uploadServiceAddress(ProgramFolder()));
    SentRecord record = dataFolderSentRecord();
    if (!accepted.isEmpty() && !record.addAndSave(accepted))
        print(err, QStringLiteral("Cannot write the record of sent pictures %1")
                       .arg(record.filePath()));
}

} // namespace

int runCommandLineJob(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    const CommandLineRequest request = parseCommandLineJob(arguments);
    if (request.mode == CommandLineRequest::Mode::Help) {
        std::fputs(kUsage, out);
        return 0;
    }
    if (!request.error.isEmpty()) {
        print(err, request.error);
        std::fputs(kUsage, err);
        return 2;
    }
    const bool upload = request.mode == CommandLineRequest::Mode::Upload;
    JobInputs inputs = collectJobInputs(request.inputs);
    for (const QString& problem : inputs.problems)
        print(err, problem);
    if (inputs.pictures.isEmpty()) {
        print(err, QStringLiteral("Nothing to prepare."));
        return 2;
    }
    if (request.skipSent) {
        SentRecord record = dataFolderSentRecord();
        record.load();
        inputs.pictures = skipSentPictures(inputs.pictures, record, err);
        if (inputs.pictures.isEmpty()) {
            print(out, QStringLiteral("Nothing to upload: every picture was sent before."));
            return inputs.problems.isEmpty() ? 0 : 1;
        }
    }
    Settings settings;
    ServiceConfig config;
    if (!loadConfiguration(settings, config, err))
        return 2;
    PalvoFileOptions options = palvoFileOptions(settings, config);
    QStringList targets;
    if (!upload) {
        if (!QDir().mkpath(request.outDir)) {
            print(err, QStringLiteral("Cannot create the folder %1").arg(request.outDir));
            return 2;
        }
        const QString outFolder = QFileInfo(request.outDir).canonicalFilePath();
        for (const QString& picture : inputs.pictures) {
            if (QFileInfo(QFileInfo(picture).absolutePath()).canonicalFilePath() == outFolder) {
                print(err, QStringLiteral("--out %1 holds the pictures themselves: choose "
                                          "another folder")
                               .arg(request.outDir));
                return 2;
            }
        }
        targets = preparedOutputNames(inputs.pictures, outFolder);
    }
    // --upload prepares into a private folder of its own, which goes with
    // everything in it when the job ends.
    std::optional<RunFolder> runFolder;
    if (upload) {
        RunFolder::RemoveDeadRunFolders();
        runFolder.emplace();
        if (!runFolder->isValid()) {
            print(err, QStringLiteral("Cannot make a folder for the prepared pictures in %1")
                           .arg(TempFolder()));
            return 2;
        }
        options.targetFolder = runFolder->path();
    }

    QElapsedTimer clock;
    clock.start();
    const int threads = request.jobs > 0 ? request.jobs : PreparePipeline::defaultThreads();
    QStringList prepared;
    QStringList sources;
    QStringList widths;
    QStringList heights;
    qint64 totalBytes = 0;
    int failed = int(inputs.problems.size());
    {
        PreparePipeline pipeline(inputs.pictures, options, threads, 2 * threads, targets);
        for (const QString& picture : inputs.pictures) {
            const PalvoFile file = pipeline.take();
            if (!file.ok()) {
                print(err, QStringLiteral("%1: cannot prepare: %2").arg(picture, file.error));
                ++failed;
                continue;
            }
            prepared << file.path;
            sources << picture;
            widths << QString::number(file.width);
            heights << QString::number(file.height);
            totalBytes += file.bytes;
            print(out, QStringLiteral("%1\t%2\t%3x%4\tq=%5\t%6 bytes")
                           .arg(picture, file.path)
                           .arg(file.width)
                           .arg(file.height)
                           .arg(file.quality)
                           .arg(file.bytes));
        }
    }
    const int total = int(inputs.pictures.size() + inputs.problems.size());
    print(out, QStringLiteral("Prepared %1 of %2 (%3 failed), %4 bytes, in %5 with %6")
                   .arg(prepared.size())
                   .arg(countOf(total, "picture", "pictures"))
                   .arg(failed)
                   .arg(totalBytes)
                   .arg(seconds(clock.elapsed()), countOf(threads, "thread", "threads")));
    if (!upload)
        return failed > 0 ? 1 : 0;

    if (prepared.isEmpty()) {
        print(err, QStringLiteral("Nothing to upload."));
        return 1;
    }
    std::int16_t result = 0;
    std::vector<UploadFileOutcome> outcomes;
    {
        Uploadiface library;
        result = library.UploadImagesToServer(
            nullptr, settings.programName(), FileVersionText(), QStringLiteral("upload"),
            QStringLiteral("Upload Images to Palvo"), prepared, 0, 0, widths, heights, &outcomes);
    }
    recordSentPictures(sources, prepared, outcomes, err);
    if (result <= 0) {
        print(err,
              QStringLiteral("The upload did not succeed (upload library result %1)").arg(result));
        return 1;
    }
    // The library's answer is the number of pictures now on the frame; the
    // others were refused by the service (the library named them above).
    const qint64 refused = std::max<qint64>(0, prepared.size() - result);
    if (refused > 0) {
        print(err, QStringLiteral("Uploaded %1 of %2; the service refused %3 (upload library "
                                  "result %4)")
                       .arg(result)
                       .arg(countOf(prepared.size(), "picture", "pictures"))
                       .arg(refused)
                       .arg(result));
        return 1;
    }
    print(out, QStringLiteral("Uploaded %1 (upload library result %2)")
                   .arg(countOf(prepared.size(), "picture", "pictures"))
                   .arg(result));
    return failed > 0 ? 1 : 0;
}

int CommandLineMain(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kDefaultProgramName));
    QCoreApplication::setApplicationVersion(FileVersionText());
    QImageReader::setAllocationLimit(1024);
    installQtMessageLog();
    return runCommandLineJob(QCoreApplication::arguments().mid(1), stdout, stderr);
}

} // namespace palvo
