// The device and topology word of the SAS and SasEx nodes as text.
#pragma once

#include "text/text_buffer.h"

// Appends the four topology parameters "type,location,connect,bay" that the
// word Topology stands for, without a comma before or after.
void EFIAPI AppendSasTopology(TextBuffer *Buffer, UINT16 Topology);
