#pragma once

#include <string>
#include <vector>

#include "ui/app/uapplication.h"

// The shipped skin at start-up: the places it is looked for, in order, are "Skins/skin/skin.xml" in
// the program's installed data folder (share/<product>), "resources/Skins/skin/skin.xml" beside the
// program (a run from the build tree), then "Skins/skin/skin.xml" in the user's settings folder.
std::vector<std::string> shippedSkinCandidates(const std::string& product, const std::string& settingsFolder);

// What UApplication::loadSkin needs to load the first existing candidate through the skin manager,
// preparing the skin's resources and telling its dependents once it is installed. Installs the
// skin folder's loader.
UApplication::SkinSource makeShippedSkinSource(const std::string& product, const std::string& settingsFolder);
