/*
 * Chooses the endpoint, keeping an override only when it parses and its scheme suits its host.
 * serverURL lets parse split the text, then accepts wss with any host and ws only with a loopback
 * one. Everything else, a malformed override included, falls back to the default without an error.
 * The views in Url point into the override's text.
 */
#include "core/session/server_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vornik {

namespace {

struct Url {
    std::string_view scheme;
    std::string_view host;  // without the brackets of an IPv6 literal
};

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Rejects spaces and control characters; bytes above 0x7f pass.
bool isPlain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7f;
    });
}

bool isPort(std::string_view text) {
    // A colon with nothing after it is accepted as no port.
    if (text.empty()) return true;
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first non-digit, so "80a" fails the end check; 70000 parses but
    // exceeds the range.
    return error == std::errc{} && end == text.data() + text.size() && port <= 65535;
}

// scheme "://" [userinfo "@"] host [":" port] [path...]; enough to judge where it points.
std::optional<Url> parse(std::string_view text) {
    if (text.empty() || !isPlain(text)) return std::nullopt;
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = text.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), isSchemeChar)) return std::nullopt;
    std::string_view authority = text.substr(colon + 3);
    // The path is cut off before the search for '@', so an '@' in a path cannot change the host.
    // In "localhost@remote:80" the host is "remote".
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host;
    std::string_view port;
    // Brackets are handled first because an IPv6 literal contains colons: "[::1]:8080" gives host
    // "::1" and port "8080".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        port = portColon == std::string_view::npos ? "" : authority.substr(portColon + 1);
    }
    if (host.empty() || !isPort(port)) return std::nullopt;
    return Url{scheme, host};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// 127.0.0.0/8 written as four decimal octets.
bool isLoopbackIPv4(std::string_view host) {
    int octets = 0;
    bool first127 = false;
    while (octets < 4) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(host.data(), host.data() + host.size(), value);
        if (error != std::errc{} || end == host.data() || value > 255) return false;
        if (octets == 0) first127 = value == 127;
        ++octets;
        host.remove_prefix(static_cast<std::size_t>(end - host.data()));
        if (octets < 4) {
            if (!host.starts_with('.')) return false;
            host.remove_prefix(1);
        }
    }
    // Leftover text means a longer name that merely begins like an address, such as "127.0.0.1.x".
    return host.empty() && first127;
}

bool isLoopback(std::string_view host) {
    return equalsIgnoringCase(host, "localhost") || host == "::1" || isLoopbackIPv4(host);
}

}  // namespace

std::string serverURL(std::optional<std::string_view> override, std::string_view defaultHost) {
    if (override) {
        if (const std::optional<Url> url = parse(*override)) {
            if (equalsIgnoringCase(url->scheme, "wss") ||
                (equalsIgnoringCase(url->scheme, "ws") && isLoopback(url->host))) {
                return std::string(*override);
            }
        }
    }
    return "wss://" + std::string(defaultHost) + "/ws/helper";
}

}  // namespace vornik
