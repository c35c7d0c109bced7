// The strict reading of device path texts. For now it refuses nothing: every
// text the lenient reading accepts is accepted.
#include "api/strict_check.h"

namespace devpath_api {

StrictFinding CheckStrict(const char16_t *Text, std::size_t Length, bool WholePath) {
  (void)Text;
  (void)Length;
  (void)WholePath;
  return StrictFinding{};
}

}  // namespace devpath_api
