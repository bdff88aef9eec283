/*
 * Checks JSON that reaches the service and turns it into values of known shape and bounded size.
 * readMessage() parses a text frame into an object; the other public readers take that object or
 * one of its values. They lean on small helpers for numbers, code points and ASCII text, and
 * answer nothing as soon as one required part fails. Input events and signals are built anew
 * rather than passed through, so members that are not read here go no further. No state is kept
 * between calls.
 */
#include "rules/incoming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QJsonDocument>
#include <QJsonParseError>

#include "rules/protocol.h"

namespace vornik::service {

namespace {

// Counted in UTF-16 units before conversion, so it is well above six: digits of some scripts take
// two units each, and combining marks add more.
constexpr qsizetype maxCodeLength = 64;
constexpr int maxLabelLength = 64;
constexpr int maxScreenSide = 65535;
// The helper tells at most sixteen displays apart.
constexpr int maxMarker = 15;
constexpr int maxButton = 4;
constexpr qsizetype maxKeyCodeLength = 32;
// The helper types at most 1,000 characters of one event, a long paste's worth; counted in
// UTF-16 code units as a browser counts a string, so that a page can check it alike. Even
// written as JSON escapes, so many fit the message limit.
constexpr qsizetype maxTextLength = 1000;
// Far beyond any real scroll, small enough for every receiver to handle.
constexpr double maxWheelPixels = 100000;
// Pointer reports beside the display still come from a display, at most a few widths away.
constexpr double maxPointerFraction = 1000;
// A browser's description of one video track is a few kilobytes; this leaves room for many
// codecs and fits the service's message limit.
constexpr qsizetype maxSdpLength = 12000;
constexpr qsizetype maxCandidateLength = 1024;
constexpr qsizetype maxMidLength = 32;
constexpr int maxMediaLine = 63;

// The code points of `text`, or nothing when it holds a lone surrogate.
std::optional<std::vector<char32_t>> codePoints(const QString& text) {
    std::vector<char32_t> points;
    // There are at most as many code points as code units, so the vector does not grow again.
    points.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // U+1F600 arrives as D83D DE00: the two become one point and the index steps over the
        // second half. A high surrogate at the end, or before anything but a low one, falls to the
        // next branch and refuses the whole text.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            return std::nullopt;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

// Judges a character by its Unicode category. The two joiners are format characters themselves, so
// they must be let through before the switch refuses that category. What counts as not assigned
// depends on Qt's Unicode tables.
bool allowedInName(char32_t point) {
    // Joiners stay: emoji sequences need them. Other format characters can reorder text.
    if (point == U'\u200C' || point == U'\u200D') return true;
    switch (QChar::category(point)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}

// Takes JSON numbers only: the string "5" is refused, not converted, and so is a missing member.
// Both ends of the range are allowed.
std::optional<double> readNumber(const QJsonValue& value, double min, double max) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // NaN would slip past both comparisons, hence the separate test for finite values.
    if (!std::isfinite(number) || number < min || number > max) return std::nullopt;
    return number;
}

// JSON does not tell integers from other numbers, so 3.0 is read as 3 while 3.5 is refused. The
// range is checked before the cast, and since its ends are ints the cast cannot overflow.
std::optional<int> readInteger(const QJsonValue& value, int min, int max) {
    const std::optional<double> number = readNumber(value, min, max);
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<double> readFraction(const QJsonValue& value) {
    return readNumber(value, 0, 1);
}

// Letters and digits are compared as ASCII ranges, because Qt's own letter test would admit other
// scripts. "KeyA" passes, "Key A" does not.
bool isKeyCode(const QJsonValue& value) {
    if (!value.isString()) return false;
    const QString code = value.toString();
    if (code.isEmpty() || code.size() > maxKeyCodeLength) return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        const bool alphanumeric =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!alphanumeric) return false;
    }
    return true;
}

// Text to type: 1 to maxTextLength code units, surrogates only in pairs, as UTF-8 can carry
// nothing else. Control characters pass: the helper decides which it types.
std::optional<QJsonObject> readTextEvent(const QJsonObject& event) {
    const QJsonValue value = event.value(u"s");
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    // codePoints() is called only for its check on lone surrogates; its result is not needed. The
    // length test comes first, so long text is not walked.
    if (text.isEmpty() || text.size() > maxTextLength || !codePoints(text)) return std::nullopt;
    return QJsonObject{{"t", protocol::inputKind::text}, {"s", text}};
}

// Serves both presses and releases. The caller has already matched `kind` against the known names,
// so it can be copied into the result.
std::optional<QJsonObject> readButtonEvent(const QJsonObject& event, const QString& kind) {
    const std::optional<int> button = readInteger(event.value(u"b"), 0, maxButton);
    const std::optional<double> x = readFraction(event.value(u"x"));
    const std::optional<double> y = readFraction(event.value(u"y"));
    if (!button || !x || !y) return std::nullopt;
    return QJsonObject{{"t", kind}, {"b", *button}, {"x", *x}, {"y", *y}};
}

bool isPrintableAscii(QChar c) {
    return c.unicode() >= u' ' && c.unicode() <= u'~';
}

// Lines of printable ASCII, each ended by CR LF, the first "v=0".
std::optional<QString> readSdp(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString sdp = value.toString();
    // Requiring the final CR LF refuses a description cut off in its last line. An empty string
    // fails at the first line.
    if (sdp.size() > maxSdpLength || !sdp.startsWith(u"v=0\r\n") || !sdp.endsWith(u"\r\n")) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < sdp.size(); ++i) {
        const QChar c = sdp.at(i);
        // CR is accepted only together with the LF after it. A bare CR or a bare LF reaches the
        // printable test below and is refused there.
        if (c == u'\r' && i + 1 < sdp.size() && sdp.at(i + 1) == u'\n') {
            ++i;
        } else if (!isPrintableAscii(c)) {
            return std::nullopt;
        }
    }
    return sdp;
}

// Empty text is refused too, which matters in readCandidate(): an empty "mid" counts as bad there,
// not as absent.
std::optional<QString> readAscii(const QJsonValue& value, qsizetype maxLength) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text.size() > maxLength) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), isPrintableAscii)) return std::nullopt;
    return text;
}

