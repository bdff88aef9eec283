#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QString>

#include "support/atspi_tree.h"

class QProcess;

namespace vornik::test {

// An object on the accessibility bus: the unique bus name of its application and its path.
struct AccessibleRef {
    QString service;
    QString path;
};

// An object that took the keyboard focus, as it read when its event came.
struct FocusEvent {
    std::string role;
    std::string name;
    std::string description;
};

class SignalReceiver;

// A private session bus with the accessibility bus and its registry, for the programs a test
// starts with sessionBusAddress() in their environment; this object reads them as a screen
// reader does, and records every focus change. The daemons die with the test process and are
// stopped when this object goes.
class AccessibilityBus {
  public:
    // A session bus that another part of the test runs, with its launcher and registry up.
    struct Existing {
        std::string sessionBusAddress;
    };

    // The buses' sockets and the launcher's files go into `runtimeDirectory`. Throws
    // std::runtime_error, with the daemons' messages, when a part does not come up.
    explicit AccessibilityBus(const std::string& runtimeDirectory);
    // Reads the programs of that session; starts nothing. Throws std::runtime_error when its
    // accessibility bus or registry cannot be reached.
    explicit AccessibilityBus(const Existing& session);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    const std::string& sessionBusAddress() const { return sessionAddress_; }

    // The registered application of this name, waiting for it up to the deadline.
    std::optional<AccessibleRef> waitForApplication(const std::string& name);
    // Every registered application of this name in process `pid`, as they are now: a Qt
    // program on Wayland registers an empty one beside the one of its windows.
    std::vector<AccessibleRef> applications(const std::string& name, qint64 pid);
    // The object and everything below it, none when it is gone; children that vanish while it
    // is read are left out.
    std::optional<AccessibleNode> read(const AccessibleRef& object);
    // Every object that took the focus, oldest first.
    const std::vector<FocusEvent>& focusEvents() const { return focusEvents_; }
    // The daemons' output, for failure messages.
    std::string log() const;

  private:
    // Connects to the session bus at sessionAddress_ and to the accessibility bus its
    // launcher names; returns that bus's address.
    QString connectToBuses();
    void listenForFocus();
    std::optional<AccessibleNode> readOne(const AccessibleRef& object);
    std::vector<AccessibleRef> children(const AccessibleRef& object);
    void stop();

    std::unique_ptr<QProcess> sessionBus_;
    std::unique_ptr<QProcess> launcher_;
    std::unique_ptr<QProcess> registry_;
    std::string sessionAddress_;
    QString sessionConnectionName_;
    QString accessibilityConnectionName_;
    std::optional<QDBusConnection> accessibility_;
    std::unique_ptr<SignalReceiver> receiver_;
    std::vector<FocusEvent> focusEvents_;
};

}  // namespace vornik::test
