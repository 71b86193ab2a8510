// VQPreviewForm: the preview window (one or two preview controls under a tool bar with print,
// save, send, close, navigation and zoom), the component through which a host configures every
// such window, the window defaults, and the routines that open a window for a page store, a
// file or a stream.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/control.h"
#include "kolvex/platform/types.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimer;
class QToolButton;

namespace vq {

class TStream;
class TVQGraphicStorage;
class TVQPreview;
class TVQPrintDialog;
class TVQSaveDialog;
class TfrmVQFindDialog;
class TVQPreviewForm;

enum TVQPreviewFormButton { pbPrint, pbSave, pbSend, pbCustom };
using TVQPreviewFormButtonsSet = TSet<TVQPreviewFormButton>;
// Only whether the set is empty matters: it enables the selection button.
enum TVQPreviewEditOption {
    eoCanReposition,
    eoCanResizeItems,
    eoCanEditText,
    eoCanDeleteItems,
    eoCanPointOut
};
using TVQPreviewEditOptionsSet = TSet<TVQPreviewEditOption>;

using TVQPreviewFormEvent = std::function<void(TVQPreviewForm* Sender)>;
using TVQCustomActionEvent = std::function<void(QToolButton* Sender)>;

// The window defaults, read when a window opens (and through TVQPreviewSetup).
extern TWindowState DefaultWindowState;
extern TFormStyle DefaultFormStyle;
extern bool DefaultShowModal;
extern TPosition DefaultPosition;
extern TBorderIcons DefaultBorderIcons;
extern std::string DefaultHelpFile;
extern int DefaultHelpContext;
// Empty keeps LS_PreviewStr.
extern std::string DefaultCaption;
// -1 entire width, -2 entire page, -3 multiple pages, a positive value that percent; 0 and
// other negative values keep the preview's own.
extern double DefaultZoomFactor;
// False when a window opens, true once its print button printed.
extern bool SentToPrinter;
// The bounds of the last window when it closed (kept for the host, never applied).
extern TRect DefaultWindowBounds;
// Called at the end of building every window.
extern std::function<void(TVQPreviewForm*)> OnCreatePreviewForm;

// The host's settings of every preview window; at most one exists.
class TVQPreviewSetup : public TComponent {
public:
    // A second one raises "Only one instance of TVQPreviewSetup is allowed.".
    explicit TVQPreviewSetup(TComponent* AOwner = nullptr);
    ~TVQPreviewSetup() override;
    std::string ClassName() const override { return "TVQPreviewSetup"; }
    // The one that exists, or none.
    static TVQPreviewSetup* Active();

    // Mapped onto the defaults above.
    TWindowState GetWindowState() const { return DefaultWindowState; }
    void SetWindowState(TWindowState AValue) { DefaultWindowState = AValue; }
    TFormStyle GetFormStyle() const { return DefaultFormStyle; }
    void SetFormStyle(TFormStyle AValue) { DefaultFormStyle = AValue; }
    bool GetShowModal() const { return DefaultShowModal; }
    void SetShowModal(bool AValue) { DefaultShowModal = AValue; }
    TPosition GetPosition() const { return DefaultPosition; }
    void SetPosition(TPosition AValue) { DefaultPosition = AValue; }
    TBorderIcons GetBorderIcons() const { return DefaultBorderIcons; }
    void SetBorderIcons(TBorderIcons AValue) { DefaultBorderIcons = AValue; }
    const std::string& GetHelpFile() const { return DefaultHelpFile; }
    void SetHelpFile(const std::string& AValue) { DefaultHelpFile = AValue; }
    int GetHelpContext() const { return DefaultHelpContext; }
    void SetHelpContext(int AValue) { DefaultHelpContext = AValue; }
    const std::string& GetCaption() const { return DefaultCaption; }
    void SetCaption(const std::string& AValue) { DefaultCaption = AValue; }
    double GetZoomFactor() const { return DefaultZoomFactor; }
    void SetZoomFactor(double AValue) { DefaultZoomFactor = AValue; }
    bool GetSentToPrinter() const { return SentToPrinter; }
    void SetSentToPrinter(bool AValue) { SentToPrinter = AValue; }
    TRect GetWindowBounds() const { return DefaultWindowBounds; }
    void SetWindowBounds(const TRect& AValue) { DefaultWindowBounds = AValue; }

    TVQPreviewFormButtonsSet EnabledButtons{pbPrint, pbSave, pbSend};
    TVQPreviewEditOptionsSet EditOptions;
    std::string CustomActionText;
    TVQCustomActionEvent OnCustomAction;
    TVQPreviewFormEvent BeforePrint, AfterPrint, BeforeSave, AfterSave, BeforeSend, OnSend,
        AfterSend;
};

class TVQPreviewForm : public QWidget {
public:
    // Builds the window (deleted when closed): tool bar, custom action, shortcuts, the first
    // preview; then OnCreatePreviewForm.
    TVQPreviewForm();
    ~TVQPreviewForm() override;

