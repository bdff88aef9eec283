/*
 * Drives QtConnector against a peer on loopback and checks what each receive() is answered with:
 * text, binary, a pong or an error. The usual path is that the peer listens, the connector opens
 * its URL, waitForClient() turns the event loop until the peer has its client, and then one side
 * sends while the other is watched. A receive is one request for one answer: startReceive() places
 * it, receiveOne() also waits for it, and expectErrorNowAndLater() checks that a finished
 * connection goes on answering with errors. Both ends live in this process, so network traffic
 * moves only while a wait runs the event loop.
 */
#include "adapters/qt/qt_connection.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include "support/loopback_peer.h"
#include "support/param_name.h"

namespace vornik {
namespace {

constexpr int timeoutMs = 10000;
constexpr std::size_t limit = 65536;

std::string urlFor(const char* scheme, quint16 port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
}

using Server = test::LoopbackPeer;

// What a receive callback saw, shared so that a late answer never writes to a dead frame.
struct Received {
    std::optional<Answer> answer;
    int calls = 0;
    // Stays true once an answer has come before receive() returned, even if later answers come at
    // the proper time.
    bool duringReceive = false;
};

std::shared_ptr<Received> startReceive(Connection& connection) {
    auto received = std::make_shared<Received>();
    // True only while receive() is running. The callback shares the flag, so reading true means it
    // was called from inside receive(), before the caller had control back.
    auto inside = std::make_shared<bool>(true);
    connection.receive([received, inside](Answer answer) {
        ++received->calls;
        received->duringReceive = received->duringReceive || *inside;
        received->answer = std::move(answer);
    });
    *inside = false;
    return received;
}

// The next answer, or nothing if none came in time.
std::optional<Answer> receiveOne(Connection& connection) {
    auto received = startReceive(connection);
    // A timeout gives an empty optional, which callers must tell apart from an Error answer: the
    // first means that nothing came, the second that the connection said it has failed.
    if (!QTest::qWaitFor([&] { return received->answer.has_value(); }, timeoutMs)) return {};
    EXPECT_FALSE(received->duringReceive) << "answered inside receive()";
    EXPECT_EQ(received->calls, 1);
    return received->answer;
}

// Asks twice because the error has to last. A connection that reported it once and then left
// receives unanswered would time out on the second pass. The ASSERT leaves only this helper, so
// the calling test goes on after a failure.
void expectErrorNowAndLater(Connection& connection) {
    for (int i = 0; i < 2; ++i) {
        const auto answer = receiveOne(connection);
        ASSERT_TRUE(answer.has_value()) << "receive " << i;
        EXPECT_EQ(answer->kind, Answer::Kind::Error) << "receive " << i;
        EXPECT_TRUE(answer->data.empty());
    }
}

TEST(QtConnection, TextSentBeforeAndAfterTheHandshakeArrivesInOrder) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    // The event loop has not run since open(), so the handshake cannot have finished and these
    // three have to be held back. The fourth is sent after the peer has its client and must not
    // overtake them.
    connection->send("one");
    connection->send("two");
    connection->send("three");
    ASSERT_TRUE(server.waitForClient());
    connection->send("four");

    const std::vector<std::string> expected{"one", "two", "three", "four"};
    // Waits for at least four texts, so that a surplus one ends the wait too and is then caught by
    // the comparison of the whole list.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return server.texts().size() >= expected.size(); }, timeoutMs));
    EXPECT_EQ(server.texts(), expected);
}

TEST(QtConnection, MessagesArriveInOrderOneAnswerPerReceive) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    // Waiting before anything has arrived: answered when the first message comes.
    const auto first = startReceive(*connection);
    ASSERT_TRUE(server.waitForClient());
    QWebSocket* client = server.client();
    ASSERT_NE(client, nullptr);
    client->sendTextMessage(QStringLiteral("héllo"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. The byte ff is not valid UTF-8, so the data must pass through untouched.
    client->sendBinaryMessage(QByteArray("\x00\x01\xff", 3));
    client->sendTextMessage(QStringLiteral("last"));
    client->flush();

    ASSERT_TRUE(QTest::qWaitFor([&] { return first->answer.has_value(); }, timeoutMs));
    EXPECT_EQ(first->answer->kind, Answer::Kind::Text);
    // Text comes as UTF-8: the é is one UTF-16 unit in the QString sent and the two bytes c3 a9
    // here.
    EXPECT_EQ(first->answer->data, "h\xc3\xa9llo");

    // This message and the last one may have arrived while no receive was waiting. They have to be
    // kept, in order, until asked for.
    const auto second = receiveOne(*connection);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->kind, Answer::Kind::Binary);
    EXPECT_EQ(second->data, std::string("\x00\x01\xff", 3));

    const auto third = receiveOne(*connection);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->kind, Answer::Kind::Text);
    EXPECT_EQ(third->data, "last");
    // Checked after two more messages have gone by: an answered receive is used up and must not be
    // called for them.
    EXPECT_EQ(first->calls, 1);
}

