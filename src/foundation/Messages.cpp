/*
 * Sends every message and question through one installable handler, held in a file-level pointer.
 * Without a handler, the text goes to standard error and fixed default answers are returned.
 * qMessageDlg chooses the path by button set, and MessageCaption gives the title for each type.
 * Whatever the handler answers is reduced to the documented result values.
 */
#include "foundation/Messages.h"

#include <cstdio>

namespace palvo {

namespace {
// Not owned here: the caller keeps the handler alive while it is installed.
MessageHandler* g_handler = nullptr;
} // namespace

MessageHandler* setMessageHandler(MessageHandler* handler) {
    MessageHandler* previous = g_handler;
    g_handler = handler;
    return previous;
}

MessageHandler* messageHandler() {
    return g_handler;
}

QString MessageCaption(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QStringLiteral("Warning");
    case MsgType::Error:
        return QStringLiteral("Error");
    case MsgType::Confirmation:
        return QStringLiteral("Confirmation");
    case MsgType::Information:
    // Information and Custom both get the "Information" caption.
    case MsgType::Custom:
        break;
    }
    return QStringLiteral("Information");
}

void ShowCustomMessage(const QString& message) {
    if (g_handler) {
        g_handler->showMessage(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int ShowCustomConfirmDialog(const QString& caption, const QString& message) {
    if (g_handler)
        return g_handler->showConfirm(caption, message) == mrOK ? mrOK : mrCancel;
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
    // Without a handler this confirmation answers OK, while the Yes/No path below answers No.
    return mrOK;
}

int qMessageDlg(const QString& message, MsgType type, int buttons, int /*helpContext*/) {
    if (buttons == mbOK) {
        ShowCustomMessage(message);
        return mrOK;
    }
    if (buttons == mbYesNo) {
        if (g_handler)
            return g_handler->showQuestion(MessageCaption(type), message) == mrYes ? mrYes : mrNo;
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return mrNo;
    }
    // Any other button value, such as mbOKCancel (12), asks with OK and Cancel.
    return ShowCustomConfirmDialog(MessageCaption(type), message);
}

int qChoiceDlg(const QString& message, MsgType type, const QStringList& buttons) {
    // The way out is the last index. An empty list gives -1.
    const int wayOut = int(buttons.size()) - 1;
    if (g_handler) {
        const int chosen = g_handler->showChoice(MessageCaption(type), message, buttons);
        // An answer outside the list, such as -1, becomes the way out.
        return chosen >= 0 && chosen < buttons.size() ? chosen : wayOut;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return wayOut;
}

QString LoadStrFromRes(const QString& text, const QString& argument) {
    if (!text.contains(QLatin1String("%s")))
        return text;
    QString result = text;
    // Only the first "%s" is replaced: "%s of %s" with "a" gives "a of %s".
    result.replace(result.indexOf(QLatin1String("%s")), 2, argument);
    return result;
}

} // namespace palvo
