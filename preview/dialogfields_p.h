// What the preview's windows and dialogs share: library texts for widgets, the page-range group's
// fields, numbers in edit boxes, and fields marked as wrong.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QPushButton;
class QGroupBox;
class QVBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace vq {

// A text of the library (UTF-8) for a widget.
inline QString UiText(const std::string& AText) {
    return QString::fromStdString(AText);
}

// AOk closes AForm as accepted once AAccept answers true (it marks what is wrong otherwise);
// ACancel closes it as rejected.
void ConnectCloseButtons(QDialog& AForm, QPushButton& AOk, QPushButton& ACancel,
                         std::function<bool()> AAccept);

// A new dialog in AForm and its main layout, which sizes the dialog to its contents.
QVBoxLayout* BuildDialogForm(std::unique_ptr<QDialog>& AForm, QWidget* AParent);

// The page-range group: all pages, an interval from and to (typing in either chooses it), and
// the selection.
struct TPageRangeFields {
    QRadioButton* All;
    QRadioButton* Interval;
    QRadioButton* Select;
    QLineEdit* From;
    QLineEdit* To;
    QLabel* FromLabel;
    QLabel* ToLabel;
};
// Builds the three radios, the two boxes and their labels in AGroup: all in the first row,
// interval, from and to in the second; the selection radio is left to the caller's third row.
TPageRangeFields BuildPageRange(QGroupBox& AGroup, QGridLayout& ALayout);
// The interval's wrong box (not a number, not within AMin..AMax, to before from), or none.
QWidget* WrongInterval(const TPageRangeFields& AFields, int AMin, int AMax);

// The box's number read without locale; none when it is not a whole number.
std::optional<int> FieldNumber(const QLineEdit& AEdit);
// A number as a box shows it: empty for 0.
QString FieldText(int AValue);
// Marks a field as wrong (or clears the mark); a marked field gets the focus.
void MarkField(QWidget& AField, bool AWrong);
bool FieldMarked(const QWidget& AField);
// Moves the mark from the last wrong field (AWrong) to ANew; answers whether none is wrong.
bool MoveWrongMark(QWidget*& AWrong, QWidget* ANew);

} // namespace vq
