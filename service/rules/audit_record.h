#pragma once

#include <optional>

#include <QString>

namespace vornik::service {

// One step of a visit, for the audit log: who controlled which computer, when, and how it
// ended. Holds no secret, cookie or input, only what an auditor needs.
struct AuditRecord {
    QString event;     // one of the names in `audit` below
    QString visit;     // the reference number
    QString customer;  // as the customer typed it
    QString account;   // the technician's login, from a request on; empty for the local one
    QString reason;    // how control or the visit ended, as the pages are told it
    std::optional<double> seconds;  // how long control lasted, when it ended

    bool operator==(const AuditRecord&) const = default;
};

namespace audit {
inline constexpr char visitOpened[] = "visit-opened";
inline constexpr char helperAttached[] = "helper-attached";
inline constexpr char controlRequested[] = "control-requested";
inline constexpr char allowed[] = "allowed";
inline constexpr char declined[] = "declined";
inline constexpr char controlStarted[] = "control-started";
inline constexpr char controlEnded[] = "control-ended";
inline constexpr char visitClosed[] = "visit-closed";
}  // namespace audit

}  // namespace vornik::service
