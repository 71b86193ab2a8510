// Numbers in edit boxes and the marking of wrong fields.
#include "kolvex/preview/dialogfields_p.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace vq {

// Builds the parts that dialogs share and checks the numbers typed into them. A click on AOk runs
// the dialog's own check and accepts the form only on true. Such a check can call WrongInterval,
// which reads the boxes through FieldNumber and returns the first that fails, and pass the result
// to MoveWrongMark. The mark is kept on the widget itself, while the caller holds the pointer to
// the last marked field between calls.
void ConnectCloseButtons(QDialog& AForm, QPushButton& AOk, QPushButton& ACancel,
                         std::function<bool()> AAccept) {
    QObject::connect(&AOk, &QPushButton::clicked, &AForm, [&AForm, AAccept = std::move(AAccept)] {
        if (AAccept()) AForm.accept();
    });
    QObject::connect(&ACancel, &QPushButton::clicked, &AForm, [&AForm] { AForm.reject(); });
}

namespace {
constexpr const char* WrongProperty = "kolvexWrong";
const QColor WrongColor(0xFF, 0xD0, 0xD0);
} // namespace

QVBoxLayout* BuildDialogForm(std::unique_ptr<QDialog>& AForm, QWidget* AParent) {
    // The caller's pointer owns the dialog and the dialog owns the returned layout, so the layout
    // dies with AForm.
    AForm = std::make_unique<QDialog>(AParent);
    auto* main = new QVBoxLayout(AForm.get());
    main->setSizeConstraint(QLayout::SetFixedSize);
    return main;
}

TPageRangeFields BuildPageRange(QGroupBox& AGroup, QGridLayout& ALayout) {
    // The order must match the members of TPageRangeFields. AGroup, as parent, deletes these
    // widgets.
    TPageRangeFields f{new QRadioButton(&AGroup), new QRadioButton(&AGroup),
                       new QRadioButton(&AGroup), new QLineEdit(&AGroup),
                       new QLineEdit(&AGroup),    new QLabel(&AGroup),
                       new QLabel(&AGroup)};
    for (QLineEdit* edit : {f.From, f.To}) {
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1String("000000")) + 12);
        // textEdited comes from typing and not from setText, so filling a box in code leaves the
        // chosen radio alone.
        QObject::connect(edit, &QLineEdit::textEdited, f.Interval,
                         [interval = f.Interval] { interval->setChecked(true); });
    }
    auto* group = new QButtonGroup(&AGroup);
    for (QRadioButton* radio : {f.All, f.Interval, f.Select})
        group->addButton(radio);
    ALayout.addWidget(f.All, 0, 0, 1, 5);
    ALayout.addWidget(f.Interval, 1, 0);
    ALayout.addWidget(f.FromLabel, 1, 1);
    ALayout.addWidget(f.From, 1, 2);
    ALayout.addWidget(f.ToLabel, 1, 3);
    ALayout.addWidget(f.To, 1, 4);
    return f;
}

QWidget* WrongInterval(const TPageRangeFields& AFields, int AMin, int AMax) {
    const auto from = FieldNumber(*AFields.From);
    if (!from || *from < AMin || *from > AMax) return AFields.From;
    const auto to = FieldNumber(*AFields.To);
    // From has already passed AMin, so this also covers To's lower limit: within 1..10, from 4 and
    // to 3 fails here.
    if (!to || *to < *from || *to > AMax) return AFields.To;
    return nullptr;
}

bool MoveWrongMark(QWidget*& AWrong, QWidget* ANew) {
    // Clearing first matters even when ANew is the same field: MarkField would otherwise return
    // early and not focus it again.
    if (AWrong != nullptr) MarkField(*AWrong, false);
    AWrong = ANew;
    if (AWrong != nullptr) MarkField(*AWrong, true);
    return AWrong == nullptr;
}

std::optional<int> FieldNumber(const QLineEdit& AEdit) {
    bool ok = false;
    // An empty box, "1.5" or a number too large for int leaves ok false.
    const int value = AEdit.text().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString FieldText(int AValue) {
    return AValue == 0 ? QString() : QString::number(AValue);
}

void MarkField(QWidget& AField, bool AWrong) {
    if (FieldMarked(AField) == AWrong) return;
    AField.setProperty(WrongProperty, AWrong);
    QPalette palette = AField.palette();
    if (AWrong) {
        palette.setColor(QPalette::Base, WrongColor);
        AField.setPalette(palette);
        AField.setFocus();
    } else {
        // A default palette lets the field inherit its colours again.
        AField.setPalette(QPalette());
    }
}

bool FieldMarked(const QWidget& AField) {
    return AField.property(WrongProperty).toBool();
}

} // namespace vq
