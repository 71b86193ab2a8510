// The print dialog: printer, filter and option, page range, copies, odd or even pages.
#include "kolvex/preview/printdialog.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/preview/dialogfields_p.h"
#include "kolvex/utils/consts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vq {

namespace {

// Lets the user choose printer, filter, pages, copies and parity in one form that is built once
// and refilled for each run. Fill copies the dialog's fields and the printer wrapper's state into
// the controls; OK calls Accept, which runs CheckFields and then Store to copy the controls back.
// Choices also land outside the dialog, in the VQPrinter wrapper and in SelectedFilter. A printer
// picked from the list reaches the wrapper at once, not at OK. Rows of the filter list match
// FFilters by index, so the two must change together.
constexpr int MaxCopies = 9999;

// Group captions carry a blank on each side.
QString GroupCaption(const std::string& AText) {
    return UiText(" " + AText + " ");
}

} // namespace

TVQPrintDialog::TVQPrintDialog(QWidget* AParent) {
    // Qt needs an application object before the first widget exists, so this comes ahead of Build.
    EnsureApplication();
    // Read once, here: Fill shows FCopies and does not ask the wrapper again, so a SetCopies made
    // before Execute is kept.
    FCopies = VQPrinter().GetCopies();
    Build(AParent);
    SetCaptions();
}

// Defined here because the header only forward-declares QDialog, and unique_ptr needs the full
// type to delete FForm.
TVQPrintDialog::~TVQPrintDialog() = default;

