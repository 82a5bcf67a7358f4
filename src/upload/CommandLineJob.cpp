/*
 * Runs the program without a window: parseCommandLineJob turns the arguments into a request, and
 * runCommandLineJob acts on it. --help prints the usage and a usage error exits 2. --sign-in reads
 * a user name and password from the terminal or standard input and hands them to the upload
 * library. --prepare and --upload collect the pictures, can drop those already sent, load the
 * settings and service configuration and prepare the pictures through PreparePipeline. --prepare
 * writes into the --out folder, while --upload writes into a private run folder, passes the
 * results to Uploadiface, records what was accepted and reports. Result lines go to out and
 * problems to err; the exit codes are 0, 1 and 2 as the usage text states.
 */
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

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

namespace palvo {

namespace {

// Printed to out for --help, and to err after a usage error.
const char* const kUsage =
    "Usage: PSender --prepare FOLDER_OR_FILES... --out DIR [--jobs N]\n"
    "       PSender --upload FOLDER_OR_FILES... [--jobs N] [--skip-sent]\n"
    "       PSender --sign-in [--user NAME]\n"
    "Prepares receiver-ready JPEGs of the pictures (a folder gives its pictures,\n"
    "sorted by name) with the program's settings and service configuration;\n"
    "--prepare writes them into DIR, --upload hands them to the upload library.\n"
    "--skip-sent leaves out the pictures the frame was sent before.\n"
    "--sign-in signs in to the Palvo service once and keeps the sign-in for\n"
    "--upload, as the window's sign-in does. On a terminal it asks for the user\n"
    "name (unless --user gives it) and the password, which is not shown. From a\n"
    "pipe or a file it reads standard input, one value a line: the password\n"
    "alone when --user gives the name, else the user name, then the password:\n"
    "  PSender --sign-in --user demo < password-file\n"
    "  printf '%s\\n%s\\n' demo \"$PASSWORD\" | PSender --sign-in\n"
    "Exit codes: 0 done, 1 a picture, the upload or the sign-in failed,\n"
    "2 a usage error or nothing to work on.\n";

// Converts the text to the local 8-bit encoding and flushes after every line. Progress then shows
// at once even through a pipe, and lines written to out and err stay in order.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// "1 picture", "2 pictures".
QString countOf(qint64 n, const char* one, const char* many) {
    // Only exactly 1 takes the singular: 0 gives "0 pictures".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString seconds(qint64 ms) {
    // Milliseconds to seconds with one decimal: 1234 gives "1.2 s".
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The user's settings and the program folder's service configuration.
bool loadConfiguration(Settings& settings, ServiceConfig& config, std::FILE* err) {
    SettingsEnvironment environment;
    // ReadSettings gets the home folder, with a trailing separator, as the pictures folder.
    environment.picturesFolder = IncludeTrailingSeparator(QDir::homePath());
    ReadSettings(settings, environment);
    try {
        // A throw from LoadURLsFromINI becomes a message naming the configuration file, and false.
        // runCommandLineJob turns that into exit 2 before anything is prepared.
        config = LoadURLsFromINI(ProgramFolder());
    } catch (const std::exception& e) {
        print(err, QStringLiteral("Cannot read the service configuration %1: %2")
                       .arg(ProgramFolder() + QLatin1String(kServiceConfigFileName),
                            QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

// --- --sign-in -----------------------------------------------------------

CommandLineRequest parseSignIn(const QStringList& arguments) {
    CommandLineRequest r;
    r.mode = CommandLineRequest::Mode::SignIn;
    // Starts at 1, which skips "--sign-in" itself. --help returns Help as soon as it is met, but
    // an error found before it is returned first.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == u"--help") {
            r.mode = CommandLineRequest::Mode::Help;
            return r;
        }
        // Takes "--user NAME" and "--user=NAME", and a later --user overwrites an earlier one.
        // "--user=" with nothing after it gives the "needs a name" error.
        if (a == u"--user" || a.startsWith(QLatin1String("--user="))) {
            if (a.contains(u'=')) {
                r.user = a.mid(a.indexOf(u'=') + 1);
            } else if (i + 1 < arguments.size()) {
                r.user = arguments.at(++i);
            } else {
                r.error = QStringLiteral("--user needs a value");
                return r;
            }
            if (r.user.isEmpty()) {
                r.error = QStringLiteral("--user needs a name");
                return r;
            }
            continue;
        }
        // Any other argument ends parsing with an error. Text starting with "--" is reported as an
        // unknown option; anything else as a folder or picture that doesn't belong here.
        r.error = a.startsWith(QLatin1String("--"))
                      ? QStringLiteral("Unknown option %1").arg(a)
                      : QStringLiteral("--sign-in takes no folders or pictures");
        return r;
    }
    return r;
}

// The longest user name or password line read; a longer one is refused.
constexpr qsizetype kMaxCredentialBytes = 1024;

// Line means a line was read, which may be empty. End means nothing came before end of input or a
// read error. TooLong means the line outgrew kMaxCredentialBytes.
enum class LineRead { Line, End, TooLong };

// One line from fd, read a byte at a time so that nothing after it is
// taken from the input, without its "\n" or "\r\n". The buffer is reserved
// once, so the password's bytes are never copied into memory left behind.
LineRead readLine(int fd, QByteArray& line) {
    line.clear();
    // Reserving 1025 bytes covers every byte the check below lets in, so appending never
    // reallocates.
    line.reserve(kMaxCredentialBytes + 1);
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        // A signal that interrupts the read is retried rather than taken as the end of input.
        if (n < 0 && errno == EINTR)
            continue;
        // End of input or a read error. A final line without "\n" still counts as a line if it has
        // at least one byte.
        if (n <= 0)
            return any ? LineRead::Line : LineRead::End;
        any = true;
        if (c == '\n')
            break;
        // Bytes are added while 1024 or fewer are held, so up to 1025 bytes before "\n" are kept
        // and the 1026th gives TooLong. The rest of that line stays unread.
        if (line.size() > kMaxCredentialBytes)
            return LineRead::TooLong;
        line.append(c);
    }
    // A Windows-style "\r\n" ending gives the same line as "\n".
    if (line.endsWith('\r'))
        line.chop(1);
    return LineRead::Line;
}

// Echo off on a terminal for its lifetime; a signal meanwhile (Ctrl+C, a
// hang-up) puts the terminal back before the program ends.
class HiddenInput {
public:
    explicit HiddenInput(int fd) {
        // When fd is not a terminal, tcgetattr fails and nothing changes. active_ stays 0, so the
        // destructor does nothing either.
        if (::tcgetattr(fd, &saved_) != 0)
            return;
        termios hidden = saved_;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        hidden.c_lflag |= ECHONL; // the Enter still moves to the next line
        // fd_ and active_ are set before the handlers go in and before echo goes off. A signal at
        // any point after that restores the saved settings.
        fd_ = fd;
        active_ = 1;
        struct sigaction action {};
        action.sa_handler = restoreAndDie;
        sigemptyset(&action.sa_mask);
        // The handlers in place before are kept in previous_, so the destructor can put them back.
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &action, &previous_[i]);
        ::tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    ~HiddenInput() {
        if (!active_)
            return;
        ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        active_ = 0;
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    // tcsetattr may be called from a signal handler. Resetting to the default action and raising
    // again ends the process by the same signal, with that signal's usual exit status.
    static void restoreAndDie(int signal) {
        if (active_)
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    static constexpr int kSignalCount = 4;
    static constexpr int kSignals[kSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    // Static so the signal handler can reach them. They are shared by every instance, so only one
    // HiddenInput can hold a terminal at a time.
    static inline int fd_ = -1;
    static inline termios saved_{};
    static inline volatile std::sig_atomic_t active_ = 0;
    struct sigaction previous_[kSignalCount] {};
};

// Not copyable, so the password exists in this one object, and the destructor zeroes its bytes.
struct SignInCredentials {
    QString user;
    QByteArray password; // UTF-8
    QString error;       // a usage error; empty when both are there
    SignInCredentials() = default;
    SignInCredentials(const SignInCredentials&) = delete;
    SignInCredentials& operator=(const SignInCredentials&) = delete;
    ~SignInCredentials() { password.fill('\0'); }
};

// Why a user name or password line can't be used: too long, or missing or empty.
QString lineProblem(LineRead read, const char* what, bool terminal) {
    if (read == LineRead::TooLong)
        return QStringLiteral("The %1 is longer than %2 bytes")
            .arg(QLatin1String(what))
            .arg(kMaxCredentialBytes);
    return terminal ? QStringLiteral("No %1 given").arg(QLatin1String(what))
                    : QStringLiteral("No %1 on standard input").arg(QLatin1String(what));
}

// The rule of --help: on a terminal, asks for what --user did not give;
// otherwise standard input holds the password alone (with --user) or the
// user name and then the password, one a line.
void readSignInCredentials(const QString& givenUser, SignInCredentials& c) {
    c.user = givenUser;
    // On a terminal, reads and prompts go through the controlling terminal opened here. If that
    // open fails, standard input is used.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    int fd = STDIN_FILENO;
    int ownFd = -1;
    if (terminal) {
        ownFd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (ownFd >= 0)
            fd = ownFd;
    }
    const auto prompt = [&](const char* text) {
        // Prompts are written only on a terminal, so piped input gets no prompt text on any
        // stream.
        if (terminal) {
            [[maybe_unused]] const ssize_t written = ::write(fd, text, std::strlen(text));
        }
    };
    QByteArray line;
    if (c.user.isEmpty()) {
        prompt("Palvo user name: ");
        const LineRead read = readLine(fd, line);
        // The user name is trimmed. It is refused when empty after trimming, when input ended
        // before it, or when it was too long.
        c.user = QString::fromUtf8(line).trimmed();
        if (read != LineRead::Line || c.user.isEmpty())
            c.error = lineProblem(read, "user name", terminal);
    }
    // The password is read only when the user name was usable.
    if (c.error.isEmpty()) {
        LineRead read;
        {
            // Echo goes off before the prompt shows, so nothing typed after it is seen.
            std::optional<HiddenInput> hidden;
            if (terminal)
                hidden.emplace(fd);
            prompt("Palvo password: ");
            read = readLine(fd, c.password);
        }
        // The password is not trimmed; readLine has already removed a trailing "\r". An empty
        // password line is refused.
        if (read != LineRead::Line || c.password.isEmpty())
            c.error = lineProblem(read, "password", terminal);
    }
    // The line buffer held the user name and is zeroed before it goes.
    line.fill('\0');
    if (ownFd >= 0)
        ::close(ownFd);
}

// What a failed SignInToServer means for the user.
QString signInFailure(std::int16_t result, const QString& user) {
    QString text;
    switch (result) {
    case QUPLOAD_ERR_SIGN_IN:
        text = QStringLiteral("The Palvo service did not sign in %1: wrong user name or "
                              "password, or too many tries just now; wait a minute before "
                              "trying again")
                   .arg(user);
        break;
    case QUPLOAD_ERR_NETWORK:
        text = QStringLiteral("The Palvo service could not be reached: check the Internet "
                              "connection and the proxy settings");
        break;
    case QUPLOAD_ERR_SERVER:
        text = QStringLiteral("The Palvo service answered with an error: try again later");
        break;
    case QUPLOAD_ERR_CONFIG:
        text = QStringLiteral("No Palvo service is configured: the [Service] section of "
                              "QUpload.dat needs a SERVER address");
        break;
    case Uploadiface::kNotLoaded:
        text = QStringLiteral("The upload library could not be loaded, or it is too old to sign "
                              "in without a window");
        break;
    default:
        text = QStringLiteral("Signing in did not succeed; the sign-in could not be kept");
        break;
    }
    // The raw library result is added to every message, including the known ones.
    return text + QStringLiteral(" (upload library result %1)").arg(result);
}

int runSignIn(const CommandLineRequest& request, std::FILE* out, std::FILE* err) {
    SignInCredentials credentials;
    // A credential problem exits 2, a library result other than 1 exits 1, and a result of 1 is
    // the only success.
    readSignInCredentials(request.user, credentials);
    if (!credentials.error.isEmpty()) {
        print(err, credentials.error);
        return 2;
    }
    std::int16_t result = 0;
    {
        // The library object lives only for the call and is gone before anything is printed.
        Uploadiface library;
        result = library.SignInToServer(credentials.user.toUtf8(), credentials.password);
    }
    if (result != 1) {
        print(err, signInFailure(result, credentials.user));
        return 1;
    }
    print(out, QStringLiteral("Signed in to the Palvo service as %1; PSender --upload uses "
                              "this sign-in from now on")
                   .arg(credentials.user));
    return 0;
}

// --- the end of --upload ------------------------------------------------------

// The lines after the library returned, from its result and what became of
// each picture; the exit code. failedBefore: pictures that failed earlier.
int reportUpload(std::int16_t result, const QStringList& sources,
                 const std::vector<UploadFileOutcome>& outcomes, int failedBefore, std::FILE* out,
                 std::FILE* err) {
    qint64 alreadyHad = 0;
    // The loop stops at the shorter of the two lists, so a short outcomes list just reports fewer
    // already-had pictures.
    for (std::size_t i = 0; i < outcomes.size() && i < std::size_t(sources.size()); ++i) {
        if (outcomes[i] == UploadFileOutcome::AlreadyHad) {
            ++alreadyHad;
            print(out, QStringLiteral("%1\tthe frame already had this picture")
                           .arg(sources.at(qsizetype(i))));
        }
    }
    // A result of 0 or below means the upload failed; pictures the frame already had are still
    // listed above.
    if (result <= 0) {
        print(err,
              QStringLiteral("The upload did not succeed (upload library result %1)").arg(result));
        // Without a window the library cannot ask for the password.
        if (result == QUPLOAD_ERR_SIGN_IN)
            print(err, QStringLiteral("Nobody is signed in to the Palvo service here, or the "
                                      "sign-in has run out: sign in once with PSender "
                                      "--sign-in, then upload again"));
        return 1;
    }
    const qint64 handed = sources.size();
    const QString ofWhich =
        alreadyHad > 0 ? QStringLiteral(", of which %1 the frame already had").arg(alreadyHad)
                       : QString();
    // The library's answer is the number of pictures now on the frame; the
    // others were refused by the service (the library named them above).
    const qint64 refused = std::max<qint64>(0, handed - result);
    if (refused > 0) {
        print(err, QStringLiteral("Uploaded %1 of %2%3; the service refused %4 (upload library "
                                  "result %5)")
                       .arg(result)
                       .arg(countOf(handed, "picture", "pictures"), ofWhich)
                       .arg(refused)
                       .arg(result));
        return 1;
    }
    print(out, QStringLiteral("Uploaded %1%2 (upload library result %3)")
                   .arg(countOf(handed, "picture", "pictures"), ofWhich)
                   .arg(result));
    // A complete upload still exits 1 when a picture or input failed earlier.
    return failedBefore > 0 ? 1 : 0;
}

} // namespace

bool isCommandLineJob(int argc, char** argv) {
    // Only argv[1] is checked, so these words anywhere else leave the program on its window path.
    return argc > 1 &&
           (std::strcmp(argv[1], "--prepare") == 0 || std::strcmp(argv[1], "--upload") == 0 ||
            std::strcmp(argv[1], "--sign-in") == 0);
}

CommandLineRequest parseCommandLineJob(const QStringList& arguments) {
    CommandLineRequest r;
    // Empty arguments, or an unknown first one, return the request as default-constructed.
    if (arguments.isEmpty())
        return r;
    if (arguments.first() == u"--sign-in")
        return parseSignIn(arguments);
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
        // After "--" every argument is an input, even one starting with "--". Text with a single
        // leading "-" is always an input.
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
        // The option name is checked before its value is looked for, so "--foo=bar" is reported
        // whole as an unknown option.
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
            // A repeated --out or --jobs keeps its last value.
            outGiven = true;
        } else {
            bool ok = false;
            r.jobs = value.toInt(&ok);
            // For example, "--jobs 0", "--jobs 65", "--jobs x" or "--jobs=" give this error.
            if (!ok || r.jobs < 1 || r.jobs > 64) {
                r.error =
                    QStringLiteral("--jobs needs a number from 1 to 64, not \"%1\"").arg(value);
                return r;
            }
        }
    }
    // Checked in this order and only the first message is kept. A --prepare with neither --out nor
    // inputs reports the missing --out.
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
        // A folder that can't be read, or that listPictureFolder rejects, is one problem.
        // Processing goes on with the other inputs.
        if (info.isDir() && (!info.isReadable() || !listPictureFolder(path, &listed))) {
            result.problems << QStringLiteral("%1: cannot read this folder").arg(input);
        } else if (info.isDir()) {
            // The folder's pictures in the order the window lists them.
            int found = 0;
            for (const QString& entry : listed) {
                const QString file = entryPath(entry);
                // Only entries that are regular files are counted, so a folder holding only
                // subfolders gives the "no pictures" problem.
                if (QFileInfo(file).isFile()) {
                    result.pictures << file;
                    ++found;
                }
            }
            if (found == 0)
                result.problems << QStringLiteral("%1: no pictures in this folder").arg(input);
        } else if (info.isFile()) {
            // A file given directly is taken as is, without checking it is a picture; a
            // non-picture shows up when it is prepared. Giving the same file twice keeps it twice.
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
        // Uniqueness is checked only against names given earlier in this call, through the
        // callback. Two pictures with the same target name from different folders get distinct
        // names by the "_" rule of UniqueFileName.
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
        // Each picture found in the record is reported on err and dropped, and the remaining
        // pictures keep their order.
        if (const std::optional<SentEntry> sent = record.lookup(picture))
            print(err, QStringLiteral("skipped, sent on %1: %2")
                           .arg(sentDateText(sent->sentTime()), picture));
        else
            left << picture;
    }
    return left;
}

namespace {

// Adds the pictures the service accepted to the sent record (read again
// first only when it is not read yet or another process wrote it since).
void recordSentPictures(SentRecord& record, const QStringList& sources, const QStringList& prepared,
                        const std::vector<UploadFileOutcome>& outcomes, std::FILE* err) {
    const QList<SentEntry> accepted =
        acceptedEntries(sources, prepared, outcomes, uploadServiceAddress(ProgramFolder()));
    // A failure to write the record is reported but does not change the exit code.
    if (!accepted.isEmpty() && !record.addAndSave(accepted))
        print(err,
              QStringLiteral("Cannot write the record of sent pictures %1").arg(record.filePath()));
}

} // namespace

int runCommandLineJob(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    const CommandLineRequest request = parseCommandLineJob(arguments);
    // Help is printed to out and exits 0, since parsing stops at --help before any error.
    if (request.mode == CommandLineRequest::Mode::Help) {
        std::fputs(kUsage, out);
        return 0;
    }
    if (!request.error.isEmpty()) {
        print(err, request.error);
        std::fputs(kUsage, err);
        return 2;
    }
    if (request.mode == CommandLineRequest::Mode::SignIn)
        return runSignIn(request, out, err);
    const bool upload = request.mode == CommandLineRequest::Mode::Upload;
    JobInputs inputs = collectJobInputs(request.inputs);
    // Input problems are printed but not fatal; they count as failures in the summary and in the
    // exit code.
    for (const QString& problem : inputs.problems)
        print(err, problem);
    if (inputs.pictures.isEmpty()) {
        print(err, QStringLiteral("Nothing to prepare."));
        return 2;
    }
    // The record of the data folder the window uses.
    SentRecord sent(SentRecord::pathIn(ResolveProgramFolders()));
    if (request.skipSent) {
        sent.load();
        inputs.pictures = skipSentPictures(inputs.pictures, sent, err);
        if (inputs.pictures.isEmpty()) {
            print(out, QStringLiteral("Nothing to upload: every picture was sent before."));
            // When every picture was skipped, the job exits 0, or 1 if some input could not be
            // used.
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
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(request.outDir)) {
            print(err, QStringLiteral("Cannot create the folder %1").arg(request.outDir));
            return 2;
        }
        // Canonical paths make the comparison see through symlinks and relative forms. The folder
        // exists after mkpath, so the canonical path is not empty.
        const QString outFolder = QFileInfo(request.outDir).canonicalFilePath();
        for (const QString& picture : inputs.pictures) {
            if (QFileInfo(QFileInfo(picture).absolutePath()).canonicalFilePath() == outFolder) {
                print(err, QStringLiteral("--out %1 holds the pictures themselves: choose "
                                          "another folder")
                               .arg(request.outDir));
                return 2;
            }
        }
        // Target names are fixed only for --prepare. --upload leaves targets empty and sets
        // options.targetFolder to its run folder instead.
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
    // A jobs value of 0 or less selects PreparePipeline's default thread count.
    const int threads = request.jobs > 0 ? request.jobs : PreparePipeline::defaultThreads();
    QStringList prepared;
    QStringList sources; // the picture of each prepared file
    QStringList widths;
    QStringList heights;
    qint64 totalBytes = 0;
    int failed = int(inputs.problems.size());
    {
        PreparePipeline pipeline(inputs.pictures, options, threads, 2 * threads, targets);
        for (const QString& picture : inputs.pictures) {
            // take is called once per picture, and each result is paired with the picture at the
            // same position in inputs.pictures.
            const PalvoFile file = pipeline.take();
            if (!file.ok()) {
                print(err, QStringLiteral("%1: cannot prepare: %2").arg(picture, file.error));
                ++failed;
                continue;
            }
            prepared << file.path;
            // prepared, sources, widths and heights stay index-aligned. reportUpload and
            // recordSentPictures both rely on sources[i] being the picture of prepared[i].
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
    // Input problems count toward the total. For example, 3 pictures plus a missing folder, with
    // one preparation failing, gives "Prepared 2 of 4 pictures (2 failed)".
    const int total = int(inputs.pictures.size() + inputs.problems.size());
    print(out, QStringLiteral("Prepared %1 of %2 (%3 failed), %4 bytes, in %5 with %6")
                   .arg(prepared.size())
                   .arg(countOf(total, "picture", "pictures"))
                   .arg(failed)
                   .arg(totalBytes)
                   .arg(seconds(clock.elapsed()), countOf(threads, "thread", "threads")));
    if (!upload)
        return failed > 0 ? 1 : 0;

    // An upload where every preparation failed exits 1 without calling the library.
    if (prepared.isEmpty()) {
        print(err, QStringLiteral("Nothing to upload."));
        return 1;
    }
    std::int16_t result = 0;
    std::vector<UploadFileOutcome> outcomes;
    {
        Uploadiface library;
        // nullptr is passed where a window would go. Widths and heights go as text, index-aligned
        // with prepared.
        result = library.UploadImagesToServer(
            nullptr, settings.programName(), FileVersionText(), QStringLiteral("upload"),
            QStringLiteral("Upload Images to Palvo"), prepared, 0, 0, widths, heights, &outcomes);
    }
    // Recorded before the report, so pictures the service accepted are kept even when the job
    // exits 1.
    recordSentPictures(sent, sources, prepared, outcomes, err);
    return reportUpload(result, sources, outcomes, failed, out, err);
}

int CommandLineMain(int argc, char** argv) {
    // With SIGPIPE ignored, a reader that closes early (such as a pipe into head) makes writes
    // fail instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kDefaultProgramName));
    QCoreApplication::setApplicationVersion(FileVersionText());
    QImageReader::setAllocationLimit(1024);
    installQtMessageLog();
    return runCommandLineJob(QCoreApplication::arguments().mid(1), stdout, stderr);
}

} // namespace palvo
