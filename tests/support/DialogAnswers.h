// Answers the program's own modal dialogs (not its messages, which the
// scripted message handler answers) as a user would: when a dialog shows,
// the next scripted answer for its object name acts on it through its real
// controls. A dialog with no answer scripted fails the test and is closed.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace palvo::test {

class DialogAnswers : public QObject {
public:
    DialogAnswers() { qApp->installEventFilter(this); }
    ~DialogAnswers() override { qApp->removeEventFilter(this); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // The next dialog named name gets act (which must close it).
    void answer(const QString& name, std::function<void(QDialog&)> act) {
        answers_.append({name, std::move(act)});
    }
    // The object names of the dialogs shown, in order.
    QStringList shown;
    [[nodiscard]] bool allUsed() const { return answers_.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isModal() || dialog->objectName().isEmpty())
            return false;
        shown << dialog->objectName();
        QPointer<QDialog> target(dialog);
        std::function<void(QDialog&)> act;
        for (qsizetype i = 0; i < answers_.size(); ++i) {
            if (answers_[i].name == dialog->objectName()) {
                act = answers_.takeAt(i).act;
                break;
            }
        }
        if (!act) {
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
            act = [](QDialog& d) { d.done(0); };
        }
        // Once the dialog runs its own loop.
        QTimer::singleShot(0, dialog, [target, act] {
            if (target)
                act(*target);
        });
        return false;
    }

private:
    struct Answer {
        QString name;
        std::function<void(QDialog&)> act;
    };
    QList<Answer> answers_;
};

} // namespace palvo::test
