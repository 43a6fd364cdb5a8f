#include "EventPump.h"

#include <wx/app.h>

namespace gritwheel {

namespace {
constexpr std::chrono::milliseconds kTurnInterval{15};
}

bool EventPump::Due() const {
    return std::chrono::steady_clock::now() - lastTurn_ >= kTurnInterval;
}

bool EventPump::LetEventsRun() {
    if (!Due()) {
        return false;
    }
    RunPendingEvents();
    return true;
}

void EventPump::RunPendingEvents() {
    // onlyIfNeeded: a handler reached from inside a turn may ask again without recursing.
    wxTheApp->Yield(true);
    lastTurn_ = std::chrono::steady_clock::now();
}

} // namespace gritwheel