std::optional<QJsonObject> readCandidate(const QJsonObject& message) {
    const std::optional<QString> candidate =
        readAscii(message.value(u"candidate"), maxCandidateLength);
    if (!candidate || !candidate->startsWith(u"candidate:")) return std::nullopt;
    QJsonObject signal{
        {"type", protocol::type::signal}, {"kind", "candidate"}, {"candidate", *candidate}};
    // Either may be missing or null, but not both: the receiver needs one to find the media
    // line.
    const QJsonValue midValue = message.value(u"mid");
    const QJsonValue indexValue = message.value(u"index");
    const std::optional<QString> mid = readAscii(midValue, maxMidLength);
    const std::optional<int> index = readInteger(indexValue, 0, maxMediaLine);
    const auto absent = [](const QJsonValue& value) {
        return value.isNull() || value.isUndefined();
    };
    // A member that is present but unreadable spoils the candidate even if the other one is good:
    // an index of 0 passes with no "mid", but not beside a "mid" of 5.
    if ((!mid && !absent(midValue)) || (!index && !absent(indexValue)) || (!mid && !index)) {
        return std::nullopt;
    }
    // Both members are written in each case, the absent one as null, so the receiver finds the
    // same shape whichever was sent.
    signal.insert("mid", mid ? QJsonValue(*mid) : QJsonValue());
    signal.insert("index", index ? QJsonValue(*index) : QJsonValue());
    return signal;
}

}  // namespace

