/*
 * Generates random device path nodes as raw bytes, for tests that carry nodes into their text form
 * and back. A generator sizes a Node, whose constructor writes the four-byte header, then fills
 * fields at fixed byte offsets and returns the bytes. The first set avoids values that the text
 * form cannot carry, while the set ending in Syntax fills string fields with characters the parser
 * gives a meaning. NodeKinds and StringNodeKinds publish the two sets as tables. The generators
 * draw from the NodeRandom they are given, so changing the order of draws changes the nodes that
 * follow.
 */
#include "tests/roundtrip/node_generators.h"

#include <algorithm>
#include <string>

namespace {

// A node under construction: header set, body zero, fields written little-endian
// at their byte offsets.
struct Node {
  NodeBytesVector Bytes;

  // Length counts the header too and must be at least 4, or the header writes run past the vector.
  // It is stored low byte first: 300 is 0x012C and becomes 2C 01. The zero fill matters later,
  // since reserved fields and string terminators are left unwritten and rely on it.
  Node(std::uint8_t Type, std::uint8_t SubType, std::size_t Length) : Bytes(Length, 0) {
    Bytes[0] = Type;
    Bytes[1] = SubType;
    Bytes[2] = static_cast<std::uint8_t>(Length);
    Bytes[3] = static_cast<std::uint8_t>(Length >> 8);
  }
  // Writes the low Width bytes of Value, lowest first, and drops the rest: 0x0A0341D0 at width 4
  // becomes D0 41 03 0A. Width may be at most 8, because a shift by 64 is undefined, and the field
  // must fit inside the length given to the constructor.
  void Put(std::size_t Offset, std::uint64_t Value, std::size_t Width) {
    for (std::size_t Index = 0; Index < Width; Index++) {
      Bytes[Offset + Index] = static_cast<std::uint8_t>(Value >> (8 * Index));
    }
  }
  void P8(std::size_t Offset, std::uint64_t Value) { Put(Offset, Value, 1); }
  void P16(std::size_t Offset, std::uint64_t Value) { Put(Offset, Value, 2); }
  void P32(std::size_t Offset, std::uint64_t Value) { Put(Offset, Value, 4); }
  void P64(std::size_t Offset, std::uint64_t Value) { Put(Offset, Value, 8); }
  void RandomBytes(NodeRandom &Random, std::size_t Offset, std::size_t Count) {
    for (std::size_t Index = 0; Index < Count; Index++) Bytes[Offset + Index] = Random.Byte();
  }
  // Writes no terminator. Where the format needs one, the caller makes the node a byte longer and
  // the zero fill supplies it.
  void PutBytes(std::size_t Offset, const std::string &Text) {
    for (std::size_t Index = 0; Index < Text.size(); Index++) {
      Bytes[Offset + Index] = static_cast<std::uint8_t>(Text[Index]);
    }
  }
};

// GUIDs as stored.
using GuidBytes = std::uint8_t[16];
const GuidBytes PcAnsi = {0x53, 0x47, 0xC1, 0xE0, 0xBE, 0xF9, 0xD2, 0x11,
                          0x9A, 0x0C, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D};
const GuidBytes Vt100 = {0x65, 0x60, 0xA6, 0xDF, 0x19, 0xB4, 0xD3, 0x11,
                         0x9A, 0x2D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D};
const GuidBytes Vt100Plus = {0x0B, 0xC7, 0xAE, 0x7B, 0xE0, 0x57, 0x76, 0x4C,
                             0x8E, 0x87, 0x2F, 0x9E, 0x28, 0x08, 0x83, 0x43};
const GuidBytes VtUtf8 = {0xD6, 0xA0, 0x15, 0xAD, 0xEC, 0x8B, 0xCF, 0x4A,
                          0xA0, 0x73, 0xD0, 0x1D, 0xE7, 0x7E, 0x2D, 0x88};
const GuidBytes DebugPort = {0xD2, 0xE8, 0xA4, 0xEB, 0x58, 0x38, 0xEC, 0x41,
                             0xA2, 0x81, 0x26, 0x47, 0xBA, 0x96, 0x60, 0xD0};
const GuidBytes UartFlowControl = {0x9D, 0x9A, 0x49, 0x37, 0x2F, 0x54, 0x89, 0x4C,
                                   0xA0, 0x26, 0x35, 0xDA, 0x14, 0x20, 0x94, 0xE4};
const GuidBytes SasDevice = {0xB4, 0xDD, 0x87, 0xD4, 0x8B, 0x00, 0xD9, 0x11,
                             0xAF, 0xDC, 0x00, 0x10, 0x83, 0xFF, 0xCA, 0x4D};
const GuidBytes VirtualDisk = {0x5A, 0x53, 0xAB, 0x77, 0xFC, 0x45, 0x4B, 0x62,
                               0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E};
const GuidBytes VirtualCd = {0x30, 0xBD, 0x5A, 0x3D, 0x75, 0x41, 0xCE, 0x87,
                             0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB};
const GuidBytes PersistentDisk = {0xC9, 0x02, 0xEA, 0x5C, 0x07, 0x4D, 0xD3, 0x69,
                                  0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9};
const GuidBytes PersistentCd = {0x88, 0x81, 0x01, 0x08, 0xCD, 0x42, 0x48, 0xBB,
                                0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D};

// Vendor picks from this table with Below(7), so that bound has to change together with the number
// of entries.
const GuidBytes *const MessagingVendorGuids[] = {&PcAnsi,    &Vt100,           &Vt100Plus, &VtUtf8,
                                                 &DebugPort, &UartFlowControl, &SasDevice};
// RamDisk draws its index with Below(4), which has to match this table's size.
const GuidBytes *const RamDiskGuids[] = {&VirtualDisk, &VirtualCd, &PersistentDisk, &PersistentCd};

void PutGuid(Node &N, std::size_t Offset, const GuidBytes &Guid) {
  for (std::size_t Index = 0; Index < 16; Index++) N.Bytes[Offset + Index] = Guid[Index];
}

// A random GUID that is none of the known ones (a random 128-bit value is
// never one of them in practice; checked anyway).
void PutOtherGuid(NodeRandom &Random, Node &N, std::size_t Offset) {
  // Draws all 16 bytes in place and starts over if they match an entry of either table. Both
  // tables are checked whatever the node type, so the same routine serves vendor nodes and RAM
  // disks.
  for (;;) {
    N.RandomBytes(Random, Offset, 16);
    bool Known = false;
    for (const GuidBytes *Guid : MessagingVendorGuids) {
      Known = Known || std::equal(*Guid, *Guid + 16, N.Bytes.begin() + Offset);
    }
    for (const GuidBytes *Guid : RamDiskGuids) {
      Known = Known || std::equal(*Guid, *Guid + 16, N.Bytes.begin() + Offset);
    }
    if (!Known) return;
  }
}

// Printable ASCII that a parameter carries through unchanged: not ',' (the
// parameter separator) nor '(' ')' (which the walker balances).
std::string ParamText(NodeRandom &Random, std::size_t MaxLength, std::size_t MinLength = 0) {
  // Both ends are included. Equal bounds give a fixed length, which UsbWwid and FilePath use;
  // MinLength must not exceed MaxLength, or the unsigned subtraction wraps.
  std::size_t Length = MinLength + Random.Below(MaxLength - MinLength + 1);
  std::string Text(Length, ' ');
  // Index moves on only when a character is accepted, so a rejected draw is repeated and the text
  // keeps its chosen length.
  for (std::size_t Index = 0; Index < Length;) {
    // The range runs from 0x20 to 0x7E, which leaves out DEL at 0x7F.
    char C = static_cast<char>(0x20 + Random.Below(0x7F - 0x20));
    if (C != ',' && C != '(' && C != ')') Text[Index++] = C;
  }
  return Text;
}

// A compressed EISA identifier whose text form reads back: bit 15 clear (the
// text has no place for it).
std::uint32_t EisaId(NodeRandom &Random) {
  if (Random.Chance(25)) return 0;
  return (Random.U32() & 0xFFFF7FFFu);
}

// SAS and SasEx topology words in their canonical forms.
std::uint16_t SasTopology(NodeRandom &Random) {
  // The low four bits select the form, so each case sets them and limits the other bits to what
  // that form can express.
  switch (Random.Below(4)) {
    case 0:
      return 0;  // no topology: the other bits are not written
    case 1: {    // raw: kind above 2, or bit 7 set
      for (;;) {
        // Draws again until the word cannot be taken for one of the structured forms: 0x0005 and
        // 0x0081 are accepted, while 0x0012 has kind 2 with bit 7 clear and is rejected.
        std::uint16_t T = Random.U16();
        if ((T & 0x0F) > 2 || (T & 0x80) != 0) return T;
      }
    }
    case 2:  // device only: no bay
      // Below(8) fills bits 4 to 6 and leaves bit 7 clear, since setting it would turn the word
      // into the raw form. A draw of 5 gives 0x0051.
      return static_cast<std::uint16_t>(1 | (Random.Below(8) << 4));
    default:  // device and bay
      // The high byte holds the bay: draws of 3 and 0x1A give 0x1A32.
      return static_cast<std::uint16_t>(2 | (Random.Below(8) << 4) | (Random.Byte() << 8));
  }
}

// Fields start at offset 4, right after the header, so two one-byte fields make a length of 6. The
// fixed-size generators below follow the same sum.
NodeBytesVector Pci(NodeRandom &R) {
  Node N(1, 1, 6);
  N.P8(4, R.U8());
  N.P8(5, R.U8());
  return N.Bytes;
}
NodeBytesVector PcCard(NodeRandom &R) {
  Node N(1, 2, 5);
  N.P8(4, R.U8());
  return N.Bytes;
}
NodeBytesVector MemoryMapped(NodeRandom &R) {
  Node N(1, 3, 24);
  N.P32(4, R.U32());
  N.P64(8, R.U64());
  N.P64(16, R.U64());
  return N.Bytes;
}
// Shared by the hardware, messaging and media vendor nodes: the GUID sits at offset 4 and free
// data of 0 to 39 bytes follows at 20. With AnyGuid false the GUIDs in the tables above are kept
// out altogether.
NodeBytesVector Vendor(NodeRandom &R, std::uint8_t Type, std::uint8_t SubType, bool AnyGuid) {
  // Empty data gets a share of its own, because Below(40) alone would give it once in forty draws.
  std::size_t DataLength = R.Chance(30) ? 0 : R.Below(40);
  Node N(Type, SubType, 20 + DataLength);
  if (AnyGuid && R.Chance(20)) {
    PutGuid(N, 4, *MessagingVendorGuids[R.Below(7)]);
  } else {
    PutOtherGuid(R, N, 4);
  }
  N.RandomBytes(R, 20, DataLength);
  return N.Bytes;
}
NodeBytesVector VenHw(NodeRandom &R) { return Vendor(R, 1, 4, true); }
NodeBytesVector Controller(NodeRandom &R) {
  Node N(1, 5, 8);
  N.P32(4, R.U32());
  return N.Bytes;
}
NodeBytesVector Bmc(NodeRandom &R) {
  Node N(1, 6, 13);
  N.P8(4, R.U8());
  // This 64-bit field starts at the odd offset 5. Put stores single bytes, so alignment does not
  // matter.
  N.P64(5, R.U64());
  return N.Bytes;
}
// PNP identifiers only: any other vendor prints as a hexadecimal number that
// the parser reads as letters (see the one-way table).
NodeBytesVector Acpi(NodeRandom &R) {
  Node N(2, 1, 12);
  static const std::uint16_t Products[] = {0x0A03, 0x0A08, 0x0604, 0x0301, 0x0501, 0x0401};
  std::uint16_t Product = R.Chance(50) ? Products[R.Below(6)] : R.U16();
  // The low half is the compressed PNP vendor code and the high half is the product: 0x0A03 gives
  // 0x0A0341D0.
  N.P32(4, (static_cast<std::uint32_t>(Product) << 16) | 0x41D0);
  N.P32(8, R.U32());
  return N.Bytes;
}
NodeBytesVector AcpiEx(NodeRandom &R) {
  std::string Hid, Uid, Cid;
  std::uint32_t UidNumber = 0;
  // UidNumber keeps its 0 in this branch, as the short form has no place for a number.
  if (R.Chance(30)) {
    // The expanded form with a string UID: AcpiExp, which stores Uid 0.
    Uid = ParamText(R, 12, 1);
  } else {
    Hid = ParamText(R, 10);
    Cid = ParamText(R, 10);
    Uid = ParamText(R, 10);
    // A lone UID string would select the short form and lose the random UidNumber set below. One
    // HID character keeps the node in the full form.
    if (Hid.empty() && Cid.empty() && !Uid.empty()) Hid.push_back('X');
    UidNumber = R.U32();
  }
  // Sixteen bytes of header and numbers, plus three terminators, make 19. The strings are packed,
  // so each offset depends on the ones before: with Hid "AB", Uid "C" and an empty Cid the length
  // is 22, Uid starts at 19 and Cid is the single zero at 21.
  Node N(2, 2, 19 + Hid.size() + Uid.size() + Cid.size());
  N.P32(4, EisaId(R));
  N.P32(8, UidNumber);
  N.P32(12, EisaId(R));
  N.PutBytes(16, Hid);
  N.PutBytes(17 + Hid.size(), Uid);
  N.PutBytes(18 + Hid.size() + Uid.size(), Cid);
  return N.Bytes;
}
NodeBytesVector AcpiAdr(NodeRandom &R) {
  // There is at least one address; three of them make a node of 16 bytes.
  std::size_t Count = 1 + R.Below(8);
  Node N(2, 3, 4 + 4 * Count);
  for (std::size_t Index = 0; Index < Count; Index++) N.P32(4 + 4 * Index, R.U32());
  return N.Bytes;
}
NodeBytesVector Ata(NodeRandom &R) {
  Node N(3, 1, 8);
  // These two bytes are two-way choices that the text writes as words, so values above 1 are not
  // drawn.
  N.P8(4, R.Below(2));
  N.P8(5, R.Below(2));
  N.P16(6, R.U16());
  return N.Bytes;
}
NodeBytesVector Scsi(NodeRandom &R) {
  Node N(3, 2, 8);
  N.P16(4, R.U16());
  N.P16(6, R.U16());
  return N.Bytes;
}
NodeBytesVector Fibre(NodeRandom &R) {
  // Offsets 4 to 7 are reserved and stay zero, which is why the first field starts at 8.
  Node N(3, 3, 24);
  N.P64(8, R.U64());
  N.P64(16, R.U64());
  return N.Bytes;
}
NodeBytesVector FibreEx(NodeRandom &R) {
  Node N(3, 0x15, 24);
  N.RandomBytes(R, 8, 16);
  return N.Bytes;
}
NodeBytesVector SasEx(NodeRandom &R) {
  Node N(3, 0x16, 24);
  // One run of 16 random bytes covers the two 8-byte fields ahead of the topology word.
  N.RandomBytes(R, 4, 16);
  N.P16(20, SasTopology(R));
  N.P16(22, R.U16());
  return N.Bytes;
}
NodeBytesVector Nvme(NodeRandom &R) {
  Node N(3, 0x17, 16);
  N.P32(4, R.U32());
  N.RandomBytes(R, 8, 8);
  return N.Bytes;
}
NodeBytesVector Ufs(NodeRandom &R) {
  Node N(3, 0x19, 6);
  N.P8(4, R.U8());
  N.P8(5, R.U8());
  return N.Bytes;
}
NodeBytesVector Sd(NodeRandom &R) {
  Node N(3, 0x1A, 5);
  N.P8(4, R.U8());
  return N.Bytes;
}
NodeBytesVector Emmc(NodeRandom &R) {
  Node N(3, 0x1D, 5);
  N.P8(4, R.U8());
  return N.Bytes;
}
NodeBytesVector I1394(NodeRandom &R) {
  Node N(3, 4, 16);
  N.P64(8, R.U64());
  return N.Bytes;
}
NodeBytesVector Usb(NodeRandom &R) {
  Node N(3, 5, 6);
  N.P8(4, R.U8());
  N.P8(5, R.U8());
  return N.Bytes;
}
// The serial number is CHAR16 text without a terminator; any character but
// NUL, ',', '(' and ')' (a quote included: only the outer pair is taken off).
NodeBytesVector UsbWwid(NodeRandom &R) {
  static const std::uint16_t Wide[] = {0x00E9, 0x00FC, 0x4E2D, 0x20AC, 0x0022, 0xFFFD};
  std::size_t Count = R.Below(17);
  Node N(3, 0x10, 10 + 2 * Count);
  N.P16(4, R.U16());
  N.P16(6, R.U16());
  N.P16(8, R.U16());
  // Drawn at the full Count, so every index in the loop has a character even when a wide one
  // replaces it.
  std::string Ascii = ParamText(R, Count, Count);
  for (std::size_t Index = 0; Index < Count; Index++) {
    // The cast to an unsigned byte comes first so that a signed char cannot be sign-extended into
    // the 16-bit unit.
    std::uint16_t C = R.Chance(10) ? Wide[R.Below(6)] : static_cast<std::uint8_t>(Ascii[Index]);
    N.P16(10 + 2 * Index, C);
  }
  return N.Bytes;
}
NodeBytesVector Unit(NodeRandom &R) {
  Node N(3, 0x11, 5);
  N.P8(4, R.U8());
  return N.Bytes;
}
NodeBytesVector UsbClass(NodeRandom &R) {
  // 254 is listed three times to raise its share, because the subclass byte matters for that
  // class.
  static const std::uint8_t Classes[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 14, 220, 224, 254, 254, 254};
  Node N(3, 0x0F, 11);
  N.P16(4, R.U16());
  N.P16(6, R.U16());
  std::uint8_t Class = R.Chance(60) ? Classes[R.Below(15)] : R.U8();
  N.P8(8, Class);
  // Subclasses 1 to 3 of class 254 have text forms of their own. A plain draw would seldom hit
  // them, so they are favoured, and the other draws cover the general form.
  N.P8(9, Class == 254 && R.Chance(70) ? 1 + R.Below(3) : R.U8());
  N.P8(10, R.U8());
  return N.Bytes;
}
NodeBytesVector Sata(NodeRandom &R) {
  Node N(3, 0x12, 10);
  N.P16(4, R.U16());
  N.P16(6, R.Chance(20) ? 0xFFFF : R.U16());
  N.P16(8, R.U16());
  return N.Bytes;
}
NodeBytesVector I2o(NodeRandom &R) {
  Node N(3, 6, 8);
  N.P32(4, R.U32());
  return N.Bytes;
}
// Interface types 0 and 1 carry a 6-byte address, the rest of the field zero.
NodeBytesVector Mac(NodeRandom &R) {
  Node N(3, 0x0B, 37);
  std::uint8_t IfType = R.Chance(60) ? static_cast<std::uint8_t>(R.Below(2)) : R.U8();
  // Other interface types fill the whole 32-byte field, offsets 4 to 35. Stray bytes past the
  // sixth for types 0 and 1 would be lost in the text.
  N.RandomBytes(R, 4, IfType <= 1 ? 6 : 32);
  N.P8(36, IfType);
  return N.Bytes;
}
NodeBytesVector Ipv4(NodeRandom &R) {
  Node N(3, 0x0C, 27);
  N.RandomBytes(R, 4, 8);  // local, remote; the ports stay zero
  static const std::uint16_t Protocols[] = {6, 17};
  // 6 and 17 are TCP and UDP, which the text writes by name; the other draws exercise numeric
  // protocols.
  N.P16(16, R.Chance(50) ? Protocols[R.Below(2)] : R.U16());
  N.P8(18, R.Below(2));
  // The remaining nodes keep gateway and mask at zero, so both the filled and the blank case
  // occur.
  if (R.Chance(70)) N.RandomBytes(R, 19, 8);  // gateway and mask
  return N.Bytes;
}
// Prefix length and gateway stay zero: the text puts the prefix where the
// parser reads the gateway (see the one-way table).
NodeBytesVector Ipv6(NodeRandom &R) {
  Node N(3, 0x0D, 60);
  N.RandomBytes(R, 4, 32);
  static const std::uint16_t Protocols[] = {6, 17};
  N.P16(40, R.Chance(50) ? Protocols[R.Below(2)] : R.U16());
  N.P8(42, R.Below(3));
  return N.Bytes;
}
NodeBytesVector Infiniband(NodeRandom &R) {
  Node N(3, 9, 48);
  N.P32(4, R.U32());
  N.RandomBytes(R, 8, 16);
  N.P64(24, R.U64());
  N.P64(32, R.U64());
  N.P64(40, R.U64());
  return N.Bytes;
}
// Baud rate and data bits are never 0 (shown as DEFAULT, read back as 115200
// and 8); the baud rate stays below 2^63 (printed signed).
NodeBytesVector Uart(NodeRandom &R) {
  Node N(3, 0x0E, 19);
  std::uint64_t Baud = 0;
  while (Baud == 0) Baud = R.U64() & 0x7FFFFFFFFFFFFFFFull;
  N.P64(8, Baud);
  std::uint8_t DataBits = 0;
  while (DataBits == 0) DataBits = R.U8();
  N.P8(16, DataBits);
  // Parity 0 to 5 and stop bits 0 to 3 are the values the UEFI text form has names for.
  N.P8(17, R.Below(6));
  N.P8(18, R.Below(4));
  return N.Bytes;
}
// Without shortcuts every GUID takes the general form.
NodeBytesVector VenMsg(NodeRandom &R) { return Vendor(R, 3, 0x0A, true); }
// With shortcuts: the short forms in their canonical lengths, and other GUIDs.
NodeBytesVector VenMsgShortcuts(NodeRandom &R) {
  // Draws 3 and 4 both reach the default, so two in five nodes carry a GUID without a short form.
  switch (R.Below(5)) {
    case 0: {  // terminals and the debug port: no data
      Node N(3, 0x0A, 20);
      static const GuidBytes *const Plain[] = {&PcAnsi, &Vt100, &Vt100Plus, &VtUtf8, &DebugPort};
      PutGuid(N, 4, *Plain[R.Below(5)]);
      return N.Bytes;
    }
    case 1: {  // 3 has no word and takes the general form
      Node N(3, 0x0A, 24);
      PutGuid(N, 4, UartFlowControl);
      N.P32(20, R.Below(4));
      return N.Bytes;
    }
    case 2: {
      // The length is exact: header 4, GUID 16, then fields of 4, 8, 8, 2 and 2 bytes.
      Node N(3, 0x0A, 44);
      PutGuid(N, 4, SasDevice);
      N.P32(20, R.U32());
      N.P64(24, R.U64());
      N.P64(32, R.U64());
      N.P16(40, SasTopology(R));
      N.P16(42, R.U16());
      return N.Bytes;
    }
    default:
      // AnyGuid is false because Vendor would pair a known GUID with data of random length, which
      // is not the canonical length of its short form.
      return Vendor(R, 3, 0x0A, false);
  }
}
// LoginOption: the digest bits, and one authentication word's bits.
NodeBytesVector Iscsi(NodeRandom &R) {
  std::string Name = ParamText(R, 24);
  // Eighteen bytes of header and fixed fields, then the name and its terminator.
  Node N(3, 0x13, 19 + Name.size());
  N.P16(4, R.Below(2));
  static const std::uint16_t Auth[] = {0, 0x0800, 0x1000};
  // Bits 1 and 3 are drawn independently and at most one authentication bit is added: both digests
  // with the second word give 0x080A.
  N.P16(6, (R.Below(2) << 1) | (R.Below(2) << 3) | Auth[R.Below(3)]);
  N.RandomBytes(R, 8, 8);
  N.P16(16, R.U16());
  N.PutBytes(18, Name);
  return N.Bytes;
}
NodeBytesVector Vlan(NodeRandom &R) {
  Node N(3, 0x14, 6);
  N.P16(4, R.U16());
  return N.Bytes;
}
// IsIpv6 is 0 or 1; IPv4 servers fill the first 4 bytes of their slot.
NodeBytesVector Dns(NodeRandom &R) {
  std::size_t Count = 1 + R.Below(4);
  // Drawn once for the whole node, since a single flag byte describes all its addresses.
  bool Ipv6 = R.Chance(50);
  Node N(3, 0x1F, 5 + 16 * Count);
  N.P8(4, Ipv6 ? 1 : 0);
  for (std::size_t Index = 0; Index < Count; Index++) {
    // Slots are 16 bytes wide for both families, so the second address starts at 21 even when it
    // is IPv4.
    N.RandomBytes(R, 5 + 16 * Index, Ipv6 ? 16 : 4);
  }
  return N.Bytes;
}
NodeBytesVector Uri(NodeRandom &R) {
  std::string Text = ParamText(R, 40);
  // There is no terminator; the node length marks the end, and an empty text leaves just the
  // header.
  Node N(3, 0x18, 4 + Text.size());
  N.PutBytes(4, Text);
  return N.Bytes;
}
NodeBytesVector Bluetooth(NodeRandom &R) {
  Node N(3, 0x1B, 10);
  N.RandomBytes(R, 4, 6);
  return N.Bytes;
}
NodeBytesVector Wifi(NodeRandom &R) {
  std::string Ssid = ParamText(R, 32);
  // The field has a fixed 32 bytes, so a name of full length fills it and has no terminating zero.
  Node N(3, 0x1C, 36);
  N.PutBytes(4, Ssid);
  return N.Bytes;
}
NodeBytesVector BluetoothLe(NodeRandom &R) {
  Node N(3, 0x1E, 11);
  N.RandomBytes(R, 4, 6);
  N.P8(10, R.U8());
  return N.Bytes;
}
// Partition numbers below 2^31 (printed signed); the signature as its type
// writes it.
NodeBytesVector Hd(NodeRandom &R) {
  Node N(4, 1, 42);
  N.P32(4, R.U32() & 0x7FFFFFFFu);
  N.P64(8, R.U64());
  N.P64(16, R.U64());
  std::uint8_t SignatureType = static_cast<std::uint8_t>(R.Chance(80) ? 1 + R.Below(2) : R.U8());
  // Type 1 uses the first 4 of the 16 signature bytes and type 2 uses them all. For any other type
  // the signature and the byte at 40 stay zero.
  if (SignatureType == 1) {
    N.P32(24, R.U32());
    N.P8(40, 1);
  } else if (SignatureType == 2) {
    N.RandomBytes(R, 24, 16);
    N.P8(40, 2);
  }
  N.P8(41, SignatureType);
  return N.Bytes;
}
NodeBytesVector Cdrom(NodeRandom &R) {
  Node N(4, 2, 24);
  N.P32(4, R.U32());
  N.P64(8, R.U64());
  N.P64(16, R.U64());
  return N.Bytes;
}
NodeBytesVector VenMedia(NodeRandom &R) { return Vendor(R, 4, 3, true); }
NodeBytesVector MediaProtocol(NodeRandom &R) {
  Node N(4, 5, 20);
  N.RandomBytes(R, 4, 16);
  return N.Bytes;
}
// At least one character (an empty path has no text of its own), and none of
// '/' ',' '(' ')', which the walker reads as structure.
NodeBytesVector FilePath(NodeRandom &R) {
  static const std::uint16_t Wide[] = {0x00E9, 0x4E2D, 0x20AC, 0xD83D, 0xDE00};
  std::size_t Count = 1 + R.Below(40);
  // One extra CHAR16 holds the terminator: three characters make 12 bytes.
  Node N(4, 4, 4 + 2 * (Count + 1));
  std::string Ascii = ParamText(R, Count, Count);
  for (std::size_t Index = 0; Index < Count; Index++) {
    std::uint16_t C = static_cast<std::uint8_t>(Ascii[Index]);
    // ParamText can still return '/', so it is replaced here. Turning a fifth of the other
    // characters into backslashes as well gives paths with several components.
    if (C == '/' || R.Chance(20)) C = '\\';
    // Applied last, so it can also override a backslash. The units are drawn singly, so surrogate
    // halves may appear unpaired.
    if (R.Chance(5)) C = Wide[R.Below(5)];
    N.P16(4 + 2 * Index, C);
  }
  return N.Bytes;
}
NodeBytesVector Fv(NodeRandom &R) {
  Node N(4, 7, 20);
  N.RandomBytes(R, 4, 16);
  return N.Bytes;
}
NodeBytesVector FvFile(NodeRandom &R) {
  Node N(4, 6, 20);
  N.RandomBytes(R, 4, 16);
  return N.Bytes;
}
NodeBytesVector Offset(NodeRandom &R) {
  Node N(4, 8, 24);
  N.P64(8, R.U64());
  N.P64(16, R.U64());
  return N.Bytes;
}
NodeBytesVector RamDisk(NodeRandom &R) {
  Node N(4, 9, 38);
  N.P64(4, R.U64());
  N.P64(12, R.U64());
  if (R.Chance(50)) {
    PutGuid(N, 20, *RamDiskGuids[R.Below(4)]);
  } else {
    PutOtherGuid(R, N, 20);
  }
  N.P16(36, R.U16());
  return N.Bytes;
}
NodeBytesVector Bbs(NodeRandom &R) {
  std::string Description = ParamText(R, 30);
  Node N(5, 1, 9 + Description.size());
  // Half the draws fall on device types 1 to 6, the rest on arbitrary numbers.
  N.P16(4, R.Chance(50) ? 1 + R.Below(6) : R.U16());
  N.P16(6, R.U16());
  N.PutBytes(8, Description);
  return N.Bytes;
}
NodeBytesVector EndInstance(NodeRandom &) { return Node(0x7F, 1, 4).Bytes; }

// Nodes without a row, in the generic form: a known family with an unknown
// subtype, or a type that has no family name.
NodeBytesVector Generic(NodeRandom &R) {
  static const std::uint8_t Types[] = {1, 2, 3, 4, 5};
  // The second range is 6 to 0x7E, stopping short of the end type 0x7F, which would close the
  // path.
  std::uint8_t Type = R.Chance(80) ? Types[R.Below(5)] : static_cast<std::uint8_t>(6 + R.Below(0x79));
  // Starts at 0x20 because the highest subtype with a row in NodeKinds is 0x1F.
  std::uint8_t SubType = static_cast<std::uint8_t>(0x20 + R.Below(0xE0));
  std::size_t DataLength = R.Below(24);
  Node N(Type, SubType, 4 + DataLength);
  N.RandomBytes(R, 4, DataLength);
  return N.Bytes;
}

// ---- Strings weighted toward the text syntax --------------------------------

// Characters drawn mostly from those the from-text side gives a meaning, then
// blanks, quotes, path characters and letters that start keywords, and now and
// then any printable character. Zero comes only where a field has no
// terminator (AllowZero).
std::uint16_t SyntaxCharacter(NodeRandom &R, bool AllowZero, bool Wide) {
  // A list of characters rather than a string literal, so sizeof gives exactly the 16 entries and
  // no hidden NUL can be drawn.
  static const char Syntax[] = {',', '/', '(', ')', '"', '\\', ' ', '.', ':', 'P', 'c', 'i', 'x', '0', '-', '_'};
  static const std::uint16_t WideUnits[] = {0x00E9, 0x4E2D, 0x20AC, 0xD83D, 0xDE00, 0x0100, 0xFF0C};
  // A single draw decides the class by falling through the thresholds. With AllowZero, 0 to 3 give
  // zero and 4 to 8 a character beyond ASCII; without it, 0 to 8 all go beyond ASCII. Then 9 to 74
  // give syntax and 75 to 99 plain printable characters.
  const std::uint64_t Pick = R.Below(100);
  if (AllowZero && Pick < 4) return 0;
  if (Wide && Pick < 9) return WideUnits[R.Below(sizeof(WideUnits) / sizeof(WideUnits[0]))];
  if (!Wide && Pick < 9) return static_cast<std::uint16_t>(0x80 + R.Below(0x80));
  if (Pick < 75) return static_cast<std::uint8_t>(Syntax[R.Below(sizeof(Syntax))]);
  return static_cast<std::uint16_t>(0x20 + R.Below(0x5F));
}

// Up to MaxLength characters, short ones most often; now and then a keyword
// and its parenthesis, or a balanced pair around a comma, as a whole.
std::vector<std::uint16_t> SyntaxText(NodeRandom &R, std::size_t MaxLength, bool AllowZero, bool Wide) {
  // Most texts stay at 10 characters or fewer, where a single odd character decides the outcome;
  // the rest use the full range. MaxLength itself can be reached.
  std::size_t Length = R.Chance(70) ? R.Below(std::min<std::size_t>(MaxLength, 10) + 1) : R.Below(MaxLength + 1);
  std::vector<std::uint16_t> Text;
  while (Text.size() < Length) {
    if (R.Chance(8)) {
      static const char *const Pieces[] = {"Pci(", "(a,b)", "(x)", "Uri(", "a/b", "),("};
      // A piece is cut off when the text reaches Length, so the result fits the caller's field,
      // and fragments such as "Pc" can end it.
      for (const char *P = Pieces[R.Below(6)]; *P != 0 && Text.size() < Length; P++) Text.push_back(static_cast<std::uint8_t>(*P));
    } else {
      Text.push_back(SyntaxCharacter(R, AllowZero, Wide));
    }
  }
  return Text;
}

// Stores the low byte of each unit, so it suits text made with Wide false, whose values stay at
// 0xFF or below. The caller leaves room for a terminator where there is one.
void PutAsciiText(Node &N, std::size_t Offset, const std::vector<std::uint16_t> &Text) {
  for (std::size_t Index = 0; Index < Text.size(); Index++) N.P8(Offset + Index, Text[Index]);
}
void PutWideText(Node &N, std::size_t Offset, const std::vector<std::uint16_t> &Text) {
  for (std::size_t Index = 0; Index < Text.size(); Index++) N.P16(Offset + 2 * Index, Text[Index]);
}

NodeBytesVector BbsSyntax(NodeRandom &R) {
  // Zeros are not allowed because the field is terminated: an inner zero would end the description
  // early and leave the bytes after it out of the text.
  const auto Description = SyntaxText(R, 30, false, false);
  Node N(5, 1, 9 + Description.size());
  N.P16(4, R.Chance(50) ? 1 + R.Below(6) : R.U16());
  N.P16(6, R.U16());
  PutAsciiText(N, 8, Description);
  return N.Bytes;
}
NodeBytesVector IscsiSyntax(NodeRandom &R) {
  const auto Name = SyntaxText(R, 24, false, false);
  Node N(3, 0x13, 19 + Name.size());
  N.P16(4, R.Below(2));
  static const std::uint16_t Auth[] = {0, 0x0800, 0x1000};
  N.P16(6, (R.Below(2) << 1) | (R.Below(2) << 3) | Auth[R.Below(3)]);
  N.RandomBytes(R, 8, 8);
  N.P16(16, R.U16());
  PutAsciiText(N, 18, Name);
  return N.Bytes;
}
NodeBytesVector UriSyntax(NodeRandom &R) {
  // This field has no terminator and the node length bounds it, so an embedded zero is real
  // content and is allowed.
  const auto Text = SyntaxText(R, 40, true, false);
  Node N(3, 0x18, 4 + Text.size());
  PutAsciiText(N, 4, Text);
  return N.Bytes;
}
// The whole 32-byte field: a name, then zeros, or now and then bytes after
// the first zero.
NodeBytesVector WifiSyntax(NodeRandom &R) {
  auto Ssid = SyntaxText(R, 32, false, false);
  Node N(3, 0x1C, 36);
  PutAsciiText(N, 4, Ssid);
  // Places one nonzero byte beyond the terminator: a name of 5 ends with a zero at offset 9, and
  // the byte lands between 10 and 35. The limit of 31 keeps Below's argument at 1 or more; a name
  // of 30 leaves just offset 35.
  if (Ssid.size() < 31 && R.Chance(10)) N.P8(4 + Ssid.size() + 1 + R.Below(31 - Ssid.size()), 1 + R.Below(255));
  return N.Bytes;
}
NodeBytesVector UsbWwidSyntax(NodeRandom &R) {
  const auto Serial = SyntaxText(R, 16, true, true);
  Node N(3, 0x10, 10 + 2 * Serial.size());
  N.P16(4, R.U16());
  N.P16(6, R.U16());
  N.P16(8, R.U16());
  PutWideText(N, 10, Serial);
  return N.Bytes;
}
// Both forms: with a string UID alone (AcpiExp, numeric UID 0) and with all
// three strings (AcpiEx).
NodeBytesVector AcpiExSyntax(NodeRandom &R) {
  std::vector<std::uint16_t> Hid, Uid, Cid;
  std::uint32_t UidNumber = 0;
  if (R.Chance(30)) {
    Uid = SyntaxText(R, 12, false, false);
    // An empty UID would leave all three strings empty, which is no longer the form this branch is
    // meant to produce.
    if (Uid.empty()) Uid.push_back('U');
  } else {
    Hid = SyntaxText(R, 10, false, false);
    Cid = SyntaxText(R, 10, false, false);
    Uid = SyntaxText(R, 10, false, false);
    // As in AcpiEx, this keeps a lone UID string from selecting the form that drops UidNumber.
    if (Hid.empty() && Cid.empty() && !Uid.empty()) Hid.push_back('X');
    UidNumber = R.U32();
  }
  Node N(2, 2, 19 + Hid.size() + Uid.size() + Cid.size());
  N.P32(4, EisaId(R));
  N.P32(8, UidNumber);
  N.P32(12, EisaId(R));
  PutAsciiText(N, 16, Hid);
  PutAsciiText(N, 17 + Hid.size(), Uid);
  PutAsciiText(N, 18 + Hid.size() + Uid.size(), Cid);
  return N.Bytes;
}
NodeBytesVector FilePathSyntax(NodeRandom &R) {
  const auto Name = SyntaxText(R, 40, false, true);
  // The name may be empty here, unlike in FilePath, which leaves a 6-byte node holding only the
  // terminator.
  Node N(4, 4, 4 + 2 * (Name.size() + 1));
  PutWideText(N, 4, Name);
  return N.Bytes;
}

}  // namespace

