#pragma once

#include <QHostAddress>
#include <QString>

namespace vornik::service {

// The address attempts are counted under: an IPv4 address, or an IPv6 address's /64 network,
// which one household or host is usually given whole.
QString attemptSource(const QHostAddress& address);

}  // namespace vornik::service
