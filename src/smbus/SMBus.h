#pragma once

#include <cstdint>
#include <string>

// An SMBus host controller. Every transfer answers true only when the transaction finished
// without an error; addresses are 7-bit (80h and above are refused). After each transaction
// the controller keeps its status register, which getStatusText describes. The order of the
// virtual operations is part of the contract.
class SMBus {
public:
    virtual ~SMBus() = default;

    virtual bool receiveByte(std::uint8_t address, std::uint8_t& value) = 0;
    virtual bool sendByte(std::uint8_t address, std::uint8_t value) = 0;
    virtual bool readByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) = 0;
    virtual bool writeByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) = 0;
    virtual bool readWord(std::uint8_t address, std::uint8_t command, std::uint16_t& value) = 0;
    virtual bool writeWord(std::uint8_t address, std::uint8_t command, std::uint16_t value) = 0;
    // `length` is the buffer's size on entry and the number of bytes delivered on return.
    virtual bool blockRead(std::uint8_t /*address*/, std::uint8_t /*command*/, std::uint8_t* /*buffer*/,
                           std::uint32_t& /*length*/)
    {
        return false;
    }
    virtual bool blockWrite(std::uint8_t /*address*/, std::uint8_t /*command*/, const std::uint8_t* /*data*/,
                            std::uint32_t /*length*/)
    {
        return false;
    }
    virtual bool blockProcessCall(std::uint8_t /*address*/, std::uint8_t /*command*/,
                                  const std::uint8_t* /*data*/, std::uint32_t /*length*/,
                                  std::uint8_t* /*buffer*/, std::uint32_t& /*bufferLength*/)
    {
        return false;
    }
    virtual std::string getName() = 0;
    virtual std::string getStatusText() = 0;
    virtual int getPortCount() { return 1; }
    virtual int getCurrentPort() { return 0; }
    virtual bool selectPort(int port) { return port == 0; }
};
