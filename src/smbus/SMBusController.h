#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hw/hub/PCIDeviceList.h"
#include "smbus/SMBus.h"
#include "smbus/SMBusFactory.h"

class IO;
class PCI;

// What every controller keeps and does alike: the I/O accessor it reaches its registers with,
// the I/O base of the register set in use and the status saved at the end of the last
// transaction, the register accesses relative to the base, and the 1 ms wait of its polls.
class SMBusController : public SMBus {
public:
    // Each is one transfer of the controller; a refused address touches no register.
    bool receiveByte(std::uint8_t address, std::uint8_t& value) final;
    bool sendByte(std::uint8_t address, std::uint8_t value) final;
    bool readByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) final;
    bool writeByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) final;
    bool readWord(std::uint8_t address, std::uint8_t command, std::uint16_t& value) final;
    bool writeWord(std::uint8_t address, std::uint8_t command, std::uint16_t value) final;

protected:
    enum class Operation { ReceiveByte, SendByte, ReadByte, WriteByte, ReadWord, WriteWord };
    static bool reads(Operation operation)
    {
        return operation == Operation::ReceiveByte || operation == Operation::ReadByte ||
               operation == Operation::ReadWord;
    }
    // One byte or word transfer to a valid address: `data` is the byte or word sent, `result`
    // receives the one read, on success only. False for an operation the controller lacks.
    virtual bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                          std::uint16_t& result) = 0;

    SMBusController(IO& io, std::uint16_t base) : io_(io), base_(base) {}

    // The chip found in the list: the first function whose identity is in `ids`, trying the
    // identities in their order.
    struct Found {
        const PCIDeviceList::Device* device;
        const SMBusDeviceId* id;
    };
    static std::optional<Found> find(const PCIDeviceList& devices, std::span<const SMBusDeviceId> ids);

    // The I/O base a register read from the device gives: the value under `mask`, or none when
    // the read failed, the base is zero or registers up to `lastRegister` past it would run
    // beyond port FFFFh. Such a base would send the transactions to unrelated legacy ports.
    static std::optional<std::uint16_t> ioBase(bool readOk, std::uint32_t value, std::uint16_t mask,
                                               unsigned lastRegister);

    // The same for the base in a configuration word of the device.
    static std::optional<std::uint16_t> wordBase(PCI& pci, const PCIDeviceList::Device& device,
                                                 std::uint32_t offset, std::uint16_t mask,
                                                 unsigned lastRegister);

    // The chip of `ids` in the list, with its I/O base taken from the configuration word at
    // `offset` as wordBase takes it: sets the base and returns the chip; throws `notFound` when
    // there is no such chip or no usable base.
    Found locate(PCI& pci, const PCIDeviceList& devices, std::span<const SMBusDeviceId> ids,
                 std::uint32_t offset, std::uint16_t mask, unsigned lastRegister, const char* notFound);

    static bool validAddress(std::uint8_t address) { return address < 0x80; }

    // Port accesses at the base plus an offset.
    bool in8(unsigned offset, std::uint8_t& value);
    bool out8(unsigned offset, std::uint8_t value);
    bool in16(unsigned offset, std::uint16_t& value);
    bool out16(unsigned offset, std::uint16_t value);

    // The wait between two looks at a register: 1 ms on the calling thread.
    static void wait();

    // Looks up to `checks` times, waiting after each look that answers Again; answers Again
    // when the looks ran out.
    enum class Poll { Again, Done, Failed };
    template <class Look>
    static Poll poll(int checks, Look look)
    {
        for (int i = 0; i < checks; ++i) {
            const Poll answer = look();
            if (answer != Poll::Again) return answer;
            wait();
        }
        return Poll::Again;
    }

    IO& io_;
    std::uint16_t base_;
    std::uint16_t status_ = 0;  // saved at the end of the last transaction
};
