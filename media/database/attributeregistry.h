#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The media database's attributes: each handler names one attribute that media files and track
// templates may carry, with the text shown for it. Other libraries register theirs at start-up.
// Threads: the user-interface thread only; nothing locks.
namespace OvMedia {

class AttributeHandler {
public:
    AttributeHandler(const char* name, const char* displayText);
    virtual ~AttributeHandler() = default;
    AttributeHandler(const AttributeHandler&) = delete;
    AttributeHandler& operator=(const AttributeHandler&) = delete;

    const std::string& getName() const { return m_name; }
    const std::string& getDisplayText() const { return m_displayText; }
    // A byte the database keeps for the registering library (0 until set).
    uint8_t getMarkerFlag() const { return m_markerFlag; }
    void setMarkerFlag(uint8_t flag) { m_markerFlag = flag; }

private:
    std::string m_name;
    std::string m_displayText;
    uint8_t m_markerFlag = 0;
};

// An attribute holding a 32-bit integer.
class IntAttributeHandler : public AttributeHandler {
public:
    IntAttributeHandler(const char* name, const char* displayText, int32_t value)
        : AttributeHandler(name, displayText), m_value(value)
    {
    }

    int32_t getValue() const { return m_value; }

private:
    int32_t m_value;
};

// Owns the handlers; one per attribute name.
class AttributeRegistry {
public:
    AttributeRegistry() = default;
    AttributeRegistry(const AttributeRegistry&) = delete;
    AttributeRegistry& operator=(const AttributeRegistry&) = delete;

    // The program's registry, made on first use.
    static AttributeRegistry& instance();

    // Answers the handler now registered under the handler's name. A name registered before keeps
    // its first handler (callers may hold it) and the new one is dropped. Null for a null handler
    // or one without a name.
    AttributeHandler* registerHandler(std::unique_ptr<AttributeHandler> handler);
    AttributeHandler* find(const char* name) const;
    size_t count() const { return m_handlers.size(); }

private:
    std::vector<std::unique_ptr<AttributeHandler>> m_handlers;
};

} // namespace OvMedia