// Favours edge values over an even spread. Of eight draws one gives 0, one gives all ones, one
// gives a value below 16, and five pick a width first, so short and long numbers are equally
// likely to be tried. Bits must be at least 1.
std::uint64_t NodeRandom::Number(unsigned Bits) {
  // A shift by 64 is undefined, so the full width is handled apart, here and in the last return.
  const std::uint64_t Mask = Bits >= 64 ? ~0ull : (1ull << Bits) - 1;
  switch (Below(8)) {
    case 0:
      return 0;
    case 1:
      return Mask;
    case 2:
      // The mask matters for widths under 4 bits, where a draw up to 15 would not fit.
      return Below(16) & Mask;
    default: {
      // The width is between 1 and Bits, and the value is cut to it: width 5 gives 0 to 31. The
      // top bit is not forced, so shorter values also occur.
      unsigned Width = 1 + static_cast<unsigned>(Below(Bits));
      std::uint64_t Value = Engine_();
      return Width >= 64 ? Value : Value & ((1ull << Width) - 1);
    }
  }
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// Type and subtype in a row must match what its function writes. Generic has 0, 0 because its own
// vary, and VenMsgShortcuts shares VenMsg's pair but sets the flag, as its nodes suit text written
// with shortcuts.
const std::vector<NodeKind> &NodeKinds() {
  static const std::vector<NodeKind> Kinds = {
      {"Pci", 1, 1, false, Pci},
      {"PcCard", 1, 2, false, PcCard},
      {"MemoryMapped", 1, 3, false, MemoryMapped},
      {"VenHw", 1, 4, false, VenHw},
      {"Ctrl", 1, 5, false, Controller},
      {"BMC", 1, 6, false, Bmc},
      {"Acpi", 2, 1, false, Acpi},
      {"AcpiEx", 2, 2, false, AcpiEx},
      {"AcpiAdr", 2, 3, false, AcpiAdr},
      {"Ata", 3, 1, false, Ata},
      {"Scsi", 3, 2, false, Scsi},
      {"Fibre", 3, 3, false, Fibre},
      {"FibreEx", 3, 0x15, false, FibreEx},
      {"SasEx", 3, 0x16, false, SasEx},
      {"NVMe", 3, 0x17, false, Nvme},
      {"UFS", 3, 0x19, false, Ufs},
      {"SD", 3, 0x1A, false, Sd},
      {"eMMC", 3, 0x1D, false, Emmc},
      {"I1394", 3, 4, false, I1394},
      {"USB", 3, 5, false, Usb},
      {"UsbWwid", 3, 0x10, false, UsbWwid},
      {"Unit", 3, 0x11, false, Unit},
      {"UsbClass", 3, 0x0F, false, UsbClass},
      {"Sata", 3, 0x12, false, Sata},
      {"I2O", 3, 6, false, I2o},
      {"MAC", 3, 0x0B, false, Mac},
      {"IPv4", 3, 0x0C, false, Ipv4},
      {"IPv6", 3, 0x0D, false, Ipv6},
      {"Infiniband", 3, 9, false, Infiniband},
      {"Uart", 3, 0x0E, false, Uart},
      {"VenMsg", 3, 0x0A, false, VenMsg},
      {"VenMsgShortcuts", 3, 0x0A, true, VenMsgShortcuts},
      {"iSCSI", 3, 0x13, false, Iscsi},
      {"Vlan", 3, 0x14, false, Vlan},
      {"Dns", 3, 0x1F, false, Dns},
      {"Uri", 3, 0x18, false, Uri},
      {"Bluetooth", 3, 0x1B, false, Bluetooth},
      {"WiFi", 3, 0x1C, false, Wifi},
      {"BluetoothLE", 3, 0x1E, false, BluetoothLe},
      {"HD", 4, 1, false, Hd},
      {"CDROM", 4, 2, false, Cdrom},
      {"VenMedia", 4, 3, false, VenMedia},
      {"Media", 4, 5, false, MediaProtocol},
      {"FilePath", 4, 4, false, FilePath},
      {"Fv", 4, 7, false, Fv},
      {"FvFile", 4, 6, false, FvFile},
      {"Offset", 4, 8, false, Offset},
      {"RamDisk", 4, 9, false, RamDisk},
      {"BBS", 5, 1, false, Bbs},
      {"EndInstance", 0x7F, 1, false, EndInstance},
      {"Generic", 0, 0, false, Generic},
  };
  return Kinds;
}

// Lists the kinds whose body holds free text, under the same names and numbers as in NodeKinds but
// with the generators that draw syntax characters. These strings may contain separators and
// parentheses, so a test cannot expect them to read back as the first set does.
const std::vector<NodeKind> &StringNodeKinds() {
  static const std::vector<NodeKind> Kinds = {
      {"BBS", 5, 1, false, BbsSyntax},
      {"iSCSI", 3, 0x13, false, IscsiSyntax},
      {"Uri", 3, 0x18, false, UriSyntax},
      {"WiFi", 3, 0x1C, false, WifiSyntax},
      {"UsbWwid", 3, 0x10, false, UsbWwidSyntax},
      {"AcpiEx", 2, 2, false, AcpiExSyntax},
      {"FilePath", 4, 4, false, FilePathSyntax},
  };
  return Kinds;
}
