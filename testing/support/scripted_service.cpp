/*
 * Plays the helper's service in a test by parsing the texts that a loopback peer collected into
 * JSON, once each, and searching them for a message, at once or by running the event loop until
 * one arrives.
 */
#include "support/scripted_service.h"

#include <algorithm>
#include <iterator>

#include <QTest>

#include "support/timeouts.h"

namespace vornik::e2e {

using nlohmann::json;

void ScriptedService::secureWith(const QSslConfiguration& tls) {
    // A new peer replaces the plain one, along with anything already set up on it, such as
    // listening.
    peer_ = std::make_unique<test::LoopbackPeer>(QWebSocketServer::SecureMode);
    peer_->setSslConfiguration(tls);
    secure_ = true;
}

const std::vector<json>& ScriptedService::received() const {
    const std::vector<std::string>& texts = peer_->texts();
    // The size of received_ is the index of the next text to parse. Text that is not JSON becomes
    // a discarded value instead of throwing and keeps its place, so both lists share their
    // indexes.
    while (received_.size() < texts.size()) {
        received_.push_back(json::parse(texts[received_.size()], nullptr, false));
    }
    return received_;
}

std::optional<json> ScriptedService::waitForMessage(const Match& matches, std::size_t from) {
    std::optional<json> found;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const std::vector<json>& all = received();
            // An index past the end would carry std::next out of the vector.
            if (from >= all.size()) return false;
            const auto it = std::find_if(std::next(all.begin(), static_cast<std::ptrdiff_t>(from)),
                                         all.end(), matches);
            if (it != all.end()) found = *it;
            return found.has_value();
        },
        deadlineMs));
    return found;
}

bool ScriptedService::hasMessage(const Match& matches) const {
    const std::vector<json>& all = received();
    return std::any_of(all.begin(), all.end(), matches);
}

ScriptedService::Match ofType(std::string type) {
    return [type = std::move(type)](const json& message) {
        // value() throws on anything but an object, so that is checked first.
        return message.is_object() && message.value("type", "") == type;
    };
}

}  // namespace vornik::e2e
