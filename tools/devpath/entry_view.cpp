/*
 * Turns the bytes of a load option into a form that can be shown, and that form into text lines or
 * a JSON object. ViewOption decodes the option and converts each of its paths to text, and it
 * gives no view at all if one path fails. OptionLines and EntryJson then work from the view
 * without decoding the option again. Optional data has no declared type, so its text reading is a
 * guess made from the bytes and is offered beside the hex.
 */
#include "tools/devpath/entry_view.h"

#include <cstdio>

#include "tools/devpath/text_codec.h"

namespace devpath_tool {
namespace {

bool PrintableAscii(std::uint8_t B) { return (B >= 0x20 && B <= 0x7E) || B == '\t'; }

// Refuses control characters, both halves of surrogate pairs and two noncharacters. A surrogate is
// refused even when its partner follows, because UCS-2 has one unit for a character.
bool PrintableUnit(std::uint16_t U) {
  if (U == '\t') return true;
  if (U < 0x20 || (U >= 0x7F && U <= 0x9F)) return false;
  if (U >= 0xD800 && U <= 0xDFFF) return false;
  return U != 0xFFFE && U != 0xFFFF;
}

std::size_t NodeCount(const ByteVector &Path) {
  std::size_t Count = 0;
  for (std::size_t Offset = 0; Offset + 4 <= Path.size(); Count++) {
    // Bytes 2 and 3 of a node hold its length, low byte first, with the four header bytes counted
    // in: 04 00 is a node with no data. A length of 0 would keep the loop at the same offset,
    // hence the test below.
    std::size_t Length = Path[Offset + 2] | (Path[Offset + 3] << 8);
    if (Length < 4) break;  // not after a path that printed; kept for any other
    Offset += Length;
  }
  return Count;
}

}  // namespace

std::optional<OptionalText> ReadableOptionalData(const ByteVector &Data) {
  if (Data.empty()) return std::nullopt;
  // ASCII is tried first. A zero byte is accepted just as the last of several, so 61 62 00 is "ab"
  // with a NUL, while a single 00 is no text. The bytes 61 00 are therefore read as ASCII "a" with
  // its NUL and not as one UCS-2 unit.
  bool Ascii = true;
  for (std::size_t I = 0; I < Data.size() && Ascii; I++) {
    Ascii = PrintableAscii(Data[I]) || (Data[I] == 0 && I + 1 == Data.size() && I > 0);
  }
  if (Ascii) {
    const bool Nul = Data.back() == 0;
    return OptionalText{std::string(Data.begin(), Data.end() - (Nul ? 1 : 0)), "ASCII", Nul};
  }
  if (Data.size() % 2 != 0) return std::nullopt;
  std::u16string Units;
  bool Nul = false, Latin1 = true;
  for (std::size_t I = 0; I < Data.size(); I += 2) {
    std::uint16_t U = static_cast<std::uint16_t>(Data[I] | (Data[I + 1] << 8));
    // A zero unit ends the text only in last place and after at least one other: 61 00 62 00 00 00
    // gives "ab" with a NUL. A zero unit elsewhere fails PrintableUnit.
    if (U == 0 && I + 2 == Data.size() && I > 0) {
      Nul = true;
    } else if (!PrintableUnit(U)) {
      return std::nullopt;
    } else {
      Units += static_cast<char16_t>(U);
      Latin1 = Latin1 && U < 0x100;
    }
  }
  // Nearly any pair of bytes makes a printable unit, so without a closing NUL the data passes as
  // text just when its units are all below 0x100.
  if (!Nul && !Latin1) return std::nullopt;
  return OptionalText{Utf8FromUtf16(Units.data(), Units.size()), "UCS-2", Nul};
}

std::optional<EntryView> ViewOption(const ByteVector &Data, CodecError *Error) {
  auto Option = ParseLoadOption(Data, Error);
  if (!Option) return std::nullopt;
  EntryView View{*Option, {}};
  // The path list and the optional data are the last two parts of the option, so taking their
  // sizes from the total gives the list's start: 100 bytes with 60 of paths and 10 of optional
  // data give 30.
  const std::size_t ListStart = Data.size() - Option->OptionalData.size() - Option->Paths.size();
  std::size_t PathStart = 0, NodesBefore = 0;
  for (const ByteVector &Path : SplitPathList(Option->Paths)) {
    auto Text = PathToText(Path, DEVPATH_SHORTCUTS, Error);
    if (!Text) {
      // PathToText counts from the start of its own path, so the position is moved to count from
      // the start of the option. If the list starts at 30 and the first path has 40 bytes and 3
      // nodes, an error at node 1, offset 8 of the second becomes node 4, offset 78.
      Error->NodeIndex += NodesBefore;
      Error->Offset += ListStart + PathStart;
      return std::nullopt;
    }
    View.PathTexts.push_back(*Text);
    PathStart += Path.size();
    NodesBefore += NodeCount(Path);
  }
  return View;
}

std::string DescribeAttributes(std::uint32_t Attributes) {
  static const struct {
    std::uint32_t Bit;
    const char *Word;
  } Bits[] = {
      {0x00000001, "active"},
      {0x00000002, "force-reconnect"},
      {0x00000008, "hidden"},
      {0x00000100, "category-app"},
  };
  // 0x00000009 gives "active, hidden". Bits outside the table add no word, so "none" means that
  // none of the four is set, not that the value is zero.
  std::string Out;
  for (const auto &B : Bits) {
    if (Attributes & B.Bit) Out += (Out.empty() ? "" : ", ") + std::string(B.Word);
  }
  return Out.empty() ? "none" : Out;
}

std::string OptionLines(const EntryView &View) {
  char Attributes[16];
  std::snprintf(Attributes, sizeof Attributes, "0x%08X", View.Option.Attributes);
  std::string Out = "Description: " + View.Option.Description + "\nAttributes: " + Attributes + " (" +
                    DescribeAttributes(View.Option.Attributes) + ")\n";
  for (const std::string &Path : View.PathTexts) {
    Out += "Path: " + Path + "\n";
  }
  if (!View.Option.OptionalData.empty()) {
    Out += "OptionalData: " + FormatHex(View.Option.OptionalData.data(), View.Option.OptionalData.size()) + "\n";
  }
  return Out;
}

nlohmann::json EntryJson(const EntryView *View, const CodecError *Error) {
  // The keys are created as null first, so an entry has the same set of them whether it decoded or
  // not.
  nlohmann::json Entry = {{"attributes", nullptr},   {"active", nullptr},
                          {"description", nullptr},  {"paths", nullptr},
                          {"optional_data", nullptr}, {"optional_data_text", nullptr},
                          {"optional_data_encoding", nullptr}, {"optional_data_nul_terminated", nullptr},
                          {"error", nullptr}};
  if (View != nullptr) {
    const OptionRecord &O = View->Option;
    Entry["attributes"] = O.Attributes;
    Entry["active"] = (O.Attributes & LoadOptionActive) != 0;
    Entry["description"] = O.Description;
    Entry["paths"] = View->PathTexts;
    Entry["optional_data"] = FormatHex(O.OptionalData.data(), O.OptionalData.size());
    // When the data does not pass as text, the three text keys stay null and the hex above is the
    // sole form given.
    if (auto Text = ReadableOptionalData(O.OptionalData)) {
      Entry["optional_data_text"] = Text->Text;
      Entry["optional_data_encoding"] = Text->Encoding;
      Entry["optional_data_nul_terminated"] = Text->NulTerminated;
    }
  }
  if (Error != nullptr) {
    // A variable that could not be read has no position.
    Entry["error"] = {{"message", Error->Message},
                      {"node_index", Error->Positioned ? nlohmann::json(Error->NodeIndex) : nlohmann::json(nullptr)},
                      {"offset", Error->Positioned ? nlohmann::json(Error->Offset) : nlohmann::json(nullptr)}};
  }
  return Entry;
}

}  // namespace devpath_tool
