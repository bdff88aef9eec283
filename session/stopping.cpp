#include "session/controller.h"

namespace vornik {

namespace {

// Long enough for the "stop" message to leave before the connection closes.
constexpr double closeDelaySeconds = 0.3;

}  // namespace

void Controller::stop() {
    stopPointer();
    injector_.releaseAll();
    send(typeOnlyMessage("stop"));
    setPhase(phase::Ended{"You stopped control."});
    platform_.windows.setLevel(WindowLevel::Normal);
    platform_.scheduler.postAfter(closeDelaySeconds, weakCall(&Controller::close));
}

void Controller::shutdown() {
    injector_.releaseAll();
    close();
}

}  // namespace vornik
