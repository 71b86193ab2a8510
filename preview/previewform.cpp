// The preview window: tool bar, previews, print, save, send, find, keys; the window defaults,
// the setup component and the routines that open a window.
#include "kolvex/preview/previewform.h"

#include "kolvex/preview/dialogfields_p.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/preview/finddialog.h"
#include "kolvex/preview/preview.h"
#include "kolvex/preview/printdialog.h"
#include "kolvex/preview/savedialog.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tokens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>

namespace vq {

// Runs the preview window: a tool bar above one or two previews of the same pages, with printing,
// saving, sending and searching on the active one. Buttons, keys and typed text go to
// ActivePreview, and its changes come back through ChangeView, which refreshes page number, count
// and zoom; flags keep that refresh from overwriting a field while its own input is applied. The
// opening routines load a store, build the window from the Default variables and either return at
// once or wait until it closes. An optional setup object supplies event handlers and enables
// buttons.
TWindowState DefaultWindowState = wsMaximized;
TFormStyle DefaultFormStyle = fsNormal;
bool DefaultShowModal = false;
TPosition DefaultPosition = poScreenCenter;
TBorderIcons DefaultBorderIcons{biSystemMenu, biMinimize, biMaximize};
std::string DefaultHelpFile;
int DefaultHelpContext = 0;
std::string DefaultCaption;
// Passed to SetInitialZoom: a positive value is a percentage, while -1, -2 and -3 ask for full
// width, full page and multiple pages.
double DefaultZoomFactor = 100;
// Cleared whenever a window is opened and set by Print once the page run has returned without an
// exception.
bool SentToPrinter = false;
TRect DefaultWindowBounds;
// Called at the end of the window's constructor, before the opening routine hands over pages, zoom
// and window flags.
std::function<void(TVQPreviewForm*)> OnCreatePreviewForm;

namespace {

constexpr const char* ReportFileLabel = "KolvexReport (Open Source)";
// Both in milliseconds: the timer's period and the count that RepeatTick has to pass before held
// buttons repeat.
constexpr int RepeatInterval = 100;
constexpr int RepeatDelay = 500;
constexpr double ZoomStep = 10;
constexpr double MaxTypedZoom = 1000;
// The zoom box's list; the last three are the fits.
const char* const ZoomItems[] = {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"};
// Runs parallel to ZoomItems: ApplyZoomText uses an item's list index here, so both arrays must
// keep the same length and order.
constexpr double ZoomValues[] = {500, 200, 150, 100, 75, 50, 25, 10};

// A static inside the function is initialised on first use, so a setup object that is itself
// global can register at any point of start-up.
TVQPreviewSetup*& ActiveSetup() {
    static TVQPreviewSetup* setup = nullptr;
    return setup;
}

// SP_CustomBase stands for "no icon". The buttons refuse the focus, so a click on the tool bar
// does not take it from the preview or field that has it.
QToolButton* NewButton(QWidget* AParent, QStyle::StandardPixmap AIcon = QStyle::SP_CustomBase) {
    auto* button = new QToolButton(AParent);
    button->setAutoRaise(true);
    if (AIcon != QStyle::SP_CustomBase) button->setIcon(AParent->style()->standardIcon(AIcon));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The page range a run gets: within the document, whatever the dialog said.
void ClampRange(int& AFrom, int& ATo, int ACount) {
    // The inner max keeps the bounds in order, as std::clamp needs, even for a count of 0. For 5
    // pages, 0 to 99 becomes 1 to 5, and 4 to 2 becomes 4 to 4.
    AFrom = std::clamp(AFrom, 1, std::max(1, ACount));
    ATo = std::clamp(ATo, AFrom, std::max(1, ACount));
}

} // namespace

// The setup component.

TVQPreviewSetup::TVQPreviewSetup(TComponent* AOwner) : TComponent(AOwner) {
    // Checked before registering, so a refused second instance leaves the first one in place.
    if (ActiveSetup() != nullptr)
        throw EComponentError("Only one instance of " + ClassName() + " is allowed.");
    ActiveSetup() = this;
}

TVQPreviewSetup::~TVQPreviewSetup() {
    // Only the registered instance may clear the pointer.
    if (ActiveSetup() == this) ActiveSetup() = nullptr;
}

// Null while no setup object exists, so callers have to test it.
TVQPreviewSetup* TVQPreviewSetup::Active() {
    return ActiveSetup();
}

// The window.

TVQPreviewForm::TVQPreviewForm() : QWidget(nullptr) {
    EnsureApplication();
    InstallPreviewService();
    // Closing the window also deletes it, so a pointer to the form is dead afterwards; the modal
    // opening routine relies on the resulting destroyed signal.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UiText(LocaleStrings.LS_PreviewStr));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // The panel comes first: the custom button is placed next to one of its buttons, and the short
    // cuts are worked out from captions set there.
    BuildToolPanel();
    main->addWidget(PanelTools);
    PanelContainer = new QSplitter(Qt::Vertical, this);
    PanelContainer->setChildrenCollapsible(false);
    PanelContainer->setHandleWidth(3);
    main->addWidget(PanelContainer, 1);
    if (TVQPreviewSetup* setup = TVQPreviewSetup::Active())
        if (setup->EnabledButtons.Contains(pbCustom)) CreateCustomAction(*setup);
    CreateShortCuts();
    // ActivePreview indexes the list without a check, so one preview has to exist before anything
    // asks for it.
    NewPreview();
    OrganizePreviews();
    EnableButtons();
    // Installed on the application, so it sees the events of all child widgets; eventFilter sorts
    // out those of other windows.
    qApp->installEventFilter(this);
    resize(900, 700);
    if (OnCreatePreviewForm) OnCreatePreviewForm(this);
}

TVQPreviewForm::~TVQPreviewForm() {
    // Comes off first, so events raised by deleting the dialog no longer reach eventFilter.
    qApp->removeEventFilter(this);
    delete FFindDialog;
}

void TVQPreviewForm::BuildToolPanel() {
    const TVQLocaleStrings& ls = LocaleStrings;
    PanelTools = new QWidget(this);
    auto* row = new QHBoxLayout(PanelTools);
    row->setContentsMargins(4, 2, 4, 2);
    SpeedButtonPrint = NewButton(PanelTools);
    SpeedButtonSave = NewButton(PanelTools);
    SpeedButtonSend = NewButton(PanelTools);
    SpeedButtonClose = NewButton(PanelTools);
    SpeedButtonFirst = NewButton(PanelTools, QStyle::SP_MediaSkipBackward);
    SpeedButtonPrior = NewButton(PanelTools, QStyle::SP_MediaSeekBackward);
    LabelPage = new QLabel(PanelTools);
    EditPageNo = new QLineEdit(PanelTools);
    // Room for seven digits plus 12 pixels for the field's border.
    EditPageNo->setMaximumWidth(EditPageNo->fontMetrics().horizontalAdvance("0000000") + 12);
    LabelOf = new QLabel(PanelTools);
    PanelPageCount = new QLabel(PanelTools);
    SpeedButtonNext = NewButton(PanelTools, QStyle::SP_MediaSeekForward);
    SpeedButtonLast = NewButton(PanelTools, QStyle::SP_MediaSkipForward);
    SpeedButtonZoomDown = NewButton(PanelTools, QStyle::SP_ArrowDown);
    SpeedButtonZoomUp = NewButton(PanelTools, QStyle::SP_ArrowUp);
    ComboBoxZoom = new QComboBox(PanelTools);
    ComboBoxZoom->setEditable(true);
    // Typed values must not join the list, since ApplyZoomText depends on the fixed positions of
    // its items.
    ComboBoxZoom->setInsertPolicy(QComboBox::NoInsert);
    // Eight percentages and three fits, so the list opens without scrolling.
    ComboBoxZoom->setMaxVisibleItems(11);
    SpeedButtonViews = NewButton(PanelTools, QStyle::SP_TitleBarNormalButton);
    SpeedButtonEdit = NewButton(PanelTools, QStyle::SP_FileDialogDetailedView);
    SpeedButtonEdit->setCheckable(true);
    SpeedButtonVersion = NewButton(PanelTools, QStyle::SP_MessageBoxInformation);
    for (QWidget* w : std::initializer_list<QWidget*>{
             SpeedButtonPrint, SpeedButtonSave, SpeedButtonSend, SpeedButtonClose, SpeedButtonFirst,
             SpeedButtonPrior, LabelPage, EditPageNo, LabelOf, PanelPageCount, SpeedButtonNext,
             SpeedButtonLast, SpeedButtonZoomDown, SpeedButtonZoomUp, ComboBoxZoom,
             SpeedButtonViews, SpeedButtonEdit})
        row->addWidget(w);
    // The stretch pushes the version button to the right end.
    row->addStretch(1);
    row->addWidget(SpeedButtonVersion);

    SpeedButtonPrint->setText(UiText(ls.LS_PrintStr));
    SpeedButtonPrint->setToolTip(UiText(ls.LS_PrintStr));
    SpeedButtonSave->setText(UiText(ls.LS_SaveStr));
    SpeedButtonSave->setToolTip(UiText(ls.LS_SaveToFileStr));
    SpeedButtonSend->setText(UiText(ls.LS_SendStr));
    SpeedButtonSend->setToolTip(UiText(ls.LS_SendToStr));
    SpeedButtonClose->setText(UiText(ls.LS_CloseStr));
    SpeedButtonClose->setToolTip(UiText(ls.LS_CloseStr));
    SpeedButtonFirst->setToolTip(UiText(ls.LS_FirstPageStr));
    SpeedButtonPrior->setToolTip(UiText(ls.LS_PriorPageStr));
    SpeedButtonNext->setToolTip(UiText(ls.LS_NextPageStr));
    SpeedButtonLast->setToolTip(UiText(ls.LS_LastPageStr));
    LabelPage->setText(UiText(ls.LS_PageStr));
    LabelOf->setText(UiText(ls.LS_OfStr));
    SpeedButtonViews->setToolTip(UiText(ls.LS_DivideScreenStr));
    SpeedButtonEdit->setToolTip(UiText(ls.LS_EditStr));
    SpeedButtonVersion->setToolTip(UiText(std::string(ReportFileLabel) + "  " + VQVersionText()));
    for (const char* item : ZoomItems)
        ComboBoxZoom->addItem(QString::fromLatin1(item));
    // The fits take the positions 8, 9 and 10 behind the percentages, in the order ApplyZoomText
    // tests them.
    ComboBoxZoom->addItems({UiText(ls.LS_EntireWidthStr), UiText(ls.LS_EntirePageStr),
                            UiText(ls.LS_MultiplePagesStr)});

    TimerRepeat = new QTimer(this);
    TimerRepeat->setInterval(RepeatInterval);
    connect(TimerRepeat, &QTimer::timeout, this, [this] { RepeatTick(); });
    connect(SpeedButtonPrint, &QToolButton::clicked, this, [this] { Print(); });
    connect(SpeedButtonSave, &QToolButton::clicked, this, [this] { Save(); });
    connect(SpeedButtonSend, &QToolButton::clicked, this, [this] { Send(); });
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { close(); });
    connect(SpeedButtonFirst, &QToolButton::clicked, this,
            [this] { ActivePreview()->FirstPage(); });
    connect(SpeedButtonLast, &QToolButton::clicked, this, [this] { ActivePreview()->LastPage(); });
    // Prior and Next move at once and repeat while held.
    connect(SpeedButtonPrior, &QToolButton::pressed, this, [this] {
        FPriorHeld = true;
        // Restarts the delay for each new press.
        FRepeatCount = 0;
        ActivePreview()->PriorPage();
        TimerRepeat->start();
    });
    connect(SpeedButtonNext, &QToolButton::pressed, this, [this] {
        FNextHeld = true;
        FRepeatCount = 0;
        ActivePreview()->NextPage();
        TimerRepeat->start();
    });
    // Release just clears the flag; the timer keeps running until RepeatTick finds neither button
    // held.
    connect(SpeedButtonPrior, &QToolButton::released, this, [this] { FPriorHeld = false; });
    connect(SpeedButtonNext, &QToolButton::released, this, [this] { FNextHeld = false; });
    connect(SpeedButtonZoomDown, &QToolButton::clicked, this, [this] {
        // Drops a pending fit, or the next resize would replace the zoom chosen here.
        FPendingFit = 0;
        TVQPreview* p = ActivePreview();
        p->SetZoomFactor(std::max(TVQPreview::MinZoomFactor, p->GetZoomFactor() - ZoomStep));
    });
    connect(SpeedButtonZoomUp, &QToolButton::clicked, this, [this] {
        FPendingFit = 0;
        ActivePreview()->SetZoomFactor(ActivePreview()->GetZoomFactor() + ZoomStep);
    });
    connect(SpeedButtonViews, &QToolButton::clicked, this, [this] { ToggleViews(); });
    connect(SpeedButtonEdit, &QToolButton::toggled, this,
            [this](bool AOn) { ActivePreview()->SetEditing(AOn); });
    connect(ComboBoxZoom, &QComboBox::textActivated, this,
            [this](const QString& AText) { ApplyZoomText(AText); });
    // textEdited reports user input only, so the text ChangeView writes into the field does not
    // come back as a page request.
    connect(EditPageNo, &QLineEdit::textEdited, this,
            [this](const QString& AText) { ApplyPageText(AText); });
}

void TVQPreviewForm::CreateCustomAction(TVQPreviewSetup& ASetup) {
    SpeedButtonCustomAction = NewButton(PanelTools);
    SpeedButtonCustomAction->setText(UiText(ASetup.CustomActionText));
    // The cast holds because BuildToolPanel gave the panel a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(PanelTools->layout());
    row->insertWidget(row->indexOf(SpeedButtonClose) + 1, SpeedButtonCustomAction);
    SpeedButtonCustomAction->setEnabled(static_cast<bool>(ASetup.OnCustomAction));
    // Looks the setup up again at each click, since it may have been destroyed or its handler
    // changed after the window was built.
    connect(SpeedButtonCustomAction, &QToolButton::clicked, this, [this] {
        if (TVQPreviewSetup* setup = TVQPreviewSetup::Active())
            if (setup->OnCustomAction) setup->OnCustomAction(SpeedButtonCustomAction);
    });
}

// Each captioned button gets an accelerator on its first letter or digit no earlier caption
// took.
void TVQPreviewForm::CreateShortCuts() {
    // The order gives priority. With the captions Print, Save, Send and Close, the letters are P,
    // S, E and C: Send loses S to Save and becomes "S&end".
    std::vector<QToolButton*> buttons{SpeedButtonPrint, SpeedButtonSave, SpeedButtonSend,
                                      SpeedButtonClose};
    if (SpeedButtonCustomAction != nullptr) buttons.push_back(SpeedButtonCustomAction);
    QString taken;
    for (QToolButton* button : buttons) {
        const QString caption = button->text();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar upper = caption.at(i).toUpper();
            // Other characters, accented letters included, are passed over; a caption with no free
            // letter stays without an accelerator.
            const bool usable = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
            if (!usable || taken.contains(upper)) continue;
            taken += upper;
            // Qt takes the character after "&" as the button's mnemonic.
            button->setText(caption.left(i) + "&" + caption.mid(i));
            break;
        }
    }
}

void TVQPreviewForm::EnableButtons() {
    TVQPreviewSetup* setup = TVQPreviewSetup::Active();
    // Without a setup object just Send is switched off, because only a setup can supply its
    // handler.
    if (setup == nullptr) {
        SpeedButtonSend->setEnabled(false);
        return;
    }
    SpeedButtonPrint->setEnabled(setup->EnabledButtons.Contains(pbPrint));
    SpeedButtonSave->setEnabled(setup->EnabledButtons.Contains(pbSave));
    SpeedButtonSend->setEnabled(setup->EnabledButtons.Contains(pbSend) &&
                                static_cast<bool>(setup->OnSend));
    SpeedButtonEdit->setEnabled(!setup->EditOptions.Empty());
}

TVQPreview* TVQPreviewForm::NewPreview() {
    auto* preview = new TVQPreview(PanelContainer);
    PanelContainer->addWidget(preview);
    // A further preview takes the pages of the first. This happens before the handler is set, so a
    // view change raised here cannot reach ChangeView while the list may still be empty.
    if (!FPreviewList.empty()) preview->SetPages(FPreviewList.front()->GetPages());
    preview->OnChangeView = [this](TVQPreview* ASender) { ChangeView(ASender); };
    FPreviewList.push_back(preview);
    preview->show();
    return preview;
}

void TVQPreviewForm::ReleasePreview() {
    // At least one preview always stays, which ActivePreview depends on.
    if (FPreviewList.size() < 2) return;
    TVQPreview* last = FPreviewList.back();
    // Off the list, and the index corrected, before the delete, so events during destruction
    // cannot lead to the dying preview. With two previews and the second active, the index goes
    // from 1 to 0.
    FPreviewList.pop_back();
    if (FPreviewIndex >= FPreviewList.size()) FPreviewIndex = FPreviewList.size() - 1;
    delete last;
    // The active preview may be another one now, so the tool bar is filled from it again.
    ChangeView(ActivePreview());
}

void TVQPreviewForm::OrganizePreviews() {
    // Equal shares of the height, such as 350 each for two previews in 700 pixels; at least 1 when
    // the container has no height yet.
    const int each = std::max(1, PanelContainer->height() / static_cast<int>(FPreviewList.size()));
    PanelContainer->setSizes(QList<int>(static_cast<qsizetype>(FPreviewList.size()), each));
}

void TVQPreviewForm::ToggleViews() {
    if (FPreviewList.size() == 1)
        NewPreview();
    else
        ReleasePreview();
    OrganizePreviews();
}

TVQPreview* TVQPreviewForm::ActivePreview() const {
    // Requires a filled list and an index inside it; NewPreview in the constructor and
    // ReleasePreview see to that.
    return FPreviewList[FPreviewIndex];
}

void TVQPreviewForm::SetPages(TVQGraphicStorage* APages) {
    // All previews show the same store, so a split window gives two views of one document.
    for (TVQPreview* preview : FPreviewList)
        preview->SetPages(APages);
}

void TVQPreviewForm::ChangeView(TVQPreview* APreview) {
    // Every preview reports here, but the tool bar describes the active one alone.
    if (APreview != ActivePreview()) return;
    PanelPageCount->setText(QString::number(APreview->GetPageCount()));
    // While the user's typing is being applied the field is left alone, or the text would change
    // under the cursor.
    if (!FEditingPageNo) EditPageNo->setText(QString::number(APreview->GetPageNumber()));
    if (!FEditingZoom) {
        const QSignalBlocker quiet(ComboBoxZoom);
        // Clearing the index also empties the edit text, so the new text has to be set after it.
        ComboBoxZoom->setCurrentIndex(-1);
        ComboBoxZoom->setEditText(
            QLocale::c().toString(APreview->GetZoomFactor(), 'g', QLocale::FloatingPointShortest) +
            "%");
    }
}

void TVQPreviewForm::SetInitialZoom(double ACode) {
    FPendingFit = 0;
    // A fit is kept pending as well as applied, because the window usually gets its final size
    // later. Zero and other negative codes leave the zoom as it is.
    if (ACode == -1 || ACode == -2 || ACode == -3) {
        FPendingFit = ACode;
        ApplyFit();
    } else if (ACode > 0) {
        ActivePreview()->SetZoomFactor(ACode);
    }
}

void TVQPreviewForm::ApplyFit() {
    if (FPendingFit == 0) return;
    // Brings the child sizes up to date first, so the fit is measured on the current layout.
    if (layout() != nullptr) layout()->activate();
    TVQPreview* preview = ActivePreview();
    if (FPendingFit == -1)
        preview->ZoomFullWidth();
    else if (FPendingFit == -2)
        preview->ZoomFullPage();
    else
        preview->ZoomMultiplePages();
}

void TVQPreviewForm::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // The pending fit is not cleared by applying it, so the pages follow each resize until a zoom
    // is chosen.
    ApplyFit();
}

