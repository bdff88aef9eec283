#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vornik::service {

// Readers of messages from the pages and the helper. Each answers nothing for anything it
// does not fully understand, so that a bad message is dropped whole.

struct ScreenSize {
    int width = 0;
    int height = 0;
    // The helper's number of the display whose marker the customer page saw in the picture.
    std::optional<int> marker;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// Which display the helper controls: its size in points, or none while it is not known.
struct DisplayReport {
    QString state;  // "shown", "finding" or "unknown"
    int width = 0;
    int height = 0;
};

struct PointerReport {
    double x = 0;
    double y = 0;
    bool visible = false;
};

// A JSON object with a string "type", from a text frame.
std::optional<QJsonObject> readMessage(const QString& text);

// The six ASCII digits of a typed reference number, from decimal digits of any script;
// combining marks that came with a digit are dropped.
std::optional<QString> readCode(const QJsonValue& value);

// A person's name with its outer spaces trimmed, at most `maxNameLength` characters and
// none that are invisible or could reorder the text around it; empty when blank.
constexpr int maxNameLength = 64;
std::optional<QString> readName(const QJsonValue& value);

// A language tag as a browser gives it ("de", "pt-BR"): ASCII letters, digits and hyphens,
// starting with a letter, at most `maxLanguageLength` characters.
constexpr int maxLanguageLength = 35;
std::optional<QString> readLanguage(const QJsonValue& value);

// Short printable ASCII, such as a platform or version string.
std::optional<QString> readLabel(const QJsonValue& value);

std::optional<ScreenSize> readScreenSize(const QJsonObject& message);
std::optional<PointerReport> readPointerReport(const QJsonObject& message);
std::optional<DisplayReport> readDisplayReport(const QJsonObject& message);

// A console input event rebuilt from its known members only.
std::optional<QJsonObject> readInputEvent(const QJsonValue& value);

// Which side of the picture's peer connection a signal comes from: the customer page offers
// the shared screen, the console answers; both send candidates.
enum class SignalSender { Customer, Console };

// A "signal" message rebuilt from its known members only: an SDP description of the sender's
// kind, or an ICE candidate, each of a bounded size and printable ASCII.
std::optional<QJsonObject> readSignal(const QJsonObject& message, SignalSender sender);

}  // namespace vornik::service
