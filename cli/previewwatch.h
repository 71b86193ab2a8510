// A preview window kept on a report definition: prepared again whenever the definition or one
// of its databases changes, on the same page and at the same zoom.
#pragma once

#include "kolvex/cli/renderjob.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {
class TVQPreviewForm;
} // namespace vq

namespace vq::cli {

class TDefinitionWatch {
public:
    // Delay between a change and the new preparation, so that a save in several writes
    // prepares once.
    static constexpr int SettleMs = 150;

    TDefinitionWatch(TRenderOptions AOptions, TAssignments AParams, TVQPreviewForm& AForm);
    ~TDefinitionWatch();

    // Loads and prepares the definition and shows its pages in the window, keeping page and
    // zoom. On failure the window keeps the pages it had, and the messages go to standard error
    // (and to OnPrepared). Answers whether it succeeded.
    bool Prepare();
    // Watches the definition and the databases it reads; each change prepares again.
    void Watch();
    int Preparations() const { return FPreparations; }

    // After each preparation: whether it succeeded, and its messages.
    std::function<void(bool AOk, const std::vector<std::string>& AMessages)> OnPrepared;

private:
    void WatchFiles();

    TRenderOptions FOptions;
    TAssignments FParams;
    QPointer<TVQPreviewForm> FForm;
    // The job whose pages the window shows.
    std::unique_ptr<TRenderJob> FJob;
    std::vector<std::string> FFiles;
    QFileSystemWatcher FWatcher;
    QTimer FSettle;
    int FPreparations = 0;
};

} // namespace vq::cli
