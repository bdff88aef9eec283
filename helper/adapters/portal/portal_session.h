#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "adapters/portal/portal_call_queue.h"
#include "adapters/portal/remote_desktop_calls.h"

namespace vornik {

// One remote-desktop session of the desktop portal, with a screen cast of the monitors the
// user picks: created, configured and started in turn, each step answered by the portal's
// Request objects. Starting shows the desktop's own dialog; the session is granted only when
// the user let both keyboard and pointer be controlled. Main thread only.
class PortalSession final : public QObject, public RemoteDesktopCalls {
    Q_OBJECT

  public:
    enum class State { Idle, Starting, Granted, Refused, Closed };
    enum class Refusal {
        Cancelled,       // the user closed or cancelled the dialog
        InputNotShared,  // shared without keyboard and pointer
        Unavailable,     // no portal, or it failed
    };

    explicit PortalSession(QDBusConnection bus);
    ~PortalSession() override;

    // The portal's RemoteDesktop version, absent when the bus offers no such portal.
    static std::optional<std::uint32_t> remoteDesktopVersion(QDBusConnection bus);

    // Starts a new session unless one is starting or granted. `parentWindow` is the portal's
    // handle of the window the dialog belongs to ("x11:…", "wayland:…" or empty).
    void start(const QString& parentWindow);
    // Closes the session; the desktop then removes its virtual devices.
    void close();

    State state() const { return state_; }
    std::optional<Refusal> refusal() const { return refusal_; }
    std::uint32_t devices() const { return devices_; }
    // Input calls sent or waiting that the portal has not answered yet.
    std::size_t pendingCalls() const { return queued_.size() + (inFlight_ ? 1 : 0); }
    // Whether a closed session still delivers its last input before the portal closes it.
    bool closing() const { return closing_; }
    // Calls `observer` whenever the state changes.
    void onStateChanged(std::function<void()> observer) {
        observers_.push_back(std::move(observer));
    }
    // Whether the granted session's streams carry the pointer's position.
    bool cursorMetadata() const { return cursorMetadata_; }
    // Asks for a PipeWire connection to the granted session's streams; `opened` gets its
    // descriptor, to own, unless the session has ended by then.
    void openPipeWireRemote(std::function<void(int fd)> opened);

    const PortalStreams& streams() const override { return streams_; }
    bool pointerMotionAbsolute(std::uint32_t node, double x, double y) override;
    bool pointerButton(std::int32_t evdevButton, bool press) override;
    bool pointerAxis(double dx, double dy) override;
    bool keyboardKeycode(std::int32_t evdevKey, bool press) override;
    bool keyboardKeysym(std::int32_t keysym, bool press) override;

  private slots:
    void responded(uint response, const QVariantMap& results, const QDBusMessage& message);
    void callFailed(const QDBusError& error, const QDBusMessage& call);
    void requestSent(const QDBusMessage& reply);
    void closedByDesktop();

  private:
    enum class Step { CreateSession, SelectDevices, SelectSources, Start };

    void request(Step step, const QString& interface, const QString& method,
                 QList<QVariant> arguments, QVariantMap options);
    void advance(const QVariantMap& results);
    void granted(const QVariantMap& results);
    void wakeDevices();
    void refuse(Refusal why);
    void endSession(bool sendClose);
    void setState(State state);
    void forgetRequest();
    bool notify(const PortalCall& call);
    QDBusMessage message(const PortalCall& call) const;
    void sendNext();
    // Sends what is queued and waits for each answer: for when the event loop will not run.
    void deliverNow();

    QDBusConnection bus_;
    // A portal that goes takes its sessions with it, and says nothing of them.
    QDBusServiceWatcher portalWatch_;
    std::uint32_t version_ = 1;
    bool cursorMetadata_ = false;
    State state_ = State::Idle;
    std::optional<Refusal> refusal_;
    Step step_ = Step::CreateSession;
    QString requestPath_;
    QString sessionPath_;
    QString parentWindow_;
    QString restoreToken_;
    std::uint64_t tokens_ = 0;
    std::uint32_t devices_ = 0;
    PortalStreams streams_;
    PortalCallQueue queued_;
    // The input call awaiting its answer; Qt owns it, as a child of this session.
    QDBusPendingCallWatcher* inFlight_ = nullptr;
    bool closing_ = false;
    std::vector<std::function<void()>> observers_;
};

}  // namespace vornik