void TVQPreviewForm::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    ApplyFit();
}

void TVQPreviewForm::ApplyPageText(const QString& AText) {
    bool ok = false;
    // Runs on each edit: typing "12" goes to page 1 first and then to page 12. Empty or
    // non-numeric text changes nothing.
    const int number = AText.trimmed().toInt(&ok);
    if (!ok) return;
    FEditingPageNo = true;
    ActivePreview()->SetPageNumber(number);
    FEditingPageNo = false;
}

// A typed zoom is a plain decimal ("," taken for "."), read without locale, from 10 to 1,000 %.
void TVQPreviewForm::ApplyZoomText(const QString& AText) {
    TVQPreview* preview = ActivePreview();
    FPendingFit = 0;
    FEditingZoom = true;
    // Resets the flag on every way out, also when a zoom call throws.
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FEditingZoom};
    // An exact match with a list item comes first: "150%" is item 2 and gives 150.
    const int item = ComboBoxZoom->findText(AText);
    if (item >= 0 && item < static_cast<int>(std::size(ZoomValues))) {
        preview->SetZoomFactor(ZoomValues[item]);
    } else if (item == static_cast<int>(std::size(ZoomValues))) {
        preview->ZoomFullWidth();
    } else if (item == static_cast<int>(std::size(ZoomValues)) + 1) {
        preview->ZoomFullPage();
    } else if (item == static_cast<int>(std::size(ZoomValues)) + 2) {
        preview->ZoomMultiplePages();
    } else {
        // "62,5 %" loses the sign and becomes "62.5 ", so it is trimmed once more before
        // conversion to 62.5.
        QString number = AText.trimmed();
        number.remove('%');
        number.replace(',', '.');
        bool ok = false;
        const double zoom = number.trimmed().toDouble(&ok);
        if (ok && zoom >= TVQPreview::MinZoomFactor && zoom <= MaxTypedZoom)
            preview->SetZoomFactor(zoom);
    }
    // Cleared by hand before the guard does it, because ChangeView writes the zoom field only when
    // the flag is off. Rejected input is thereby replaced with the zoom in force.
    FEditingZoom = false;
    ChangeView(preview);
}

