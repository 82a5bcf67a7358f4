/*
 * Signs a user in to the configured service without a window. requestToken posts the user name and
 * password as form fields and reads a token from the JSON answer. storeToken records the address,
 * user and token in the user state and saves it. signInToServer loads the configuration and user
 * state, runs the request through a client built with the stored proxy settings, and turns each
 * kind of failure into its own QUPLOAD_ERR_* code.
 */
#include "SignIn.h"

#include "Config.h"

#include <QUploadApi.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace palvo::qupload {

namespace {
Q_LOGGING_CATEGORY(lcSignIn, "palvo.qupload")
} // namespace

SignInReply requestToken(HttpClient& client, const QString& base, const QString& user,
                         const QString& password, const TransferWatcher& watcher) {
    HttpRequest req;
    req.url = base + "/api/signin";
    req.post = true;
    req.form = {{"user", user.toUtf8()}, {"password", password.toUtf8()}};
    SignInReply reply;
    reply.http = client.performWithRetries(req, watcher);
    // The token is read only from a successful answer; a body that is not JSON, or has no "token"
    // string, leaves it empty.
    if (reply.http.ok())
        reply.token = QJsonDocument::fromJson(reply.http.body).object()["token"].toString();
    return reply;
}

bool storeToken(UserState& state, const QString& base, const QString& user, const QString& token) {
    state.server = base;
    state.user = user;
    state.token = token;
    return state.save();
}

std::int16_t signInToServer(const QString& user, const QString& password) {
    if (user.isEmpty() || password.isEmpty())
        return QUPLOAD_ERR_BAD_ARGUMENTS;
    const LibraryConfig config = LibraryConfig::load();
    const QString base = config.serverBase();
    if (base.isEmpty())
        return QUPLOAD_ERR_CONFIG;
    UserState state = UserState::load();
    // The stored proxy settings apply to the sign-in request as well.
    HttpClient client(config, state.proxy);
    const SignInReply reply = requestToken(client, base, user, password);
    // The checks go from the transport up: nothing delivered is a network error, 401/403 is a
    // refused sign-in, and any other answer without a token is a server error.
    if (!reply.http.delivered()) {
        qCWarning(lcSignIn).noquote() << "Not reached:" << base << reply.http.error;
        return QUPLOAD_ERR_NETWORK;
    }
    if (reply.refused()) {
        qCWarning(lcSignIn).noquote()
            << "Sign-in refused:" << base << "HTTP status" << reply.http.status;
        return QUPLOAD_ERR_SIGN_IN;
    }
    if (reply.token.isEmpty()) {
        qCWarning(lcSignIn).noquote()
            << "Sign-in failed:" << base << "HTTP status" << reply.http.status;
        return QUPLOAD_ERR_SERVER;
    }
    // The token counts as stored only when the state file was written; a failed save gives
    // QUPLOAD_ERR_INTERNAL even though the service accepted the sign-in.
    return storeToken(state, base, user, reply.token) ? 1 : QUPLOAD_ERR_INTERNAL;
}

} // namespace palvo::qupload
