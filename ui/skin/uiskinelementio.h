#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/image/ucolor.h"
#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "ui/skin/uiattributevalue.h"

class CmContainer;

// Reading and writing the typed fields of description elements: absent texts read as empty, numbers
// saturate, and every attribute an element describes is written even when empty (the XML writer
// drops empty values).
namespace skinelementio {

std::string attributeText(const UIAttributeList& list, const char* name);
// Passed through the UI text translation while the description flags ask for it.
std::string translated(const UIAttributeList& list, const char* name);
// The source text whose translation the text is, while the description flags ask for translation;
// else the text.
std::string untranslated(const std::string& text);
// "/" stored as "\".
std::string storedPath(const UIAttributeList& list, const char* name);
// Four numbers "x,y,w,h" (each may be "*") and nothing else after them but blanks; false leaves the
// values unchanged.
bool readFrame(const char* text, UPoint& position, int32_t& width, int32_t& height);
// As readFrame, kept as left, top, right, bottom (saturating).
bool readFrameRect(const char* text, URect& rect);
// An absent or unreadable colour gives no colour.
std::optional<UColor> color(const UIAttributeList& list, const char* name);

void add(CmContainer& attributes, const char* name, std::string_view value);
void addInt(CmContainer& attributes, const char* name, int32_t value);
void addPoint(CmContainer& attributes, const char* name, const UPoint& point);
// "x,y,w,h" of a rectangle kept as left, top, right, bottom.
void addFrame(CmContainer& attributes, const char* name, const URect& rect);
void addRect(CmContainer& attributes, const char* name, const URect& rect);
void addColor(CmContainer& attributes, const char* name, const std::optional<UColor>& colour);
// The choice word, then the set words, joined by "|" when both are there.
std::string choiceAndWords(int64_t choice, const UIWordRow* choices, int32_t field, const UIWordRow* words);
std::string joined(std::string first, const std::string& second);
// Empty for the element's default, "center" for 0, else the justification words.
std::string justification(int32_t just, int32_t defaultJust);

} // namespace skinelementio