int TVQPreviewForm::RepeatDirection() const {
    // Neither button held, or both, gives no direction.
    if (FPriorHeld == FNextHeld) return 0;
    return FNextHeld ? 1 : -1;
}

void TVQPreviewForm::RepeatTick() {
    // The count starts at 0 and six ticks raise it to 600, so the first repeated move comes on the
    // seventh tick, about 700 ms after the press.
    if (FRepeatCount <= RepeatDelay) {
        FRepeatCount += RepeatInterval;
        return;
    }
    const int direction = RepeatDirection();
    if (direction == 0) {
        // With both buttons held the timer runs on, so repeating resumes when one of them is
        // released.
        if (!FPriorHeld && !FNextHeld) TimerRepeat->stop();
        return;
    }
    direction > 0 ? ActivePreview()->NextPage() : ActivePreview()->PriorPage();
    FRepeatCount += RepeatInterval;
}

void TVQPreviewForm::RestoreFocus(QWidget* AFocused) {
    // Just input fields get the focus back; for anything else, null included, it goes to the page
    // number field.
    if (qobject_cast<QLineEdit*>(AFocused) || qobject_cast<QComboBox*>(AFocused))
        AFocused->setFocus();
    else
        EditPageNo->setFocus();
}

void TVQPreviewForm::Print() {
    QWidget* focused = QApplication::focusWidget();
    TVQPreviewSetup* setup = TVQPreviewSetup::Active();
    if (setup && setup->BeforePrint) setup->BeforePrint(this);
    // Read after BeforePrint, so pages replaced by that handler are the ones printed.
    TVQGraphicStorage* pages = ActivePreview()->GetPages();
    TVQPrinterWrapper& printer = VQPrinter();
    // Resets parity and copies, so the choices of an earlier run do not carry over into this
    // dialog.
    printer.SetOddEven(odAllPages);
    printer.SetCopies(1);
    TVQPrintDialog dialog(this);
    const int count = pages != nullptr ? pages->GetPageCount() : 0;
    dialog.SetMaxPage(std::max(1, count));
    dialog.SetCopies(1);
    dialog.SetOrientation(pages != nullptr && pages->GetOrientation() == 2 ? poLandscape
                                                                           : poPortrait);
    // An assigned hook takes the place of the dialog's own Execute and must give the same kind of
    // answer: true to go ahead.
    const bool ok = ExecutePrintDialog ? ExecutePrintDialog(dialog) : dialog.Execute();
    if (ok && pages != nullptr && count > 0) {
        int from = dialog.GetFromPage(), to = dialog.GetToPage();
        ClampRange(from, to, count);
        const std::string selection =
            dialog.GetPrintRange() == rprSelection ? dialog.GetPageRanges() : std::string();
        // Taken from the printer object after the dialog has run, since that is where the parity
        // was reset and may have been set anew.
        const TVQPrintOddEvenPages parity = printer.GetOddEven();
        const int odd = parity == odOddPagesOnly    ? FilterOddPages
                        : parity == odEvenPagesOnly ? FilterEvenPages
                                                    : FilterAllPages;
        try {
            FilterPages(pages, nullptr, from, to, selection, odd);
            // Reached only when FilterPages did not throw, so a cancelled or failed run neither
            // sets the flag nor calls AfterPrint.
            SentToPrinter = true;
            if (setup && setup->AfterPrint) setup->AfterPrint(this);
        } catch (const EAbort&) {
            // Cancelled from the progress window: not sent.
        } catch (const Exception& e) {
            ShowMessage(e.Message());
        }
    }
    // Runs after a cancelled dialog and after a reported error as well.
    RestoreFocus(focused);
}

