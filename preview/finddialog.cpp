// The find dialog.
#include "kolvex/preview/finddialog.h"

#include "kolvex/preview/dialogfields_p.h"

#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/consts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vq {

// Collects what to search for and leaves the search itself to the OnFind handler. The widgets
// built here hold the text and options: GetText and GetOptions read them, SetText and SetOptions
// write them. Find Next passes both to OnFind, whose answer comes back through a reference, and a
// message tells of a miss or a failure. Losing activation merely hides the window, so its entries
// are still there when it is shown again.
TfrmVQFindDialog::TfrmVQFindDialog(QWidget* AOwner) : QDialog(AOwner) {
    const TVQLocaleStrings& ls = LocaleStrings;
    setWindowTitle(UiText(ls.LS_FindCaptionStr));
    auto* main = new QHBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QGridLayout;
    LabelTextToFind = new QLabel(UiText(ls.LS_TextToFindStr + ":"), this);
    EditTextToFind = new QLineEdit(this);
    EditTextToFind->setMinimumWidth(EditTextToFind->fontMetrics().averageCharWidth() * 30);
    LabelTextToFind->setBuddy(EditTextToFind);
    CheckBoxWholeWords = new QCheckBox(UiText(ls.LS_WholeWordsStr), this);
    CheckBoxMatchCase = new QCheckBox(UiText(ls.LS_MatchCaseStr), this);
    RadioGroupDirection = new QGroupBox(UiText(" " + ls.LS_DirectionCaptionStr + " "), this);
    auto* direction = new QHBoxLayout(RadioGroupDirection);
    RadioButtonUp = new QRadioButton(UiText(ls.LS_DirectionUpStr), RadioGroupDirection);
    RadioButtonDown = new QRadioButton(UiText(ls.LS_DirectionDownStr), RadioGroupDirection);
    RadioButtonDown->setChecked(true);
    direction->addWidget(RadioButtonUp);
    direction->addWidget(RadioButtonDown);
    left->addWidget(LabelTextToFind, 0, 0);
    left->addWidget(EditTextToFind, 0, 1, 1, 2);
    left->addWidget(CheckBoxWholeWords, 1, 0, 1, 2);
    left->addWidget(CheckBoxMatchCase, 2, 0, 1, 2);
    // Placed in column 2 across rows 1 and 2, beside the two check boxes.
    left->addWidget(RadioGroupDirection, 1, 2, 2, 1);
    main->addLayout(left);
    auto* buttons = new QVBoxLayout;
    BitBtnFindNext = new QPushButton(UiText(ls.LS_FindNextStr), this);
    // Enter in the text box presses this button.
    BitBtnFindNext->setDefault(true);
    BitBtnCancel = new QPushButton(UiText(ls.LS_CancelStr), this);
    buttons->addWidget(BitBtnFindNext);
    buttons->addWidget(BitBtnCancel);
    buttons->addStretch(1);
    main->addLayout(buttons);
    connect(BitBtnFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TVQFindOptions TfrmVQFindDialog::GetOptions() const {
    TVQFindOptions options;
    if (CheckBoxWholeWords->isChecked()) options.Include(foWholeWords);
    if (CheckBoxMatchCase->isChecked()) options.Include(foMatchCase);
    // Down has no option of its own: it is the absence of foFindBackward.
    if (RadioButtonUp->isChecked()) options.Include(foFindBackward);
    return options;
}

void TfrmVQFindDialog::SetOptions(TVQFindOptions AValue) {
    // Both boxes are set either way, so options missing from AValue are cleared.
    CheckBoxWholeWords->setChecked(AValue.Contains(foWholeWords));
    CheckBoxMatchCase->setChecked(AValue.Contains(foMatchCase));
    (AValue.Contains(foFindBackward) ? RadioButtonUp : RadioButtonDown)->setChecked(true);
}

std::string TfrmVQFindDialog::GetText() const {
    return EditTextToFind->text().toStdString();
}

void TfrmVQFindDialog::SetText(const std::string& AValue) {
    EditTextToFind->setText(UiText(AValue));
}

void TfrmVQFindDialog::FindNext() {
    // Starts false so that a dialog without a handler ends in the not-found message.
    bool found = false;
    if (OnFind) {
        // Its scope ends before the not-found message is shown.
        THourGlass hourglass;
        try {
            OnFind(this, GetText(), GetOptions(), found);
        } catch (const Exception& e) {
            // Nothing may leave the button's slot: the failure is told, as nothing found.
            ShowMessage(e.Message());
            // Skips the not-found message, so a failure is told once.
            return;
        }
    }
    if (!found) MessageDlg(LocaleStrings.LS_NotFoundStr, mtInformation, {mbOK});
}

// Clicking outside closes it; its owner keeps it for the next search.
void TfrmVQFindDialog::changeEvent(QEvent* AEvent) {
    QDialog::changeEvent(AEvent);
    // ActivationChange comes on gaining activation as well as on losing it, hence the
    // isActiveWindow test; isVisible skips a dialog already hidden.
    if (AEvent->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) hide();
}

} // namespace vq
