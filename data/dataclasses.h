// The published properties of this module's data sets, for the property registry.
#pragma once

namespace vq {

// Registers TVQMemoryDataSet and TVQSqlDataSet (once; later calls do nothing).
void RegisterDataClasses();

} // namespace vq