void TVQPreviewForm::Save() {
    QWidget* focused = QApplication::focusWidget();
    TVQPreviewSetup* setup = TVQPreviewSetup::Active();
    if (setup && setup->BeforeSave) setup->BeforeSave(this);
    TVQGraphicStorage* pages = ActivePreview()->GetPages();
    const int count = pages != nullptr ? pages->GetPageCount() : 0;
    TVQSaveDialog dialog(this);
    dialog.SetMaxPage(std::max(1, count));
    std::string proposed =
        pages != nullptr ? SaveFileNameFromTitle(AnsiToUtf8(pages->GetTitle())) : std::string();
    // A name made from the title is placed in the current directory; without one, the selected
    // filter's last file name is offered if it is a save filter.
    if (!proposed.empty())
        proposed = QDir::current().absoluteFilePath(UiText(proposed)).toStdString();
    else if (auto* save = dynamic_cast<TVQCustomSaveFilter*>(SelectedFilter))
        proposed = save->GetFileName();
    dialog.SetFileName(proposed);
    const bool ok = ExecuteSaveDialog ? ExecuteSaveDialog(dialog) : dialog.Execute();
    if (ok && pages != nullptr && count > 0) {
        int from = dialog.GetFromPage(), to = dialog.GetToPage();
        ClampRange(from, to, count);
        std::string fileName = dialog.GetFileName();
        // Completes the name in place, and the filter is then looked up by that final name.
        dialog.ApplyExt(fileName);
        try {
            // Owns a filter only when it was created here; one found by SaveFilterByFileName is
            // borrowed and must not be deleted.
            std::unique_ptr<TVQCustomSaveFilter> own;
            TVQCustomSaveFilter* filter = SaveFilterByFileName(fileName);
            if (filter == nullptr) {
                own = CreateSaveFilter(fileName);
                filter = own.get();
            }
            if (filter != nullptr) {
                filter->SetFileName(fileName);
                filter->FilterPages(pages, from, to, std::string(), FilterAllPages);
            } else {
                // With no filter for the name, the store writes the file itself.
                pages->SaveToFile(fileName);
            }
            if (setup && setup->AfterSave) setup->AfterSave(this);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            ShowMessage(e.Message());
        }
    }
    RestoreFocus(focused);
}

