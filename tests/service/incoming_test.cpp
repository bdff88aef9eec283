/*
 * Checks the readers that turn JSON from the pages and the helper into values the service can use.
 * Each reader returns an optional, and an empty one means the input was refused as a whole. Most
 * tests walk a table of inputs and expected results, with SCOPED_TRACE naming the row that failed.
 * The readers for input events and signals build a new object from the fields they know, so
 * unknown fields fall away instead of being passed on. The tests share no state and may run in any
 * order.
 */
#include "rules/incoming.h"

#include <limits>
#include <optional>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

// Text that does not parse, or is not an object, comes back as an empty object and not as an
// error. A row that expects a refusal must therefore be valid JSON, or it passes for the wrong
// reason.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// A code is six digits, kept as text so that the zeros of 000042 survive. Arabic-Indic, fullwidth,
// circled and mathematical digits count by their digit value, and marks that follow a digit, such
// as an accent or the keycap pair, are dropped. A mark with no digit before it, a space, a letter,
// the fraction ½ or half a surrogate pair refuses the whole input.
TEST(ReadCode, TurnsDigitsOfAnyScriptIntoAscii) {
    struct Row {
        const char16_t* typed;
        std::optional<QString> code;
    };
    // The literal after \xD835 has to stay split: a \x escape takes every hex digit that follows,
    // so 123456 would otherwise become part of the escape.
    const Row rows[] = {
        {u"123456", "123456"},
        {u"000042", "000042"},
        {u"\u0661\u0662\u0663\u0664\u0665\u0666", "123456"},
        {u"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16", "123456"},
        {u"\u2460\u2461\u2462\u2463\u2464\u2465", "123456"},
        {u"\U0001D7CF\U0001D7D0\U0001D7D1"
         u"456",
         "123456"},
        {u"1\u0301"
         u"23456",
         "123456"},
        {u"1\uFE0F\u20E3"
         u"23456",
         "123456"},
        {u"12345", std::nullopt},
        {u"1234567", std::nullopt},
        {u"123 456", std::nullopt},
        {u"12345a", std::nullopt},
        {u"\u00BD23456", std::nullopt},
        {u"\u0301"
         u"123456",
         std::nullopt},
        {u"\xD835"
         u"123456",
         std::nullopt},
        {u"", std::nullopt},
    };
    for (const Row& row : rows) {
        const QString typed = QString::fromUtf16(row.typed);
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(readCode(typed), row.code);
    }
    // A JSON number is refused even when its digits would fit, as a number could not carry leading
    // zeros.
    EXPECT_EQ(readCode(QJsonValue(123456)), std::nullopt);
    // Overlong input is refused, not cut down to its first six digits.
    EXPECT_EQ(readCode(QString(100, u'1')), std::nullopt);
}