    // The pages of every preview.
    void SetPages(TVQGraphicStorage* APages);
    TVQPreview* ActivePreview() const;
    int PreviewCount() const { return static_cast<int>(FPreviewList.size()); }
    TVQPreview* Previews(int AIndex) const { return FPreviewList.at(static_cast<size_t>(AIndex)); }

    // The tool bar's actions.
    void Print();
    void Save();
    void Send();
    // One preview more, or one less.
    void ToggleViews();
    // Shows the find dialog (created on first use) without blocking.
    void OpenFind();
    TfrmVQFindDialog* FindDialog() const { return FFindDialog; }
    // The zoom box's and page box's text as the user typed it.
    void ApplyZoomText(const QString& AText);
    void ApplyPageText(const QString& AText);
    // One tick of TimerRepeat.
    void RepeatTick();
    // Opens at a zoom of DefaultZoomFactor's kind: a fit (-1, -2, -3) is made again whenever the
    // window's size changes, until the user zooms with the window's controls.
    void SetInitialZoom(double ACode);

    // How the print and save dialogs are shown; Execute by default. A host or a test may
    // answer them its own way.
    std::function<bool(TVQPrintDialog&)> ExecutePrintDialog;
    std::function<bool(TVQSaveDialog&)> ExecuteSaveDialog;

    QWidget* PanelTools;
    QToolButton* SpeedButtonPrint;
    QToolButton* SpeedButtonSave;
    QToolButton* SpeedButtonSend;
    QToolButton* SpeedButtonClose;
    QToolButton* SpeedButtonCustomAction = nullptr;
    QToolButton* SpeedButtonFirst;
    QToolButton* SpeedButtonPrior;
    QLabel* LabelPage;
    QLineEdit* EditPageNo;
    QLabel* LabelOf;
    QLabel* PanelPageCount;
    QToolButton* SpeedButtonNext;
    QToolButton* SpeedButtonLast;
    QToolButton* SpeedButtonZoomDown;
    QToolButton* SpeedButtonZoomUp;
    QComboBox* ComboBoxZoom;
    QToolButton* SpeedButtonViews;
    QToolButton* SpeedButtonEdit;
    QToolButton* SpeedButtonVersion;
    QTimer* TimerRepeat;
    QSplitter* PanelContainer;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildToolPanel();
    void CreateCustomAction(TVQPreviewSetup& ASetup);
    void CreateShortCuts();
    void EnableButtons();
    TVQPreview* NewPreview();
    void ReleasePreview();
    void OrganizePreviews();
    void ChangeView(TVQPreview* APreview);
    bool HandleKey(int AKey, Qt::KeyboardModifiers AModifiers);
    void RestoreFocus(QWidget* AFocused);
    void ApplyFit();
    int RepeatDirection() const;

    std::vector<TVQPreview*> FPreviewList;
    size_t FPreviewIndex = 0;
    bool FEditingZoom = false;
    bool FEditingPageNo = false;
    TfrmVQFindDialog* FFindDialog = nullptr;
    bool FPriorHeld = false;
    bool FNextHeld = false;
    int FRepeatCount = 0;
    double FPendingFit = 0;
};

// Opens a window for the pages, with these settings (an empty caption keeps LS_PreviewStr);
// answers the window, or none once a modal window has closed.
TVQPreviewForm* PreviewPagesWithOptions(TVQGraphicStorage* APages, bool AShowModal,
                                        TFormStyle AFormStyle, TPosition APosition,
                                        TWindowState AWindowState, TBorderIcons ABorderIcons,
                                        const std::string& AHelpFile, int AHelpContext,
                                        const std::string& ACaption);
// The same with the defaults.
TVQPreviewForm* PreviewPages(TVQGraphicStorage* APages);
// A prepared-report file in a new window; the routine holds the store while it runs, the
// window after. A missing file raises LS_FileNotFoundStr + " \"name\"".
TVQPreviewForm* PreviewFromFile(const std::string& AFileName);
TVQPreviewForm* PreviewFromStream(TStream& AStream);
// Asks for a prepared-report file and previews it; none when the user chose none.
TVQPreviewForm* PreviewFromFileDialog();

// Installs the report's output service (report/outputservice.h) on these windows and the print
// dialog, so that a report's Preview, PreviewModal, ClosePreview and print dialog work. Once is
// enough; a host that uses the preview window gets it installed already.
void InstallPreviewService();
// How the report's print dialog is shown (Execute when not set), for hosts and tests that answer
// it their own way.
extern std::function<bool(TVQPrintDialog&)> ExecutePrintDialogHook;

} // namespace vq
