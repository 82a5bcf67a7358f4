#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace palvo {

// The help window: the pages of the help folder in a browser with Back,
// Forward and Contents. One window per owner window, shown again for each
// topic; links to web pages open in the desktop's browser.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    THelpWindow(QWidget* owner, const QString& programName);

    // Shows the page of the folder (the contents when the page is missing).
    void showTopic(const QString& helpFolder, const QString& topic);

    QTextBrowser* browser = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnForward = nullptr;
    QToolButton* btnContents = nullptr;

private:
    QString folder_;
};

// Shows the topic ("" for the contents) of the help folder in the owner's
// help window; a missing folder shows MissingHelpMessage instead. The help
// window of the main window and of each dialog are separate, so a modal
// dialog's help can be read while the dialog is open.
void DisplayHelp(QWidget* owner, const QString& helpFolder, const QString& topic,
                 const QString& programName);

} // namespace palvo
