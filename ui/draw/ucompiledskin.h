#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object/funknown.h"

class UIDescription;

// Compiled skins: cache files of parsed skins in the "Compiled Skins" folder of the user settings
// folder. A file holds the skin's full path and the user-interface language it was made in, and
// is used only for that skin and language, and while neither the skin file nor a file resource it
// names is newer. Integers are 32-bit little-endian. UI thread.
namespace ucompiledskin {

constexpr int32_t kVersion = 0x100A;

// h = c + 4h + 5000 over the path's bytes taken as signed 8-bit values, wrapping in 32 bits.
uint32_t pathHash(std::string_view skinPath);
// "<user settings>/Compiled Skins/%08X_<skin file name>.compiled".
std::string compiledSkinPath(const std::string& skinPath);

// The file's bytes; `compression` above 0 packs pictures (0..1).
std::string write(const UIDescription& description, std::string_view skinPath, std::string_view language,
                  float compression);
// Null when the data is not a whole compiled skin of that path and language, or when a file
// resource (relative to the skin's folder) was changed after `compiledTime` (nanoseconds). With
// `headerOnly` only the shared nodes are kept.
Orvantide::IPtr<UIDescription> read(const void* data, size_t size, std::string_view skinPath,
                                    std::string_view language, int64_t compiledTime, bool headerOnly);

// The language name compiled files are tagged with: the current user-interface language's.
std::string currentLanguageName();

} // namespace ucompiledskin

// Null unless the skin file and its compiled file exist, the compiled file is not older than the
// skin file, and it reads back for this skin and language.
Orvantide::IPtr<UIDescription> loadCompiledSkin(const std::string& skinPath, bool headerOnly);
// Replaces the compiled file whole (never half-written over a good one).
[[nodiscard]] bool saveCompiledSkin(const UIDescription& description, const std::string& skinPath,
                                    float compression = 0.0f);