void TVQPrintDialog::Build(QWidget* AParent) {
    TControls& c = FControls;
    QVBoxLayout* main = BuildDialogForm(FForm, AParent);
    // BuildDialogForm has to fill FForm first, since the controls below hang from this form. Qt
    // deletes them with it, so the raw pointers in FControls are valid only as long as FForm
    // lives.
    c.Form = FForm.get();

    c.GroupBoxPrinter = new QGroupBox(c.Form);
    auto* printer = new QGridLayout(c.GroupBoxPrinter);
    c.LabelPrinterName = new QLabel(c.GroupBoxPrinter);
    c.ComboBoxPrinterNames = new QComboBox(c.GroupBoxPrinter);
    c.ComboBoxPrinterNames->setMinimumContentsLength(30);
    c.ButtonPrinterSetup = new QPushButton(c.GroupBoxPrinter);
    c.LabelFilterName = new QLabel(c.GroupBoxPrinter);
    c.ComboBoxFilters = new QComboBox(c.GroupBoxPrinter);
    c.LabelOptions = new QLabel(c.GroupBoxPrinter);
    c.ComboBoxOptions = new QComboBox(c.GroupBoxPrinter);
    c.CheckBoxPrintToFile = new QCheckBox(c.GroupBoxPrinter);
    printer->addWidget(c.LabelPrinterName, 0, 0);
    printer->addWidget(c.ComboBoxPrinterNames, 0, 1);
    printer->addWidget(c.ButtonPrinterSetup, 0, 2);
    printer->addWidget(c.LabelFilterName, 1, 0);
    printer->addWidget(c.ComboBoxFilters, 1, 1);
    printer->addWidget(c.CheckBoxPrintToFile, 1, 2);
    printer->addWidget(c.LabelOptions, 2, 0);
    printer->addWidget(c.ComboBoxOptions, 2, 1);
    printer->setColumnStretch(1, 1);
    main->addWidget(c.GroupBoxPrinter);

    auto* row = new QHBoxLayout;
    c.GroupBoxPages = new QGroupBox(c.Form);
    auto* pages = new QGridLayout(c.GroupBoxPages);
    const TPageRangeFields range = BuildPageRange(*c.GroupBoxPages, *pages);
    c.RadioButtonPagesAll = range.All;
    c.RadioButtonPagesInterval = range.Interval;
    c.RadioButtonPagesSelect = range.Select;
    c.EditFromPage = range.From;
    c.EditToPage = range.To;
    c.LabelFromPage = range.FromLabel;
    c.LabelToPage = range.ToLabel;
    c.EditPageSelection = new QLineEdit(c.GroupBoxPages);
    c.LabelPageSelectionHint = new QLabel(c.GroupBoxPages);
    c.LabelPageSelectionHint->setWordWrap(true);
    pages->addWidget(c.RadioButtonPagesSelect, 2, 0);
    // Starts in column 1 and spans 4 columns, ending in column 4; the hint below spans columns 0
    // to 4, the same full width.
    pages->addWidget(c.EditPageSelection, 2, 1, 1, 4);
    pages->addWidget(c.LabelPageSelectionHint, 3, 0, 1, 5);
    row->addWidget(c.GroupBoxPages);

    c.GroupBoxCopies = new QGroupBox(c.Form);
    auto* copies = new QGridLayout(c.GroupBoxCopies);
    c.LabelCopies = new QLabel(c.GroupBoxCopies);
    c.EditCopies = new QLineEdit(c.GroupBoxCopies);
    // Room for six digits in the current font plus 12 pixels, so the four digits of MaxCopies fit.
    c.EditCopies->setMaximumWidth(c.EditCopies->fontMetrics().horizontalAdvance("000000") + 12);
    c.LabelOddPages = new QLabel(c.GroupBoxCopies);
    c.ComboBoxOddPages = new QComboBox(c.GroupBoxCopies);
    copies->addWidget(c.LabelCopies, 0, 0);
    copies->addWidget(c.EditCopies, 0, 1);
    copies->addWidget(c.LabelOddPages, 1, 0, 1, 2);
    copies->addWidget(c.ComboBoxOddPages, 2, 0, 1, 2);
    // The empty row 3 takes the spare height, which keeps the copies controls at the top when the
    // page group beside them is taller.
    copies->setRowStretch(3, 1);
    row->addWidget(c.GroupBoxCopies);
    main->addLayout(row);

    auto* buttons = new QHBoxLayout;
    c.ButtonOk = new QPushButton(c.Form);
    c.ButtonOk->setDefault(true);
    c.ButtonCancel = new QPushButton(c.Form);
    buttons->addStretch(1);
    buttons->addWidget(c.ButtonOk);
    buttons->addWidget(c.ButtonCancel);
    main->addLayout(buttons);

    // currentIndexChanged also fires when code changes the index, which is why FillFilters blocks
    // the box's signals while it refills it.
    QObject::connect(c.ComboBoxFilters, &QComboBox::currentIndexChanged, c.Form,
                     [this] { FilterChanged(); });
    // activated fires only for a choice by the user, so refilling the list in FillPrinters does
    // not switch the wrapper's printer.
    QObject::connect(c.ComboBoxPrinterNames, &QComboBox::activated, c.Form,
                     [this] { PrinterChosen(); });
    QObject::connect(c.ButtonPrinterSetup, &QPushButton::clicked, c.Form,
                     [this] { RunPrinterSetup(); });
    // Typing a selection also picks its radio button. textEdited is not sent for setText, so Fill
    // can load FPageRanges without overriding the range it has just set.
    QObject::connect(c.EditPageSelection, &QLineEdit::textEdited, c.Form,
                     [this] { FControls.RadioButtonPagesSelect->setChecked(true); });
    ConnectCloseButtons(*c.Form, *c.ButtonOk, *c.ButtonCancel, [this] { return Accept(); });
}

// Runs only from the constructor. If LocaleStrings changes later, these captions stay; only texts
// set again on each run, such as the first filter entry, follow.
void TVQPrintDialog::SetCaptions() {
    const TVQLocaleStrings& ls = LocaleStrings;
    TControls& c = FControls;
    c.Form->setWindowTitle(UiText(ls.LS_PrintStr));
    c.GroupBoxPrinter->setTitle(GroupCaption(ls.LS_PrinterStr));
    c.LabelPrinterName->setText(UiText(ls.LS_NameStr + ":"));
    c.ButtonPrinterSetup->setText(UiText(ls.LS_SetupStr));
    c.LabelFilterName->setText(UiText(ls.LS_UseFilterStr + ":"));
    c.CheckBoxPrintToFile->setText(UiText(ls.LS_PrintToFileStr));
    c.GroupBoxPages->setTitle(GroupCaption(ls.LS_PageRangeStr));
    c.RadioButtonPagesAll->setText(UiText(ls.LS_AllStr));
    c.RadioButtonPagesInterval->setText(UiText(ls.LS_PagesStr));
    c.LabelFromPage->setText(UiText(ls.LS_RangeFromStr + ":"));
    c.LabelToPage->setText(UiText(ls.LS_RangeToStr + ":"));
    c.RadioButtonPagesSelect->setText(UiText(ls.LS_SelectionStr));
    c.LabelPageSelectionHint->setText(UiText(ls.LS_PageSelectionHint));
    c.GroupBoxCopies->setTitle(GroupCaption(ls.LS_CopiesStr));
    c.LabelCopies->setText(UiText(ls.LS_NumberOfCopiesStr + ":"));
    c.LabelOddPages->setText(UiText(ls.LS_OddPages + "/" + ls.LS_EvenPages + ":"));
    c.ComboBoxOddPages->clear();
    // The order is a contract with Fill and Store: row 0 is odd pages, row 1 even pages, row 2 all
    // pages.
    c.ComboBoxOddPages->addItems(
        {UiText(ls.LS_OddPagesOnly), UiText(ls.LS_EvenPagesOnly), UiText(ls.LS_AllOddAndEven)});
    c.ButtonOk->setText(UiText(ls.LS_OkStr));
    c.ButtonCancel->setText(UiText(ls.LS_CancelStr));
}

