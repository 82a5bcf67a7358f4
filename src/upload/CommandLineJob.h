#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace palvo {

class SentRecord;

// The window-free form of the upload job, for people who automate:
//   PSender --prepare FOLDER_OR_FILES... --out DIR [--jobs N]
//   PSender --upload FOLDER_OR_FILES... [--jobs N] [--skip-sent]
//   PSender --sign-in [--user NAME]
// --prepare and --upload prepare every picture exactly as the upload command
// does (the same settings and service configuration), in parallel, and
// report one line per picture in list order and a summary. --skip-sent
// leaves out the pictures sent before. --sign-in signs
// in to the Palvo service without a window and keeps the sign-in as the
// window's does, for --upload. With standard input a terminal it asks there
// for what --user did not give, the password without echo; otherwise it
// reads standard input, one value a line: the password alone when --user
// gave the name, else the user name and then the password.

struct CommandLineRequest {
    enum class Mode { Prepare, Upload, SignIn, Help };
    Mode mode = Mode::Help;
    QStringList inputs;    // folders and files, as given
    QString outDir;        // --prepare only
    QString user;          // --sign-in only: --user NAME
    int jobs = 0;          // worker threads; 0: one per core
    bool skipSent = false; // --upload only: leave out pictures sent before
    QString error;         // a usage error; empty when the request is sound
};

// True when the first argument is --prepare, --upload or --sign-in.
[[nodiscard]] bool isCommandLineJob(int argc, char** argv);

[[nodiscard]] CommandLineRequest parseCommandLineJob(const QStringList& arguments);

// The pictures to work on: a folder gives its picture files (by extension,
// not its subfolders) sorted by name; a file is taken as it is. Inputs that
// are neither give a problem line each.
struct JobInputs {
    QStringList pictures;
    QStringList problems;
};
[[nodiscard]] JobInputs collectJobInputs(const QStringList& inputs);

// The exact output paths of --prepare, in list order: the upload naming in
// DIR, with "_2", "_3" … for a name already given to an earlier picture of
// the same run.
[[nodiscard]] QStringList preparedOutputNames(const QStringList& pictures, const QString& outDir);

// --skip-sent: the pictures not in the sent record; each one left out is
// named on err with the date it was sent.
[[nodiscard]] QStringList skipSentPictures(const QStringList& pictures, const SentRecord& record,
                                           std::FILE* err);

// Runs the job (a QCoreApplication must exist). Lines for pictures go to
// out, problems to err. Exit codes: 0 all went well, 1 a picture failed,
// the upload or the sign-in did not succeed, 2 a usage error or nothing to
// work on.
int runCommandLineJob(const QStringList& arguments, std::FILE* out, std::FILE* err);

// The program entry for the job: a QCoreApplication (no display), then
// runCommandLineJob.
int CommandLineMain(int argc, char** argv);

} // namespace palvo
