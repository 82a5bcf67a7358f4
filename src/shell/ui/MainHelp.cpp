// The main window's ways to its preferences, its own documentation and the
// service's pages: Preferences, the quick-start guide, help, the web links,
// the update check, and the shown picture as the desktop's wallpaper.
#include "shell/ui/MainUnit.h"

#include "controls/ui/Controls.h"
#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "foundation/QRoutine.h"
#include "foundation/ShellRoutine.h"
#include "imaging/IEFunctions.h"
#include "imaging/PictureDocument.h"
#include "imaging/ui/PictureView.h"
#include "shell/HelpLinks.h"
#include "shell/ui/HtmlHelp.h"
#include "shell/ui/OptionsUnit.h"
#include "shell/ui/uStartUp.h"
#include "upload/Uploadiface.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

namespace palvo {

void TfrmMain::connectHelpCommands() {
    connect(mkPreferences, &QAction::triggered, this, &TfrmMain::mkPreferencesClick);
    connect(mkQuickStart, &QAction::triggered, this, &TfrmMain::mkQuickStartClick);
    connect(Contents1, &QAction::triggered, this, &TfrmMain::Contents1Click);
    for (QAction* site : {mkSignUp, mkVisit, mkHelpCenter})
        connect(site, &QAction::triggered, this, [this, site] { mkwebsiteClick(site); });
    connect(mkCheckUpdate, &QAction::triggered, this, &TfrmMain::mkCheckUpdateClick);
    connect(mkWPCentered, &QAction::triggered, this,
            [this] { DoWallpaperClick(WallpaperStyle::Centred); });
    connect(mkWPTiled, &QAction::triggered, this,
            [this] { DoWallpaperClick(WallpaperStyle::Tiled); });
    connect(mkWPStretched, &QAction::triggered, this,
            [this] { DoWallpaperClick(WallpaperStyle::Stretched); });
}

void TfrmMain::mkPreferencesClick() {
    Keypreparation(false);
    {
        TdlgOptions options(*this);
        options.exec();
    }
    endKeypreparation();
    doselectstatus();
}

void TfrmMain::mkQuickStartClick() {
    TdlgStartUp guide(settings_, folders_.programFolder, this);
    // A message of the guide's first page can outlast the window (a close
    // while it was open): the guide then stays unshown.
    if (!closed_)
        guide.exec();
}

QString TfrmMain::helpFolder() const {
    return HelpFolderPath(folders_.programFolder, QCoreApplication::applicationFilePath());
}

void TfrmMain::DisplayHelp(QWidget* owner, const QString& topic) {
    palvo::DisplayHelp(owner, helpFolder(), topic, settings_.programName());
}

void TfrmMain::Contents1Click() {
    DisplayHelp(this, QLatin1String(kHelpContents));
}

void TfrmMain::mkwebsiteClick(QAction* sender) {
    const QString source = QStringLiteral("mkwebsiteClick");
    Keypreparation(false);
    DebugLog::write(source, QStringLiteral("start"));
    const SiteLink link = sender == mkHelpCenter ? SiteLink::HelpCenter
                          : sender == mkSignUp   ? SiteLink::SignUp
                                                 : SiteLink::General;
    QString address = SiteAddress(serviceConfig_, link);
    if (address.isEmpty()) {
        qMessageDlg(QStringLiteral("URL read error."), MsgType::Information, mbOK);
    } else {
        address = EnsureHttp(address);
        DebugLog::write(source, QStringLiteral("launching site: ") + address);
        OpenInBrowser(address);
        DebugLog::write(source, QStringLiteral("end"));
    }
    endKeypreparation();
}

void TfrmMain::runUpdateCheck(bool interactive) {
    if (uploadLibrary().CheckForUpdate(this, settings_.programName(),
                                       UpdateCheckVersion(serviceConfig_),
                                       interactive) == QUPLOAD_UPDATE_MUST_EXIT) {
        // The program ends at its next idle moment, so the update can be installed.
        terminatePending_ = true;
        scheduleIdle();
    }
}

void TfrmMain::mkCheckUpdateClick() {
    runUpdateCheck(true);
}

ProgramEntry TfrmMain::programEntry() const {
    ProgramEntry entry;
    entry.executable = QCoreApplication::applicationFilePath();
    const QString icon = folders_.programFolder + QStringLiteral("PalvoSender.png");
    entry.icon = QFileInfo::exists(icon) ? icon : QStringLiteral("image-jpeg");
    return entry;
}

// The one place the wallpaper takes the picture from: the picture being
// edited, its unsaved edits included, written by the document's own save.
bool TfrmMain::writeShownPicture(const QString& target) {
    return document().writeTo(target, 0) == SaveResult::Saved;
}

void TfrmMain::DoWallpaperClick(WallpaperStyle style) {
    if (CurrentFile().isEmpty() || viewer_->view().isEmpty())
        return;
    Keypreparation(false);
    {
        const WaitCursor hourglass;
        if (!options_.wallpaperDesktop)
            options_.wallpaperDesktop = SessionWallpaperDesktop();
        const QString file = WallpaperFilePath(folders_.dataFolder);
        if (SetWallpaper([this](const QString& target) { return writeShownPicture(target); },
                         CurrentFile(), file, style, *options_.wallpaperDesktop))
            library_->deletethumb(file, false);
    }
    endKeypreparation();
}

} // namespace palvo