// Outer spaces are trimmed, and a name that is empty or all spaces is accepted as an empty string,
// which differs from a refusal. The joiner U+200D passes because emoji sequences are built with
// it, while direction controls, line breaks, tabs, private-use characters and lone surrogates
// refuse the name. Markup comes through unescaped, so the reader gives no promise that a name can
// be put into HTML as it is.
TEST(ReadName, KeepsPlainNamesAndRefusesHiddenCharacters) {
    struct Row {
        const char16_t* given;
        std::optional<QString> name;
    };
    const Row rows[] = {
        {u"Ann", "Ann"},
        {u"  Ann Lee  ", "Ann Lee"},
        {u"", ""},
        {u"   ", ""},
        {u"Zo\u00EB \u0417\u043E\u044F", QString::fromUtf16(u"Zo\u00EB \u0417\u043E\u044F")},
        {u"\U0001F469\u200D\U0001F4BB", QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB")},
        {u"<b>Ann</b>", "<b>Ann</b>"},
        {u"Ann\u202Egnp.exe", std::nullopt},
        {u"Ann\u2066x", std::nullopt},
        {u"Ann\nLee", std::nullopt},
        {u"Ann\tLee", std::nullopt},
        {u"Ann\u2028Lee", std::nullopt},
        {u"Ann\uE000", std::nullopt},
        {u"Ann\xDC00", std::nullopt},
    };
    for (const Row& row : rows) {
        const QString given = QString::fromUtf16(row.given);
        SCOPED_TRACE(given.toStdString());
        EXPECT_EQ(readName(given), row.name);
    }
    // The limit itself still passes and one character more is refused, not shortened. Both lines
    // use the constant, so they follow a change of it.
    EXPECT_EQ(readName(QString(maxNameLength, u'x')), QString(maxNameLength, u'x'));
    EXPECT_EQ(readName(QString(maxNameLength + 1, u'x')), std::nullopt);
    EXPECT_EQ(readName(QJsonValue(5)), std::nullopt);
}

// The field "t" picks the shape an event must have. Positions are fractions of the display from 0
// to 1 with both ends included, and buttons are whole numbers from 0 to 4. JSON types are not
// converted: "0.5" is no position, true is no button and 1 is no key state. One bad or missing
// field drops the whole event.
TEST(ReadInputEvent, KeepsOnlyWellFormedEvents) {
    struct Row {
        const char* event;
        const char* kept;  // null when the event is dropped
    };
    // The second row shows the copying: "z" is not part of a move, so the event is kept without
    // it. The long key code is KeyA eight times and an X, 33 characters, and is refused for its
    // length alone, as its characters would be allowed.
    const Row rows[] = {
        {R"({"t":"move","x":0,"y":1})", R"({"t":"move","x":0,"y":1})"},
        {R"({"t":"move","x":0.5,"y":0.25,"z":1})", R"({"t":"move","x":0.5,"y":0.25})"},
        {R"({"t":"move","x":-0.01,"y":0.5})", nullptr},
        {R"({"t":"move","x":0.5,"y":1.01})", nullptr},
        {R"({"t":"move","x":"0.5","y":0.5})", nullptr},
        {R"({"t":"move","x":0.5})", nullptr},
        {R"({"t":"down","b":0,"x":0.5,"y":0.5})", R"({"t":"down","b":0,"x":0.5,"y":0.5})"},
        {R"({"t":"up","b":4,"x":0.5,"y":0.5})", R"({"t":"up","b":4,"x":0.5,"y":0.5})"},
        {R"({"t":"down","b":5,"x":0.5,"y":0.5})", nullptr},
        {R"({"t":"down","b":-1,"x":0.5,"y":0.5})", nullptr},
        {R"({"t":"down","b":1.5,"x":0.5,"y":0.5})", nullptr},
        {R"({"t":"down","b":true,"x":0.5,"y":0.5})", nullptr},
        {R"({"t":"up","b":0})", nullptr},
        {R"({"t":"wheel","dx":-120,"dy":48.5})", R"({"t":"wheel","dx":-120,"dy":48.5})"},
        {R"({"t":"wheel","dx":0,"dy":1e9})", nullptr},
        {R"({"t":"wheel","dy":3})", nullptr},
        {R"({"t":"key","code":"KeyA","down":true})", R"({"t":"key","code":"KeyA","down":true})"},
        {R"({"t":"key","code":"ShiftLeft","down":false})",
         R"({"t":"key","code":"ShiftLeft","down":false})"},
        {R"({"t":"key","code":"<script>","down":true})", nullptr},
        {R"({"t":"key","code":"Key A","down":true})", nullptr},
        {R"({"t":"key","code":"","down":true})", nullptr},
        {R"({"t":"key","code":"KeyAKeyAKeyAKeyAKeyAKeyAKeyAKeyAX","down":true})", nullptr},
        {R"({"t":"key","code":"KeyA","down":1})", nullptr},
        {R"({"t":"key","code":5,"down":true})", nullptr},
        {R"({"t":"text","s":"Gr\u00fc\u00dfe ½ ✓\n"})", R"({"t":"text","s":"Grüße ½ ✓\n"})"},
        {R"({"t":"text","s":"a","down":true,"x":1})", R"({"t":"text","s":"a"})"},
        {R"({"t":"text","s":"\ud83d\ude00"})", R"({"t":"text","s":"\ud83d\ude00"})"},
        // Controls pass: the helper decides which of them it types.
        {R"({"t":"text","s":"a\u0007\r\n"})", R"({"t":"text","s":"a\u0007\r\n"})"},
        {R"({"t":"text","s":""})", nullptr},
        {R"({"t":"text","s":5})", nullptr},
        {R"({"t":"text","s":["a"]})", nullptr},
        {R"({"t":"text"})", nullptr},
        {R"({"t":"fly","x":0.5,"y":0.5})", nullptr},
        {R"({"x":0.5,"y":0.5})", nullptr},
        {R"({"t":["move"],"x":0.5,"y":0.5})", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        const std::optional<QJsonObject> kept = readInputEvent(object(row.event));
        if (row.kept == nullptr) {
            EXPECT_EQ(kept, std::nullopt);
        } else {
            // Objects compare by their keys and values, whatever the order, so a field left over
            // from the input would fail here.
            EXPECT_EQ(kept, object(row.kept));
        }
    }
    // Anything but an object is refused before its fields matter, be it a bare string or an
    // infinite number.
    EXPECT_EQ(readInputEvent(QJsonValue("move")), std::nullopt);
    EXPECT_EQ(readInputEvent(QJsonValue(std::numeric_limits<double>::infinity())), std::nullopt);
}

// Counted in UTF-16 code units, as the console's browser counts them; a lone surrogate has no
// UTF-8 form to pass on.
TEST(ReadInputEvent, TextOfBoundedLengthAndWholeSurrogatePairs) {
    // One visible character but two UTF-16 code units, so 500 of them fill the limit of 1000
    // exactly, and the single x added in a later row makes 1001.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    const QString highAlone(1, QChar(0xD83D));
    const QString lowAlone(1, QChar(0xDE00));
    // The last row holds both halves of a pair in the wrong order: a low surrogate first, then a
    // high one. Counting the halves would not be enough to refuse it; their order has to be
    // checked.
    const struct {
        QString text;
        bool kept;
    } rows[] = {
        {QString(1000, u'x'), true},
        {QString(1001, u'x'), false},
        {pair.repeated(500), true},
        {pair.repeated(500) + u'x', false},
        {u'a' + highAlone, false},
        {lowAlone + u'a', false},
        {lowAlone + highAlone, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.size());
        // The event is built in memory and not parsed from UTF-8 text, which could not carry a
        // lone surrogate to the reader.
        const QJsonObject event{{"t", "text"}, {"s", row.text}};
        const std::optional<QJsonObject> kept = readInputEvent(event);
        EXPECT_EQ(kept.has_value(), row.kept);
        if (kept) {
            EXPECT_EQ(kept->value(u"s").toString(), row.text);
        }
    }
}

// A visible pointer must lie on the display, so x 1.5 is refused. A hidden one may lie beside it
// and is pulled to the nearest edge: -0.5 becomes 0 and 2 becomes 1. Even a hidden pointer has a
// bound, as 1e300 is refused and not clamped. The flag "v" must be a real boolean.
TEST(ReadPointerReport, AcceptsReportsOnAndBesideTheDisplay) {
    struct Row {
        const char* message;
        std::optional<double> x;
        std::optional<double> y;
        bool visible;
    };
    const Row rows[] = {
        {R"({"x":0.25,"y":0.75,"v":true})", 0.25, 0.75, true},
        {R"({"x":-0.5,"y":2,"v":false})", 0, 1, false},
        {R"({"x":1.5,"y":0.5,"v":true})", std::nullopt, std::nullopt, false},
        {R"({"x":0.5,"y":0.5,"v":1})", std::nullopt, std::nullopt, false},
        {R"({"x":0.5,"v":true})", std::nullopt, std::nullopt, false},
        {R"({"x":1e300,"y":0.5,"v":false})", std::nullopt, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const std::optional<PointerReport> report = readPointerReport(object(row.message));
        // An expected x stands for an accepted report. ASSERT ends the test on a mismatch, so x is
        // known to be set when it is dereferenced below; a row that sets x must set y too.
        ASSERT_EQ(report.has_value(), row.x.has_value());
        if (!report) continue;
        EXPECT_EQ(report->x, *row.x);
        EXPECT_EQ(report->y, *row.y);
        EXPECT_EQ(report->visible, row.visible);
    }
}

// Sides are whole numbers from 1 to 65535. The marker may be left out, but when the key is there
// it must be a whole number from 0 to 15: null or "1" refuses the whole message, size included,
// and does not count as a missing marker.
TEST(ReadScreenSize, WantsWholePositiveSides) {
    struct Row {
        const char* message;
        int width;  // 0 when refused
        int height;
        // The default lets rows without a marker leave it out, and they then expect the result to
        // have none.
        std::optional<int> marker = std::nullopt;
    };
    const Row rows[] = {
        {R"({"width":2560,"height":1440})", 2560, 1440},
        {R"({"width":1,"height":65535})", 1, 65535},
        {R"({"width":0,"height":1440})", 0, 0},
        {R"({"width":2560,"height":65536})", 0, 0},
        {R"({"width":2560.5,"height":1440})", 0, 0},
        {R"({"width":"2560","height":1440})", 0, 0},
        {R"({"width":2560})", 0, 0},
        {R"({"width":2560,"height":1440,"marker":0})", 2560, 1440, 0},
        {R"({"width":2560,"height":1440,"marker":15})", 2560, 1440, 15},
        {R"({"width":2560,"height":1440,"marker":16})", 0, 0},
        {R"({"width":2560,"height":1440,"marker":-1})", 0, 0},
        {R"({"width":2560,"height":1440,"marker":"1"})", 0, 0},
        {R"({"width":2560,"height":1440,"marker":null})", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const std::optional<ScreenSize> size = readScreenSize(object(row.message));
        // Width 0 can stand for a refusal because no accepted size has a zero side.
        EXPECT_EQ(size.has_value(), row.width != 0);
        if (!size) continue;
        EXPECT_EQ(size->width, row.width);
        EXPECT_EQ(size->height, row.height);
        EXPECT_EQ(size->marker, row.marker);
    }
}

// Unlike a screen size, a report may have zero sides, as the "finding" and "unknown" rows do. The
// state is matched with its case, so "Shown" is refused, and both sides must be present, whole and
// below 65536. Only acceptance is checked here, not the values read.
TEST(ReadDisplayReport, WantsAKnownStateAndSizes) {
    struct Row {
        const char* message;
        bool read;
    };
    const Row rows[] = {
        {R"({"state":"shown","width":1920,"height":1080})", true},
        {R"({"state":"finding","width":0,"height":0})", true},
        {R"({"state":"unknown","width":0,"height":0})", true},
        {R"({"state":"Shown","width":1920,"height":1080})", false},
        {R"({"width":1920,"height":1080})", false},
        {R"({"state":"shown","width":65536,"height":1080})", false},
        {R"({"state":"shown","width":1920.5,"height":1080})", false},
        {R"({"state":"shown","width":1920})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(readDisplayReport(object(row.message)).has_value(), row.read);
    }
}

// This reader gets the raw text and does the parsing itself, so the cut-off object and the empty
// text are tested here and not through object(). An array or a bare string is valid JSON but still
// no message.
TEST(ReadMessage, WantsAnObjectWithAStringType) {
    struct Row {
        const char* text;
        bool read;
    };
    const Row rows[] = {
        {R"({"type":"hello"})", true},
        {R"({"type":5})", false},
        {R"({"kind":"hello"})", false},
        {R"(["hello"])", false},
        {R"("hello")", false},
        {R"({"type":"hello")", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(readMessage(QString::fromUtf8(row.text)).has_value(), row.read);
    }
}

// An empty label is refused, where readName accepts an empty name. The line break and the 65
// characters fail on content and on length.
TEST(ReadLabel, WantsShortPrintableAscii) {
    EXPECT_EQ(readLabel(QJsonValue("linux")), "linux");
    EXPECT_EQ(readLabel(QJsonValue("1.2.3-beta+4")), "1.2.3-beta+4");
    EXPECT_EQ(readLabel(QJsonValue("")), std::nullopt);
    EXPECT_EQ(readLabel(QJsonValue("a\nb")), std::nullopt);
    EXPECT_EQ(readLabel(QJsonValue(QString(65, u'a'))), std::nullopt);
    EXPECT_EQ(readLabel(QJsonValue(1)), std::nullopt);
}

// The check is on form only: a tag starts with a letter, goes on with ASCII letters, digits and
// hyphens, and has at most 35 characters. Thirty-five times "a" passes although it names no
// language, and de_DE fails for its underscore. Case is kept as given.
TEST(ReadLanguage, WantsATagOfLettersDigitsAndHyphens) {
    struct Row {
        QJsonValue value;
        std::optional<QString> read;
    };
    const Row rows[] = {
        {QJsonValue("de"), QStringLiteral("de")},
        {QJsonValue("pt-BR"), QStringLiteral("pt-BR")},
        {QJsonValue("zh-Hant-TW"), QStringLiteral("zh-Hant-TW")},
        {QJsonValue("es-419"), QStringLiteral("es-419")},
        {QJsonValue(QString(35, u'a')), QString(35, u'a')},
        {QJsonValue(QString(36, u'a')), std::nullopt},
        {QJsonValue(""), std::nullopt},
        {QJsonValue("-de"), std::nullopt},
        {QJsonValue("1de"), std::nullopt},
        {QJsonValue("de DE"), std::nullopt},
        {QJsonValue("de_DE"), std::nullopt},
        {QJsonValue("<b>de</b>"), std::nullopt},
        {QJsonValue(QStringLiteral("d\u00e9")), std::nullopt},
        {QJsonValue(5), std::nullopt},
    };
    for (const Row& row : rows) {
        // toString() gives an empty string for the number row, so its trace looks the same as that
        // of the empty tag.
        SCOPED_TRACE(row.value.toString().toStdString());
        EXPECT_EQ(readLanguage(row.value), row.read);
    }
}

// The customer's side may only offer and the console's only answer, while both may send
// candidates. A description must start with v=0, end every line with CR LF and hold printable
// ASCII between them, so a bare LF, a stray CR, a tab or an é drops it.
TEST(ReadSignal, KeepsWellFormedDescriptionsAndCandidatesOfTheirSender) {
    constexpr auto customer = SignalSender::Customer;
    constexpr auto console = SignalSender::Console;
    struct Row {
        const char* message;
        SignalSender sender;
        const char* kept;  // null when the signal is dropped
    };
    // A candidate needs a mid or an index to say which media section it belongs to. With mid "v"
    // alone it is kept and the index is written out as null; with both null or both left out it is
    // dropped. An empty mid is refused even beside a good index, and so is index 64. The line
    // break in "candidate:1\r\na=x" is refused, since it would add a second SDP line.
    const Row rows[] = {
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-\r\n","x":1})", customer,
         R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-\r\n"})"},
        {R"({"type":"signal","kind":"answer","sdp":"v=0\r\ns=-\r\n"})", console,
         R"({"type":"signal","kind":"answer","sdp":"v=0\r\ns=-\r\n"})"},
        // Each side sends only its own kind of description.
        {R"({"type":"signal","kind":"answer","sdp":"v=0\r\ns=-\r\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-\r\n"})", console, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"s=-\r\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\ns=-\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=\r-\r\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=\u00e9\r\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=\t\r\n"})", customer, nullptr},
        {R"({"type":"signal","kind":"offer","sdp":5})", customer, nullptr},
        {R"({"type":"signal","kind":"offer"})", customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1 1 udp 2 127.0.0.1 5000 typ host","mid":"0","index":0,"y":2})",
         console,
         R"({"type":"signal","kind":"candidate","candidate":"candidate:1 1 udp 2 127.0.0.1 5000 typ host","mid":"0","index":0})"},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":null,"index":3})",
         customer,
         R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":null,"index":3})"},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"v"})", customer,
         R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"v","index":null})"},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":null,"index":null})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1"})", customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"","index":0})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"0","index":64})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"0","index":0.5})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":0,"index":0})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"1 1 udp","mid":"0","index":0})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"candidate:1\r\na=x","mid":"0"})",
         customer, nullptr},
        {R"({"type":"signal","kind":"candidate","candidate":"","mid":"0"})", customer, nullptr},
        {R"({"type":"signal","kind":"bye"})", customer, nullptr},
        {R"({"type":"signal","kind":["offer"],"sdp":"v=0\r\ns=-\r\n"})", customer, nullptr},
        {R"({"type":"signal","sdp":"v=0\r\ns=-\r\n"})", customer, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        // The sender is passed in beside the message, not read from it, so a message cannot choose
        // which rules apply to it.
        const std::optional<QJsonObject> kept = readSignal(object(row.message), row.sender);
        if (row.kept == nullptr) {
            EXPECT_EQ(kept, std::nullopt);
        } else {
            EXPECT_EQ(kept, object(row.kept));
        }
    }
}

