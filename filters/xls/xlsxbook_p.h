// The workbook model as an Office Open XML workbook (.xlsx), written through libxlsxwriter: the
// same sheets, cells, types, merged areas, column widths and row heights as the BIFF8 file.
#pragma once

#include <string>

namespace vq {

class TVQXLSWorkbook;

// Writes AWorkbook to the file AFileName (which the library creates). Raises EXLSError with
// the library's reason when it fails.
void WriteXLSXWorkbook(const TVQXLSWorkbook& AWorkbook, const std::string& AFileName);

} // namespace vq
