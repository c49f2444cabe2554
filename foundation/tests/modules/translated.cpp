#include <cstring>

#include "foundation/tests/modules/testfactory.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/itranslationtable.h"

// A module with texts of its own: its translation document travels in its resource table, as the
// program's does.
namespace {

const char kTranslation[] = R"(<?xml version="1.0"?>
<StringTable>
  <String Key="Module Greeting"><us>Hello from the module</us><de>Gruss vom Modul</de></String>
  <String Key="Sample Rate"><de>Modulrate</de></String>
</StringTable>
)";

const FBuiltinResource kResources[] = {
    {"TRANSLATION.XML", reinterpret_cast<const uint8_t*>(kTranslation), sizeof kTranslation - 1},
    {nullptr, nullptr, 0},
};

} // namespace

WS_MODULE_EXPORT const FBuiltinResource* GetModuleResources()
{
    return kResources;
}

// What a component of the module does at start: it hands the table its own handle.
WS_MODULE_EXPORT Orvantide::tresult LoadOwnTranslations(Orvantide::ITranslationTable* table)
{
    return table->loadTranslationResource(const_cast<FBuiltinResource*>(kResources), "translation.xml",
                                          "Translated module");
}

WS_MODULE_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    return new TestFactory;
}
