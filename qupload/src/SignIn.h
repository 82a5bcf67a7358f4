#pragma once

#include "Http.h"
#include "UserState.h"

#include <QString>

#include <cstdint>

namespace palvo::qupload {

// The service's answer to a user name and password.
struct SignInReply {
    HttpResult http;
    QString token; // set when the service signed the user in

    // The service refused the user name and password (401), or refuses
    // every try for a while after too many wrong ones (403).
    [[nodiscard]] bool refused() const {
        return http.delivered() && (http.status == 401 || http.status == 403);
    }
};

// POST /api/signin at the service's base address. The password goes into
// the request's body only.
SignInReply requestToken(HttpClient& client, const QString& base, const QString& user,
                         const QString& password, const TransferWatcher& watcher = {});

// Keeps the token as the user's sign-in at that service and saves the state.
bool storeToken(UserState& state, const QString& base, const QString& user, const QString& token);

// SignInToServer: signs in without a window and stores the token; 1 or a
// QUPLOAD_ERR_* code (see QUploadApi.h).
std::int16_t signInToServer(const QString& user, const QString& password);

} // namespace palvo::qupload