// The peer's pong is an answer of its own; a ping with no connection up sends nothing.
TEST(QtConnection, APingIsAnsweredByAPong) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    // Sent before the handshake, so it must be forgotten and not kept for later. Its pong would
    // otherwise turn up as an extra answer among those checked below.
    connection->ping();
    ASSERT_TRUE(server.waitForClient());
    server.client()->sendTextMessage(QStringLiteral("first"));
    const auto first = receiveOne(*connection);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, Answer::Kind::Text);

    connection->ping();
    const auto pong = receiveOne(*connection);
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(pong->kind, Answer::Kind::Pong);
    EXPECT_TRUE(pong->data.empty());

    // A cancelled connection answers with errors only, so the ping after it must bring no pong.
    connection->cancel(1000);
    connection->ping();
    expectErrorNowAndLater(*connection);
}

// The limit counts bytes of UTF-8, not characters: 32768 times é is 65536 bytes and fits, while
// 35000 times é is 70000 bytes and does not, although 35000 is well below the limit.
struct SizeCase {
    const char* name;
    Answer::Kind kind;
    char16_t fill;  // text only; U+00E9 takes two bytes in UTF-8
    qsizetype count;
    quint64 serverFrameSize;  // the server splits the message into frames of this size
    bool fits;
};

class QtConnectionSize : public testing::TestWithParam<SizeCase> {};

TEST_P(QtConnectionSize, OnlyMessagesWithinTheLimitArrive) {
    const SizeCase& c = GetParam();
    // Binary payloads are made of the letter b whatever the fill, which is 0 in those rows.
    const QByteArray payload = c.kind == Answer::Kind::Binary
                                   ? QByteArray(c.count, 'b')
                                   : QString(c.count, QChar(c.fill)).toUtf8();
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    QWebSocket* client = server.client();
    ASSERT_NE(client, nullptr);
    // Has to be set before the message is sent. 70000 bytes in frames of 16384 make four full
    // frames, 65536 bytes together, and a fifth of 4464. No single frame is over the limit; the
    // sum passes it only with the last.
    client->setOutgoingFrameSize(c.serverFrameSize);
    if (c.kind == Answer::Kind::Binary) {
        client->sendBinaryMessage(payload);
    } else {
        client->sendTextMessage(QString::fromUtf8(payload));
    }

    if (!c.fits) {
        // A message over the limit is not cut short or skipped: it ends the connection, so the
        // first receive and the one after it both get an error.
        expectErrorNowAndLater(*connection);
        return;
    }
    const auto answer = receiveOne(*connection);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, c.kind);
    EXPECT_EQ(answer->data, payload.toStdString());
}

// 1048576 bytes, more than the largest payload in the table, so these messages go out unsplit.
constexpr quint64 oneFrame = 1 << 20;

INSTANTIATE_TEST_SUITE_P(
    Sizes, QtConnectionSize,
    testing::Values(
        SizeCase{"TextAtTheLimit", Answer::Kind::Text, u't', 65536, oneFrame, true},
        SizeCase{"TwoByteTextAtTheLimit", Answer::Kind::Text, u'\u00e9', 32768, oneFrame, true},
        SizeCase{"BinaryAtTheLimit", Answer::Kind::Binary, 0, 65536, oneFrame, true},
        SizeCase{"TextOneByteOver", Answer::Kind::Text, u't', 65537, oneFrame, false},
        SizeCase{"TwoByteTextOver", Answer::Kind::Text, u'\u00e9', 35000, oneFrame, false},
        SizeCase{"BinaryOneByteOver", Answer::Kind::Binary, 0, 65537, oneFrame, false},
        SizeCase{"TextInFragmentsOver", Answer::Kind::Text, u't', 70000, 16384, false},
        SizeCase{"BinaryInFragmentsOver", Answer::Kind::Binary, 0, 70000, 16384, false}),
    paramName<SizeCase>);

