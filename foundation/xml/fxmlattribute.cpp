#include "foundation/xml/fxmlattribute.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FXmlAttribute, 1)

FXmlAttribute::FXmlAttribute(const char* name, const char* value)
{
    set(name, value);
}

void FXmlAttribute::setName(const char* name)
{
    // assign keeps the capacity, so a pooled attribute stops allocating once it has seen long texts
    m_name.assign(name ? name : "");
}

void FXmlAttribute::setValue(const char* value)
{
    m_value.assign(value ? value : "");
}