void TVQPreviewForm::Send() {
    // The three handlers run in a fixed order, and each one is optional; AfterSend also runs when
    // there is no OnSend.
    TVQPreviewSetup* setup = TVQPreviewSetup::Active();
    if (setup == nullptr) return;
    if (setup->BeforeSend) setup->BeforeSend(this);
    if (setup->OnSend) setup->OnSend(this);
    if (setup->AfterSend) setup->AfterSend(this);
}

void TVQPreviewForm::OpenFind() {
    // Made on first use and then reused, so reopening shows the same dialog; the destructor
    // deletes it.
    if (FFindDialog == nullptr) {
        FFindDialog = new TfrmVQFindDialog(this);
        FFindDialog->OnFind = [this](TfrmVQFindDialog*, const std::string& AText,
                                     TVQFindOptions AOptions, bool& AFound) {
            // Asks for the active preview at each search, so the open dialog follows when the user
            // moves to the other preview.
            AFound = ActivePreview()->FindText(AText, AOptions.Contains(foWholeWords),
                                               AOptions.Contains(foMatchCase),
                                               AOptions.Contains(foFindBackward));
        };
    }
    FFindDialog->show();
    FFindDialog->raise();
    FFindDialog->activateWindow();
    FFindDialog->EditTextToFind->setFocus();
}

