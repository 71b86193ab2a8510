// Opening a prepared-report file in a preview window through a report.
#pragma once

#include <string>

namespace vq {

// Loads the file into a report of its own and previews it as loaded (the window holds the
// pages after the routine). A missing file raises LS_FileNotFoundStr + " \"name\"".
void LoadReportFromFile(const std::string& AFileName);
// Asks for a prepared-report file (through the output service) and loads it.
void LoadReportDialog();

} // namespace vq
