/*
 * Both functions fill the caller's record and hand the status back, so an entry point can finish
 * with a single return statement. A null record only skips the filling: the status still comes
 * back.
 */
#include "api/error.h"

#include <cstdarg>
#include <cstdio>

namespace devpath_api {

int Succeed(devpath_error *Error) {
  if (Error != nullptr) {
    Error->status = DEVPATH_OK;
    Error->node_index = 0;
    Error->offset = 0;
    Error->message[0] = 0;
  }
  return DEVPATH_OK;
}

int Fail(devpath_error *Error, int Status, std::size_t NodeIndex, std::size_t Offset,
         const char *Format, ...) {
  if (Error == nullptr) {
    return Status;
  }
  Error->status = Status;
  Error->node_index = NodeIndex;
  Error->offset = Offset;
  std::va_list Arguments;
  va_start(Arguments, Format);
  const int Wanted = std::vsnprintf(Error->message, sizeof Error->message, Format, Arguments);
  va_end(Arguments);
  // A negative result is a formatting failure, so the buffer's contents are dropped for an empty
  // message.
  if (Wanted < 0) {
    Error->message[0] = 0;
  } else if (static_cast<std::size_t>(Wanted) >= sizeof Error->message) {
    // Cut off inside a character: drop its leading bytes too.
    std::size_t End = sizeof Error->message - 1;
    // Start backs over continuation bytes to just past the last lead byte. If 0xE2 sits at 157
    // with one continuation at 158, Need is 3 but 2 bytes are there, so End moves from 159 to 157.
    std::size_t Start = End;
    while (Start > 0 && (static_cast<unsigned char>(Error->message[Start - 1]) & 0xC0) == 0x80) {
      Start--;
    }
    if (Start > 0 && static_cast<unsigned char>(Error->message[Start - 1]) >= 0xC0) {
      const unsigned char Lead = static_cast<unsigned char>(Error->message[Start - 1]);
      const std::size_t Need = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
      if (End - (Start - 1) < Need) {
        End = Start - 1;
      }
    }
    Error->message[End] = 0;
  }
  return Status;
}

}  // namespace devpath_api
