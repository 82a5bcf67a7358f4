/*
 * Shows HTML help pages from a folder on disk in a separate browser window. DisplayHelp checks
 * that the folder exists, then finds or creates one THelpWindow as a direct child of the owner's
 * top-level window and hands it the topic. showTopic stores the folder for the Contents button,
 * falls back to the kHelpContents page when the topic file is missing, and loads the page into the
 * QTextBrowser. The browser's history signals switch the Back and Forward buttons on and off, and
 * each loaded page's title becomes the window title.
 */
#include "shell/ui/HtmlHelp.h"

#include "foundation/Messages.h"
#include "shell/HelpLinks.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace palvo {

namespace {

// The object name set from name lets the button be found later with findChild.
QToolButton* NavigationButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// The Qt::Window flag makes a separate top-level window even though owner is its parent, so the
// help window is destroyed along with its owner.
THelpWindow::THelpWindow(QWidget* owner, const QString& programName) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(programName + QStringLiteral(" Help"));
    resize(780, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnBack = NavigationButton(this, "btnBack", QStringLiteral("Back"));
    btnForward = NavigationButton(this, "btnForward", QStringLiteral("Forward"));
    btnContents = NavigationButton(this, "btnContents", QStringLiteral("Contents"));
    bar->addWidget(btnBack);
    bar->addWidget(btnForward);
    bar->addWidget(btnContents);
    bar->addStretch();
    layout->addLayout(bar);
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
    // Both buttons start disabled because the browser has no history yet; the availability signals
    // connected below enable them.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(btnBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QToolButton::setEnabled);
    // The Contents page is resolved in folder_, which showTopic sets before the window is ever
    // shown.
    connect(btnContents, &QToolButton::clicked, this,
            [this] { showTopic(folder_, QLatin1String(kHelpContents)); });
    connect(browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser->documentTitle();
        // A page without a title keeps the previous window title.
        if (!title.isEmpty())
            setWindowTitle(title);
    });
}

void THelpWindow::showTopic(const QString& helpFolder, const QString& topic) {
    folder_ = helpFolder;
    // Folder and topic are joined with no separator added, so "help/" + "crop.htm" gives
    // "help/crop.htm".
    QString page = helpFolder + topic;
    if (topic.isEmpty() || !QFileInfo(page).isFile())
        page = helpFolder + QLatin1String(kHelpContents);
    browser->setSource(QUrl::fromLocalFile(page));
    // Showing, raising and activating also bring an already open help window to the front.
    show();
    raise();
    activateWindow();
}

void DisplayHelp(QWidget* owner, const QString& helpFolder, const QString& topic,
                 const QString& programName) {
    if (!QFileInfo(helpFolder).isDir()) {
        qMessageDlg(MissingHelpMessage(helpFolder, programName), MsgType::Information, mbOK);
        return;
    }
    // Only direct children named "HelpWindow" of the owner's top-level window are searched, so
    // each dialog and the main window keep their own help window.
    QWidget* window = owner ? owner->window() : nullptr;
    THelpWindow* help = window ? window->findChild<THelpWindow*>(QStringLiteral("HelpWindow"),
                                                                 Qt::FindDirectChildrenOnly)
                               : nullptr;
    if (!help) {
        help = new THelpWindow(window, programName);
        // A window with no parent would never be freed, so it deletes itself on close; a parented
        // window stays alive hidden and is reused.
        if (!window)
            help->setAttribute(Qt::WA_DeleteOnClose);
    }
    help->showTopic(helpFolder, topic);
}

} // namespace palvo
