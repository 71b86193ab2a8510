// What the loader, the saver and the reference agree on about the classes of a definition.
#pragma once

namespace vq {

class TComponent;
class TPersistent;

// Registers every class a definition may name: data sets and sources, the expression parser,
// the report elements.
void RegisterDefinitionClasses();
// Controls that hold others: any platform control, and report elements that are sites.
bool HoldsControls(const TComponent& component);
bool IsDataSet(const TPersistent& object);

} // namespace vq
