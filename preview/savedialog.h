// VQSaveDialog: the save dialog that chooses a file name, an output format from the table of
// save formats (or the prepared-report file) and a page range; built in code with layouts.
#pragma once

#include "kolvex/preview/printdialog.h"

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace vq {

class TVQCustomSaveFilter;

using TVQSaveRange = TVQPrintRange;

// The file name a title proposes: trimmed, without the characters 0 to 31, 127 and
// " * . / : < > ? \ |; empty when nothing is left or the name is reserved on some system (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any letter case), so it is never proposed.
std::string SaveFileNameFromTitle(const std::string& ATitle);

class TVQSaveDialog : public TVQPageRangeSettings {
public:
    struct TControls {
        QDialog* Form;
        QLabel* LabelFileName;
        QLineEdit* EditFileName;
        QToolButton* SpeedButtonLookup;
        QLabel* LabelUseFilter;
        QComboBox* ComboBoxFilters;
        QGroupBox* GroupBoxPages;
        QRadioButton* RadioButtonPagesAll;
        QRadioButton* RadioButtonPagesInterval;
        QRadioButton* RadioButtonPagesSelect;
        QLabel* LabelFromPage;
        QLineEdit* EditFromPage;
        QLabel* LabelToPage;
        QLineEdit* EditToPage;
        QPushButton* ButtonSave;
        QPushButton* ButtonCancel;
    };
    // An entry of the filter list: the prepared-report file first (no format, no filter), then
    // every registered format (with the live filter of that format, if any), then live save
    // filters of no registered format.
    struct TEntry {
        std::string Label;
        std::string Extension;  // with the "."
        std::string FormatName; // empty for the first entry and filters of no format
        TVQCustomSaveFilter* Filter = nullptr;
    };

    explicit TVQSaveDialog(QWidget* AParent = nullptr);
    ~TVQSaveDialog();
    TVQSaveDialog(const TVQSaveDialog&) = delete;
    TVQSaveDialog& operator=(const TVQSaveDialog&) = delete;

    // As the print dialog: Execute shows it modally; Fill and Accept are its steps. Accept
    // refuses a blank file name and page numbers that are not numbers in range.
    bool Execute();
    void Fill();
    bool Accept();
    QWidget* WrongField() const { return FWrongField; }
    const TControls& Controls() const { return FControls; }
    const std::vector<TEntry>& Entries() const { return FEntries; }
    // The entry chosen (after Accept: the one stored), or none before Fill.
    const TEntry* ChosenEntry() const;

    // Gives the file name the chosen entry's extension: a format's first extension (a filter's
    // DefaultExt) is appended when the name's extension is not one the format claims; the first
    // entry chooses by extension, so ".rpf" is appended only when no format claims the name's.
    void ApplyExt(std::string& AFileName) const;
    // The platform save-file dialog's filter for the chosen entry ("PDF document (*.pdf)") and
    // its default extension; the lookup button shows that dialog.
    std::string LookupFilter() const;
    std::string LookupDefaultExt() const;

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& AValue) { FFileName = AValue; }
    TVQSaveRange GetSaveRange() const { return FSaveRange; }
    void SetSaveRange(TVQSaveRange AValue) { FSaveRange = AValue; }

private:
    class TPageDownOpens;
    void Build(QWidget* AParent);
    void SetCaptions();
    void FillEntries();
    void Lookup();
    QWidget* CheckFields();
    void Store();

    TControls FControls{};
    std::unique_ptr<QDialog> FForm;
    std::vector<TEntry> FEntries;
    QWidget* FWrongField = nullptr;
    std::string FFileName;
    TVQSaveRange FSaveRange = rprAllPages;
};

} // namespace vq