bool TVQPreviewForm::HandleKey(int AKey, Qt::KeyboardModifiers AModifiers) {
    const bool ctrl = AModifiers.testFlag(Qt::ControlModifier);
    if (AKey == Qt::Key_Escape) {
        // Goes through the button, so Escape takes the same path as a click and does nothing while
        // the button is disabled.
        SpeedButtonClose->click();
        return true;
    }
    if (ctrl && (AKey == Qt::Key_F || AKey == Qt::Key_F3)) {
        OpenFind();
        return true;
    }
    // The result tells eventFilter whether the key is used up; a declined key goes on to the
    // focused widget.
    return ActivePreview()->ExecuteKey(AKey, ctrl);
}

// The window sees its keys first; the active preview is the one that last had the focus.
bool TVQPreviewForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* widget = qobject_cast<QWidget*>(AWatched);
    // The filter sees the whole application, so events of other windows, the find dialog among
    // them, are passed on untouched.
    if (widget == nullptr || widget->window() != this) return false;
    if (AEvent->type() == QEvent::FocusIn) {
        for (size_t i = 0; i < FPreviewList.size(); ++i)
            if (FPreviewList[i] == widget || FPreviewList[i]->isAncestorOf(widget)) {
                if (FPreviewIndex != i) {
                    // Set before ChangeView, which ignores any preview that is not the active one.
                    FPreviewIndex = i;
                    ChangeView(FPreviewList[i]);
                }
            }
    } else if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // True stops the event here, before the focused field or preview gets to see the key.
        if (HandleKey(key->key(), key->modifiers())) return true;
    }
    return false;
}