TEST(ReadSignal, RefusesDescriptionsAndCandidatesBeyondTheirLimit) {
    // Pads a valid offer to an exact length. The head has 7 characters and the closing CR LF 2, so
    // a length of 12000 takes 11991 times x.
    const auto offer = [](qsizetype length) {
        const QString head = QStringLiteral("v=0\r\ns=");
        const QString sdp = head + QString(length - head.size() - 2, u'x') + QStringLiteral("\r\n");
        return QJsonObject{{"type", "signal"}, {"kind", "offer"}, {"sdp", sdp}};
    };
    const auto candidate = [](qsizetype length) {
        // The 10 is the length of "candidate:", so 1024 gives 1014 digits after it.
        const QString text = QStringLiteral("candidate:") + QString(length - 10, u'1');
        return QJsonObject{
            {"type", "signal"}, {"kind", "candidate"}, {"candidate", text}, {"index", 0}};
    };
    // Each pair differs by a single character, so only the length can decide: 12000 and 1024 are
    // the last lengths that pass.
    EXPECT_TRUE(readSignal(offer(12000), SignalSender::Customer).has_value());
    EXPECT_FALSE(readSignal(offer(12001), SignalSender::Customer).has_value());
    EXPECT_TRUE(readSignal(candidate(1024), SignalSender::Console).has_value());
    EXPECT_FALSE(readSignal(candidate(1025), SignalSender::Console).has_value());
}

}  // namespace
}  // namespace vornik::service
