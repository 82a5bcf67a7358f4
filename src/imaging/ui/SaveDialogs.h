#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QPushButton;

namespace palvo {

// "Save picture changes": what to do with a changed picture that is being
// left. The result is a SavePromptResult: save a copy for upload (1), save
// over the file (btnSave, 6), do not save (btnNoSave, 2); Enter gives save
// as (7), Escape do not save.
class TdlgSavePrompt : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSavePrompt(QWidget* parent = nullptr);

    // The picture shown beside the message.
    void setPicture(const QImage& picture);

    QLabel* imgPicture = nullptr;
    QLabel* lblMain = nullptr;
    QToolButton* btnUpload = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnNoSave = nullptr;
    QPushButton* btnSaveAs = nullptr; // hidden: Enter's answer

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "JPEG Quality Setting": the quality of a JPEG about to be written. The box
// and the bar follow each other: the bar writes its position into the box,
// typing moves the bar, Enter in the box moves the bar and puts a text that
// is not a number right. OK gives 1, Cancel 2.
class TdlgJPEG : public QDialog {
    Q_OBJECT
public:
    explicit TdlgJPEG(QWidget* parent = nullptr);

    [[nodiscard]] int quality() const;
    [[nodiscard]] bool alwaysUse() const;

    QLineEdit* edtQuality = nullptr;
    QSlider* tbrQuality = nullptr;
    QCheckBox* chkAlways = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void edtQualityReturn();
};

} // namespace palvo
