// The published settings of the filters, for the property registry: a definition's "outputs"
// and the command line's --set reach a filter's settings by name through it.
#pragma once

namespace vq {

// TVQCustomFilter and TVQCustomSaveFilter, the parents of every format's filter class (once;
// later calls do nothing). A format folder calls it before it registers its own class.
void RegisterFilterBaseClasses();
// The base classes and the filter classes of every format of the table of save formats.
void RegisterFilterClasses();

} // namespace vq
