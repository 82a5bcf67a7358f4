/*
 * Builds the quick-start guide dialog in code and routes all page changes through ShowPage.
 * ShowPage clamps the page number, sets Back, Next and Finish for that page and loads the page
 * file from the program folder into the text browser. The show-at-startup box writes into the
 * shared Settings on every toggle, so the choice holds whether the dialog ends with Finish or
 * Close. Print reads a separate printable file and sends it to the default printer.
 */
#include "shell/ui/uStartUp.h"

#include "controls/ui/Controls.h"
#include "foundation/Messages.h"
#include "foundation/SettingsStore.h"
#include "shell/HelpLinks.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace palvo {

TdlgStartUp::TdlgStartUp(Settings& settings, QString programFolder, QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("dlgStartUp"));
    setWindowTitle(settings_.programName());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Quick Start Guide"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setPointSize(heading.pointSize() + 6);
    heading.setBold(true);
    lblHeading->setFont(heading);
    lblSubHeading =
        new QLabel(QStringLiteral("Click through these instructions with the Next button."), this);
    lblSubHeading->setObjectName(QStringLiteral("lblSubHeading"));
    layout->addWidget(lblHeading);
    layout->addWidget(lblSubHeading);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenExternalLinks(true);
    // The pages are written to fit: no scroll bars.
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setFrameShape(QFrame::NoFrame);
    layout->addWidget(browser, 1);

    auto* bottom = new QHBoxLayout;
    btnPrint = NamedButton(this, "btnPrint", QStringLiteral("Print"));
    chkShowStartUp = new QCheckBox(QStringLiteral("Show this window at startup"), this);
    chkShowStartUp->setObjectName(QStringLiteral("chkShowStartUp"));
    btnBack = NamedButton(this, "btnBack", QStringLiteral("Back"));
    btnNext = NamedButton(this, "btnNext", QStringLiteral("Next"));
    btnFinish = NamedButton(this, "btnFinish", QStringLiteral("Finish"));
    btnCancel = NamedButton(this, "btnCancel", QStringLiteral("Close"));
    bottom->addWidget(btnPrint);
    bottom->addWidget(chkShowStartUp);
    bottom->addStretch();
    for (QPushButton* b : {btnBack, btnNext, btnFinish, btnCancel})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    chkShowStartUp->setChecked(settings_.ShowStartUp);
    connect(chkShowStartUp, &QCheckBox::toggled, this,
            [this](bool on) { settings_.ShowStartUp = on; });
    // Back and Next pass page_ ± 1 without checking it. ShowPage clamps the value, and the buttons
    // are disabled at either end anyway.
    connect(btnBack, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });

    resize(670, 570);
    // Called last, because ShowPage uses the buttons and the browser created above.
    ShowPage(1);
}

void TdlgStartUp::ShowPage(int page) {
    // page_ is stored already clamped, so the next Back or Next counts from a valid page. For
    // example, ShowPage(7) lands on the last page, which disables Next and shows Finish.
    page_ = ClampGuidePage(page);
    btnBack->setEnabled(page_ > 1);
    btnNext->setEnabled(page_ < kGuidePages);
    btnFinish->setVisible(page_ == kGuidePages);
    const QString path = GuidePagePath(programFolder_, page_);
    QFile file(path);
    // Opening the file only checks that it is readable; the browser loads it by URL below. On
    // failure the old page is cleared, while page_ and the buttons already show the new page.
    if (!file.open(QIODevice::ReadOnly)) {
        browser->clear();
        qMessageDlg(QStringLiteral("The quick start guide could not be loaded"),
                    MsgType::Information, mbOK);
        return;
    }
    // A file URL lets relative links and images in the page resolve against the page's own folder.
    browser->setSource(QUrl::fromLocalFile(path));
}

bool TdlgStartUp::btnPrintClick() {
    const QString path = GuidePrintPath(programFolder_);
    QFile file(path);
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    bool printed = false;
    // With no default printer, or a printable guide that can't be opened, nothing prints and the
    // message below is shown.
    if (!printerInfo.isNull() && file.open(QIODevice::ReadOnly)) {
        QTextDocument guide;
        // The base URL makes relative image paths in the guide resolve against the guide's folder.
        guide.setBaseUrl(QUrl::fromLocalFile(path));
        // At most 4 MiB is read; anything after that is not printed.
        guide.setHtml(QString::fromUtf8(file.read(4 * 1024 * 1024)));
        QPrinter printer(printerInfo);
        guide.print(&printer);
        // Only an error state left on the printer after printing counts as a failure.
        printed = printer.printerState() != QPrinter::Error;
    }
    if (!printed)
        qMessageDlg(settings_.programName() +
                        QStringLiteral(" was unable to print the Quick Start Guide"),
                    MsgType::Information, mbOK);
    return printed;
}

} // namespace palvo
