/*
 * Turns the records of a simulator run into JSON values, reading the records without changing
 * them. RunJson converts the registrations and events one by one, then puts the lists into a
 * single object; NotDispatchedJson makes the short object for a module that never ran. Both carry
 * "dispatched", which tells a reader which shape to expect. The ordered JSON type keeps keys as
 * inserted, so the order of the statements is the order in the output.
 */
#include "tools/smm-sim/json_report.h"

#include "platform/status_name.h"

namespace {

nlohmann::ordered_json RegistrationJson(const Registration &R) {
  nlohmann::ordered_json Out;
  // Kind decides which of the two contexts is read; the other is left alone.
  if (R.Kind == DispatchKind::PowerButton) {
    Out["kind"] = "power-button";
    // The notifier registers entry phases only; exit is for other modules.
    Out["phase"] = R.PowerButtonContext.Phase == EfiPowerButtonEntry ? "entry" : "exit";
  } else {
    Out["kind"] = "sx";
    // The type's numeric value becomes the digit, so 3 gives "S3".
    std::string Type = "S";
    Type += std::to_string(R.SxContext.Type);
    Out["type"] = Type;
    Out["phase"] = R.SxContext.Phase == SxEntry ? "entry" : "exit";  // as above
  }
  Out["status"] = StatusName(R.Status);
  Out["injected"] = R.Injected;
  return Out;
}

nlohmann::ordered_json EventJson(const EventRecord &E) {
  nlohmann::ordered_json Commands = nlohmann::ordered_json::array();
  for (const SentCommand &C : E.Commands) {
    // A braced list becomes an object only while each item is a pair starting with a string; an
    // item of another shape would make it an array.
    Commands.push_back({{"code", C.Code},
                        {"argument", C.Argument},
                        {"status", StatusName(C.Status)},
                        {"injected", C.Injected}});
  }
  nlohmann::ordered_json Opens = nlohmann::ordered_json::array();
  for (const OpenedInterface &O : E.Opens) {
    Opens.push_back({{"status", StatusName(O.Status)}, {"injected", O.Injected}});
  }
  nlohmann::ordered_json Results = nlohmann::ordered_json::array();
  // "status" below repeats the first of these, and the emptiness test guards that access.
  for (EFI_STATUS S : E.Results) Results.push_back(StatusName(S));
  nlohmann::ordered_json Out = {{"event", SimEventName(E.Event)},
                                {"opens", Opens},
                                {"commands", Commands},
                                {"results", Results}};
  // The handler's status; null when nothing is registered for the event.
  Out["status"] =
      E.Results.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Results[0]);
  return Out;
}

}  // namespace

nlohmann::ordered_json RunJson(const std::string &Image, const RunRecord &Run,
                               const std::vector<TraceRecord> *Trace) {
  nlohmann::ordered_json Registrations = nlohmann::ordered_json::array();
  for (const Registration &R : Run.Registrations) Registrations.push_back(RegistrationJson(R));
  nlohmann::ordered_json Events = nlohmann::ordered_json::array();
  for (const EventRecord &E : Run.Events) Events.push_back(EventJson(E));
  nlohmann::ordered_json Out = {{"image", Image},
                                {"dispatched", true},
                                {"entry_status", StatusName(Run.EntryStatus)},
                                {"registrations", Registrations},
                                {"events", Events},
                                {"smram_blocks_in_use", Run.SmramBlocksInUse}};
  // Without tracing the key is absent; a trace that recorded nothing gives an empty array instead.
  if (Trace != nullptr) {
    nlohmann::ordered_json Lines = nlohmann::ordered_json::array();
    for (const TraceRecord &T : *Trace) Lines.push_back(T.Text);
    Out["trace"] = Lines;
  }
  return Out;
}

nlohmann::ordered_json NotDispatchedJson(const std::string &Image,
                                         const std::optional<std::string> &Needs) {
  nlohmann::ordered_json Out = {{"image", Image}, {"dispatched", false}};
  // The key is present either way; null means the expression failed without a protocol to name.
  Out["depex_needs"] = Needs ? nlohmann::ordered_json(*Needs) : nlohmann::ordered_json(nullptr);
  return Out;
}
