// Choosing the printer a command prints on.
#include "kolvex/cli/printerchoice.h"

#include "kolvex/filters/printers.h"

#include <QString>

namespace vq::cli {

// Makes a printer current and answers an error text, empty on success. An empty printer list gives
// up at once. A given name is handed to the wrapper and checked by reading back which printer
// became current.
std::string ChoosePrinter(const std::optional<std::string>& AName) {
    const std::string none = "no printer installed (is the print system running?)";
    TVQPrinterWrapper& wrapper = VQPrinter();
    if (wrapper.Printers().empty()) return none;
    if (AName) {
        wrapper.SetPrinterName(*AName);
        // Only the name must match.
        std::string wanted = AName->substr(0, AName->find('|'));
        // "Lab on usb01" is cut to "Lab" before the comparison.
        if (const size_t on = wanted.find(" on "); on != std::string::npos) wanted.erase(on);
        if (QString::fromStdString(wrapper.GetPrinterName())
                .compare(QString::fromStdString(wanted), Qt::CaseInsensitive) != 0)
            return "unknown printer \"" + *AName + "\" (see kolvex printers)";
    }
    // Also covers a call without a name.
    if (!wrapper.AnyPrinter()) return none;
    return {};
}

} // namespace vq::cli
