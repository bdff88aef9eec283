#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/injector.h"
#include "ports/clock.h"
#include "ports/connection.h"
#include "ports/display_markers.h"
#include "ports/displays.h"
#include "ports/event_sink.h"
#include "ports/input_permission.h"
#include "ports/pointer_location.h"
#include "ports/scheduler.h"
#include "ports/window_levels.h"
#include "core/session/heartbeat.h"
#include "core/session/messages.h"
#include "core/session/permission_poll.h"
#include "core/session/phase.h"
#include "core/session/pointer_reporter.h"
#include "core/session/settings.h"

namespace vornik {

// What the controller needs of the system; every part must outlive the controller.
struct ControllerServices {
    Connector& connector;
    Scheduler& scheduler;
    WindowLevels& windowLevels;
    InputPermission& permission;
    PointerLocation& pointer;
    Displays& displays;
    DisplayMarkers& markers;
    EventSink& sink;
    Clock& clock;
};

// The session: the connection to the service, the phase the window shows, consent, the
// replay of the technician's input, stopping and pointer reports. Main thread only.
// Callbacks hold it weakly, so it is always owned by a std::shared_ptr (see create).
class Controller : public std::enable_shared_from_this<Controller> {
    struct Token {};

  public:
    static std::shared_ptr<Controller> create(ControllerServices services,
                                              ControllerSettings settings);
    Controller(Token, ControllerServices services, ControllerSettings settings);

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const Phase& phase() const { return phase_; }
    // Called on every assignment of the phase, also when the value does not change.
    void observePhase(std::function<void(const Phase&)> observer);

    // Closes any previous connection, opens a new one and says hello.
    void start();
    // Sends the reference number when the text holds exactly six numeric characters.
    void submitCode(std::string_view code);
    void allow();
    void decline();
    // Opens where the system grants the input permission: the Accessibility pane of Privacy &
    // Security on macOS; the other systems have no such settings and nothing opens.
    void openAccessibilitySettings();
    // Whether the permission screen can open the system's settings; otherwise the system's own
    // prompt asks.
    bool permissionHasSettings() { return services_.permission.hasSettings(); }
    // The user's "Stop control": release, tell the service, close a moment later.
    void stop();
    // The application is about to end: release and close at once, without a message.
    void shutdown();

    const std::string& techName() const { return techName_; }
    const std::optional<PointerReport>& lastPointer() const { return pointerReporter_.last(); }
    bool isConnected() const { return connection_ != nullptr; }
    bool isPollingPermission() const { return permissionPoll_.running(); }
    bool isReportingPointer() const { return pointerReporter_.running(); }
    bool isKeepingHeartbeat() const { return heartbeat_.running(); }
    Injector& injector() { return injector_; }

  private:
    void setPhase(Phase phase);
    void close();
    void send(const nlohmann::json& message);
    void receive(const std::shared_ptr<Connection>& connection);
    void answered(const std::weak_ptr<Connection>& from, Answer answer);
    void connectionFailed();
    void connectionSilent();
    void handle(std::string_view text);
    void handleMessage(message::Offer offer);
    void handleMessage(message::NeedCode);
    void handleMessage(message::Error error);
    void handleMessage(message::Bound bound);
    void handleMessage(message::Input input);
    void handleMessage(message::Unbound unbound);
    void showInputBlock();
    void displayNotFound();

    // Control ends here, whatever ended it: nothing stays held, nothing is reported, no
    // window floats.
    void endControl();
    void permissionGranted();
    void declineWith(Text sentence);
    void permissionRefused(PermissionRefusal why);

    ControllerServices services_;
    Phase phase_ = phase::Connecting{};
    std::shared_ptr<Connection> connection_;
    // The connection "stop" was sent on, until its delayed close.
    std::weak_ptr<Connection> stopping_;
    Injector injector_;
    std::string techName_;
    PermissionPoll permissionPoll_;
    PointerReporter pointerReporter_;
    Heartbeat heartbeat_;
    // Counts the "bound" messages, so that a search for the shared display ends with the
    // binding it belongs to.
    std::uint64_t binding_ = 0;
    ControllerSettings settings_;
    std::vector<std::function<void(const Phase&)>> observers_;
};

}  // namespace vornik
