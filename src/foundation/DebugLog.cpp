/*
 * Writes diagnostic lines to Log.txt in the program folder and to standard error, but only while
 * debug logging is on, either by setting or by the first command-line argument. All state lives in
 * one function-local static, and its mutex serializes writes and handler installation. The first
 * write of a run copies the old log to Log.old and starts a fresh Log.txt. installQtMessageLog
 * routes Qt's own messages through write and passes fatal ones to the handler that was installed
 * before it.
 */
#include "foundation/DebugLog.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <cstdio>
#include <mutex>

namespace palvo {

namespace {
struct LogState {
    std::mutex writing; // decoding threads log as well
    QtMessageHandler previousHandler = nullptr;
    QString folder;
    bool firstArgumentIsDebug = false;
    // These are two separate switches; logging is active when either one is on.
    bool debugLogging = false;
    bool firstWrite = true;
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

bool IsDebugSwitch(const QString& argument) {
    // The whole argument must match: "/debug" counts, "/DEBUGX" does not.
    return argument.compare(QLatin1String("/DEBUG"), Qt::CaseInsensitive) == 0 ||
           argument.compare(QLatin1String("--debug"), Qt::CaseInsensitive) == 0;
}

bool IsUninstallSwitch(const QString& argument) {
    return argument.compare(QLatin1String("/UNINSTALL"), Qt::CaseInsensitive) == 0 ||
           argument.compare(QLatin1String("--uninstall"), Qt::CaseInsensitive) == 0;
}

void DebugLog::setProgramFolder(const QString& folder) {
    state().folder = folder;
}
void DebugLog::setFirstArgument(const QString& argument) {
    state().firstArgumentIsDebug = IsDebugSwitch(argument);
}
void DebugLog::setDebugLogging(bool on) {
    state().debugLogging = on;
}
bool DebugLog::active() {
    return state().debugLogging || state().firstArgumentIsDebug;
}
void DebugLog::resetFirstWrite() {
    state().firstWrite = true;
}

QString DebugLog::fileLine(const QString& source, const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    QString stamp = locale.toString(now.date(), QLocale::ShortFormat);
    // The time is left out only when the clock reads exactly 00:00:00.000, milliseconds included.
    if (now.time() != QTime(0, 0))
        stamp += QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + source + QStringLiteral(": ") + text;
}

void DebugLog::write(const QString& source, const QString& text) {
    if (!active())
        return;
    LogState& s = state();
    // The lock covers rotation and both writes, so lines from different threads do not interleave
    // and rotation happens only once.
    std::lock_guard lock(s.writing);
    // The folder must already end with a separator, since the name is simply appended.
    const QString path = s.folder + QStringLiteral("Log.txt");
    if (s.firstWrite) {
        s.firstWrite = false;
        const QString old = s.folder + QStringLiteral("Log.old");
        if (QFile::exists(path)) {
            // QFile::copy does not overwrite an existing file, so the old backup is removed first.
            QFile::remove(old);
            QFile::copy(path, old);
        }
        QFile fresh(path);
        // The fresh log starts with a blank line. A failure to open it is ignored.
        if (fresh.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fresh.write("\r\n");
    }
    // The standard-error line has a fixed program prefix and no time stamp, unlike the file line.
    const QByteArray debuggerLine =
        (QStringLiteral("[PalvoApp: ") + source + QStringLiteral("] ") + text).toUtf8() + "\r\n";
    std::fwrite(debuggerLine.constData(), 1, size_t(debuggerLine.size()), stderr);
    QFile file(path);
    // The file is reopened for every line. When it cannot be opened, the line is dropped without
    // notice.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(fileLine(source, text).toUtf8() + "\r\n");
}

namespace {

void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Fatal messages are not logged; they go only to the handler that was installed before this
    // one.
    if (type == QtFatalMsg) {
        if (QtMessageHandler previous = state().previousHandler)
            previous(type, context, message);
        return;
    }
    // A null category reads as empty, and the "default" category is not shown.
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    DebugLog::write(QStringLiteral("Qt"), category.isEmpty() || category == u"default"
                                              ? message
                                              : category + QStringLiteral(": ") + message);
}

} // namespace

void installQtMessageLog() {
    LogState& s = state();
    std::lock_guard lock(s.writing);
    // The handler is installed only while no previous handler is stored, and the one Qt returns is
    // kept for fatal messages.
    if (!s.previousHandler)
        s.previousHandler = qInstallMessageHandler(logQtMessage);
}

} // namespace palvo
