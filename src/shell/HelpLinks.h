#pragma once

#include "foundation/ServiceConfig.h"

#include <QString>

namespace palvo {

// Where the program's own documentation lives and where its links lead.

// The help: a folder of HTML pages named after the executable + ".help" in
// the program folder ("/opt/palvo/PSender" gives "/opt/palvo/PSender.help/").
[[nodiscard]] QString HelpFolderPath(const QString& programFolder, const QString& executablePath);
// "The help file, <path>, cannot be found.  Please reinstall <program>."
[[nodiscard]] QString MissingHelpMessage(const QString& helpFolder, const QString& programName);
// Help topics.
inline constexpr const char* kHelpContents = "index1.htm";
inline constexpr const char* kHelpPreferences = "administration.htm";
inline constexpr const char* kHelpGettingStarted = "gettingstarted.htm";

// The quick-start guide's pages 1 to 4 and its printable form.
inline constexpr int kGuidePages = 4;
[[nodiscard]] int ClampGuidePage(int page);
[[nodiscard]] QString GuidePagePath(const QString& programFolder, int page);
[[nodiscard]] QString GuidePrintPath(const QString& programFolder);

// The service's web pages: the help center's customer care page, the sign-up
// page, and the general web site for every other link. Empty when the
// configuration has none.
enum class SiteLink { General, SignUp, HelpCenter };
[[nodiscard]] QString SiteAddress(const ServiceConfig& config, SiteLink link);

// The version an update check reports: the installed version of the
// configuration, else the program's file version.
[[nodiscard]] QString UpdateCheckVersion(const ServiceConfig& config);

} // namespace palvo
