// Where a draft document's bytes go: the spooler as a raw job, a device or file written through
// the atomic writer, or a temporary file handed to a program. Every failure is an error.
#pragma once

#include "kolvex/platform/exception.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TAtomicFileWriter;

class TDraftDevice {
public:
    virtual ~TDraftDevice() = default;
    virtual void Write(std::string_view ABytes) = 0;
    // Completes the output (hands the job over, puts the file in place, starts the program).
    virtual void Finish() = 0;
    // Drops what was sent; nothing reaches a printer, file or program. Never throws.
    virtual void Abort() noexcept = 0;
};

// A raw job on the wrapper's current printer; Finish answers the job id through JobId().
class TDraftSpoolDevice : public TDraftDevice {
public:
    explicit TDraftSpoolDevice(const std::string& ATitle);
    ~TDraftSpoolDevice() override;
    void Write(std::string_view ABytes) override;
    void Finish() override;
    void Abort() noexcept override;
    const std::string& JobId() const { return FJobId; }

private:
    bool FOpen = true;
    std::string FJobId;
};

// A file or a device node: a file is replaced only when the output finished.
class TDraftFileDevice : public TDraftDevice {
public:
    explicit TDraftFileDevice(const std::string& AFileName);
    ~TDraftFileDevice() override;
    void Write(std::string_view ABytes) override;
    void Finish() override;
    void Abort() noexcept override;

private:
    std::unique_ptr<TAtomicFileWriter> FWriter;
};

// The program a finished temporary file is handed to, split from the DevicePath template at
// blanks; %p (the printer's name) and %f (the file), letter case ignored, are replaced inside
// each word, so a name with blanks or quotes stays one argument. No shell sees it.
struct TDraftProgramCall {
    std::string Program;
    std::vector<std::string> Arguments;
};
TDraftProgramCall DraftProgramCall(const std::string& ATemplate, const std::string& APrinter,
                                   const std::string& AFileName);

// A temporary file that is given to a program when complete; a program that cannot be started
// is an error.
class TDraftProgramDevice : public TDraftFileDevice {
public:
    TDraftProgramDevice(const std::string& AFileName, TDraftProgramCall ACall);
    void Finish() override;

private:
    TDraftProgramCall FCall;
};

// Whether a printer's port names a device node written directly (/dev/..., or a file: URI of
// one); other ports (network URIs, LPTn:, COMn:, PRN, shares) go through the spooler.
bool IsDirectDevicePort(const std::string& APort, std::string& ADevicePath);

} // namespace vq
