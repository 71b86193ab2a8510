// The save dialog: file name, output format, page range.
#include "kolvex/preview/savedialog.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/application.h"
#include "kolvex/preview/dialogfields_p.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tokens.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq {

namespace {

// Asks for a file name, an output format and a page range, and hands them back through the
// dialog's fields and SelectedFilter. Fill rebuilds the format list and loads the controls; Save
// calls Accept, which checks them and then runs Store. FEntries describes the rows of the format
// list by index, and ChosenEntry is the way from the current row to its entry. Lookup and ApplyExt
// both depend on that entry, so they follow the format shown in the box. Store keeps the trimmed
// name without adding an extension; that is the work of ApplyExt.
constexpr const char* ReportFileExt = ".rpf";
constexpr const char* ReportFileLabel = "KolvexReport (Open Source)";

// The name's extension with its ".", empty when it has none.
QString ExtensionOf(const std::string& AFileName) {
    // suffix takes what follows the last dot of the file name: "a.tar.gz" gives ".gz", and
    // "report." gives an empty result.
    const QString suffix = QFileInfo(UiText(AFileName)).suffix();
    return suffix.isEmpty() ? QString() : "." + suffix;
}

bool SameExtension(const QString& A, const std::string& B) {
    // A must already carry its dot, as ExtensionOf returns it. Case is ignored, so ".RPF" matches
    // ".rpf".
    return A.compare(UiText(FormatFileExt(B)), Qt::CaseInsensitive) == 0;
}

} // namespace

// Drops control characters and the punctuation Windows forbids in file names, without putting
// anything in their place: Q1/Q2: "Sales" becomes Q1Q2 Sales. The result can be empty, which
// callers must expect.
std::string SaveFileNameFromTitle(const std::string& ATitle) {
    QString name;
    for (const QChar ch : UiText(ATitle)) {
        if (ch.unicode() < 32 || ch.unicode() == 127 || QStringLiteral("\"*./:<>?\\|").contains(ch))
            continue;
        name += ch;
    }
    // Trimmed after the loop because dropping characters can expose blanks at the ends: "* Draft
    // *" first becomes " Draft " and then "Draft".
    name = name.trimmed();
    // Windows device names cannot serve as file names. The pattern is anchored at both ends, so
    // "con" is refused while "Console" passes.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
        QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty() || reserved.match(name).hasMatch()) return {};
    return name.toStdString();
}

