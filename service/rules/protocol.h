#pragma once

// The service's names of the messages and end reasons it exchanges with the helper and the
// pages, as protocol/protocol.md defines them; a test holds these lists to that document.
namespace vornik::service::protocol {

namespace type {

// Between the helper and the service.
inline constexpr char hello[] = "hello";
inline constexpr char code[] = "code";
inline constexpr char bind[] = "bind";
inline constexpr char decline[] = "decline";
inline constexpr char stop[] = "stop";
inline constexpr char pointer[] = "pointer";
inline constexpr char display[] = "display";
inline constexpr char needCode[] = "need-code";
inline constexpr char error[] = "error";
inline constexpr char offer[] = "offer";
inline constexpr char bound[] = "bound";
inline constexpr char input[] = "input";
inline constexpr char unbound[] = "unbound";

// Between the pages and the service.
inline constexpr char ice[] = "ice";
inline constexpr char signal[] = "signal";
inline constexpr char visit[] = "visit";
inline constexpr char state[] = "state";
inline constexpr char helperRefused[] = "helper-refused";
inline constexpr char name[] = "name";
inline constexpr char language[] = "language";
inline constexpr char screen[] = "screen";
inline constexpr char sharing[] = "sharing";
inline constexpr char reloading[] = "reloading";
inline constexpr char request[] = "request";
inline constexpr char visits[] = "visits";
inline constexpr char visitChanged[] = "visit-changed";
inline constexpr char visitRemoved[] = "visit-removed";
inline constexpr char session[] = "session";
inline constexpr char heartbeat[] = "heartbeat";

}  // namespace type

// What each side sends the service, and what the service sends it.
inline constexpr const char* fromHelper[]{type::hello, type::code,    type::bind,   type::decline,
                                          type::stop,  type::pointer, type::display};
inline constexpr const char* toHelper[]{type::needCode, type::error, type::offer,
                                        type::bound,    type::input, type::unbound};
inline constexpr const char* fromCustomer[]{type::screen,    type::name,   type::language,
                                            type::sharing,   type::signal, type::stop,
                                            type::reloading, type::heartbeat};
inline constexpr const char* toCustomer[]{type::ice,           type::visit,     type::state,
                                          type::signal,        type::helperRefused,
                                          type::heartbeat,     type::display};
inline constexpr const char* fromConsole[]{type::request, type::input, type::signal, type::stop,
                                           type::heartbeat};
inline constexpr const char* toConsole[]{type::ice,          type::visits,  type::visitChanged,
                                         type::visitRemoved, type::session, type::sharing,
                                         type::signal,       type::pointer, type::heartbeat,
                                         type::display};

// The kinds of input event inside "input", the "t" of each.
namespace inputKind {

inline constexpr char move[] = "move";
inline constexpr char down[] = "down";
inline constexpr char up[] = "up";
inline constexpr char wheel[] = "wheel";
inline constexpr char key[] = "key";
inline constexpr char text[] = "text";

}  // namespace inputKind

inline constexpr const char* inputKinds[]{inputKind::move, inputKind::down, inputKind::up,
                                          inputKind::wheel, inputKind::key, inputKind::text};

namespace reason {

inline constexpr char techStopped[] = "tech-stopped";
inline constexpr char techLeft[] = "tech-left";
inline constexpr char helperStopped[] = "helper-stopped";
inline constexpr char declined[] = "declined";
inline constexpr char helperLeft[] = "helper-left";
inline constexpr char customerStopped[] = "customer-stopped";
inline constexpr char customerStoppedSharing[] = "customer-stopped-sharing";
inline constexpr char customerReloaded[] = "customer-reloaded";
inline constexpr char customerLeft[] = "customer-left";
// The helper's name of a customer who went.
inline constexpr char customerOffline[] = "customer-offline";
inline constexpr char expired[] = "expired";
// For an end that has no code of its own.
inline constexpr char ended[] = "ended";

}  // namespace reason

// The codes the pages are told in an ended "state" or "session", and the helper in "unbound".
inline constexpr const char* pageReasons[]{
    reason::techStopped,
    reason::techLeft,
    reason::helperStopped,
    reason::declined,
    reason::helperLeft,
    reason::customerStopped,
    reason::customerStoppedSharing,
    reason::customerReloaded,
    reason::customerLeft,
    reason::expired,
};
inline constexpr const char* helperReasons[]{
    reason::techStopped,      reason::techLeft,
    reason::customerStopped,  reason::customerStoppedSharing,
    reason::customerReloaded, reason::customerOffline,
    reason::expired,
};

}  // namespace vornik::service::protocol
