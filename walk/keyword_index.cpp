#include "walk/keyword_index.h"

// Named so that a compile error says what is wrong; never defined.
void KeywordsShareASlot();
void KeywordTooShortForTheIndex();
void KeywordHoldsOtherCharacters();
void FixedFormKeywordNotInTable();

namespace {

// NodeFromTextTable's keywords in its order; the index test checks that they
// stay the table's.
constexpr const CHAR16 *Keywords[] = {
    u"Path", u"HardwarePath", u"Pci", u"PcCard", u"MemoryMapped", u"VenHw", u"Ctrl", u"BMC",
    u"AcpiPath", u"Acpi", u"PciRoot", u"PcieRoot", u"Floppy", u"Keyboard", u"Serial",
    u"ParallelPort", u"AcpiEx", u"AcpiExp", u"AcpiAdr", u"Msg", u"Ata", u"Scsi", u"Fibre",
    u"FibreEx", u"I1394", u"USB", u"I2O", u"Infiniband", u"VenMsg", u"VenPcAnsi", u"VenVt100",
    u"VenVt100Plus", u"VenUtf8", u"UartFlowCtrl", u"SAS", u"SasEx", u"NVMe", u"UFS", u"SD",
    u"eMMC", u"DebugPort", u"MAC", u"IPv4", u"IPv6", u"Uart", u"UsbClass", u"UsbAudio",
    u"UsbCDCControl", u"UsbHID", u"UsbImage", u"UsbPrinter", u"UsbMassStorage", u"UsbHub",
    u"UsbCDCData", u"UsbSmartCard", u"UsbVideo", u"UsbDiagnostic", u"UsbWireless",
    u"UsbDeviceFirmwareUpdate", u"UsbIrdaBridge", u"UsbTestAndMeasurement", u"UsbWwid", u"Unit",
    u"iSCSI", u"Vlan", u"Dns", u"Uri", u"Bluetooth", u"Wi-Fi", u"BluetoothLE", u"MediaPath", u"HD",
    u"CDROM", u"VenMedia", u"Media", u"Fv", u"FvFile", u"Offset", u"RamDisk", u"VirtualDisk",
    u"VirtualCD", u"PersistentVirtualDisk", u"PersistentVirtualCD", u"BbsPath", u"BBS", u"Sata",
};
constexpr UINTN KeywordCount = sizeof(Keywords) / sizeof(Keywords[0]);
static_assert(KeywordCount == KeywordRowCount, "the index has a form entry for every row");

// The keywords with a fixed form, and that form.
constexpr struct {
  const CHAR16 *Keyword;
  FixedFormId Form;
} FixedKeywords[] = {
    {u"Pci", FixedPci},       {u"PciRoot", FixedPciRoot}, {u"PcieRoot", FixedPcieRoot},
    {u"Serial", FixedSerial}, {u"USB", FixedUsb},         {u"Sata", FixedSata},
    {u"HD", FixedHd},         {u"Uart", FixedUart},       {u"MAC", FixedMac},
    {u"IPv4", FixedIpv4},
};
static_assert(sizeof(FixedKeywords) / sizeof(FixedKeywords[0]) == FixedFormCount,
              "every fixed form has its keyword");
static_assert(KeywordCount < 255, "a row number plus one fits a byte");

consteval UINTN LengthOf(const CHAR16 *Text) {
  UINTN Length = 0;
  while (Text[Length] != 0) {
    Length++;
  }
  return Length;
}

consteval bool SameText(const CHAR16 *A, const CHAR16 *B) {
  UINTN Index = 0;
  while (A[Index] != 0 && A[Index] == B[Index]) {
    Index++;
  }
  return A[Index] == B[Index];
}

consteval UINTN LongestKeyword() {
  UINTN Longest = 0;
  for (const CHAR16 *Keyword : Keywords) {
    Longest = LengthOf(Keyword) > Longest ? LengthOf(Keyword) : Longest;
  }
  return Longest;
}
static_assert(LongestKeyword() < 256, "a keyword's length fits a byte");

consteval KeywordIndex BuildIndex() {
  KeywordIndex Index = {};
  for (UINTN Row = 0; Row < KeywordCount; Row++) {
    UINTN Length = LengthOf(Keywords[Row]);
    if (Length < 2) {
      KeywordTooShortForTheIndex();
    }
    for (UINTN At = 0; At < Length; At++) {
      if (!IsKeywordCharacter(Keywords[Row][At])) {
        KeywordHoldsOtherCharacters();
      }
    }
    UINTN Slot = KeywordSlot(Keywords[Row], Length);
    if (Index.RowPlusOne[Slot] != 0) {
      KeywordsShareASlot();
    }
    Index.RowPlusOne[Slot] = static_cast<UINT8>(Row + 1);
    Index.Length[Slot] = static_cast<UINT8>(Length);
  }
  for (const auto &Fixed : FixedKeywords) {
    UINTN Row = 0;
    while (Row < KeywordCount && !SameText(Keywords[Row], Fixed.Keyword)) {
      Row++;
    }
    if (Row == KeywordCount || Index.FixedFormPlusOne[Row] != 0) {
      FixedFormKeywordNotInTable();
    }
    Index.FixedFormPlusOne[Row] = static_cast<UINT8>(Fixed.Form + 1);
  }
  return Index;
}

}  // namespace

constinit const KeywordIndex NodeFromTextIndex = BuildIndex();