void TVQPreviewForm::closeEvent(QCloseEvent* AEvent) {
    // Stored as the default, so the next window opened by PreviewPages starts in the state this
    // one was closed in.
    DefaultWindowState = isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal;
    const QRect r = geometry();
    // QRect::right() is the last pixel inside, while these bounds end one past it: left 100 and
    // width 900 give a right() of 999 and a stored 1000.
    DefaultWindowBounds = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (FFindDialog != nullptr) FFindDialog->hide();
    QWidget::closeEvent(AEvent);
}

// The routines that open a window.

TVQPreviewForm* PreviewPagesWithOptions(TVQGraphicStorage* APages, bool AShowModal,
                                        TFormStyle AFormStyle, TPosition APosition,
                                        TWindowState AWindowState, TBorderIcons ABorderIcons,
                                        const std::string& AHelpFile, int AHelpContext,
                                        const std::string& ACaption) {
    (void)AHelpFile;
    (void)AHelpContext;
    SentToPrinter = false;
    auto* form = new TVQPreviewForm();
    // The pages go in before the zoom, so a fit has pages to measure.
    form->SetPages(APages);
    form->SetInitialZoom(DefaultZoomFactor);
    if (!ACaption.empty()) form->setWindowTitle(UiText(ACaption));
    // CustomizeWindowHint turns off the platform's default buttons, so just those added from
    // ABorderIcons are asked for.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (ABorderIcons.Contains(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (ABorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (ABorderIcons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    if (ABorderIcons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
    if (AFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Done before the window is shown, because changing the flags of a visible window hides it.
    form->setWindowFlags(flags);
    // All four centring positions use the primary screen; for other values the window system
    // chooses the place.
    if (APosition == poScreenCenter || APosition == poDesktopCenter ||
        APosition == poMainFormCenter || APosition == poOwnerFormCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = form->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            form->move(frame.topLeft());
        }
    }
    const Qt::WindowState state = AWindowState == wsMaximized   ? Qt::WindowMaximized
                                  : AWindowState == wsMinimized ? Qt::WindowMinimized
                                                                : Qt::WindowNoState;
    form->setWindowState(state);
    if (!AShowModal) {
        form->show();
        form->raise();
        form->activateWindow();
        return form;
    }
    // Modal: the routine returns when the window is gone.
    QPointer<TVQPreviewForm> alive(form);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Connected before the window is shown, so the loop cannot miss its destruction.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    loop.exec();
    // Null once the window has been closed and deleted. If the loop ends another way, such as the
    // application quitting, the form still exists and is returned.
    return alive.data();
}

