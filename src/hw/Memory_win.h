/*
 * Block reads and writes of physical memory and a pattern search, over one owned driver channel.
 * Long blocks go out as several requests, so a transfer that fails midway may already have moved
 * its earlier pieces; a length of 0 succeeds without a request.
 */
#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

class Memory_win : public Memory {
public:
    Memory_win();
    explicit Memory_win(const CPU* cpu);

    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    bool read(std::uint32_t addressHigh, std::uint32_t addressLow, void* destination, std::uint32_t length,
              bool unpinned = false) override;
    bool write(std::uint32_t addressHigh, std::uint32_t addressLow, const void* source, std::uint32_t length,
               bool unpinned = false) override;
    /* `matchAddress` is set only when the search request is accepted. */
    bool search(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                std::uint32_t patternLength, std::uint32_t step, void* found, std::uint32_t copyCount,
                std::uint64_t& matchAddress, bool unpinned = false) override;

private:
    const CPU* cpu_ = nullptr;
    std::unique_ptr<ToolsInterface> channel_;
};
