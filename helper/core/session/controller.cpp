#include "core/session/controller.h"

#include <utility>

#include "core/session/reference_code.h"
#include "core/session/texts.h"

namespace vornik {

namespace {

constexpr std::size_t maxMessageSize = 65536;
// Long enough for the markers to reach the customer page's picture and its answer to come
// back, short enough for the person not to wonder at them.
constexpr double markerSeconds = 5.0;
constexpr int normalClosure = 1000;

template <typename Case>
bool leaves(const Phase& from, const Phase& to) {
    return std::holds_alternative<Case>(from) && !std::holds_alternative<Case>(to);
}

// From the user's "Allow" until control ends, the process may hold a permission of the
// system's, such as a remote-desktop session.
bool mayHoldPermission(const Phase& phase) {
    return std::holds_alternative<phase::NeedsPermission>(phase) ||
           std::holds_alternative<phase::Starting>(phase) ||
           std::holds_alternative<phase::Active>(phase);
}

}  // namespace

std::shared_ptr<Controller> Controller::create(ControllerServices services,
                                               ControllerSettings settings) {
    auto controller = std::make_shared<Controller>(Token{}, services, std::move(settings));
    // A system that takes the permission back ends control as the user's own stop would: the
    // desktop's "stop sharing" is the person's.
    services.permission.onRevoked([weak = std::weak_ptr(controller)] {
        const std::shared_ptr<Controller> self = weak.lock();
        if (self && std::holds_alternative<phase::Active>(self->phase_)) self->stop();
    });
    return controller;
}

Controller::Controller(Token, ControllerServices services, ControllerSettings settings)
    : services_(services),
      injector_(services.displays, services.sink, services.clock),
      permissionPoll_(services.scheduler, services.permission),
      pointerReporter_(
          services.scheduler, services.pointer, [this] { return injector_.bounds(); },
          [this](const PointerReport& r) { send(pointerMessage(r.x, r.y, r.visible)); }),
      heartbeat_(
          services.scheduler,
          [this] {
              if (connection_) connection_->ping();
          },
          [this] { connectionSilent(); }),
      settings_(std::move(settings)) {}

void Controller::observePhase(std::function<void(const Phase&)> observer) {
    observers_.push_back(std::move(observer));
}

void Controller::setPhase(Phase phase) {
    // What a phase set up ends with it, whatever the cause of the change.
    if (leaves<phase::Active>(phase_, phase)) {
        endControl();
    } else if (mayHoldPermission(phase_) && !mayHoldPermission(phase)) {
        services_.permission.release();
    }
    if (leaves<phase::NeedsPermission>(phase_, phase)) permissionPoll_.stop();
    phase_ = std::move(phase);
    for (const auto& observer : observers_) observer(phase_);
}

void Controller::endControl() {
    services_.markers.hide();
    pointerReporter_.stop();
    injector_.releaseAll();
    services_.windowLevels.setLevel(WindowLevel::Normal);
    // After the releases, so that they still reach the system.
    services_.permission.release();
}

void Controller::start() {
    close();
    setPhase(phase::Connecting{});
    connection_ = services_.connector.open(settings_.serverURL, maxMessageSize);
    send(helloMessage(settings_.platform, settings_.version));
    receive(connection_);
}

void Controller::close() {
    permissionPoll_.stop();
    pointerReporter_.stop();
    stopping_.reset();
    heartbeat_.stop();
    if (connection_) {
        connection_->cancel(normalClosure);
        connection_.reset();
    }
}

void Controller::send(const nlohmann::json& message) {
    const std::optional<std::string> text = writeMessage(message);
    if (!text || !connection_) return;
    connection_->send(*text);
}

void Controller::receive(const std::shared_ptr<Connection>& connection) {
    if (!connection) return;
    connection->receive([weak = weak_from_this(), from = std::weak_ptr(connection)](Answer answer) {
        if (const std::shared_ptr<Controller> self = weak.lock()) {
            self->answered(from, std::move(answer));
        }
    });
}

void Controller::answered(const std::weak_ptr<Connection>& from, Answer answer) {
    const std::shared_ptr<Connection> connection = from.lock();
    // Answers of a connection that was closed or replaced in the meantime are dropped.
    if (!connection_ || connection != connection_) return;
    switch (answer.kind) {
        case Answer::Kind::Error:
            connectionFailed();
            return;
        case Answer::Kind::Text:
            heartbeat_.heard();
            handle(answer.data);
            break;
        case Answer::Kind::Binary:
        case Answer::Kind::Pong:
            heartbeat_.heard();
            break;
    }
    // Asked again even when handling closed the connection: its error answer is then dropped.
    receive(connection);
}

void Controller::connectionFailed() {
    heartbeat_.stop();
    connection_.reset();
    if (std::holds_alternative<phase::Active>(phase_)) {
        setPhase(phase::Ended{text::connectionLost});
    } else if (!std::holds_alternative<phase::Failed>(phase_) &&
               !std::holds_alternative<phase::Ended>(phase_)) {
        setPhase(phase::Failed{text::cantReach});
    }
}

// Silence past the limit is a failure like a drop; the dead connection is let go so that
// nothing waits on it.
void Controller::connectionSilent() {
    if (connection_) connection_->cancel(normalClosure);
    connectionFailed();
}

void Controller::handle(std::string_view text) {
    std::optional<Incoming> message = readMessage(text);
    if (!message) return;
    // A stopped connection only waits for its close; the service's "unbound" is the one
    // answer still acted on, so nothing else can show a screen that needs it.
    const std::shared_ptr<Connection> stopping = stopping_.lock();
    if (stopping && stopping == connection_ &&
        !std::holds_alternative<message::Unbound>(*message)) {
        return;
    }
    std::visit([this](auto&& m) { handleMessage(std::move(m)); }, std::move(*message));
}

void Controller::handleMessage(message::Offer offer) {
    techName_ = std::move(offer.techName);
    setPhase(phase::Offer{techName_, std::move(offer.customer), std::move(offer.code)});
    services_.windowLevels.activate();
}

void Controller::handleMessage(message::NeedCode) {
    setPhase(phase::NeedCode{});
}

void Controller::handleMessage(message::Error error) {
    if (error.retry) {
        setPhase(phase::NeedCode{text::outside(std::move(error.message))});
        return;
    }
    setPhase(phase::Failed{text::outside(std::move(error.message))});
    close();
}

void Controller::handleMessage(message::Bound bound) {
    // Binding is acted on only after the user allowed control on this connection.
    if (!std::holds_alternative<phase::Starting>(phase_) &&
        !std::holds_alternative<phase::Active>(phase_)) {
        return;
    }
    std::string note = injector_.selectDisplay(bound.width, bound.height, bound.marker);
    ++binding_;
    if (injector_.undecided() && !services_.markers.canShow()) {
        // Nothing on this platform can tell the displays apart: said at once, not guessed.
        note = text::displayNotFound;
        send(displayMessage("unknown", {}));
    } else if (injector_.undecided()) {
        // Each possible display shows its marker; the customer page looks for one in its
        // picture and answers with a "screen" that names it, which binds again.
        services_.markers.show(injector_.markers());
        note = text::findingDisplay;
        send(displayMessage("finding", {}));
        services_.scheduler.postAfter(markerSeconds, [weak = weak_from_this(), at = binding_] {
            const std::shared_ptr<Controller> self = weak.lock();
            if (self && self->binding_ == at && self->injector_.undecided() &&
                std::holds_alternative<phase::Active>(self->phase_)) {
                self->displayNotFound();
            }
        });
    } else {
        services_.markers.hide();
        send(displayMessage("shown", injector_.bounds()));
    }
    setPhase(phase::Active{techName_, std::move(note), {}});
    services_.windowLevels.setLevel(WindowLevel::Floating);
    pointerReporter_.start();
}

// The picture showed none of the markers: nothing is controlled rather than a guess.
void Controller::displayNotFound() {
    services_.markers.hide();
    send(displayMessage("unknown", {}));
    const auto& active = std::get<phase::Active>(phase_);
    setPhase(phase::Active{active.tech, std::string(text::displayNotFound), active.blocked});
}

void Controller::handleMessage(message::Input input) {
    if (!std::holds_alternative<phase::Active>(phase_)) return;
    injector_.handle(input.event);
    showInputBlock();
}

// Input the system drops is told on the active screen until input goes through again.
void Controller::showInputBlock() {
    const std::optional<InputBlock> why = services_.permission.inputBlocked();
    Text blocked = why ? text::inputBlocked(*why, techName_) : Text();
    const auto* active = std::get_if<phase::Active>(&phase_);
    if (!active || active->blocked == blocked) return;
    setPhase(phase::Active{active->tech, active->note, std::move(blocked)});
}

void Controller::handleMessage(message::Unbound unbound) {
    setPhase(phase::Ended{text::reasonText(unbound.reason, techName_)});
    close();
}

void Controller::submitCode(std::string_view code) {
    const std::vector<std::string_view> digits = numericCharacters(code);
    if (digits.size() != 6) {
        setPhase(phase::NeedCode{text::needsSixDigits()});
        return;
    }
    std::string kept;
    for (std::string_view digit : digits) kept += digit;
    send(codeMessage(kept));
}

}  // namespace vornik