void TVQPrintDialog::FillPrinters() {
    TVQPrinterWrapper& printer = VQPrinter();
    QComboBox* box = FControls.ComboBoxPrinterNames;
    box->clear();
    // Refreshed before the count is taken, so that the rows and the wrapper's printer indexes
    // agree; PrinterChosen and Store pass a row number straight to SetPrinterIndex.
    printer.Refresh();
    const int count = static_cast<int>(printer.Printers().size());
    for (int i = 0; i < count; ++i)
        box->addItem(UiText(printer.GetPrinterDisplays(i)));
    int selected = -1;
    if (count > 0) {
        // The first printer is the fallback when no name equals the wrapper's current one. With
        // three printers and the current name in row 2 the result is 2; with an unknown name it is
        // 0; with no printers it stays -1.
        selected = 0;
        const std::string current = printer.GetPrinterName();
        for (int i = 0; i < count; ++i)
            if (printer.GetPrinterNames(i) == current) {
                selected = i;
                break;
            }
    }
    box->setCurrentIndex(selected);
    FControls.ButtonPrinterSetup->setEnabled(selected >= 0);
}

void TVQPrintDialog::FillFilters() {
    QComboBox* box = FControls.ComboBoxFilters;
    // clear and the first addItem both change the current index, which would run FilterChanged
    // while the box and FFilters are out of step. As the signal is held back, Fill calls
    // FilterChanged itself afterwards.
    const QSignalBlocker quiet(box);
    box->clear();
    FFilters.clear();
    box->addItem(UiText(LocaleStrings.LS_DefaultStr));
    // Row 0 has no filter behind it; the null keeps the later rows aligned with the box.
    FFilters.push_back(nullptr);
    int selected = 0;
    for (TVQCustomFilter* filter : ActiveFilters()) {
        auto* print = dynamic_cast<TVQCustomPrintFilter*>(filter);
        if (print == nullptr || print->GetDisplayLabel().empty()) continue;
        // The size before push_back is the row this filter is about to take: 1 for the first one
        // listed. A SelectedFilter that is not listed here leaves row 0 chosen.
        if (filter == SelectedFilter) selected = static_cast<int>(FFilters.size());
        box->addItem(UiText(print->GetDisplayLabel()));
        FFilters.push_back(filter);
    }
    box->setCurrentIndex(selected);
    box->setEnabled(FFilters.size() > 1);
}

// Null means either the default row or no valid row. Store tells them apart by looking at the
// box's index first.
TVQCustomFilter* TVQPrintDialog::ChosenFilter() const {
    const int index = FControls.ComboBoxFilters->currentIndex();
    if (index < 0 || index >= static_cast<int>(FFilters.size())) return nullptr;
    return FFilters[static_cast<size_t>(index)];
}

void TVQPrintDialog::FilterChanged() {
    auto* print = dynamic_cast<TVQCustomPrintFilter*>(ChosenFilter());
    const std::vector<std::string> options =
        print != nullptr ? print->GetOptions() : std::vector<std::string>();
    TControls& c = FControls;
    // Options can only be non-empty when print is set, so print may be used without a test after
    // this return.
    if (options.empty()) {
        c.LabelOptions->hide();
        c.ComboBoxOptions->hide();
        return;
    }
    print->SetOrientation(FOrientation);
    c.LabelOptions->setText(UiText(print->GetOptionsLabel() + ":"));
    c.ComboBoxOptions->clear();
    for (const std::string& option : options)
        c.ComboBoxOptions->addItem(UiText(option));
    // Shows the option the filter holds now; a new choice goes back to the filter only in Store.
    c.ComboBoxOptions->setCurrentIndex(print->GetOptionIndex());
    c.LabelOptions->show();
    c.ComboBoxOptions->show();
}

