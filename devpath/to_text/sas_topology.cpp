// The device and topology word of the SAS and SasEx nodes as text.
#include "devpath/to_text/sas_topology.h"

#include "devpath/records.h"

// No topology prints as words; a kind past DeviceAndBay, or a word with the
// Raw bit, prints as the raw number.
void EFIAPI AppendSasTopology(TextBuffer *Buffer, UINT16 Topology) {
  const UINT16 Kind = Topology & SasTopology::KindMask;
  if ((Topology & (SasTopology::KindMask | SasTopology::Raw)) == 0) {
    TextBufferAppend(Buffer, u"NoTopology,0,0,0");
  } else if (Kind > SasTopology::DeviceAndBay || (Topology & SasTopology::Raw) != 0) {
    TextBufferAppend(Buffer, u"0x%x,0,0,0", Topology);
  } else {
    TextBufferAppend(Buffer, u"%s,%s,%s,", (Topology & SasTopology::Sata) != 0 ? u"SATA" : u"SAS",
                     (Topology & SasTopology::External) != 0 ? u"External" : u"Internal",
                     (Topology & SasTopology::Expanded) != 0 ? u"Expanded" : u"Direct");
    if (Kind == SasTopology::DeviceOnly) {
      TextBufferAppend(Buffer, u"0");
    } else {
      TextBufferAppend(Buffer, u"0x%x", (Topology >> 8) + 1);
    }
  }
}
