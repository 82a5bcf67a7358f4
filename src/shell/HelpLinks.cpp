/*
 * Builds the help folder and guide page paths, the missing-help message, the site addresses and
 * the update-check version, each from its arguments alone; no function keeps state, so they can be
 * called in any order.
 */
#include "shell/HelpLinks.h"

#include "foundation/Version.h"

#include <QFileInfo>

#include <algorithm>

namespace palvo {

QString HelpFolderPath(const QString& programFolder, const QString& executablePath) {
    // programFolder is joined as given, so it must already end with a separator; fileName() keeps
    // only the executable's last part, so "/x/PSender" adds "PSender".
    return programFolder + QFileInfo(executablePath).fileName() + QStringLiteral(".help/");
}

QString MissingHelpMessage(const QString& helpFolder, const QString& programName) {
    return QStringLiteral("The help file, ") + helpFolder +
           QStringLiteral(", cannot be found.  Please reinstall ") + programName + QLatin1Char('.');
}

int ClampGuidePage(int page) {
    // Out-of-range pages snap to the ends: 0 gives page 1, 9 gives page kGuidePages (4).
    return std::clamp(page, 1, kGuidePages);
}

QString GuidePagePath(const QString& programFolder, int page) {
    return programFolder + QStringLiteral("quickstart_%1.html").arg(ClampGuidePage(page));
}

QString GuidePrintPath(const QString& programFolder) {
    return programFolder + QStringLiteral("quickstartprint.html");
}

QString SiteAddress(const ServiceConfig& config, SiteLink link) {
    switch (link) {
    case SiteLink::SignUp:
        return config.SignupWebsite;
    case SiteLink::HelpCenter:
        return config.SupportWebsite;
    case SiteLink::General:
        // General breaks out to the general site, as does any value outside the three enumerators.
        break;
    }
    return config.GeneralWebsite;
}

QString UpdateCheckVersion(const ServiceConfig& config) {
    // An empty installed version falls back to the program's file version.
    return config.InstallVersion.isEmpty() ? FileVersionText() : config.InstallVersion;
}

} // namespace palvo
