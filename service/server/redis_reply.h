#pragma once

#include <QByteArray>
#include <vector>

namespace vornik::service {

// One answer of Redis, copied out of the client library so that no caller sees its types.
struct RedisReply {
    enum class Kind { Status, Error, Integer, String, Nil, Array };

    Kind kind = Kind::Nil;
    // A status, an error's message or a string's bytes.
    QByteArray text;
    long long integer = 0;
    std::vector<RedisReply> elements;

    bool isError() const { return kind == Kind::Error; }
};

}  // namespace vornik::service
