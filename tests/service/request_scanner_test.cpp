// Where the requests of a connection end, read in chunks as the network cuts them.
#include "rules/request_scanner.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

constexpr RequestCaps caps{64, 10};

TEST(RequestScanner, FindsEachRequestsEndAndRefusesWhatOutgrowsItsCaps) {
    using S = RequestScan;
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<RequestScan> after;  // the scan after each chunk
        bool midRequest;                 // at the end
    } rows[] = {
        {"a head in one chunk", {"GET / HTTP/1.1\r\nHost: a\r\n\r\n"}, {S::Completed}, false},
        {"a head cut inside its end",
         {"GET / HTTP/1.1\r\nHost: a\r\n\r", "\n"},
         {S::Waiting, S::Completed},
         false},
        {"a head with bare line feeds", {"GET / HTTP/1.1\nHost: a\n\n"}, {S::Completed}, false},
        {"empty lines before a request are no head", {"\r\n\r\n"}, {S::Waiting}, false},
        {"half a head", {"GET / HTTP/1.1\r\nHo"}, {S::Waiting}, true},
        {"a body by its length",
         {"POST /s HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", "cde"},
         {S::Waiting, S::Completed},
         false},
        {"a pipelined second request under way",
         {"GET / HTTP/1.1\r\n\r\nGET /x HTTP/1.1\r\n"},
         {S::Completed},
         true},
        {"the body's bytes are not taken for a head",
         {"POST /s HTTP/1.1\r\ncontent-length:4\r\n\r\n\r\n\r\nGET"},
         {S::Completed},
         true},
        {"a head at its cap",
         {QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(41, 'x') + "\r\n\r\n"},
         {S::Completed},
         false},
        {"a head over its cap",
         {QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(42, 'x') + "\r\n\r\n"},
         {S::HeadTooLarge},
         true},
        {"a head that never ends",
         {"GET / HTTP/1.1\r\n", QByteArray(100, 'x'), "\r\n\r\n"},
         {S::Waiting, S::HeadTooLarge, S::HeadTooLarge},
         true},
        {"a body at its cap",
         {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n"},
         {S::Waiting},
         true},
        {"a body over its cap",
         {"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n"},
         {S::BodyTooLarge},
         true},
        {"the largest of several lengths counts",
         {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 99\r\n\r\n"},
         {S::BodyTooLarge},
         true},
        {"a chunked body",
         {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"},
         {S::LengthRequired},
         true},
        {"a WebSocket upgrade ends the requests",
         {"GET / HTTP/1.1\r\nConnection: a, Upgrade\r\nUpgrade: WebSocket\r\n\r\n",
          QByteArray(200, 'x')},
         {S::Upgraded, S::Upgraded},
         true},
        {"an Upgrade header without Connection: upgrade is a request",
         {"GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n"},
         {S::Completed},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RequestScanner scanner(caps);
        ASSERT_EQ(row.chunks.size(), row.after.size());
        for (std::size_t i = 0; i < row.chunks.size(); ++i) {
            EXPECT_EQ(scanner.read(row.chunks[i]), row.after[i]) << "chunk " << i;
        }
        EXPECT_EQ(scanner.midRequest(), row.midRequest);
    }
}

TEST(RequestScanner, ReadsTheSameWhateverTheChunksAre) {
    const QByteArray stream =
        "POST /s HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET / HTTP/1.1\r\nHost: a\r\n\r\n";
    for (qsizetype size = 1; size <= stream.size(); ++size) {
        SCOPED_TRACE(size);
        RequestScanner scanner(caps);
        int completed = 0;
        for (qsizetype at = 0; at < stream.size(); at += size) {
            const RequestScan scan =
                scanner.read(QByteArrayView(stream).sliced(at, std::min(size, stream.size() - at)));
            ASSERT_TRUE(scan == RequestScan::Waiting || scan == RequestScan::Completed);
            if (scan == RequestScan::Completed) ++completed;
        }
        EXPECT_GE(completed, 1);
        EXPECT_FALSE(scanner.midRequest());
    }
}

}  // namespace
}  // namespace vornik::service
