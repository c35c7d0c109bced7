// devpath_from_text and devpath_node_from_text on arbitrary bytes, invalid
// UTF-8 included, each with and without DEVPATH_STRICT.
//
// Input: the text's bytes; it stops at the first NUL and lives in a heap block
// of exactly its length plus the NUL, so AddressSanitizer reports any read past
// the end.
// Checked: the status is OK, INVALID or NO_MEMORY, and the error agrees with
// it; a refusal leaves the outputs null and 0, and its message is non-empty,
// terminated and UTF-8; invalid UTF-8 is refused exactly when a separate
// well-formedness check says so, at the character where that check stops; any
// other refusal points inside the text; a path ends with the end-of-path node
// and a node is one whole node, and the library reads either back to text;
// the strict reading accepts only what the lenient one accepts, and then the
// same bytes, and keeps the lenient reading's refusals as they are.
#include <devpath/devpath.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void Fail(const char *What) {
  std::fprintf(stderr, "devpath_from_text: %s\n", What);
  std::abort();
}

void Check(bool Condition, const char *What) {
  if (!Condition) {
    Fail(What);
  }
}

// Well-formed UTF-8 by the table of byte ranges per sequence length; the
// number of characters in Text, or in its longest well-formed prefix when
// *Valid comes back false.
std::size_t WellFormedCharacters(const unsigned char *Text, std::size_t Length, bool *Valid) {
  std::size_t Characters = 0;
  std::size_t I = 0;
  *Valid = true;
  while (I < Length) {
    const unsigned char B = Text[I];
    unsigned char Low = 0x80, High = 0xBF;
    std::size_t Extra = 0;
    if (B <= 0x7F) {
      Extra = 0;
    } else if (B >= 0xC2 && B <= 0xDF) {
      Extra = 1;
    } else if (B == 0xE0) {
      Extra = 2, Low = 0xA0;
    } else if ((B >= 0xE1 && B <= 0xEC) || B == 0xEE || B == 0xEF) {
      Extra = 2;
    } else if (B == 0xED) {
      Extra = 2, High = 0x9F;
    } else if (B == 0xF0) {
      Extra = 3, Low = 0x90;
    } else if (B >= 0xF1 && B <= 0xF3) {
      Extra = 3;
    } else if (B == 0xF4) {
      Extra = 3, High = 0x8F;
    } else {
      *Valid = false;
      return Characters;
    }
    for (std::size_t K = 1; K <= Extra; K++) {
      if (I + K >= Length) {
        *Valid = false;
        return Characters;
      }
      const unsigned char C = Text[I + K];
      const unsigned char Min = K == 1 ? Low : 0x80, Max = K == 1 ? High : 0xBF;
      if (C < Min || C > Max) {
        *Valid = false;
        return Characters;
      }
    }
    I += Extra + 1;
    Characters++;
  }
  return Characters;
}

void CheckMessage(const devpath_error &Error, int Status) {
  Check(Error.status == Status, "error status differs from the return");
  const void *End = std::memchr(Error.message, 0, sizeof Error.message);
  Check(End != nullptr, "message not terminated");
  Check(Error.message[0] != 0, "refusal without a message");
  bool Valid = false;
  WellFormedCharacters(reinterpret_cast<const unsigned char *>(Error.message), std::strlen(Error.message),
                       &Valid);
  Check(Valid, "message is not UTF-8");
}

struct Result {
  int Status;
  void *Bytes;
  std::size_t Size;
  devpath_error Error;
};

Result Read(const char *Text, unsigned Flags, bool Node) {
  Result R{};
  R.Bytes = reinterpret_cast<void *>(1);
  R.Size = 1;
  R.Status = Node ? devpath_node_from_text(Text, Flags, &R.Bytes, &R.Size, &R.Error)
                  : devpath_from_text(Text, Flags, &R.Bytes, &R.Size, &R.Error);
  return R;
}

void CheckResult(const Result &R, bool Node, bool ValidUtf8, std::size_t Characters) {
  Check(R.Status == DEVPATH_OK || R.Status == DEVPATH_INVALID || R.Status == DEVPATH_NO_MEMORY,
        "status out of range");
  if (R.Status != DEVPATH_OK) {
    Check(R.Bytes == nullptr && R.Size == 0, "refusal left an output");
    CheckMessage(R.Error, R.Status);
    if (!ValidUtf8) {
      Check(R.Status == DEVPATH_INVALID && std::strcmp(R.Error.message, "text is not valid UTF-8") == 0,
            "invalid UTF-8 not refused as such");
      Check(R.Error.offset == Characters, "invalid UTF-8 refused at the wrong character");
    } else {
      Check(std::strcmp(R.Error.message, "text is not valid UTF-8") != 0, "valid UTF-8 refused as invalid");
      Check(R.Error.offset <= Characters, "refusal points past the text");
    }
    return;
  }
  Check(ValidUtf8, "invalid UTF-8 accepted");
  Check(R.Bytes != nullptr && R.Size >= 4, "result too short");
  const std::uint8_t *P = static_cast<const std::uint8_t *>(R.Bytes);
  if (Node) {
    Check(static_cast<std::size_t>(P[2] | (P[3] << 8)) == R.Size, "node size differs from its Length");
  } else {
    Check(std::memcmp(P + R.Size - 4, "\x7F\xFF\x04\x00", 4) == 0, "path does not end with end-of-path");
  }
  char *Text = nullptr;
  devpath_error Error;
  const int Back = Node ? devpath_node_to_text(R.Bytes, R.Size, 0, &Text, &Error)
                        : devpath_to_text(R.Bytes, R.Size, 0, &Text, &Error);
  Check(Back == DEVPATH_OK || Back == DEVPATH_NO_MEMORY, "result not readable back");
  if (Back == DEVPATH_OK) {
    bool Valid = false;
    WellFormedCharacters(reinterpret_cast<const unsigned char *>(Text), std::strlen(Text), &Valid);
    Check(Valid, "text read back is not UTF-8");
  }
  devpath_free(Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::size_t Length = strnlen(reinterpret_cast<const char *>(Data), Size);
  std::unique_ptr<char[]> Text(new char[Length + 1]);
  std::memcpy(Text.get(), Data, Length);
  Text[Length] = 0;
  bool ValidUtf8 = false;
  const std::size_t Characters =
      WellFormedCharacters(reinterpret_cast<const unsigned char *>(Text.get()), Length, &ValidUtf8);

  for (const bool Node : {false, true}) {
    const Result Lenient = Read(Text.get(), 0, Node);
    CheckResult(Lenient, Node, ValidUtf8, Characters);
    const Result Strict = Read(Text.get(), DEVPATH_STRICT, Node);
    CheckResult(Strict, Node, ValidUtf8, Characters);
    if (Strict.Status == DEVPATH_OK) {
      Check(Lenient.Status == DEVPATH_OK, "strict accepts what lenient refuses");
      Check(Strict.Size == Lenient.Size && std::memcmp(Strict.Bytes, Lenient.Bytes, Strict.Size) == 0,
            "strict and lenient readings differ");
    }
    if (Lenient.Status == DEVPATH_INVALID) {
      Check(Strict.Status == DEVPATH_INVALID && Strict.Error.offset == Lenient.Error.offset &&
                Strict.Error.node_index == Lenient.Error.node_index &&
                std::strcmp(Strict.Error.message, Lenient.Error.message) == 0,
            "strict changes a lenient refusal");
    }
    devpath_free(Lenient.Bytes);
    devpath_free(Strict.Bytes);
  }
  return 0;
}
