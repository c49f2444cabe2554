#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// One attribute of an XML tag: a name and a value, each copied from 8-bit text. The parser pools and
// reuses them (a start tag's attributes are only valid during its startElement); the writer's
// interface builds temporary ones. Owned by one thread at a time.
class FXmlAttribute : public CmObject {
    CM_DECLARE_CLASS(FXmlAttribute, CmObject)
public:
    FXmlAttribute() = default;
    // A null text counts as empty.
    FXmlAttribute(const char* name, const char* value);
    FXmlAttribute(const FXmlAttribute&) = default;

    const char* getName() const { return m_name.c_str(); }
    const char* getValue() const { return m_value.c_str(); }
    int32_t getNameLength() const { return static_cast<int32_t>(m_name.size()); }
    int32_t getValueLength() const { return static_cast<int32_t>(m_value.size()); }

    void setName(const char* name);
    void setValue(const char* value);
    void set(const char* name, const char* value)
    {
        setName(name);
        setValue(value);
    }

private:
    std::string m_name;
    std::string m_value;
};
