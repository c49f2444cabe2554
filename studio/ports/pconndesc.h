#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"

class ASpeakerArrangement;

// The stored target of a connection (tracks, drum maps): one name, a name and a number, two names,
// or none, with an optional speaker arrangement held by reference. A value: copies take their own
// reference to the arrangement. One thread at a time.
class PConnDesc {
public:
    enum Kind : uint16_t { kName = 0, kNameAndNumber = 1, kNone = 2, kTwoNames = 3 };

    PConnDesc() = default;
    explicit PConnDesc(const char* name);
    PConnDesc(const char* name, int32_t number);
    PConnDesc(const char* firstName, const char* secondName);
    PConnDesc(const PConnDesc& other);
    PConnDesc& operator=(const PConnDesc& other);
    ~PConnDesc();

    // Kinds and names (program default comparison); never equal when either kind is kNone. The number
    // and the arrangement are not compared.
    bool isEqual(const PConnDesc& other) const;

    uint16_t getKind() const { return m_kind; }
    void setKind(uint16_t kind) { m_kind = kind; }
    const FString& getFirstName() const { return m_firstName; }
    void setFirstName(const char* name) { m_firstName = name; }
    const FString& getSecondName() const { return m_secondName; }
    void setSecondName(const char* name) { m_secondName = name; }
    int32_t getNumber() const { return m_number; }
    void setNumber(int32_t number) { m_number = number; }
    ASpeakerArrangement* getArrangement() const { return m_arrangement; }
    // Releases the old arrangement and takes a reference to the new one (null allowed).
    void setArrangement(ASpeakerArrangement* arrangement);

private:
    uint16_t m_kind = kNone;
    FString m_firstName;
    FString m_secondName;
    int32_t m_number = 0;
    ASpeakerArrangement* m_arrangement = nullptr; // one reference
};
