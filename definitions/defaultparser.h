// A formula needs no boilerplate: reports of a definition that uses formulas and links no
// expression parser get a default one.
#pragma once

#include <vector>

namespace vq {

class TComponent;
class TVQCustomReport;

// When any of the components has a formula (a data text, memo, total, barcode or group), links one
// expression parser, created in owner, to every report among them that has none. Returns
// the reports that got it (none when nothing uses a formula).
std::vector<TVQCustomReport*> LinkDefaultParser(TComponent& owner,
                                                const std::vector<TComponent*>& components);

} // namespace vq
