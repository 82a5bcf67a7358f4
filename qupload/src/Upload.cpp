/*
 * Sends a list of picture files to one frame of the user's account on the configured service. An
 * UploadRun is built per call: it loads the configuration, the service address and the user state,
 * and builds an HTTP client with the stored proxy. run() checks the arguments and shows a progress
 * window when widgets are available. Next, ensureAccount tries the stored token, falls back to the
 * sign-in dialog, and chooses the frame. Each file is then posted as a multipart request and its
 * outcome recorded. At the end run() sums up in message windows and returns the accepted count or
 * an error code.
 */
#include "Upload.h"

#include "Config.h"
#include "Http.h"
#include "SignIn.h"
#include "UserState.h"
#include "ui/Messages.h"
#include "ui/SignInDialog.h"
#include "ui/UploadProgressDialog.h"

#include <QUploadApi.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <memory>

namespace palvo::qupload {

namespace {

// How many times the sign-in dialog is shown for refused user names or passwords before the run
// gives up.
constexpr int kSignInAttempts = 3;
// What the sign-in steps return when the run can go on (every QUPLOAD_ERR_* code is <= 0).
constexpr int kReady = 1;
// Larger files are never sent; they are listed as unreadable.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
const char* const kCaption = "Palvo";

// Technical details (libcurl's words, HTTP statuses) go to the log; the
// windows say in plain words what happened.
Q_LOGGING_CATEGORY(lcUpload, "palvo.qupload")

// "1 picture", "2 pictures".
QString pictures(int n) {
    return QString(n == 1 ? "%1 picture" : "%1 pictures").arg(n);
}

// Prefers the "error" string of a JSON answer and falls back to the status, as in "HTTP status
// 404" for a body without one.
QString errorOf(const HttpResult& r) {
    const QString e = QJsonDocument::fromJson(r.body).object()["error"].toString();
    return e.isEmpty() ? QString("HTTP status %1").arg(r.status) : e;
}

class UploadRun {
public:
    // Members are initialised in declaration order, which this list relies on: m_base needs
    // m_config, and m_client needs m_config and m_state.proxy, so those fields must stay declared
    // before them.
    explicit UploadRun(const UploadArgs& args)
        : m_args(args), m_config(LibraryConfig::load()), m_base(m_config.serverBase()),
          m_state(UserState::load()), m_client(m_config, m_state.proxy),
          m_outcomes(args.files.size(), QUPLOAD_FILE_NOT_SENT) {
        // The notice only logs and updates the progress text. The delay is rounded up to whole
        // seconds, so 1500 ms shows as 2 s and 1000 ms as 1 s.
        m_client.setRetryNotice([this](int attempt, int delayMs, const HttpResult& failure) {
            qCWarning(lcUpload).noquote() << "Will try again:" << m_base << technical(failure);
            if (m_dialog)
                m_dialog->setStatus(
                    QString("%1 Trying again in %2 s (attempt %3 of %4)...")
                        .arg(failure.delivered()
                                 ? QString("The Palvo service at %1 is busy.").arg(m_base)
                                 : QString("The Palvo service at %1 could not be reached.")
                                       .arg(m_base))
                        .arg((delayMs + 999) / 1000)
                        .arg(attempt + 1)
                        .arg(m_config.retries + 1));
        });
    }

    std::int16_t run();
    // What became of each file, in the order of the arguments.
    const QList<int>& outcomes() const { return m_outcomes; }

private:
    // kReady when signed in with a frame chosen, else the code to return.
    int ensureAccount();
    int signIn();
    int readAccount(bool firstTry);
    int networkFailure(const HttpResult& r);
    int serverFailure(const HttpResult& r);
    TransferWatcher watcher(qint64 fileBytes);
    static QString technical(const HttpResult& r) {
        return r.delivered() ? QString("HTTP status %1").arg(r.status) : r.error;
    }
    // After a failure or a cancel: how many pictures are on the frame already.
    QString alreadyReached() const {
        // Empty when nothing was accepted; callers then add no sentence.
        if (m_accepted == 0)
            return {};
        return QString("%1 of %2 had already reached your frame; sending them again later "
                       "does not show them twice.")
            .arg(m_accepted)
            .arg(pictures(int(m_args.files.size())));
    }
    // The progress window is hidden so the message does not sit under it; later code shows it
    // again only after a sign-in.
    void tell(MessageKind kind, const QString& text) {
        if (m_dialog)
            m_dialog->hide();
        showMessage(m_args.parent, kind, kCaption, text);
    }

