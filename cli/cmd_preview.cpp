// kolvex preview: a prepared-report file or a report definition in the preview window; with
// --watch the definition is prepared again whenever it or its database changes.
#include "kolvex/cli/command.h"
#include "kolvex/cli/previewwatch.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/progress.h"
#include "kolvex/preview/previewform.h"
#include "kolvex/utils/tokens.h"

#include <QApplication>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

using namespace vq::cli;

// A file with the suffix rpf is shown as it is through PreviewFromFile. For a definition the
// window is opened first, and TDefinitionWatch then prepares the report into it.
int RunPreview(const TParsedArgs& AArgs) {
    const std::string file = AArgs.Arguments[0];
    // suffix() is the part after the last dot, compared without regard to case: "sales.v2.RPF"
    // gives "RPF" and is a prepared report, while "sales.rpf.json" gives "json" and is a
    // definition.
    const bool rpf =
        QFileInfo(QString::fromStdString(file)).suffix().compare("rpf", Qt::CaseInsensitive) == 0;
    if (rpf && (AArgs.Has("report") || AArgs.Has("db") || AArgs.Has("param") || AArgs.Has("watch")))
        return Fail("--report, --db, --param and --watch apply to a report definition, not to " +
                    file);
    vq::EnsureApplication();
    if (!vq::CanShowWindows()) return Fail("preview needs a display (DISPLAY or WAYLAND_DISPLAY)");
    // A window is there: messages and progress show in windows, not on the terminal.
    vq::SetMessageService(nullptr);
    vq::SetProgressWindowsAllowed(true);
    vq::InstallPreviewService();
    // Declared outside the try block because it must outlive it: the watch has to be alive while
    // QApplication::exec() runs the event loop at the end.
    std::optional<TDefinitionWatch> watch;
    try {
        if (rpf) {
            if (vq::PreviewFromFile(file) == nullptr) return 0;
        } else {
            TRenderOptions options;
            options.Definition = file;
            options.ReportName = AArgs.Value("report").value_or("");
            options.Database = AArgs.Value("db").value_or("");
            vq::TVQPreviewForm* form = vq::PreviewPages(nullptr);
            form->setWindowTitle(QString::fromStdString(file));
            // The watch takes the form by reference, so the form has to exist before it is built.
            watch.emplace(options, AArgs.Assignments("param"), *form);
            // With --watch a failed first preparation keeps the window open, since a later change
            // may succeed. Without it nothing more would arrive, so the form closes and the
            // command ends with 1 before the event loop starts.
            if (!watch->Prepare() && !AArgs.Has("watch")) {
                form->close();
                return 1;
            }
            if (AArgs.Has("watch")) watch->Watch();
        }
    } catch (const EUsageError&) {
        // This handler must stay ahead of the one for std::exception: a usage error leaves for the
        // caller unchanged instead of becoming a Fail message.
        throw;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // The command stays here until the event loop ends, and the loop's return value becomes its
    // exit code.
    return QApplication::exec();
}

// RunPreview reads Arguments[0] without a check, so it relies on this entry to guarantee the one
// file argument.
const CommandRegistration reg{
    {{"preview",
      "FILE.rpf | REPORT.json",
      "show a prepared report, or a definition's report prepared, in the preview window",
      {{"report", "NAME", "the report to prepare (default: the first no other report chains to)"},
       {"db", "FILE.sqlite", "the database of every SQL data set"},
       {"param", "NAME=VALUE", "a parameter of every query that declares it", true},
       {"watch", nullptr, "prepare again whenever the definition or its database changes"}},
      1,
      1},
     &RunPreview}};

} // namespace
