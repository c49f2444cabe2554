#pragma once

#include <string_view>

#include "foundation/graphics/urect.h"

class IController;
class UIDescriptionNode;
class UValue;
class UView;

// Makers of views that descriptions name by a lower-case class name, filled by the start-up steps
// of the views that have one. UI thread.
using UDescriptionViewMaker = UView* (*)(const URect& frame, const UIDescriptionNode& node, IController* controller);

// A second registration under one name replaces the first.
void registerDescriptionView(std::string_view name, UDescriptionViewMaker maker);
// Null for an unknown name.
UDescriptionViewMaker findDescriptionView(std::string_view name);

// The value a description names: a named value ("ctrl:", "glob:") first, else the controller's.
// The answer carries one reference for the caller; null for an empty name or none found.
UValue* findDescriptionValue(std::string_view name, IController* controller);