// Page Down opens the filter list and is consumed.
class TVQSaveDialog::TPageDownOpens : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_PageDown) {
            // The cast holds only because Build installs this filter on a combo box; on another
            // kind of widget it would be undefined behaviour.
            static_cast<QComboBox*>(AWatched)->showPopup();
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

TVQSaveDialog::TVQSaveDialog(QWidget* AParent) {
    // Build creates widgets, which Qt allows only once an application object exists.
    EnsureApplication();
    Build(AParent);
    SetCaptions();
}

TVQSaveDialog::~TVQSaveDialog() = default;

void TVQSaveDialog::Build(QWidget* AParent) {
    TControls& c = FControls;
    QVBoxLayout* main = BuildDialogForm(FForm, AParent);
    c.Form = FForm.get();
    auto* top = new QGridLayout;
    c.LabelFileName = new QLabel(c.Form);
    c.EditFileName = new QLineEdit(c.Form);
    c.EditFileName->setMinimumWidth(c.EditFileName->fontMetrics().averageCharWidth() * 40);
    c.SpeedButtonLookup = new QToolButton(c.Form);
    c.LabelUseFilter = new QLabel(c.Form);
    c.ComboBoxFilters = new QComboBox(c.Form);
    top->addWidget(c.LabelFileName, 0, 0);
    top->addWidget(c.EditFileName, 1, 0);
    top->addWidget(c.SpeedButtonLookup, 1, 1);
    top->addWidget(c.LabelUseFilter, 2, 0);
    top->addWidget(c.ComboBoxFilters, 3, 0, 1, 2);
    main->addLayout(top);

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
    // Placed for the shared range layout, but Fill disables it: this dialog saves either all pages
    // or one interval.
    pages->addWidget(c.RadioButtonPagesSelect, 2, 0, 1, 5);
    main->addWidget(c.GroupBoxPages);

    auto* buttons = new QHBoxLayout;
    c.ButtonSave = new QPushButton(c.Form);
    c.ButtonSave->setDefault(true);
    c.ButtonCancel = new QPushButton(c.Form);
    buttons->addStretch(1);
    buttons->addWidget(c.ButtonSave);
    buttons->addWidget(c.ButtonCancel);
    main->addLayout(buttons);

    // The combo box is the filter object's parent and deletes it, so no pointer to it is kept.
    c.ComboBoxFilters->installEventFilter(new TPageDownOpens(c.ComboBoxFilters));
    QObject::connect(c.SpeedButtonLookup, &QToolButton::clicked, c.Form, [this] { Lookup(); });
    ConnectCloseButtons(*c.Form, *c.ButtonSave, *c.ButtonCancel, [this] { return Accept(); });
}

void TVQSaveDialog::SetCaptions() {
    const TVQLocaleStrings& ls = LocaleStrings;
    TControls& c = FControls;
    c.Form->setWindowTitle(UiText(ls.LS_SaveStr));
    c.LabelFileName->setText(UiText(ls.LS_FileNameStr));
    c.SpeedButtonLookup->setText(QStringLiteral("..."));
    c.LabelUseFilter->setText(UiText(ls.LS_UseFilterStr));
    c.GroupBoxPages->setTitle(UiText(" " + ls.LS_PageRangeStr + " "));
    c.RadioButtonPagesAll->setText(UiText(ls.LS_AllStr));
    c.RadioButtonPagesInterval->setText(UiText(ls.LS_PagesStr));
    c.RadioButtonPagesSelect->setText(UiText(ls.LS_SelectionStr));
    c.LabelFromPage->setText(UiText(ls.LS_RangeFromStr));
    c.LabelToPage->setText(UiText(ls.LS_RangeToStr));
    c.ButtonSave->setText(UiText(ls.LS_SaveStr));
    c.ButtonCancel->setText(UiText(ls.LS_CancelStr));
}

// Gathers rows from three sources in order: the report's own format, the registered save formats,
// and active save filters that no format has brought in already.
void TVQSaveDialog::FillEntries() {
    FEntries.clear();
    // An empty format name together with a null filter is what marks the report entry; ApplyExt
    // and LookupFilter test for exactly that pair.
    FEntries.push_back({LocaleStrings.LS_DefaultStr, ReportFileExt, std::string(), nullptr});
    std::vector<TVQCustomSaveFilter*> listed;
    for (const TVQSaveFormat& format : SaveFormats()) {
        // A made-up name finds the active filter for the format's first extension: ".pdf" is
        // looked up as "file.pdf". Each format needs at least one extension, because front on an
        // empty list is undefined.
        TVQCustomSaveFilter* live = SaveFilterByFileName("file" + format.Extensions.front());
        std::string label = format.Description;
        if (live != nullptr) {
            // Remembered so that the loop over the active filters does not list the same filter
            // twice.
            listed.push_back(live);
            if (!live->GetDisplayLabel().empty()) label = live->GetDisplayLabel();
        }
        FEntries.push_back({label, format.Extensions.front(), format.Name, live});
    }
    for (TVQCustomFilter* filter : ActiveFilters()) {
        auto* save = dynamic_cast<TVQCustomSaveFilter*>(filter);
        if (save == nullptr || save->GetDefaultExt().empty() ||
            std::find(listed.begin(), listed.end(), save) != listed.end())
            continue;
        // The format name stays empty, but the filter is set, so this row is not taken for the
        // report entry.
        FEntries.push_back(
            {save->GetDisplayLabel(), FormatFileExt(save->GetDefaultExt()), std::string(), save});
    }
    QComboBox* box = FControls.ComboBoxFilters;
    box->clear();
    int selected = 0;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        box->addItem(UiText(FEntries[i].Label));
        // Formats without an active filter hold null as well. Without the null test, an unset
        // SelectedFilter would match them and move the choice away from row 0. There is no break,
        // so the last match wins.
        if (SelectedFilter != nullptr && FEntries[i].Filter == SelectedFilter)
            selected = static_cast<int>(i);
    }
    box->setCurrentIndex(selected);
}

const TVQSaveDialog::TEntry* TVQSaveDialog::ChosenEntry() const {
    const int index = FControls.ComboBoxFilters->currentIndex();
    if (index < 0 || index >= static_cast<int>(FEntries.size())) return nullptr;
    // Points into FEntries, so it is valid only until FillEntries runs again. Before the first
    // Fill the box is empty and the answer is null.
    return &FEntries[static_cast<size_t>(index)];
}

void TVQSaveDialog::ApplyExt(std::string& AFileName) const {
    const TEntry* entry = ChosenEntry();
    const QString ext = ExtensionOf(AFileName);
    if (entry == nullptr || (entry->FormatName.empty() && entry->Filter == nullptr)) {
        // The first entry: the name's extension chooses the format.
        if (ext.isEmpty() ||
            (!SameExtension(ext, ReportFileExt) && SaveFormatByFileName(AFileName) == nullptr))
            AFileName += ReportFileExt;
        return;
    }
    if (const TVQSaveFormat* format = SaveFormatByName(entry->FormatName)) {
        // Any extension of the format is accepted, not just the one shown: with ".html" and ".htm"
        // both claimed, "page.htm" is left as it is.
        for (const std::string& claimed : format->Extensions)
            if (SameExtension(ext, claimed)) return;
    } else if (!ext.isEmpty() && SameExtension(ext, entry->Extension)) {
        return;
    }
    // The extension is added, never exchanged: "notes.txt" saved as ".pdf" becomes
    // "notes.txt.pdf".
    AFileName += entry->Extension;
}

