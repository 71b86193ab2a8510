// Internals of the filter framework shared by its files and reached by its tests.
#pragma once

#include <cstdint>
#include <string>

namespace vq {

class TVQCustomFilter;

// The extension of a file name: from its last "." after the last "/", empty when none.
std::string FileExtension(const std::string& AFileName);

void RegisterFilter(TVQCustomFilter* AFilter);
void UnregisterFilter(TVQCustomFilter* AFilter);

// The progress maximum of a run: the pages of the range times the copies, never negative and
// clamped to int.
int ProgressMaximum(int AFirstPage, int ALastPage, int ACopies);

} // namespace vq
