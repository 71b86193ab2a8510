// VQPrintDialog: the print dialog that chooses printer, output filter and its option, page
// range, copies and odd or even pages; built in code with layouts, captions from LocaleStrings.
#pragma once

#include "kolvex/filters/types.h"
#include "kolvex/platform/types.h"
#include "kolvex/preview/pagerange.h"

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vq {

class TVQCustomFilter;
class TVQCustomPrintFilter;

enum TVQPrintDialogOption {
    rpoPrintToFile,
    rpoPageNums,
    rpoSelection,
    rpoWarning,
    rpoHelp,
    rpoDisablePrintToFile
};
using TVQPrintDialogOptions = TSet<TVQPrintDialogOption>;
enum TVQPrintRange { rprAllPages, rprSelection, rprPageNums };

struct TPageRangeFields;

class TVQPrintDialog : public TVQPageRangeSettings {
public:
    // The controls, reachable for hosts that adjust them and for tests.
    struct TControls {
        QDialog* Form;
        QGroupBox* GroupBoxPrinter;
        QLabel* LabelPrinterName;
        QComboBox* ComboBoxPrinterNames;
        QPushButton* ButtonPrinterSetup;
        QLabel* LabelFilterName;
        QComboBox* ComboBoxFilters;
        QLabel* LabelOptions;
        QComboBox* ComboBoxOptions;
        QCheckBox* CheckBoxPrintToFile;
        QGroupBox* GroupBoxPages;
        QRadioButton* RadioButtonPagesAll;
        QRadioButton* RadioButtonPagesInterval;
        QLabel* LabelFromPage;
        QLineEdit* EditFromPage;
        QLabel* LabelToPage;
        QLineEdit* EditToPage;
        QRadioButton* RadioButtonPagesSelect;
        QLineEdit* EditPageSelection;
        QLabel* LabelPageSelectionHint;
        QGroupBox* GroupBoxCopies;
        QLabel* LabelCopies;
        QLineEdit* EditCopies;
        QLabel* LabelOddPages;
        QComboBox* ComboBoxOddPages;
        QPushButton* ButtonOk;
        QPushButton* ButtonCancel;
    };

    // Copies start as the printer wrapper's.
    explicit TVQPrintDialog(QWidget* AParent = nullptr);
    ~TVQPrintDialog();
    TVQPrintDialog(const TVQPrintDialog&) = delete;
    TVQPrintDialog& operator=(const TVQPrintDialog&) = delete;

    // Fills the controls, shows the dialog modally and on OK stores the controls back; answers
    // whether OK was chosen.
    bool Execute();
    // The steps of Execute, for a host that shows the dialog its own way: Fill the controls;
    // Accept checks them (marking the first wrong field) and stores them, answering whether
    // they were right. OK runs Accept and closes the dialog only when it answers true.
    void Fill();
    bool Accept();
    // The first field OK found wrong, or none.
    QWidget* WrongField() const;

    const TControls& Controls() const { return FControls; }

    TVQPrintDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TVQPrintDialogOptions AValue) { FOptions = AValue; }
    TVQPrintRange GetPrintRange() const { return FPrintRange; }
    void SetPrintRange(TVQPrintRange AValue) { FPrintRange = AValue; }
    // The page-selection text ("1;3;5-12").
    const std::string& GetPageRanges() const { return FPageRanges; }
    void SetPageRanges(const std::string& AValue) { FPageRanges = AValue; }
    int GetCopies() const { return FCopies; }
    void SetCopies(int AValue) { FCopies = AValue; }
    bool GetPrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool AValue) { FPrintToFile = AValue; }
    // Kept for the host; the dialog neither shows nor changes it.
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& AValue) { FFileName = AValue; }
    TVQPageOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TVQPageOrientation AValue) { FOrientation = AValue; }

private:
    void Build(QWidget* AParent);
    void SetCaptions();
    void FillPrinters();
    void FillFilters();
    void FilterChanged();
    void PrinterChosen();
    void RunPrinterSetup();
    TVQCustomFilter* ChosenFilter() const;
    TPageRangeFields Range() const;
    QWidget* CheckFields();
    void Store();

    TControls FControls{};
    std::unique_ptr<QDialog> FForm;
    QWidget* FWrongField = nullptr;
    // The filters of the filter list's entries (none for the first).
    std::vector<TVQCustomFilter*> FFilters;
    TVQPrintDialogOptions FOptions{rpoPrintToFile, rpoPageNums, rpoSelection, rpoWarning,
                                   rpoDisablePrintToFile};
    TVQPrintRange FPrintRange = rprAllPages;
    std::string FPageRanges;
    int FCopies = 1;
    bool FPrintToFile = false;
    std::string FFileName;
    TVQPageOrientation FOrientation = poPortrait;
};

} // namespace vq
