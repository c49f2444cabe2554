#pragma once

namespace Orvantide {
class FUnknown;
}
class FAttributes;

// The state of a plug-in instance in an attribute archive. A component with IPlugStateChunk is
// stored as one binary attribute named by its class identifier (32 hexadecimal digits); one with
// only IPlugParameterList as one attribute per parameter, named by the parameter: a float (stored
// as a double) for parameters with IValue2, else an integer. Both answer true when the state was
// stored or restored. Restoring a block-capable component never falls back to the parameters.
// Runs on the caller's thread.
bool storeComponentState(FAttributes* attributes, Orvantide::FUnknown* component);
bool restoreComponentState(FAttributes* attributes, Orvantide::FUnknown* component);