struct PeerEnd {
    const char* name;
    void (*end)(QWebSocket& client);
};

class QtConnectionPeerEnd : public testing::TestWithParam<PeerEnd> {};

TEST_P(QtConnectionPeerEnd, DeliversWhatArrivedThenErrors) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    QWebSocket* client = server.client();
    ASSERT_NE(client, nullptr);
    client->sendTextMessage(QStringLiteral("before"));
    // Hands the message to the socket before the end comes. abort() discards what is still
    // buffered, so without this the text might never leave.
    client->flush();
    GetParam().end(*client);

    // The peer may be gone by the time this is asked. What arrived before the end must still come
    // first, and the error only after it.
    const auto answer = receiveOne(*connection);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, Answer::Kind::Text);
    EXPECT_EQ(answer->data, "before");
    expectErrorNowAndLater(*connection);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, QtConnectionPeerEnd,
    testing::Values(
        PeerEnd{"CloseNormal", [](QWebSocket& c) { c.close(QWebSocketProtocol::CloseCodeNormal); }},
        PeerEnd{"ClosePolicy",
                [](QWebSocket& c) { c.close(QWebSocketProtocol::CloseCodePolicyViolated); }},
        PeerEnd{"Abort", [](QWebSocket& c) { c.abort(); }}),
    paramName<PeerEnd>);

// Port 0 lets the system choose a free port. The probe stops listening when it is destroyed on
// return, which leaves a port number with no listener behind it.
quint16 portWithNothingListening() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// The URL is made by a function, so the search for a free port happens when the test runs and not
// when the table is set up.
struct Unreachable {
    const char* name;
    std::string (*url)();
};

class QtConnectionUnreachable : public testing::TestWithParam<Unreachable> {};

TEST_P(QtConnectionUnreachable, Errors) {
    QtConnector connector;
    const auto connection = connector.open(GetParam().url(), limit);
    // There will never be a connection to carry this. It must be dropped quietly and leave the
    // answers below as they are.
    connection->send("dropped");
    expectErrorNowAndLater(*connection);
}

// The cases fail at different stages: a refused connection, a scheme that is not WebSocket, text
// that is no usable URL, and a name under .invalid, a domain reserved so that it never resolves.
// The caller sees the same error for each.
INSTANTIATE_TEST_SUITE_P(
    Urls, QtConnectionUnreachable,
    testing::Values(
        Unreachable{"NothingListening", [] { return urlFor("ws", portWithNothingListening()); }},
        Unreachable{"HttpScheme", [] { return std::string("http://127.0.0.1:1/"); }},
        Unreachable{"NotAUrl", [] { return std::string("not a url"); }},
        Unreachable{"Empty", [] { return std::string(); }},
        Unreachable{"UnknownHost", [] { return std::string("ws://vornik-test.invalid/"); }}),
    paramName<Unreachable>);

TEST(QtConnection, TlsToAPlainListenerErrors) {
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    // Owns the accepted sockets and keeps them open. Declared after the server, it is destroyed
    // first; the server is the parent of these sockets and would otherwise delete them a second
    // time.
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&] {
        while (plain.hasPendingConnections()) {
            accepted.emplace_back(plain.nextPendingConnection());
            // The client expects a TLS reply and gets readable text, so its handshake fails at
            // once instead of waiting for more.
            accepted.back()->write("HTTP/1.1 400 Bad Request\r\n\r\n");
        }
    });
    QtConnector connector;
    const auto connection = connector.open(urlFor("wss", plain.serverPort()), limit);
    expectErrorNowAndLater(*connection);
}

QByteArray readTestFile(const char* name) {
    QFile file(QStringLiteral(VORNIK_QT_TEST_DATA "/") + QString::fromLatin1(name));
    // An unreadable file gives empty bytes, from which a null certificate or key is made; the test
    // checks for those before it goes on.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(QtConnection, UntrustedCertificateErrors) {
    const QSslCertificate certificate(readTestFile("self_signed_cert.pem"), QSsl::Pem);
    const QSslKey key(readTestFile("self_signed_key.pem"), QSsl::Ec, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);

    Server server(QWebSocketServer::SecureMode);
    server.setSslConfiguration(config);
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url("wss"), limit);
    // Queued before the handshake. The certificate is refused during it, so the text must never
    // leave, which the last line checks on the server's side.
    connection->send("secret");
    // The certificate names 127.0.0.1, so trust is the only thing missing.
    expectErrorNowAndLater(*connection);
    EXPECT_TRUE(server.texts().empty());
}

