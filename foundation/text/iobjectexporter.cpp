#include "foundation/text/iobjectexporter.h"

namespace {

IObjectExporter* s_exporter = nullptr;

} // namespace

void setObjectExporter(IObjectExporter* exporter)
{
    s_exporter = exporter;
}

IObjectExporter* getObjectExporter()
{
    return s_exporter;
}