void TVQPrintDialog::PrinterChosen() {
    TVQPrinterWrapper& printer = VQPrinter();
    const int index = FControls.ComboBoxPrinterNames->currentIndex();
    if (index >= 0) printer.SetPrinterIndex(index);
    FControls.ButtonPrinterSetup->setEnabled(printer.GetPrinterIndex() >= 0);
}

void TVQPrintDialog::RunPrinterSetup() {
    QPushButton* button = FControls.ButtonPrinterSetup;
    // Keeps a second click from starting setup again while it runs.
    button->setEnabled(false);
    bool done = false;
    {
        // The inner block ends the hourglass before the message box below appears.
        THourGlass hourglass;
        try {
            // A false answer and a thrown Exception are treated alike: both lead to the one error
            // message.
            done = VQPrinter().ExecuteSetup();
        } catch (const Exception&) {
            done = false;
        }
    }
    if (!done) MessageDlg(LocaleStrings.LS_PrintDialogError, mtError, {mbOK});
    button->setEnabled(true);
}

void TVQPrintDialog::Fill() {
    FillPrinters();
    FillFilters();
    FilterChanged();
    TControls& c = FControls;
    // FPrintRange equals exactly one of the three values, so one of these calls checks its button.
    c.RadioButtonPagesAll->setChecked(FPrintRange == rprAllPages);
    c.RadioButtonPagesInterval->setChecked(FPrintRange == rprPageNums);
    c.RadioButtonPagesSelect->setChecked(FPrintRange == rprSelection);
    c.EditFromPage->setText(FieldText(FFromPage));
    c.EditToPage->setText(FieldText(FToPage));
    c.EditCopies->setText(FieldText(FCopies));
    c.EditPageSelection->setText(UiText(FPageRanges));
    // Parity is not a field of the dialog: it is read from the wrapper here and written back there
    // by Store.
    switch (VQPrinter().GetOddEven()) {
    case odOddPagesOnly:
        c.ComboBoxOddPages->setCurrentIndex(0);
        break;
    case odEvenPagesOnly:
        c.ComboBoxOddPages->setCurrentIndex(1);
        break;
    default:
        c.ComboBoxOddPages->setCurrentIndex(2);
        break;
    }
    // One option decides whether the box is visible, the other whether it is greyed. The default
    // options hold both, so the box is then shown but cannot be changed, and Store reads back the
    // value set here.
    c.CheckBoxPrintToFile->setVisible(FOptions.Contains(rpoPrintToFile));
    c.CheckBoxPrintToFile->setEnabled(!FOptions.Contains(rpoDisablePrintToFile));
    c.CheckBoxPrintToFile->setChecked(FPrintToFile);
    const bool pageNums = FOptions.Contains(rpoPageNums);
    for (QWidget* w : std::initializer_list<QWidget*>{c.RadioButtonPagesInterval, c.LabelFromPage,
                                                      c.EditFromPage, c.LabelToPage, c.EditToPage})
        w->setEnabled(pageNums);
    const bool selection = FOptions.Contains(rpoSelection);
    for (QWidget* w : std::initializer_list<QWidget*>{c.RadioButtonPagesSelect, c.EditPageSelection,
                                                      c.LabelPageSelectionHint})
        w->setEnabled(selection);
    // Qt hides a visible window when its flags change, so a host that shows the form itself should
    // call Fill before showing it.
    c.Form->setWindowFlag(Qt::WindowContextHelpButtonHint, FOptions.Contains(rpoHelp));
    // The form is reused, so a mark left by an earlier run that ended in Cancel has to be cleared
    // along with FWrongField.
    for (QWidget* w : std::initializer_list<QWidget*>{c.EditFromPage, c.EditToPage, c.EditCopies,
                                                      c.EditPageSelection, c.ComboBoxPrinterNames})
        MarkField(*w, false);
    FWrongField = nullptr;
}

