#pragma once

#include "Http.h"
#include "Store.h"

namespace palvo::service {

// Installs every address of the service on the server:
//   GET  /                        the sign-in page; with a session, on to /frames
//   GET  /signin, POST /signin    the sign-in page (form: user, password, next); a
//                                 sign-in sets the session cookie (HTTP-only)
//   POST /signout                 ends the session
//   GET  /frames                  session -> the account's frames
//   GET  /frame/<id>              session -> the frame's pictures in order, as the frame shows them
//   GET  /frame/<id>/<file>       session -> one stored picture
//   GET  /signup, POST /signup    the sign-up page (form: user, password, password2)
//   GET  /support                 the customer care page
//   POST /api/signin              form user, password -> {"token", "user"} | 401
//   GET  /api/account             Bearer token -> {"user", "frames": [...]} | 401
//   POST /api/frames/<id>/pictures  Bearer, multipart part "picture" -> 201 (stored),
//                                 200 (the same picture was already stored) | 4xx {"error"}
//   GET  /api/frames/<id>/pictures  Bearer -> {"pictures": [...]} in the order received
//   GET  /api/update?program=&version=  the update manifest (update.json of the data folder)
//   GET  /static/...              files of the data folder's static/ (stationery catalogue)
// A page that needs a session answers 401 with the sign-in form without one.
void installRoutes(Server& server, Store& store);

// The largest request body the service reads (an upload); larger ones are
// answered 413 from their head, or the connection is closed once the body
// passes it. Forms are held to kMaxFormBytes, other requests have no body.
inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
inline constexpr std::size_t kMaxFormBytes = 16 * 1024;

// The name of the session cookie of the web pages.
inline constexpr const char* kSessionCookie = "palvo_session";

} // namespace palvo::service
