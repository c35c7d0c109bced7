#!/usr/bin/env python3
"""Writes small valid PE32+ boot-service driver images as seeds for
fuzz_pe_loader into fuzz/corpus/pe_loader/ (or the directory given).

relocatable: .text, .data (with a zero-filled tail), .reloc and .edata; three
  DIR64 relocations and ABSOLUTE pads in two blocks; exports NodeToTextTable,
  NodeFromTextTable and the forwarder Fwd.
stripped:    one .text section, relocations stripped, no directories, based
  at 0x10000000.
"""
import os
import struct
import sys

PREFERRED_BASE = 0x140000000
PE_OFFSET = 0x40
COFF = PE_OFFSET + 4
OPT = COFF + 20
OPT_SIZE = 240
SECTIONS = OPT + OPT_SIZE
FILE_ALIGN = 0x200
SECTION_ALIGN = 0x1000


def image(sections, entry_rva, directories, characteristics, base=PREFERRED_BASE):
    """sections: (name, rva, virtual_size, raw bytes); directories: {index: (rva, size)}."""
    headers = FILE_ALIGN
    raw_offset = headers
    layout = []
    for name, rva, vsize, raw in sections:
        raw_size = (len(raw) + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN
        layout.append((name, rva, vsize, raw, raw_offset, raw_size))
        raw_offset += raw_size
    size_of_image = max(rva + max(vsize, 1) for _, rva, vsize, _ in sections)
    size_of_image = (size_of_image + SECTION_ALIGN - 1) // SECTION_ALIGN * SECTION_ALIGN

    b = bytearray(raw_offset)
    b[0:2] = b"MZ"
    struct.pack_into("<I", b, 0x3C, PE_OFFSET)
    b[PE_OFFSET:PE_OFFSET + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", b, COFF, 0x8664, len(sections), 0, 0, 0, OPT_SIZE,
                     characteristics)
    struct.pack_into("<H", b, OPT, 0x20B)
    struct.pack_into("<I", b, OPT + 16, entry_rva)
    struct.pack_into("<Q", b, OPT + 24, base)
    struct.pack_into("<II", b, OPT + 32, SECTION_ALIGN, FILE_ALIGN)
    struct.pack_into("<II", b, OPT + 56, size_of_image, headers)
    struct.pack_into("<H", b, OPT + 68, 11)
    struct.pack_into("<I", b, OPT + 108, 16)
    for index, (rva, size) in directories.items():
        struct.pack_into("<II", b, OPT + 112 + 8 * index, rva, size)
    for i, (name, rva, vsize, raw, offset, raw_size) in enumerate(layout):
        s = SECTIONS + 40 * i
        b[s:s + 8] = name.encode().ljust(8, b"\0")
        struct.pack_into("<IIII", b, s + 8, vsize, rva, raw_size, offset)
        b[offset:offset + len(raw)] = raw
    return bytes(b)


def relocatable():
    text_rva, data_rva, reloc_rva, edata_rva = 0x1000, 0x2000, 0x3000, 0x4000
    # mov rax, imm64 (address of the data section); ret
    text = b"\x48\xB8" + struct.pack("<Q", PREFERRED_BASE + data_rva) + b"\xC3"
    text = text.ljust(0x10, b"\xCC")
    # Two pointers into .text and .edata; the rest of the section is zero fill.
    data = struct.pack("<QQ", PREFERRED_BASE + text_rva, PREFERRED_BASE + edata_rva)
    reloc = struct.pack("<II", text_rva, 12) + struct.pack("<HH", (10 << 12) | 2, 0)
    reloc += struct.pack("<II", data_rva, 12) + struct.pack("<HH", (10 << 12) | 0, (10 << 12) | 8)
    names = b"NodeToTextTable\0NodeFromTextTable\0Fwd\0"
    forwarder = b"OTHER.Symbol\0"
    functions, name_ptrs, ordinals, strings = 0x28, 0x34, 0x40, 0x48
    fwd_text = strings + len(names)
    edata = bytearray(fwd_text + len(forwarder))
    struct.pack_into("<IIIII", edata, 20, 3, 3, edata_rva + functions, edata_rva + name_ptrs,
                     edata_rva + ordinals)
    struct.pack_into("<III", edata, functions, data_rva, data_rva + 8, edata_rva + fwd_text)
    struct.pack_into("<III", edata, name_ptrs, edata_rva + strings, edata_rva + strings + 16,
                     edata_rva + strings + 34)
    struct.pack_into("<HHH", edata, ordinals, 0, 1, 2)
    edata[strings:strings + len(names)] = names
    edata[fwd_text:] = forwarder
    sections = [
        (".text", text_rva, len(text), text),
        (".data", data_rva, 0x100, data),
        (".reloc", reloc_rva, len(reloc), reloc),
        (".edata", edata_rva, len(edata), bytes(edata)),
    ]
    directories = {0: (edata_rva, len(edata)), 5: (reloc_rva, len(reloc))}
    return image(sections, text_rva, directories, 0x22)


def stripped():
    text = b"\x31\xC0\xC3".ljust(0x10, b"\xCC")  # xor eax, eax; ret
    # A low base that a sanitizer's shadow memory leaves free, so that the
    # loader can get it and the image loads.
    return image([(".text", 0x1000, len(text), text)], 0x1000, {}, 0x23, base=0x10000000)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus", "pe_loader")
    os.makedirs(out, exist_ok=True)
    for name, make in (("relocatable", relocatable), ("stripped", stripped)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