    UploadArgs m_args;
    LibraryConfig m_config;
    QString m_base;
    UserState m_state;
    HttpClient m_client;
    // Null when widgets are not available; every use checks it first.
    std::unique_ptr<UploadProgressDialog> m_dialog;
    // Set by readAccount before any picture is posted; it is part of each upload address.
    QString m_frameId;
    // Bytes of the files already handled, so the bar shows this plus the part of the current file.
    qint64 m_doneBytes = 0;
    qint64 m_totalBytes = 0;
    int m_accepted = 0; // pictures the service took in this run
    QList<int> m_outcomes;
};

// fileBytes is 0 for account and sign-in requests, so the bar stays where it was. The sent count
// is capped at the file's size because a multipart body is larger than the file itself. Returning
// false when the user asked to cancel stops the transfer; without a window the transfer always
// goes on.
TransferWatcher UploadRun::watcher(qint64 fileBytes) {
    return [this, fileBytes](const TransferProgress& p) {
        if (!m_dialog)
            return true;
        m_dialog->setBytes(m_doneBytes + std::min(p.sent, fileBytes), m_totalBytes);
        return !m_dialog->cancelRequested();
    };
}

// Returns the code that run() passes back to the caller.
int UploadRun::networkFailure(const HttpResult& r) {
    qCWarning(lcUpload).noquote() << "Not reached:" << m_base << technical(r);
    QString text = QString("The Palvo service at %1 could not be reached.").arg(m_base);
    if (const QString reached = alreadyReached(); !reached.isEmpty())
        text += "\n\n" + reached;
    tell(MessageKind::Error, text + "\n\nPlease check your Internet connection and the proxy "
                                    "settings, then try again.");
    return QUPLOAD_ERR_NETWORK;
}

int UploadRun::serverFailure(const HttpResult& r) {
    qCWarning(lcUpload).noquote() << "Failed:" << m_base << technical(r) << errorOf(r);
    QString text = "The Palvo service could not take the pictures: " + errorOf(r);
    if (const QString reached = alreadyReached(); !reached.isEmpty())
        text += "\n\n" + reached;
    tell(MessageKind::Error, text + "\n\nPlease try again later.");
    return QUPLOAD_ERR_SERVER;
}

// Reads the account with the current token and chooses the frame.
// firstTry: a refused token is not an error yet (the user signs in again).
int UploadRun::readAccount(bool firstTry) {
    HttpRequest req;
    req.url = m_base + "/api/account";
    req.headers = {"Authorization: Bearer " + m_state.token.toLatin1()};
    const HttpResult r = m_client.performWithRetries(req, watcher(0));
    // Cancel is checked first, so a cancelled transfer is never reported as a network failure.
    if (r.cancelled)
        return QUPLOAD_ERR_CANCELLED;
    if (!r.delivered())
        return networkFailure(r);
    // On the first try a 401 tells ensureAccount to show the sign-in dialog; after a fresh sign-in
    // the same status is reported as a server failure instead.
    if (r.status == 401 && firstTry)
        return QUPLOAD_ERR_SIGN_IN;
    if (!r.ok())
        return serverFailure(r);
    // With no frame configured the first frame listed is taken; otherwise the first whose id
    // matches exactly or whose name matches without regard to case.
    const QJsonArray frames = QJsonDocument::fromJson(r.body).object()["frames"].toArray();
    for (const auto v : frames) {
        const QJsonObject f = v.toObject();
        if (m_config.frame.isEmpty() || f["id"].toString() == m_config.frame ||
            f["name"].toString().compare(m_config.frame, Qt::CaseInsensitive) == 0) {
            m_frameId = f["id"].toString();
            return kReady;
        }
    }
    tell(MessageKind::Error,
         m_config.frame.isEmpty()
             ? QString("Your Palvo account has no picture frame.")
             : "Your Palvo account has no picture frame named \"" + m_config.frame + "\".");
    return QUPLOAD_ERR_SERVER;
}

int UploadRun::signIn() {
    // Without widgets there is no dialog to ask for the user name and password.
    if (!widgetsAvailable()) {
        tell(MessageKind::Error, "Signing in to the Palvo service needs a window.");
        return QUPLOAD_ERR_SIGN_IN;
    }
    const QString signUp =
        m_config.signUpAddress.isEmpty() ? m_base + "/signup" : m_config.signUpAddress;
    // The reason of the last refusal, shown in the next dialog and in the final message.
    QString problem;
    for (int attempt = 0; attempt < kSignInAttempts; ++attempt) {
        QString user, password;
        {
            // Nothing moves while the user signs in: the progress window
            // steps aside rather than sit under the sign-in window.
            if (m_dialog)
                m_dialog->hide();
            SignInDialog dlg(m_args.parent, m_state.user, problem, signUp);
            const bool accepted = dlg.exec() == QDialog::Accepted;
            // After a cancel the progress window stays hidden, since the run ends at once.
            if (m_dialog && accepted)
                m_dialog->show();
            if (!accepted)
                return QUPLOAD_ERR_CANCELLED;
            user = dlg.user();
            password = dlg.password();
        }
        if (m_dialog)
            m_dialog->setStatus("Signing in to the Palvo service...");
        const SignInReply reply = requestToken(m_client, m_base, user, password, watcher(0));
        const HttpResult& r = reply.http;
        if (r.cancelled)
            return QUPLOAD_ERR_CANCELLED;
        if (!r.delivered())
            return networkFailure(r);
        // A refused pair leads to another dialog, which starts with the user name that was just
        // tried.
        if (reply.refused()) {
            problem = errorOf(r);
            m_state.user = user;
            continue;
        }
        if (reply.token.isEmpty())
            return serverFailure(r);
        // When saving fails, the user signs in again next time.
        storeToken(m_state, m_base, user, reply.token);
        // firstTry is false here, so a 401 on the account is not met with yet another sign-in.
        return readAccount(false);
    }
    // Reached only after every attempt was refused.
    tell(MessageKind::Error, "Signing in to the Palvo service failed: " + problem);
    return QUPLOAD_ERR_SIGN_IN;
}

int UploadRun::ensureAccount() {
    // A stored token is tried first; any code other than QUPLOAD_ERR_SIGN_IN, kReady included, is
    // final.
    if (!m_state.tokenFor(m_base).isEmpty()) {
        const int code = readAccount(true);
        if (code != QUPLOAD_ERR_SIGN_IN)
            return code;
    }
    // The token is dropped before the dialog, so a refused one is not kept in memory.
    m_state.token.clear();
    return signIn();
}

std::int16_t UploadRun::run() {
    if (m_args.files.isEmpty())
        return QUPLOAD_ERR_NO_FILES;
    if (m_base.isEmpty()) {
        tell(MessageKind::Error, "No Palvo service is configured: the [Service] section of "
                                 "QUpload.dat needs a SERVER address.");
        return QUPLOAD_ERR_CONFIG;
    }
    // QFileInfo gives 0 for a file that does not exist, so such a file adds nothing to the total.
    for (const QString& f : m_args.files)
        m_totalBytes += QFileInfo(f).size();
    if (widgetsAvailable()) {
        m_dialog = std::make_unique<UploadProgressDialog>(m_args.parent, m_args.title);
        m_dialog->setStatus("Connecting to the Palvo service...");
        m_dialog->setBytes(0, m_totalBytes);
        m_dialog->show();
    }
    if (const int code = ensureAccount(); code != kReady)
        return std::int16_t(code);

    const int n = int(m_args.files.size());
    // An alias, so alreadyReached() sees the same count that this loop raises.
    int& accepted = m_accepted;
    int failure = 0;
    bool cancelled = false;
    bool signedInAgain = false;
    int unreadable = 0;
    QStringList refused; // "name: reason", each picture once
    // The loop stops at the first cancel or failure; the files after it keep
    // QUPLOAD_FILE_NOT_SENT.
    for (int i = 0; i < n && !cancelled && failure == 0; ++i) {
        const QString path = m_args.files[i];
        const QString name = QFileInfo(path).fileName();
        if (m_dialog)
            m_dialog->setStatus(
                QString("Uploading picture %1 of %2: %3").arg(i + 1).arg(n).arg(name));
        QFile file(path);
        // A file that cannot be opened or is too large is counted both as refused and as
        // unreadable. Its outcome stays NOT_SENT, and continue skips the byte count, so the bar
        // does not advance for it.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) {
            refused << name + ": the file could not be read.";
            ++unreadable;
            continue;
        }
        const QByteArray data = file.readAll();
        HttpRequest req;
        req.url = m_base + "/api/frames/" + m_frameId + "/pictures";
        req.headers = {"Authorization: Bearer " + m_state.token.toLatin1()};
        // The picture part is always labelled image/jpeg. value(i) gives 0 when a width or height
        // is missing.
        req.parts = {{"picture", data, name, "image/jpeg"},
                     {"width", QByteArray::number(m_args.widths.value(i)), {}, {}},
                     {"height", QByteArray::number(m_args.heights.value(i)), {}, {}}};
        const HttpResult r = m_client.performWithRetries(req, watcher(data.size()));
        if (r.cancelled) {
            cancelled = true;
        } else if (!r.delivered()) {
            failure = networkFailure(r);
        } else if (r.status == 401 && !signedInAgain) {
            // The token ran out during the run: sign in once more and send this file again.
            signedInAgain = true;
            m_state.token.clear();
            if (const int code = signIn(); code != kReady)
                return std::int16_t(code);
            // The decrement undoes the loop's increment, so the same file is posted again; its
            // bytes are not counted twice because continue skips the addition.
            --i;
            continue;
        } else if (r.ok()) {
            ++accepted;
            // The service answers a picture it stored before with "duplicate": true.
            m_outcomes[i] = QJsonDocument::fromJson(r.body).object()["duplicate"].toBool()
                                ? QUPLOAD_FILE_ALREADY_HAD
                                : QUPLOAD_FILE_STORED;
        } else if (r.status >= 400 && r.status < 500) {
            refused << name + ": " + errorOf(r);
            m_outcomes[i] = QUPLOAD_FILE_REFUSED;
        } else {
            // Anything else, such as 5xx or a status below 400 that is not ok, stops the run.
            failure = serverFailure(r);
        }
        m_doneBytes += data.size();
    }
    if (m_dialog)
        m_dialog->hide();

