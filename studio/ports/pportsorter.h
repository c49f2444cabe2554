#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PPort;

// Orders ports wherever they are listed for the user (missing ports, port setup, port menus): a
// chain of small comparers, asked in turn until one decides.

// Answers -1, 0 or 1 (negative: a before b); 0 when it cannot decide. Each concrete comparer is one
// stateless object made on first use. Any thread that owns the ports.
class PPortComparer {
public:
    virtual int32_t compare(const PPort* a, const PPort* b) const = 0;

protected:
    ~PPortComparer() = default;
};

// The port that brings data into the program first.
class PPortDirectionComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// Media type texts, byte-wise; equal when a accepts b's type (case ignored).
class PPortTypeComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// By rank in "merged", "virtual", "proxy", "system", "extern", "side"; subtypes outside the list
// byte-wise. Not a strict order when both kinds meet.
class PPortSubTypeComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// Device names, default text rule.
class PPortDeviceComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// Display names, default text rule.
class PPortNameComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// Only ports of the same device: driver indices when both give one, else positions in the device's
// input or output list.
class PPortIndexComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// Owners' positions among their siblings; 0 unless both owners are different devices.
class PDeviceOrderComparer final : public PPortComparer {
public:
    static const PPortComparer& instance();
    int32_t compare(const PPort* a, const PPort* b) const override;
};

// A chain answers a comparer for index 0, 1, ... and null after its last one.
using PPortComparerChain = const PPortComparer* (*)(int32_t index);

// Direction, media type, subtype (missing ports).
struct PStdPortSorterComparer {
    static const PPortComparer* at(int32_t index);
};
// Device name, direction, index (port setup).
struct PSetupPortSorterComparer {
    static const PPortComparer* at(int32_t index);
};
// Device name, direction, display name (port setup).
struct PSetupPortSorterWithNameComparer {
    static const PPortComparer* at(int32_t index);
};
// Media type, subtype, device order, index (port menus).
struct PPortValueSorterComparer {
    static const PPortComparer* at(int32_t index);
};

// The first comparer of the chain that does not answer 0 decides; all 0 (or no comparer): equal.
int32_t comparePorts(PPortComparerChain chain, const PPort* a, const PPort* b);

// One sorted entry: a port pointer (no reference), ordered by the chain.
template <class Chain> struct PPortSorterT {
    PPort* port = nullptr;

    bool operator==(const PPortSorterT& o) const { return comparePorts(&Chain::at, port, o.port) == 0; }
    bool operator<(const PPortSorterT& o) const { return comparePorts(&Chain::at, port, o.port) < 0; }
};

// Ports kept in the order of a chain. add puts a port after every entry it is not less than, so
// equal entries keep the order in which they were added. When full it grows by its step; with step 0
// the add fails. Plain pointers; one thread at a time.
class PPortSortedArrayBase {
public:
    PPortSortedArrayBase(PPortComparerChain chain, int32_t growStep);

    bool add(PPort* port);
    // The first entry equal to the port under the chain; -1 when none.
    int32_t indexOfFirstEqual(const PPort* port) const;
    bool containsEqual(const PPort* port) const { return indexOfFirstEqual(port) >= 0; }
    int32_t countEqual(const PPort* port) const;
    // Removes the first equal entry; false when none.
    bool removeFirstEqual(const PPort* port);
    bool removeAt(int32_t index);
    void removeAll() { m_ports.clear(); }

    int32_t count() const { return static_cast<int32_t>(m_ports.size()); }
    int32_t capacity() const { return m_capacity; }
    PPort* at(int32_t index) const
    {
        return index >= 0 && index < count() ? m_ports[static_cast<size_t>(index)] : nullptr;
    }
    std::vector<PPort*>::const_iterator begin() const { return m_ports.begin(); }
    std::vector<PPort*>::const_iterator end() const { return m_ports.end(); }

private:
    int32_t compare(const PPort* a, const PPort* b) const { return comparePorts(m_chain, a, b); }
    int32_t insertPosition(const PPort* port) const;

    PPortComparerChain m_chain;
    std::vector<PPort*> m_ports;
    int32_t m_capacity = 0;
    int32_t m_growStep = 10;
};

template <class Chain> class PPortSortedArray : public PPortSortedArrayBase {
public:
    using Entry = PPortSorterT<Chain>;
    explicit PPortSortedArray(int32_t growStep = 10) : PPortSortedArrayBase(&Chain::at, growStep) {}
};
