/*
 * Translates between the many fixed-width methods of the PCI interface and a single access
 * described by a PCIAddress and a value type. PCIAdapter goes from the interface to the
 * description: a virtual call packs its numbers into a PCIAddress and ends in the read, write or
 * present of the derived Route. The functions in namespace pci go back, from the description to
 * the matching method of some accessor. A Route that forwards to another accessor can therefore
 * pass its arguments straight on, but calling them on itself would recurse without end.
 */
#pragma once

#include <cstdint>

#include "hw/accessors.h"

// One configuration-space access as the PCI interface's operations address it: legacy (bus,
// device, function, offset 0 to 255) or extended (a segment in front, offset 0 to 4095).
struct PCIAddress {
    // Selects the address space and with it the method pci::read, pci::write and pci::present
    // call.
    bool extended = false;
    // Counts only when `extended` is true; the legacy calls drop it.
    std::uint32_t segment = 0;
    std::uint32_t bus = 0;
    std::uint32_t device = 0;
    std::uint32_t function = 0;
    // Carried on unchanged: neither the adapter nor the pci functions hold it to the range of its
    // space.
    std::uint32_t offset = 0;
};

// The seventeen operations of the PCI interface, each a call of one of three operations of
// the implementation `Route` (which derives from PCIAdapter<Route>):
//
//   template <typename T> bool read(const PCIAddress&, T& value);   // T: 8, 16 or 32 bits
//   template <typename T> bool write(const PCIAddress&, T value);
//   bool present(const PCIAddress&);                                 // offset 0
//
// so that an implementation holds its route logic only. readConfig and writeConfig are the
// legacy 32-bit accesses.
template <class Route>
class PCIAdapter : public PCI {
public:
    // The type of `value` selects the route's T, here 32 bits, so this is the same access as
    // read32.
    bool readConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint32_t& value) override
    {
        return route().read(legacy(bus, device, function, offset), value);
    }
    bool writeConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint32_t value) override
    {
        return route().write(legacy(bus, device, function, offset), value);
    }
    // No width is passed on explicitly: T is deduced as std::uint8_t from `value`. Changing the
    // parameter's type would change the width of the access.
    bool read8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
               std::uint8_t& value) override
    {
        return route().read(legacy(bus, device, function, offset), value);
    }
    // T is deduced from the parameter here too. An expression in its place, such as `value | 1`,
    // would be promoted to int and ask the route for a 32-bit write.
    bool write8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint8_t value) override
    {
        return route().write(legacy(bus, device, function, offset), value);
    }
    bool read16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint16_t& value) override
    {
        return route().read(legacy(bus, device, function, offset), value);
    }
    bool write16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint16_t value) override
    {
        return route().write(legacy(bus, device, function, offset), value);
    }
    bool read32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint32_t& value) override
    {
        return route().read(legacy(bus, device, function, offset), value);
    }
    bool write32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint32_t value) override
    {
        return route().write(legacy(bus, device, function, offset), value);
    }
    // The extended methods differ from the legacy ones only in the address they build; both kinds
    // reach the same route operation, which has to look at `extended` to tell them apart.
    bool readExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                  std::uint32_t offset, std::uint8_t& value) override
    {
        return route().read(extended(segment, bus, device, function, offset), value);
    }
    bool writeExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint8_t value) override
    {
        return route().write(extended(segment, bus, device, function, offset), value);
    }
    bool readExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint16_t& value) override
    {
        return route().read(extended(segment, bus, device, function, offset), value);
    }
    bool writeExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint16_t value) override
    {
        return route().write(extended(segment, bus, device, function, offset), value);
    }
    bool readExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint32_t& value) override
    {
        return route().read(extended(segment, bus, device, function, offset), value);
    }
    bool writeExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint32_t value) override
    {
        return route().write(extended(segment, bus, device, function, offset), value);
    }
    // Offset 0 is where a function's configuration header starts, with the vendor ID. The route
    // decides from there what counts as present.
    bool devicePresent(std::uint32_t bus, std::uint32_t device, std::uint32_t function) override
    {
        return route().present(legacy(bus, device, function, 0));
    }
    bool devicePresentExt(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                          std::uint32_t function) override
    {
        return route().present(extended(segment, bus, device, function, 0));
    }

private:
    // A cast without a run-time check, valid only because Route derives from PCIAdapter<Route>;
    // naming another class there would be undefined behaviour. The route's operations are found at
    // compile time and need not be virtual, but this base must have access to them.
    Route& route() { return static_cast<Route&>(*this); }

    // The braces fill PCIAddress in the order of its fields. As the numbers share one type,
    // swapping two fields there would compile and send accesses to the wrong place. Bus 0, device
    // 18h, function 3, offset 40h becomes {false, 0, 0, 18h, 3, 40h}.
    static PCIAddress legacy(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                             std::uint32_t offset)
    {
        return {false, 0, bus, device, function, offset};
    }
    // Segment 0 stays an extended access; it is not turned into a legacy one.
    static PCIAddress extended(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                               std::uint32_t function, std::uint32_t offset)
    {
        return {true, segment, bus, device, function, offset};
    }
};

// The other way round: one access of a given width, legacy or extended, on any PCI accessor.
namespace pci {

// The size of T picks the width and `a.extended` the space: a std::uint16_t with `extended` false
// ends in read16. T must be one of the three unsigned types of the interface, since `value` is
// bound by reference to the method's output.
template <typename T>
bool read(PCI& pci, const PCIAddress& a, T& value)
{
    // The branches must be `if constexpr`: a plain `if` would compile all three for every T, and a
    // std::uint8_t cannot bind to the 16-bit or 32-bit reference.
    if constexpr (sizeof(T) == 1)
        return a.extended ? pci.readExt8(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.read8(a.bus, a.device, a.function, a.offset, value);
    else if constexpr (sizeof(T) == 2)
        return a.extended ? pci.readExt16(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.read16(a.bus, a.device, a.function, a.offset, value);
    else
        return a.extended ? pci.readExt32(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.read32(a.bus, a.device, a.function, a.offset, value);
}

// The argument's type decides the width, so a byte write needs a std::uint8_t: a bare literal 1 is
// an int and would go out as 32 bits. A wider type also lands in the last branch, where the
// conversion to the 32-bit parameter cuts it down.
template <typename T>
bool write(PCI& pci, const PCIAddress& a, T value)
{
    if constexpr (sizeof(T) == 1)
        return a.extended ? pci.writeExt8(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.write8(a.bus, a.device, a.function, a.offset, value);
    else if constexpr (sizeof(T) == 2)
        return a.extended ? pci.writeExt16(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.write16(a.bus, a.device, a.function, a.offset, value);
    else
        return a.extended ? pci.writeExt32(a.segment, a.bus, a.device, a.function, a.offset, value)
                          : pci.write32(a.bus, a.device, a.function, a.offset, value);
}

// Ignores `a.offset`, as the presence methods take none. Not being a template, it needs `inline`
// to be defined in a header that several sources include.
inline bool present(PCI& pci, const PCIAddress& a)
{
    return a.extended ? pci.devicePresentExt(a.segment, a.bus, a.device, a.function)
                      : pci.devicePresent(a.bus, a.device, a.function);
}

}  // namespace pci