std::string TVQSaveDialog::LookupFilter() const {
    const TEntry* entry = ChosenEntry();
    // The same test as in ApplyExt, so the file dialog and the final name agree on when the report
    // format applies. No chosen row counts as the report too.
    const bool report = entry == nullptr || (entry->FormatName.empty() && entry->Filter == nullptr);
    const std::string filter = report ? AddFileFilter("", ReportFileLabel, ReportFileExt)
                                      : AddFileFilter("", entry->Label, entry->Extension);
    // The platform dialog takes the part before "|": "label (*.ext)".
    return Token(filter, 1);
}

std::string TVQSaveDialog::LookupDefaultExt() const {
    const TEntry* entry = ChosenEntry();
    return entry != nullptr ? entry->Extension : ReportFileExt;
}

void TVQSaveDialog::Lookup() {
    QFileDialog dialog(FControls.Form);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(UiText(LookupFilter()));
    // Entries keep their extension with the dot; mid(1) passes on "rpf" for ".rpf".
    dialog.setDefaultSuffix(UiText(LookupDefaultExt()).mid(1));
    dialog.selectFile(FControls.EditFileName->text());
    // Only the edit's text changes here. The name still has to pass CheckFields, and FFileName is
    // set only when Save is accepted.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FControls.EditFileName->setText(dialog.selectedFiles().front());
}

void TVQSaveDialog::Fill() {
    FillEntries();
    TControls& c = FControls;
    // This dialog has no page selection, so rprSelection is shown as all pages and Store then
    // writes rprAllPages.
    c.RadioButtonPagesAll->setChecked(FSaveRange != rprPageNums);
    c.RadioButtonPagesInterval->setChecked(FSaveRange == rprPageNums);
    c.RadioButtonPagesSelect->setEnabled(false);
    c.EditFileName->setText(UiText(FFileName));
    c.EditFromPage->setText(FieldText(FFromPage));
    c.EditToPage->setText(FieldText(FToPage));
    for (QWidget* w : std::initializer_list<QWidget*>{c.EditFileName, c.EditFromPage, c.EditToPage})
        MarkField(*w, false);
    FWrongField = nullptr;
    c.ComboBoxFilters->setFocus();
}

QWidget* TVQSaveDialog::CheckFields() {
    TControls& c = FControls;
    // The name is checked first, so it is the field marked when both the name and the interval are
    // wrong. A name of blanks alone counts as empty, matching the trim in Store.
    if (c.EditFileName->text().trimmed().isEmpty()) return c.EditFileName;
    if (c.RadioButtonPagesInterval->isChecked())
        return WrongInterval({c.RadioButtonPagesAll, c.RadioButtonPagesInterval,
                              c.RadioButtonPagesSelect, c.EditFromPage, c.EditToPage,
                              c.LabelFromPage, c.LabelToPage},
                             FMinPage, FMaxPage);
    return nullptr;
}

bool TVQSaveDialog::Accept() {
    // Store runs only after the checks pass, and it relies on that when it reads the page numbers.
    if (!MoveWrongMark(FWrongField, CheckFields())) return false;
    Store();
    return true;
}

void TVQSaveDialog::Store() {
    TControls& c = FControls;
    FFileName = c.EditFileName->text().trimmed().toStdString();
    FSaveRange = c.RadioButtonPagesInterval->isChecked() ? rprPageNums : rprAllPages;
    if (FSaveRange == rprPageNums) {
        FFromPage = FieldNumber(*c.EditFromPage).value_or(0);
        FToPage = FieldNumber(*c.EditToPage).value_or(0);
    } else {
        // Saving all pages resets the numbers to the limits, so an interval typed earlier does not
        // linger in the fields.
        FFromPage = FMinPage;
        FToPage = FMaxPage;
    }
    const TEntry* entry = ChosenEntry();
    // Null covers both the report entry and a format without an active filter; ChosenEntry still
    // tells them apart.
    SelectedFilter = entry != nullptr ? entry->Filter : nullptr;
}

bool TVQSaveDialog::Execute() {
    // Refilled on every run, so edits dropped by Cancel do not come back the next time.
    Fill();
    FControls.Form->adjustSize();
    return FControls.Form->exec() == QDialog::Accepted;
}

} // namespace vq
