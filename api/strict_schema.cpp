// The strict reading's table: every keyword of NodeFromTextTable with its
// parameters as its parser reads and keeps them (field widths, word lists and
// their numeric fallbacks, GUIDs, addresses, hex data, text).
#include "api/strict_schema.h"

namespace devpath_api {

namespace {

using enum ParamKind;

constexpr std::uint64_t Max8 = 0xFF;
constexpr std::uint64_t Max16 = 0xFFFF;
constexpr std::uint64_t Max32 = 0xFFFFFFFF;
// With this limit no 64-bit value is too large, so a U64 parameter is refused for its range only
// when the scanner reports Overflow.
constexpr std::uint64_t Max64 = ~static_cast<std::uint64_t>(0);

// Body bytes a node can hold: the generic keywords after the 4-byte header,
// the vendor keywords after header and GUID.
constexpr std::uint64_t GenericDataMax = 65535 - 4;
// 20 is the 4-byte header and the 16-byte GUID. That leaves 65515 bytes of data, or 131030 hex
// digits in the text.
constexpr std::uint64_t VendorDataMax = 65535 - 20;
// CheckAscii compares this with a number of characters. It serves as a byte limit because the same
// check refuses characters above 0xFF.
constexpr std::uint64_t UriMax = 65535 - 4;
// Counted in characters that each fit in a byte. A name of 32 characters passes and one of 33 is
// refused.
constexpr std::uint64_t SsIdMax = 32;

// The values are positional and must follow the order of the members in ParamShape: name, kind,
// Max, word list, number fallback. The null list is fine here because only the Word check reads
// it.
constexpr ParamShape U8(const char *Name) { return {Name, Number, Max8, nullptr, false}; }
// Limits the value to 16 bits: 65535 passes for the Pun of Scsi, 65536 is refused.
constexpr ParamShape U16(const char *Name) { return {Name, Number, Max16, nullptr, false}; }
constexpr ParamShape U32(const char *Name) { return {Name, Number, Max32, nullptr, false}; }
// Reads decimal, or hex after a prefix such as 0x. Use Hex64 where the parser takes bare digits as
// hex.
constexpr ParamShape U64(const char *Name) { return {Name, Number, Max64, nullptr, false}; }
// For a limit that is not the full width of a field. DriveBay uses it with 0x100, so 256 passes
// and 257 is refused.
constexpr ParamShape UpTo(const char *Name, std::uint64_t Max) { return {Name, Number, Max, nullptr, false}; }
// The digits are hex even without a prefix, so "10" is sixteen here and ten under U64. "ABC" is a
// number here and is refused there.
constexpr ParamShape Hex64(const char *Name) { return {Name, HexNumber, Max64, nullptr, false}; }
// Words only: any other text gives the parser's fixed value, so it is refused.
constexpr ParamShape Words(const char *Name, const char16_t *const *List) {
  // The 0 is never used as a limit, since CheckWord returns before any number test when the
  // fallback is false. An empty text still passes.
  return {Name, Word, 0, List, false};
}
// Words, else a number of at most Max.
constexpr ParamShape WordsOr(const char *Name, const char16_t *const *List, std::uint64_t Max) {
  // Max matters only once no word matches. For Protocol, "TCP" passes as a word, "6" as a number,
  // and "70000" is refused because it is above 0xFFFF.
  return {Name, Word, Max, List, true};
}
// The GUID check takes only the name from this shape, for its message. Its length rule is fixed in
// CheckGuid.
constexpr ParamShape GuidParam(const char *Name) { return {Name, ParamKind::Guid, 0, nullptr, false}; }
// An empty text is refused for this kind, so an address in the middle of a list has to be written
// out, as in 0.0.0.0.
constexpr ParamShape V4(const char *Name) { return {Name, Ipv4, 0, nullptr, false}; }
constexpr ParamShape V6(const char *Name) { return {Name, Ipv6, 0, nullptr, false}; }
constexpr ParamShape Data(const char *Name, std::uint64_t MaxBytes) {
  // MaxBytes is in bytes, not digits. CheckHexBytes accepts an even number of digits up to twice
  // that, so shorter data passes, unlike with Fixed.
  return {Name, HexBytes, MaxBytes, nullptr, false};
}
constexpr ParamShape Fixed(const char *Name, std::uint64_t Bytes) {
  // Asks for exactly this many bytes. BdAddr with 6 needs 12 digits, and 11 or 13 are refused.
  return {Name, FixedHexBytes, Bytes, nullptr, false};
}
// Leaving MaxChars out gives 0, which CheckAscii takes as no limit. Pass a limit for a field with
// a fixed size, as the SSID row does.
constexpr ParamShape Ascii(const char *Name, std::uint64_t MaxChars = 0) {
  return {Name, AsciiText, MaxChars, nullptr, false};
}
// CheckParam accepts any text for this kind, including characters above 0xFF that Ascii would
// refuse.
constexpr ParamShape Wide(const char *Name) { return {Name, Text, 0, nullptr, false}; }
// Serves the kinds that have no builder of their own. The EISA and EUI-64 checks carry their own
// limits, 0xFFFF and 0xFF, and do not read Max, so it can stay 0 for them.
constexpr ParamShape Of(const char *Name, ParamKind Kind, std::uint64_t Max = 0) {
  return {Name, Kind, Max, nullptr, false};
}

// The null at the end is what stops IsWord and WordList, so each list needs one. The order of the
// words is the order in which a refusal names them.
constexpr const char16_t *AtaControllerWords[] = {u"Primary", u"Secondary", nullptr};
constexpr const char16_t *AtaDriveWords[] = {u"Master", u"Slave", nullptr};
// Used through Words, so a number such as "1" is refused for FlowControl even though the other
// word lists of serial ports allow numbers.
constexpr const char16_t *FlowControlWords[] = {u"XonXoff", u"Hardware", u"None", nullptr};
// Shared by SAS and SasEx. Any other text has to be a number of at most 0xFFFF.
constexpr const char16_t *SasTypeWords[] = {u"SAS", u"SATA", u"NoTopology", nullptr};
// The rows pair this list with a Max of 1, so besides the two words only the numbers 0 and 1 pass.
constexpr const char16_t *SasLocationWords[] = {u"External", u"Internal", nullptr};
// The rows allow numbers up to 3 here, more than there are words: "2" and "3" can be given only as
// numbers.
constexpr const char16_t *SasConnectWords[] = {u"Expanded", u"Direct", nullptr};
// Shared by the IPv4 and IPv6 rows. A protocol without a word here can still be given by its
// number.
constexpr const char16_t *ProtocolWords[] = {u"UDP", u"TCP", nullptr};
// No number fallback: "0" or "dhcp" is refused, and the text must match a word exactly.
constexpr const char16_t *Ipv4TypeWords[] = {u"Static", u"DHCP", nullptr};
// As with the IPv4 type, the row takes words only, so a shortened form such as "Stateless" is
// refused.
constexpr const char16_t *Ipv6OriginWords[] = {u"Static", u"StatelessAutoConfigure",
                                               u"StatefulAutoConfigure", nullptr};
// Serves both BaudRate and DataBits, whose number limits differ: 64 bits for the first and 0xFF
// for the second.
constexpr const char16_t *DefaultWord[] = {u"DEFAULT", nullptr};
// "1.5" has to be listed because ReadNumber refuses a text with a '.'. "1" and "2" would pass as
// numbers too, but as words they are accepted before the number test.
constexpr const char16_t *StopBitsWords[] = {u"D", u"1", u"1.5", u"2", nullptr};
// Shared by the header and data digests of iSCSI, both without a number fallback.
constexpr const char16_t *DigestWords[] = {u"None", u"CRC32C", nullptr};
constexpr const char16_t *AuthenticationWords[] = {u"None", u"CHAP_UNI", u"CHAP_BI", nullptr};
// Case counts here as well: "reserved" passes and "Reserved" is refused.
constexpr const char16_t *NetworkProtocolWords[] = {u"TCP", u"reserved", nullptr};
// Other formats can be given as a number of at most 0xFF.
constexpr const char16_t *HdFormatWords[] = {u"MBR", u"GPT", nullptr};
// A device type outside this list passes as a number of at most 0xFFFF.
constexpr const char16_t *BbsTypeWords[] = {u"Floppy", u"HD",  u"CDROM", u"PCMCIA",
                                            u"USB",    u"Network", nullptr};

}  // namespace

// clang-format off
const KeywordSchema KeywordSchemas[] = {
    {u"Path",         3, {U8("Type"), U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, false},
    {u"HardwarePath", 2, {U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, false},
    {u"Pci",          2, {U8("Device"), U8("Function")}, RowRule::None, false},
    {u"PcCard",       1, {U8("FunctionNumber")}, RowRule::None, false},
    {u"MemoryMapped", 3, {U32("MemoryType"), U64("StartingAddress"), U64("EndingAddress")}, RowRule::None, false},
    {u"VenHw",        2, {GuidParam("Guid"), Data("Data", VendorDataMax)}, RowRule::None, false},
    {u"Ctrl",         1, {U32("ControllerNumber")}, RowRule::None, false},
    {u"BMC",          2, {U8("InterfaceType"), Hex64("BaseAddress")}, RowRule::None, false},
    {u"AcpiPath",     2, {U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, false},
    {u"Acpi",         2, {Of("HID", EisaId), U32("UID")}, RowRule::None, false},
    {u"PciRoot",      1, {U32("UID")}, RowRule::None, false},
    {u"PcieRoot",     1, {U32("UID")}, RowRule::None, false},
    {u"Floppy",       1, {U32("UID")}, RowRule::None, false},
    {u"Keyboard",     1, {U32("UID")}, RowRule::None, false},
    {u"Serial",       1, {U32("UID")}, RowRule::None, false},
    {u"ParallelPort", 1, {U32("UID")}, RowRule::None, false},
    {u"AcpiEx",       6, {Of("HID", EisaId), Of("CID", EisaId), U32("UID"), Ascii("HIDSTR"), Ascii("CIDSTR"), Ascii("UIDSTR")}, RowRule::None, false},
    {u"AcpiExp",      3, {Of("HID", EisaId), Of("CID", OptionalEisaId), Ascii("UIDSTR")}, RowRule::None, false},
    {u"AcpiAdr",      1, {U32("ADR")}, RowRule::AddressList, false},
    {u"Msg",          2, {U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, false},
    {u"Ata",          3, {WordsOr("Controller", AtaControllerWords, Max8), WordsOr("Drive", AtaDriveWords, Max8), U16("Lun")}, RowRule::None, false},
    {u"Scsi",         2, {U16("Pun"), U16("Lun")}, RowRule::None, false},
    {u"Fibre",        2, {U64("WWN"), U64("Lun")}, RowRule::None, false},
    {u"FibreEx",      2, {U64("WWN"), U64("Lun")}, RowRule::None, false},
    {u"I1394",        1, {Hex64("GUID")}, RowRule::None, false},
    {u"USB",          2, {U8("ParentPortNumber"), U8("InterfaceNumber")}, RowRule::None, false},
    {u"I2O",          1, {U32("Tid")}, RowRule::None, false},
    {u"Infiniband",   5, {U32("ResourceFlags"), GuidParam("PortGid"), U64("ServiceId"), U64("TargetPortId"), U64("DeviceId")}, RowRule::None, false},
    {u"VenMsg",       2, {GuidParam("Guid"), Data("Data", VendorDataMax)}, RowRule::None, false},
    {u"VenPcAnsi",    0, {}, RowRule::None, false},
    {u"VenVt100",     0, {}, RowRule::None, false},
    {u"VenVt100Plus", 0, {}, RowRule::None, false},
    {u"VenUtf8",      0, {}, RowRule::None, false},
    {u"UartFlowCtrl", 1, {Words("FlowControl", FlowControlWords)}, RowRule::None, false},
    {u"SAS",          8, {U64("Address"), U64("Lun"), U16("RTP"), WordsOr("Type", SasTypeWords, Max16), WordsOr("Location", SasLocationWords, 1), WordsOr("Connect", SasConnectWords, 3), UpTo("DriveBay", 0x100), U32("Reserved")}, RowRule::SasTopology, false},
    {u"SasEx",        7, {U64("Address"), U64("Lun"), U16("RTP"), WordsOr("Type", SasTypeWords, Max16), WordsOr("Location", SasLocationWords, 1), WordsOr("Connect", SasConnectWords, 3), UpTo("DriveBay", 0x100)}, RowRule::SasTopology, false},
    {u"NVMe",         2, {U32("NamespaceId"), Of("EUI-64", Eui64)}, RowRule::None, false},
    {u"UFS",          2, {U8("Pun"), U8("Lun")}, RowRule::None, false},
    {u"SD",           1, {U8("SlotNumber")}, RowRule::None, false},
    {u"eMMC",         1, {U8("SlotNumber")}, RowRule::None, false},
    {u"DebugPort",    0, {}, RowRule::None, false},
    {u"MAC",          2, {Of("MacAddress", MacAddress), U8("IfType")}, RowRule::MacLength, false},
    {u"IPv4",         6, {V4("RemoteIp"), WordsOr("Protocol", ProtocolWords, Max16), Words("Type", Ipv4TypeWords), V4("LocalIp"), V4("Gateway"), V4("SubnetMask")}, RowRule::Ipv4GatewayMask, false},
    {u"IPv6",         6, {V6("RemoteIp"), WordsOr("Protocol", ProtocolWords, Max16), Words("Origin", Ipv6OriginWords), V6("LocalIp"), V6("Gateway"), U8("PrefixLength")}, RowRule::Ipv6GatewayPrefix, false},
    {u"Uart",         4, {WordsOr("BaudRate", DefaultWord, Max64), WordsOr("DataBits", DefaultWord, Max8), {"Parity", Parity, Max8, nullptr, true}, WordsOr("StopBits", StopBitsWords, Max8)}, RowRule::None, false},
    {u"UsbClass",     5, {U16("VendorId"), U16("ProductId"), U8("Class"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbAudio",     4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbCDCControl", 4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbHID",       4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbImage",     4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbPrinter",   4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbMassStorage", 4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbHub",       4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbCDCData",   4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbSmartCard", 4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbVideo",     4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbDiagnostic", 4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbWireless",  4, {U16("VendorId"), U16("ProductId"), U8("SubClass"), U8("Protocol")}, RowRule::None, false},
    {u"UsbDeviceFirmwareUpdate", 3, {U16("VendorId"), U16("ProductId"), U8("Protocol")}, RowRule::None, false},
    {u"UsbIrdaBridge", 3, {U16("VendorId"), U16("ProductId"), U8("Protocol")}, RowRule::None, false},
    {u"UsbTestAndMeasurement", 3, {U16("VendorId"), U16("ProductId"), U8("Protocol")}, RowRule::None, false},
    {u"UsbWwid",      4, {U16("VendorId"), U16("ProductId"), U16("InterfaceNumber"), Wide("SerialNumber")}, RowRule::None, false},
    {u"Unit",         1, {U8("Lun")}, RowRule::None, false},
    {u"iSCSI",        7, {Ascii("TargetName"), U16("PortalGroupTag"), U64("Lun"), Words("HeaderDigest", DigestWords), Words("DataDigest", DigestWords), Words("Authentication", AuthenticationWords), Words("Protocol", NetworkProtocolWords)}, RowRule::None, false},
    {u"Vlan",         1, {U16("VlanId")}, RowRule::None, false},
    {u"Dns",          1, {V4("Address")}, RowRule::DnsList, false},
    {u"Uri",          1, {Ascii("Uri", UriMax)}, RowRule::None, false},
    {u"Bluetooth",    1, {Fixed("BdAddr", 6)}, RowRule::None, false},
    {u"Wi-Fi",        1, {Ascii("SSID", SsIdMax)}, RowRule::None, false},
    {u"BluetoothLE",  2, {Fixed("BdAddr", 6), U8("AddressType")}, RowRule::None, false},
    {u"MediaPath",    2, {U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, true},
    {u"HD",           5, {U32("PartitionNumber"), WordsOr("Format", HdFormatWords, Max8), Of("Signature", Unread), U64("PartitionStart"), U64("PartitionSize")}, RowRule::HdSignature, true},
    {u"CDROM",        3, {U32("BootEntry"), U64("PartitionStart"), U64("PartitionSize")}, RowRule::None, true},
    {u"VenMedia",     2, {GuidParam("Guid"), Data("Data", VendorDataMax)}, RowRule::None, true},
    {u"Media",        1, {GuidParam("Protocol")}, RowRule::None, true},
    {u"Fv",           1, {GuidParam("FvName")}, RowRule::None, true},
    {u"FvFile",       1, {GuidParam("FvFileName")}, RowRule::None, true},
    {u"Offset",       2, {U64("StartingOffset"), U64("EndingOffset")}, RowRule::None, true},
    {u"RamDisk",      4, {U64("StartingAddress"), U64("EndingAddress"), U16("Instance"), GuidParam("TypeGuid")}, RowRule::None, true},
    {u"VirtualDisk",  3, {U64("StartingAddress"), U64("EndingAddress"), U16("Instance")}, RowRule::None, true},
    {u"VirtualCD",    3, {U64("StartingAddress"), U64("EndingAddress"), U16("Instance")}, RowRule::None, true},
    {u"PersistentVirtualDisk", 3, {U64("StartingAddress"), U64("EndingAddress"), U16("Instance")}, RowRule::None, true},
    {u"PersistentVirtualCD",   3, {U64("StartingAddress"), U64("EndingAddress"), U16("Instance")}, RowRule::None, true},
    {u"BbsPath",      2, {U8("SubType"), Data("Data", GenericDataMax)}, RowRule::None, false},
    {u"BBS",          3, {WordsOr("DeviceType", BbsTypeWords, Max16), Ascii("Description"), U16("StatusFlag")}, RowRule::None, false},
    {u"Sata",         3, {U16("HbaPortNumber"), U16("PortMultiplierPortNumber"), U16("Lun")}, RowRule::None, false},
};
// clang-format on

const std::size_t KeywordSchemaCount = sizeof(KeywordSchemas) / sizeof(KeywordSchemas[0]);

// Searches the rows in order and compares case, so the first of two equal keywords would win.
// Keyword need not end in a NUL, as Length bounds it. The pointer returned refers to static data,
// stays valid and must not be freed.
const KeywordSchema *FindKeywordSchema(const char16_t *Keyword, std::size_t Length) {
  for (std::size_t Row = 0; Row < KeywordSchemaCount; Row++) {
    const char16_t *Candidate = KeywordSchemas[Row].Keyword;
    std::size_t Index = 0;
    // The tests must stay in this order: the first keeps the read of Keyword within Length, the
    // second stops at the end of Candidate.
    while (Index < Length && Candidate[Index] != u'\0' && Candidate[Index] == Keyword[Index]) {
      Index++;
    }
    // Both texts must end together. "Pci" against the PciRoot row stops at 3 with 'R' still to
    // come, and "PciRoot" against the Pci row stops at 3 of 7, so neither matches. An empty
    // keyword matches no row.
    if (Index == Length && Candidate[Index] == u'\0') {
      return &KeywordSchemas[Row];
    }
  }
  // An unknown keyword gives null, so a caller has to test the result before it reads the row.
  return nullptr;
}

}  // namespace devpath_api
