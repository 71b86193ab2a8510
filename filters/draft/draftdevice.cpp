// The draft filter's outputs.
#include "kolvex/filters/draft/draftdevice.h"

#include "kolvex/filters/printers.h"
#include "kolvex/platform/atomicfile.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stringlist.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vq {

// Sends the draft filter's bytes to a print job, to a file, or to a file that is then handed to a
// program. Each output takes Write calls and ends with Finish, which completes it, or Abort, which
// gives it up. The spool device tracks its state in FOpen and the file device in whether FWriter
// is still held, so an Abort after Finish does nothing.
TDraftSpoolDevice::TDraftSpoolDevice(const std::string& ATitle) {
    VQPrinter().BeginRawDoc(ATitle);
}

TDraftSpoolDevice::~TDraftSpoolDevice() {
    Abort();
}

void TDraftSpoolDevice::Write(std::string_view ABytes) {
    if (ABytes.empty()) return;
    VQPrinter().WriteRaw(ABytes);
}

void TDraftSpoolDevice::Finish() {
    // Cleared before the job is ended, so that if EndRawDoc throws, the destructor's Abort does
    // not touch the job again.
    FOpen = false;
    FJobId = VQPrinter().EndRawDoc();
}

void TDraftSpoolDevice::Abort() noexcept {
    if (!FOpen) return;
    FOpen = false;
    VQPrinter().AbortRawDoc();
}

TDraftFileDevice::TDraftFileDevice(const std::string& AFileName)
    : FWriter(std::make_unique<TAtomicFileWriter>(AFileName)) {}

TDraftFileDevice::~TDraftFileDevice() = default;

void TDraftFileDevice::Write(std::string_view ABytes) {
    if (ABytes.empty()) return;
    if (!FWriter) throw EWriteError("the draft output is closed");
    FWriter->Stream().WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
}

void TDraftFileDevice::Finish() {
    if (!FWriter) throw EWriteError("the draft output is closed");
    // Taking the writer out first closes the device whether or not Commit succeeds: a later Write
    // or Finish throws, and Abort has nothing left to discard.
    std::unique_ptr<TAtomicFileWriter> writer = std::move(FWriter);
    writer->Commit();
}

void TDraftFileDevice::Abort() noexcept {
    if (!FWriter) return;
    // An exception leaving a noexcept function would end the program, so a failing Discard is
    // swallowed and the writer is released all the same.
    try {
        FWriter->Discard();
    } catch (...) {
    }
    FWriter.reset();
}

TDraftProgramCall DraftProgramCall(const std::string& ATemplate, const std::string& APrinter,
                                   const std::string& AFileName) {
    // The template is split at spaces before the names go in, so a name with spaces stays one
    // argument. "lpr -P %p %f" with the printer "Front Desk" gives the program lpr and the
    // arguments -P, Front Desk and the file name. Quotes have no meaning here, and a "%" before
    // another letter is kept.
    TDraftProgramCall call;
    size_t i = 0;
    bool first = true;
    while (i < ATemplate.size()) {
        while (i < ATemplate.size() && ATemplate[i] == ' ')
            ++i;
        if (i >= ATemplate.size()) break;
        size_t end = ATemplate.find(' ', i);
        if (end == std::string::npos) end = ATemplate.size();
        std::string word = ATemplate.substr(i, end - i);
        // Both names are put in at once, so a printer name holding "%f" stays as it is.
        std::string out;
        for (size_t k = 0; k < word.size(); ++k) {
            if (word[k] == '%' && k + 1 < word.size() &&
                (word[k + 1] == 'p' || word[k + 1] == 'P')) {
                out += APrinter;
                ++k;
            } else if (word[k] == '%' && k + 1 < word.size() &&
                       (word[k + 1] == 'f' || word[k + 1] == 'F')) {
                out += AFileName;
                ++k;
            } else {
                out += word[k];
            }
        }
        (first ? call.Program : call.Arguments.emplace_back()) = std::move(out);
        first = false;
        i = end;
    }
    return call;
}

TDraftProgramDevice::TDraftProgramDevice(const std::string& AFileName, TDraftProgramCall ACall)
    : TDraftFileDevice(AFileName), FCall(std::move(ACall)) {
    // The test reads FCall because ACall has been moved from. The base class has already set up
    // the file writer, so it is discarded before the throw.
    if (FCall.Program.empty()) {
        Abort();
        throw EInOutError("no program is named to take the draft output");
    }
}

void TDraftProgramDevice::Finish() {
    // The file must be committed first, as the program opens it by name. It is started detached
    // and not waited for, so only a failure to start is reported, and the file stays in place
    // then.
    TDraftFileDevice::Finish();
    QStringList arguments;
    for (const std::string& a : FCall.Arguments)
        arguments << QString::fromStdString(a);
    if (!QProcess::startDetached(QString::fromStdString(FCall.Program), arguments))
        throw EInOutError("the program \"" + FCall.Program + "\" could not be started");
}

bool IsDirectDevicePort(const std::string& APort, std::string& ADevicePath) {
    std::string path = APort;
    if (path.rfind("file://", 0) == 0)
        path = path.substr(7);
    else if (path.rfind("file:", 0) == 0)
        path = path.substr(5);
    if (path.rfind("/dev/", 0) != 0) return false;
    ADevicePath = path;
    return true;
}

} // namespace vq