// Numbers that are not numbers, or out of range, would print nothing and count as done: the
// first such field is refused.
QWidget* TVQPrintDialog::CheckFields() {
    TControls& c = FControls;
    // Only the chosen range is checked: a bad page number does not block OK while all pages are
    // selected.
    if (c.RadioButtonPagesInterval->isChecked())
        if (QWidget* wrong = WrongInterval(Range(), FMinPage, FMaxPage)) return wrong;
    if (c.RadioButtonPagesSelect->isChecked()) {
        const std::string text = c.EditPageSelection->text().toStdString();
        // Text that is empty or only blanks is refused before the parser is asked. An empty answer
        // from PageSelectionError means the text is right.
        if (text.find_first_not_of(" ") == std::string::npos ||
            !TVQCustomFilter::PageSelectionError(text).empty())
            return c.EditPageSelection;
    }
    const auto copies = FieldNumber(*c.EditCopies);
    // The optional is tested before it is read. 1 and 9999 pass; 0 and 10000 are refused.
    if (!copies || *copies < 1 || *copies > MaxCopies) return c.EditCopies;
    // Without a printer only another filter can take the pages.
    if (ChosenFilter() == nullptr && c.ComboBoxPrinterNames->currentIndex() < 0)
        return c.ComboBoxPrinterNames;
    return nullptr;
}

QWidget* TVQPrintDialog::WrongField() const {
    return FWrongField;
}

bool TVQPrintDialog::Accept() {
    // Nothing is stored until every check has passed, so a refused OK leaves the fields, the
    // wrapper and SelectedFilter as they were.
    if (!MoveWrongMark(FWrongField, CheckFields())) return false;
    Store();
    return true;
}

TPageRangeFields TVQPrintDialog::Range() const {
    const TControls& c = FControls;
    // Filled by position, so the order must follow the members of TPageRangeFields. Swapping the
    // two edits or the two labels would still compile. The struct only borrows the widgets; the
    // form keeps them.
    return {c.RadioButtonPagesAll,
            c.RadioButtonPagesInterval,
            c.RadioButtonPagesSelect,
            c.EditFromPage,
            c.EditToPage,
            c.LabelFromPage,
            c.LabelToPage};
}

// Expects CheckFields to have passed, since values are taken over without being checked again.
void TVQPrintDialog::Store() {
    TControls& c = FControls;
    FPrintRange = c.RadioButtonPagesSelect->isChecked()     ? rprSelection
                  : c.RadioButtonPagesInterval->isChecked() ? rprPageNums
                                                            : rprAllPages;
    if (FPrintRange == rprPageNums) {
        FFromPage = FieldNumber(*c.EditFromPage).value_or(0);
        FToPage = FieldNumber(*c.EditToPage).value_or(0);
    } else {
        // Any other range resets the numbers to the full span. With limits 1 and 20, an interval
        // of 3 to 5 stores 3 and 5, while all pages stores 1 and 20.
        FFromPage = FMinPage;
        FToPage = FMaxPage;
        // The selection text is replaced only when it was used; otherwise the earlier text remains
        // for the next Fill.
        if (FPrintRange == rprSelection) FPageRanges = c.EditPageSelection->text().toStdString();
    }
    FCopies = FieldNumber(*c.EditCopies).value_or(0);
    FPrintToFile = c.CheckBoxPrintToFile->isChecked();
    TVQPrinterWrapper& printer = VQPrinter();
    // With no printers the index is -1 and the wrapper's printer is left alone.
    if (c.ComboBoxPrinterNames->currentIndex() >= 0)
        printer.SetPrinterIndex(c.ComboBoxPrinterNames->currentIndex());
    if (c.ComboBoxFilters->currentIndex() >= 0) {
        // The default row stores null here; the cast below then yields null too, and no option is
        // set.
        SelectedFilter = ChosenFilter();
        if (auto* print = dynamic_cast<TVQCustomPrintFilter*>(SelectedFilter))
            print->SetOptionIndex(c.ComboBoxOptions->currentIndex());
    }
    printer.SetCopies(FCopies);
    const int parity = c.ComboBoxOddPages->currentIndex();
    // Row 0 gives odd and row 1 even; row 2, or no row at all, gives all pages.
    printer.SetOddEven(parity == 0 ? odOddPagesOnly : parity == 1 ? odEvenPagesOnly : odAllPages);
}

bool TVQPrintDialog::Execute() {
    Fill();
    // Sized after Fill, because FilterChanged may have shown or hidden the options row.
    FControls.Form->adjustSize();
    return FControls.Form->exec() == QDialog::Accepted;
}

} // namespace vq
