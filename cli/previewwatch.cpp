// Preparing a definition into a preview window, again after every change of its files.
#include "kolvex/cli/previewwatch.h"

#include "kolvex/cli/messageline.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/preview/preview.h"
#include "kolvex/preview/previewform.h"

#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace vq::cli {

TDefinitionWatch::TDefinitionWatch(TRenderOptions AOptions, TAssignments AParams,
                                   TVQPreviewForm& AForm)
    : FOptions(std::move(AOptions)), FParams(std::move(AParams)), FForm(&AForm) {
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleMs);
    QObject::connect(&FSettle, &QTimer::timeout, [this] {
        Prepare();
        WatchFiles();
    });
    auto changed = [this](const QString&) { FSettle.start(); };
    QObject::connect(&FWatcher, &QFileSystemWatcher::fileChanged, changed);
}

TDefinitionWatch::~TDefinitionWatch() = default;

bool TDefinitionWatch::Prepare() {
    ++FPreparations;
    // Messages of the run are collected, then written as lines: no box interrupts the editing.
    auto recorder = std::make_unique<TRecordingMessageService>();
    TRecordingMessageService* messages = recorder.get();
    auto previous = SetMessageService(std::move(recorder));
    bool ok = false;
    std::vector<std::string> said;
    try {
        auto job = std::make_unique<TRenderJob>(FOptions);
        job->SetParams(FParams);
        ok = job->Prepare();
        if (ok && FForm) {
            TVQPreview* preview = FForm->ActivePreview();
            const int page = preview->GetPageIndex();
            FForm->SetPages(&job->Pages());
            for (int i = 0; i < FForm->PreviewCount(); ++i)
                FForm->Previews(i)->SetPageIndex(page);
            // The files the new definition reads.
            FFiles.clear();
            for (const std::string& file : job->InputFiles())
                if (!file.empty()) FFiles.push_back(file);
            // The old job (and with it the old pages, once no preview holds them) goes.
            std::swap(FJob, job);
        }
    } catch (const std::exception& e) {
        said.push_back(e.what());
    }
    for (const TMessageRequest& m : messages->Messages())
        said.push_back(m.Text);
    SetMessageService(std::move(previous));
    for (const std::string& text : said)
        std::fprintf(stderr, "kolvex: %s\n", MessageLine(text).c_str());
    if (OnPrepared) OnPrepared(ok, said);
    return ok;
}

void TDefinitionWatch::Watch() {
    if (FFiles.empty()) FFiles = {FOptions.Definition};
    WatchFiles();
}

// Editors often replace a file instead of writing it: the watch is set again on the path.
void TDefinitionWatch::WatchFiles() {
    if (!FWatcher.files().isEmpty()) FWatcher.removePaths(FWatcher.files());
    for (const std::string& file : FFiles)
        if (QFileInfo::exists(QString::fromStdString(file)))
            FWatcher.addPath(QString::fromStdString(file));
}

} // namespace vq::cli