TVQPreviewForm* PreviewPages(TVQGraphicStorage* APages) {
    // The defaults are read at the time of the call, so values changed between two previews take
    // effect.
    return PreviewPagesWithOptions(APages, DefaultShowModal, DefaultFormStyle, DefaultPosition,
                                   DefaultWindowState, DefaultBorderIcons, DefaultHelpFile,
                                   DefaultHelpContext, DefaultCaption);
}

namespace {

// The store a routine loads and holds for its own duration; the window holds it after.
template <class TLoad> TVQPreviewForm* PreviewLoaded(TLoad ALoad) {
    auto* store = new TVQGraphicStorage();
    struct Release {
        TVQGraphicStorage* Store;
        // Runs on every way out, so the routine also gives up its hold on the store when loading
        // throws.
        ~Release() { Store->Unlink(nullptr); }
    } release{store};
    {
        // The inner block ends the hourglass before the window opens; a modal preview would
        // otherwise keep it until closed.
        THourGlass hourglass;
        ALoad(*store);
    }
    return PreviewPages(store);
}

} // namespace

TVQPreviewForm* PreviewFromFile(const std::string& AFileName) {
    // Tested before a store is created, so a missing file is reported by name and no window
    // appears.
    if (!FileExists(AFileName))
        throw EFOpenError(LocaleStrings.LS_FileNotFoundStr + " \"" + AFileName + "\"");
    return PreviewLoaded([&](TVQGraphicStorage& AStore) { AStore.LoadFromFile(AFileName); });
}

TVQPreviewForm* PreviewFromStream(TStream& AStream) {
    return PreviewLoaded([&](TVQGraphicStorage& AStore) { AStore.LoadFromStream(AStream); });
}

TVQPreviewForm* PreviewFromFileDialog() {
    // Qt needs its application object before any dialog can be created.
    EnsureApplication();
    const std::string filter = AddFileFilter("", ReportFileLabel, ".rpf");
    const QString name = QFileDialog::getOpenFileName(
        nullptr, UiText(LocaleStrings.LS_LoadReportStr), QString(), UiText(Token(filter, 1)));
    // A cancelled dialog gives an empty name, and the caller gets null.
    if (name.isEmpty()) return nullptr;
    return PreviewFromFile(name.toStdString());
}

} // namespace vq
