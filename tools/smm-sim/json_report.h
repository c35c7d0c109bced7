// The --json form of a run: one JSON document with the same facts as the
// lines, and the trace when it was taken.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/event_run.h"

// A run that took place (the module was dispatched).
nlohmann::ordered_json RunJson(const std::string &Image, const RunRecord &Run,
                               const std::vector<TraceRecord> *Trace);
// A module that the dependency expression kept from running; Needs names the
// protocol it lacks, when one does.
nlohmann::ordered_json NotDispatchedJson(const std::string &Image,
                                         const std::optional<std::string> &Needs);
