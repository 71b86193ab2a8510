// Checks of a loaded definition before its report is prepared: refusals for what cannot work
// (a field the query does not return, a formula that does not compile) and warnings for what
// prints other than the author meant. Both name the file, the component's JSON path and name.
#pragma once

#include "kolvex/definitions/definition.h"

#include <string>
#include <vector>

namespace vq {

struct TDefinitionWarning {
    std::string Path;    // the component's JSON path and name: "$.components[3] (Tax)"
    std::string Message; // what prints otherwise than meant, and what to do instead
};

// What a check looks at: the loaded file, its components and their paths.
struct TDefinitionCheck {
    std::string File;
    std::vector<TComponent*> Components;
    TDefinitionPaths Paths;

    // "$.components[3].children[1] (Tax)", or the name alone for a component not in the file.
    std::string Where(const TComponent& component) const;
    // "orders.json: $.components[3] (Tax): message".
    std::string Line(const TDefinitionWarning& warning) const;
};

// Refuses (EDefinitionError) a band without height, a data-bound text, memo, total or barcode whose
// field the open data set does not have, a chart series over a missing or non-numeric field, a
// group key naming such a field, and a formula that does not compile; the message names the file,
// the path, the component and the property.
void CheckBeforePreparing(const TDefinitionCheck& check);

// The warnings of the definition's components, in file order. Data sets that are open let the
// checks of field kinds run; closed ones skip them.
std::vector<TDefinitionWarning> DefinitionWarnings(const TDefinitionCheck& check);

} // namespace vq