    // Refused and unreadable pictures are named even when the run then stopped on a failure or a
    // cancel.
    if (!refused.isEmpty()) {
        QString text =
            "These pictures were not accepted by the Palvo service:\n\n" + refused.join('\n');
        if (accepted > 0)
            text += QString("\n\n%1 other %2 your frame.")
                        .arg(accepted)
                        .arg(accepted == 1 ? "picture reached" : "pictures reached");
        tell(MessageKind::Warning, text);
    }
    if (failure != 0)
        return std::int16_t(failure);
    if (cancelled) {
        if (accepted > 0)
            tell(MessageKind::Information, "The upload was cancelled. " + alreadyReached());
        return QUPLOAD_ERR_CANCELLED;
    }
    // With nothing accepted, the result is QUPLOAD_ERR_NO_FILES only when every refused entry was
    // an unreadable file. For example, two missing files give refused.size() 2 and unreadable 2.
    if (accepted == 0)
        return unreadable == refused.size() ? QUPLOAD_ERR_NO_FILES : QUPLOAD_ERR_REJECTED;
    // When something was refused, the warning above already named how many others got through.
    if (refused.isEmpty()) {
        QString text = QString("%1 %2 sent to your Palvo frame.")
                           .arg(pictures(accepted))
                           .arg(accepted == 1 ? "was" : "were");
        const int had = int(m_outcomes.count(QUPLOAD_FILE_ALREADY_HAD));
        if (had > 0)
            text += " The frame already had " + (had < accepted  ? QString("%1 of them.").arg(had)
                                                 : accepted == 1 ? QString("it.")
                                                                 : QString("all of them."));
        tell(MessageKind::Information, text);
    }
    // The count is capped to fit the int16 result.
    return std::int16_t(std::min(accepted, 32767));
}

} // namespace

// The outcomes are copied whatever the result, so a failed or cancelled run still reports each
// file.
std::int16_t uploadImages(const UploadArgs& args, QList<int>* outcomes) {
    UploadRun run(args);
    const std::int16_t result = run.run();
    if (outcomes)
        *outcomes = run.outcomes();
    return result;
}

} // namespace palvo::qupload