// The object comes back with all the members it arrived with; only "type" has been looked at.
// Whatever else a caller uses must still go through the reader for it.
std::optional<QJsonObject> readMessage(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A document can be valid JSON and still be an array, which has no members to read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    QJsonObject message = document.object();
    if (!message.value(u"type").isString()) return std::nullopt;
    return message;
}

std::optional<QString> readCode(const QJsonValue& value) {
    if (!value.isString() || value.toString().size() > maxCodeLength) return std::nullopt;
    // Works on code points because the decimal digits of some scripts lie beyond U+FFFF and arrive
    // as surrogate pairs.
    const std::optional<std::vector<char32_t>> points = codePoints(value.toString());
    if (!points) return std::nullopt;
    QString code;
    for (const char32_t point : *points) {
        const int digit = QChar::digitValue(point);
        // digitValue() gives -1 for what is no digit. The Arabic-Indic digits U+0664 U+0662 become
        // "42". A mark is skipped once a digit has been read; a mark before the first digit, a
        // space or a hyphen refuses the whole code, so "123 456" fails.
        if (digit >= 0 && digit <= 9) {
            code += QChar(static_cast<char16_t>(u'0' + digit));
        } else if (!QChar::isMark(point) || code.isEmpty()) {
            return std::nullopt;
        }
    }
    // Counts the converted digits, so neither marks nor surrogate pairs distort the length.
    if (code.size() != 6) return std::nullopt;
    return code;
}

// The first length test sees the text before trimming: over 512 code units fail even if most are
// spaces. Blank text gives an empty name, not an absent one, and callers must tell the two apart.
std::optional<QString> readName(const QJsonValue& value) {
    // Longer text cannot hold few enough characters.
    if (!value.isString() || value.toString().size() > 8 * maxNameLength) return std::nullopt;
    const QString name = value.toString().trimmed();
    const std::optional<std::vector<char32_t>> points = codePoints(name);
    // The limit counts code points: 64 emoji of two code units each still fit, though the string
    // is 128 units long.
    if (!points || points->size() > static_cast<std::size_t>(maxNameLength)) return std::nullopt;
    for (const char32_t point : *points) {
        if (!allowedInName(point)) return std::nullopt;
    }
    return name;
}

// Checks only the characters and the length, not whether the language exists: "xx-1" passes.
std::optional<QString> readLanguage(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString tag = value.toString();
    if (tag.isEmpty() || tag.size() > maxLanguageLength) return std::nullopt;
    const auto letter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    // front() needs a character to look at, so the test for an empty tag has to stay ahead of
    // this.
    if (!letter(tag.front())) return std::nullopt;
    for (const QChar c : tag) {
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'-') return std::nullopt;
    }
    return tag;
}

// A space counts as printable, so a label made only of spaces passes; tabs, line breaks and
// accented letters do not.
std::optional<QString> readLabel(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString label = value.toString();
    if (label.isEmpty() || label.size() > maxLabelLength) return std::nullopt;
    for (const QChar c : label) {
        if (c.unicode() < u' ' || c.unicode() > u'~') return std::nullopt;
    }
    return label;
}

std::optional<ScreenSize> readScreenSize(const QJsonObject& message) {
    const std::optional<int> width = readInteger(message.value(u"width"), 1, maxScreenSide);
    const std::optional<int> height = readInteger(message.value(u"height"), 1, maxScreenSide);
    if (!width || !height) return std::nullopt;
    const QJsonValue markerValue = message.value(u"marker");
    // Only a marker that is missing altogether is optional. One that is null, out of range or not
    // a whole number refuses the size along with it.
    if (markerValue.isUndefined()) return ScreenSize{*width, *height, std::nullopt};
    const std::optional<int> marker = readInteger(markerValue, 0, maxMarker);
    if (!marker) return std::nullopt;
    return ScreenSize{*width, *height, marker};
}

