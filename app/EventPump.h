#pragma once

#include <chrono>

namespace gritwheel {

// Lets pending window events run from inside long loops. The loops ask after every step; a
// turn of the event loop costs far more than a small entry, so it runs at most every 15 ms.
class EventPump {
public:
    // Runs pending events if the last turn is long enough ago; true when it ran them.
    bool LetEventsRun();
    // True when the last turn is long enough ago.
    bool Due() const;
    // Runs pending events now.
    void RunPendingEvents();

private:
    std::chrono::steady_clock::time_point lastTurn_{};
};

} // namespace gritwheel
