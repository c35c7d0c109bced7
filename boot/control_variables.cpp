/*
 * Converts option numbers to and from the raw bytes of the boot manager's variables, and filters
 * lists of them. The decoders check the byte count before they read, and on a wrong one fill *Why,
 * which must not be null, and return nullopt. The functions share no state and leave their inputs
 * unchanged.
 */
#include "boot/control_variables.h"

#include <algorithm>

namespace boot {

std::vector<std::uint8_t> EncodeNumberList(const std::vector<std::uint16_t> &Numbers) {
  std::vector<std::uint8_t> Data;
  Data.reserve(Numbers.size() * 2);
  for (std::uint16_t Number : Numbers) {
    // Low byte first: 0x0102 becomes 02 01.
    Data.push_back(static_cast<std::uint8_t>(Number));
    Data.push_back(static_cast<std::uint8_t>(Number >> 8));
  }
  return Data;
}

std::optional<std::vector<std::uint16_t>> DecodeNumberList(const std::vector<std::uint8_t> &Data,
                                                           std::string *Why) {
  // Empty data passes and gives an empty list. The even size also keeps Data[I + 1] in range in
  // the loop below.
  if (Data.size() % 2 != 0) {
    *Why = "holds " + std::to_string(Data.size()) + " bytes, not whole 2-byte numbers";
    return std::nullopt;
  }
  std::vector<std::uint16_t> Numbers;
  for (std::size_t I = 0; I < Data.size(); I += 2) {
    Numbers.push_back(static_cast<std::uint16_t>(Data[I] | (Data[I + 1] << 8)));
  }
  return Numbers;
}

std::vector<std::uint8_t> EncodeNumber(std::uint16_t Number) { return EncodeNumberList({Number}); }

std::optional<std::uint16_t> DecodeNumber(const std::vector<std::uint8_t> &Data, std::string *Why) {
  // Stricter than the list decoder: empty data and two or more numbers are refused as well.
  if (Data.size() != 2) {
    *Why = "holds " + std::to_string(Data.size()) + " bytes, not one 2-byte number";
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(Data[0] | (Data[1] << 8));
}

std::vector<std::uint16_t> WithoutRepeats(const std::vector<std::uint16_t> &Numbers) {
  std::vector<std::uint16_t> Out;
  for (std::uint16_t Number : Numbers) {
    // Searching the output so far keeps the order of first sight, which a sort would lose: 3, 1,
    // 3, 2 gives 3, 1, 2.
    if (std::find(Out.begin(), Out.end(), Number) == Out.end()) {
      Out.push_back(Number);
    }
  }
  return Out;
}

std::vector<std::uint16_t> Without(const std::vector<std::uint16_t> &Numbers, std::uint16_t Number) {
  std::vector<std::uint16_t> Out;
  for (std::uint16_t N : Numbers) {
    if (N != Number) {
      Out.push_back(N);
    }
  }
  return Out;
}

}  // namespace boot
