// VQFindDialog: the modeless find dialog of the preview window: a text, whole words, match case
// and direction; it closes (hides) whenever it is deactivated.
#pragma once

#include "kolvex/platform/types.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vq {

enum TVQFindOption { foWholeWords, foMatchCase, foFindBackward };
using TVQFindOptions = TSet<TVQFindOption>;

class TfrmVQFindDialog;
using TVQOnFindEvent = std::function<void(TfrmVQFindDialog* Sender, const std::string& Text,
                                          TVQFindOptions Options, bool& Found)>;

class TfrmVQFindDialog : public QDialog {
public:
    // Builds the dialog (the text box empty, direction down), captions from LocaleStrings.
    explicit TfrmVQFindDialog(QWidget* AOwner = nullptr);

    TVQFindOptions GetOptions() const;
    void SetOptions(TVQFindOptions AValue);
    std::string GetText() const;
    void SetText(const std::string& AValue);

    // The Find Next button: OnFind with the text and options under the hourglass; when nothing
    // is found (or no handler is set) the message service shows LS_NotFoundStr.
    void FindNext();

    TVQOnFindEvent OnFind;

    QLabel* LabelTextToFind;
    QLineEdit* EditTextToFind;
    QPushButton* BitBtnFindNext;
    QPushButton* BitBtnCancel;
    QCheckBox* CheckBoxWholeWords;
    QCheckBox* CheckBoxMatchCase;
    QGroupBox* RadioGroupDirection;
    QRadioButton* RadioButtonUp;
    QRadioButton* RadioButtonDown;

protected:
    void changeEvent(QEvent* AEvent) override;
};

} // namespace vq
