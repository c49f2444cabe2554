#pragma once

class UIDescriptionNode;
class UScheme;

// Reads the scheme section of a UI description into a look scheme: "color" entries whose name is a
// colour item set that item (pen and brush), other named colours become skin colours; "size"
// entries set the metric of their name to their "value"; "font" entries set the font of their name
// from "face" (the first of a comma-separated list), "size", "style" ("bold", "italic",
// "underline", "strikeout"), "mode" ("opaque") and "color". Entries of other kinds, entries without
// a name and sizes whose value is not a number are left alone; cursors are loaded with the skin's
// files, not here. The scheme counts as loaded from a description afterwards. UI thread.
void readSchemeDescription(UScheme& scheme, const UIDescriptionNode& section);
