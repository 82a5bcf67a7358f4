#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace palvo {

class TIEFunctions;

// The longest picture caption.
inline constexpr int kCaptionMaxLength = 120;

// "Picture Information": the file facts and camera fields of a picture, and
// its caption to edit. Finish, Enter and Escape all close it the same way;
// the caller takes the caption back when captionEdited().
class TdlgFileInfo : public QDialog {
    Q_OBJECT
public:
    TdlgFileInfo(const QString& fileName, const QString& caption, TIEFunctions& ieFunctions,
                 QWidget* parent = nullptr);

    [[nodiscard]] bool captionEdited() const { return edited_; }
    [[nodiscard]] QString caption() const;

    QLabel* lblImage = nullptr;
    QLabel* lblLocation = nullptr;
    QLabel* lblFileSize = nullptr;
    QLabel* lblFileDate = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblDimensions = nullptr;
    QLabel* lblColors = nullptr;
    QLineEdit* edtSubject = nullptr;
    QPlainTextEdit* memFields = nullptr;
    QPushButton* btnFinish = nullptr;

    void reject() override;

private:
    void edtSubjectChange();

    QString folder_;
    bool edited_ = false;
};

} // namespace palvo
