// The data of the boot manager's control variables, all little-endian UINT16:
// BootOrder (and DriverOrder, SysPrepOrder) a list of option numbers;
// BootNext and BootCurrent one option number; Timeout seconds, 0xFFFF meaning
// wait for the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace boot {

std::vector<std::uint8_t> EncodeNumberList(const std::vector<std::uint16_t> &Numbers);
// nullopt with *Why when the data is not whole UINT16s.
std::optional<std::vector<std::uint16_t>> DecodeNumberList(const std::vector<std::uint8_t> &Data,
                                                           std::string *Why);

std::vector<std::uint8_t> EncodeNumber(std::uint16_t Number);
// nullopt with *Why unless the data is exactly one UINT16.
std::optional<std::uint16_t> DecodeNumber(const std::vector<std::uint8_t> &Data, std::string *Why);

// Numbers without their repeats, first occurrence kept.
std::vector<std::uint16_t> WithoutRepeats(const std::vector<std::uint16_t> &Numbers);
// Numbers with every occurrence of Number taken out.
std::vector<std::uint16_t> Without(const std::vector<std::uint16_t> &Numbers, std::uint16_t Number);

}  // namespace boot
