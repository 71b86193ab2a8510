// Save filters: the output goes through the atomic file writer, so the target is replaced only
// when the document ended well.
#include "kolvex/filters/filter.h"

#include "kolvex/utils/atomicfile.h"

namespace vq {

struct TVQCustomSaveFilter::TOutput {
    TAtomicFileWriter Writer;
    explicit TOutput(const std::string& AFileName) : Writer(AFileName) {}
};

TVQCustomSaveFilter::TVQCustomSaveFilter(TComponent* AOwner) : TVQCustomFilter(AOwner) {}

// An output still open here belongs to a run that never ended; the writer drops it.
TVQCustomSaveFilter::~TVQCustomSaveFilter() = default;

TStream& TVQCustomSaveFilter::Output() {
    if (!FOutput) FOutput = std::make_unique<TOutput>(FFileName);
    return FOutput->Writer.Stream();
}

bool TVQCustomSaveFilter::OutputOpened() const {
    return FOutput != nullptr;
}

void TVQCustomSaveFilter::InternalAbortDoc() noexcept {
    try {
        if (FOutput) FOutput->Writer.Discard();
    } catch (...) {
        // Dropping the temporary file failed; the target is untouched either way.
    }
    FOutput.reset();
}

void TVQCustomSaveFilter::InternalCommitDoc() {
    if (!FOutput) return;
    std::unique_ptr<TOutput> output = std::move(FOutput);
    output->Writer.Commit();
}

} // namespace vq