struct CancelCase {
    int code;
    QWebSocketProtocol::CloseCode seen;
};

class QtConnectionCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(QtConnectionCancel, ClosesWithTheCodeAndNoReason) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    const auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    // Placed before cancel(), so that cancel() has a waiting receive to answer. Left unanswered,
    // it would keep its caller waiting for good.
    const auto pending = startReceive(*connection);

    connection->cancel(GetParam().code);
    // Nothing may follow the cancel: the server's list of texts has to be empty at the end.
    connection->send("after cancel");

    ASSERT_TRUE(QTest::qWaitFor([&] { return pending->answer.has_value(); }, timeoutMs));
    EXPECT_EQ(pending->answer->kind, Answer::Kind::Error);
    EXPECT_FALSE(pending->duringReceive);
    expectErrorNowAndLater(*connection);
    ASSERT_TRUE(server.waitForGone());
    EXPECT_EQ(server.closeCode(), static_cast<int>(GetParam().seen));
    EXPECT_TRUE(server.closeReason().isEmpty());
    EXPECT_TRUE(server.texts().empty());
}

// Application codes from 4000 do not fit Qt's close code type and go out as a normal closure.
INSTANTIATE_TEST_SUITE_P(Codes, QtConnectionCancel,
                         testing::Values(CancelCase{1000, QWebSocketProtocol::CloseCodeNormal},
                                         CancelCase{1001, QWebSocketProtocol::CloseCodeGoingAway},
                                         CancelCase{4000, QWebSocketProtocol::CloseCodeNormal}));

struct DestroyCase {
    const char* name;
    bool cancelFirst;  // then the Error answer is already queued when the connection goes
};

class QtConnectionDestroy : public testing::TestWithParam<DestroyCase> {};

TEST_P(QtConnectionDestroy, DropsThePendingAnswer) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    if (GetParam().cancelFirst) connection->cancel(QWebSocketProtocol::CloseCodeNormal);
    const auto dropped = startReceive(*connection);
    // Destroys the connection while a receive is outstanding. Its callback must not be called
    // afterwards, neither with a message nor with an error.
    connection.reset();

    ASSERT_TRUE(server.waitForGone());
    // The controller lets go of a connection as soon as it has cancelled it: the close
    // frame must still reach the service.
    if (GetParam().cancelFirst) {
        EXPECT_FALSE(server.dropped());
        EXPECT_EQ(server.closeCode(), static_cast<int>(QWebSocketProtocol::CloseCodeNormal));
        EXPECT_TRUE(server.closeReason().isEmpty());
    }
    // A later turn of the loop, after which a queued answer would have run.
    QObject context;
    bool later = false;
    // Queued calls run in the order they were posted, so this one comes after an answer that was
    // queued before the connection went.
    QMetaObject::invokeMethod(
        &context, [&] { later = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, timeoutMs));
    EXPECT_EQ(dropped->calls, 0);
}

INSTANTIATE_TEST_SUITE_P(States, QtConnectionDestroy,
                         testing::Values(DestroyCase{"WhileOpen", false},
                                         DestroyCase{"AfterCancel", true}),
                         paramName<DestroyCase>);

TEST(QtConnection, AnswerMayDestroyTheConnection) {
    Server server;
    ASSERT_TRUE(server.listen());
    QtConnector connector;
    auto connection = connector.open(server.url(), limit);
    ASSERT_TRUE(server.waitForClient());
    // Cancelled first so that the receive is answered with an error, with no need for the server
    // to send anything.
    connection->cancel(QWebSocketProtocol::CloseCodeNormal);
    bool answered = false;
    connection->receive([&](Answer) {
        answered = true;
        // The connection is destroyed by the callback it is calling, so it must not touch its own
        // members once the callback returns.
        connection.reset();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, timeoutMs));
    EXPECT_EQ(connection, nullptr);
}

}  // namespace
}  // namespace vornik