// Unlike readScreenSize(), this lets a side be 0, as a display that is not known has no size. Both
// sides must still be present in all three states.
std::optional<DisplayReport> readDisplayReport(const QJsonObject& message) {
    // toString() gives an empty string for anything that is not a string, which matches none of
    // the states.
    const QString state = message.value(u"state").toString();
    if (state != u"shown" && state != u"finding" && state != u"unknown") return std::nullopt;
    const std::optional<int> width = readInteger(message.value(u"width"), 0, maxScreenSide);
    const std::optional<int> height = readInteger(message.value(u"height"), 0, maxScreenSide);
    if (!width || !height) return std::nullopt;
    return DisplayReport{state, *width, *height};
}

std::optional<PointerReport> readPointerReport(const QJsonObject& message) {
    const QJsonValue visible = message.value(u"v");
    const std::optional<double> x =
        readNumber(message.value(u"x"), -maxPointerFraction, maxPointerFraction);
    const std::optional<double> y =
        readNumber(message.value(u"y"), -maxPointerFraction, maxPointerFraction);
    if (!visible.isBool() || !x || !y) return std::nullopt;
    const bool on = visible.toBool();
    const bool inside = *x >= 0 && *x <= 1 && *y >= 0 && *y <= 1;
    if (on && !inside) return std::nullopt;
    return PointerReport{std::clamp(*x, 0.0, 1.0), std::clamp(*y, 0.0, 1.0), on};
}

// Picks the members to read by the event's kind; an unknown kind yields nothing. Positions are
// fractions from 0 to 1, both ends included, while wheel distances may be negative.
std::optional<QJsonObject> readInputEvent(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject event = value.toObject();
    const QJsonValue kindValue = event.value(u"t");
    if (!kindValue.isString()) return std::nullopt;
    const QString kind = kindValue.toString();
    if (kind == protocol::inputKind::move) {
        const std::optional<double> x = readFraction(event.value(u"x"));
        const std::optional<double> y = readFraction(event.value(u"y"));
        if (!x || !y) return std::nullopt;
        return QJsonObject{{"t", kind}, {"x", *x}, {"y", *y}};
    }
    if (kind == protocol::inputKind::down || kind == protocol::inputKind::up) {
        return readButtonEvent(event, kind);
    }
    if (kind == protocol::inputKind::wheel) {
        const std::optional<double> dx =
            readNumber(event.value(u"dx"), -maxWheelPixels, maxWheelPixels);
        const std::optional<double> dy =
            readNumber(event.value(u"dy"), -maxWheelPixels, maxWheelPixels);
        // Both distances are required, so a purely vertical scroll must still send a "dx" of 0.
        if (!dx || !dy) return std::nullopt;
        return QJsonObject{{"t", kind}, {"dx", *dx}, {"dy", *dy}};
    }
    if (kind == protocol::inputKind::key) {
        const QJsonValue code = event.value(u"code");
        const QJsonValue down = event.value(u"down");
        if (!isKeyCode(code) || !down.isBool()) return std::nullopt;
        // The two values can be copied as they are, since the line above has settled their types.
        return QJsonObject{{"t", kind}, {"code", code}, {"down", down}};
    }
    if (kind == protocol::inputKind::text) return readTextEvent(event);
    return std::nullopt;
}

// The sender decides only which description is allowed: an "answer" from the customer page or an
// "offer" from the console is refused. Candidates are handled first because both sides send them.
std::optional<QJsonObject> readSignal(const QJsonObject& message, SignalSender sender) {
    const QString kind = message.value(u"kind").toString();
    if (kind == u"candidate") return readCandidate(message);
    const QString description =
        sender == SignalSender::Customer ? QStringLiteral("offer") : QStringLiteral("answer");
    if (kind != description) return std::nullopt;
    const std::optional<QString> sdp = readSdp(message.value(u"sdp"));
    if (!sdp) return std::nullopt;
    return QJsonObject{{"type", protocol::type::signal}, {"kind", description}, {"sdp", *sdp}};
}

}  // namespace vornik::service
