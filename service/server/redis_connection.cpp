/*
 * Runs hiredis's asynchronous client on Qt's event loop: socket notifiers tell the library when to
 * read or write, and the library's hooks switch them on and off. Its static callbacks find their
 * object through the context and do nothing once destruction has begun. A command waits in
 * `pending_` under a number that travels through the library as the callback's pointer, while
 * subscriptions stay in `channels_` to be sent on each new link. A failed attempt or a lost link
 * ends in `retryLater`, whose timer calls `connect` again.
 */
#include "server/redis_connection.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <hiredis/async.h>

namespace vornik::service {

namespace {

// The waits between attempts run 100, 200, 400, 800, 1600 and then 2000 ms, as 3200 is cut to the
// longest. A link that comes up starts the row again.
constexpr std::chrono::milliseconds firstPause{100};
constexpr std::chrono::milliseconds longestPause{2000};

// Valid in every callback because connect() stores `this` in the context before it registers any
// of them.
RedisConnection* owner(const redisAsyncContext* context) {
    return static_cast<RedisConnection*>(context->data);
}

// A deep copy, nested arrays included, since the library frees its own reply after the callback.
// Nil and types without a case here come out as Kind::Nil.
RedisReply copied(const redisReply& reply) {
    RedisReply out;
    switch (reply.type) {
        case REDIS_REPLY_STATUS:
            out.kind = RedisReply::Kind::Status;
            break;
        case REDIS_REPLY_ERROR:
            out.kind = RedisReply::Kind::Error;
            break;
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Kind::Integer;
            out.integer = reply.integer;
            return out;
        case REDIS_REPLY_STRING:
            out.kind = RedisReply::Kind::String;
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Kind::Array;
            for (std::size_t i = 0; i < reply.elements; ++i) {
                out.elements.push_back(copied(*reply.element[i]));
            }
            return out;
        default:
            return out;
    }
    // Copied by length, so a zero byte inside a value does not cut it short.
    out.text = QByteArray(reply.str, static_cast<qsizetype>(reply.len));
    return out;
}

}  // namespace

void RedisConnection::FreeContext::operator()(redisAsyncContext* context) const {
    redisAsyncFree(context);
}

RedisConnection::RedisConnection(RedisAddress address, std::function<void(bool up)> onState)
    : address_(std::move(address)), onState_(std::move(onState)), pause_(firstPause) {
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, &later_, [this] { connect(); });
    connect();
}

RedisConnection::~RedisConnection() {
    // Freeing the context runs the callbacks of unanswered commands and the disconnect callback.
    // With the flag set first they return at once, so a pending Done is not called and no retry
    // starts. It happens in the body because the cleanup hook still needs the notifiers, which are
    // members.
    closing_ = true;
    context_.reset();
}

void RedisConnection::connect() {
    const QByteArray host = address_.host.toUtf8();
    const QByteArray path = address_.socketPath.toUtf8();
    context_.reset(path.isEmpty() ? redisAsyncConnect(host.constData(), address_.port)
                                  : redisAsyncConnectUnix(path.constData()));
    // An immediate failure shows as null or as a context with `err` set. No callback is registered
    // yet, so freeing it here reports nothing, and the timer takes over.
    if (!context_ || context_->err != 0) {
        context_.reset();
        retryLater();
        return;
    }
    context_->data = this;
    attach();
    redisAsyncSetDisconnectCallback(context_.get(), &RedisConnection::disconnected);
    // Set last: it asks for the first write event, which tells that the link is up.
    redisAsyncSetConnectCallback(context_.get(), &RedisConnection::connected);
}

void RedisConnection::attach() {
    redisAsyncContext& context = *context_;
    const int fd = context.c.fd;
    // The old notifiers go before the new ones are made, because the system may give the new
    // socket the same descriptor number. Deleting them is allowed here: connect() runs from the
    // constructor or the retry timer, not from a notifier's signal.
    readable_.reset();
    writable_.reset();
    readable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    writable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // Notifiers start enabled; these wait until the library asks for events through the hooks
    // below.
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, &later_, [this] {
        if (context_) redisAsyncHandleRead(context_.get());
    });
    QObject::connect(writable_.get(), &QSocketNotifier::activated, &later_, [this] {
        if (context_) redisAsyncHandleWrite(context_.get());
    });
    context.ev.data = this;
    context.ev.addRead = [](void* self) { watcher(self, &RedisConnection::readable_, true); };
    context.ev.delRead = [](void* self) { watcher(self, &RedisConnection::readable_, false); };
    context.ev.addWrite = [](void* self) { watcher(self, &RedisConnection::writable_, true); };
    context.ev.delWrite = [](void* self) { watcher(self, &RedisConnection::writable_, false); };
    // Called from inside a notifier's own signal, where deleting it is not allowed: the
    // notifiers stay, idle, until the next connection replaces them.
    context.ev.cleanup = [](void* self) {
        watcher(self, &RedisConnection::readable_, false);
        watcher(self, &RedisConnection::writable_, false);
    };
}

void RedisConnection::watcher(void* self, std::unique_ptr<QSocketNotifier> RedisConnection::*which,
                              bool on) {
    (static_cast<RedisConnection*>(self)->*which)->setEnabled(on);
}

void RedisConnection::connected(const redisAsyncContext* context, int status) {
    RedisConnection* self = owner(context);
    if (self->closing_) return;
    if (status != REDIS_OK) {
        self->lost();
        return;
    }
    // Set before onState_ runs, so that a command given from it is sent rather than failed. The
    // subscriptions go out first, ahead of anything that callback asks for.
    self->up_ = true;
    self->pause_ = firstPause;
    for (const auto& [channel, message] : self->channels_) self->sendSubscribe(channel);
    if (self->onState_) self->onState_(true);
}

void RedisConnection::disconnected(const redisAsyncContext* context, int /*status*/) {
    RedisConnection* self = owner(context);
    if (self->closing_) return;
    self->lost();
}

void RedisConnection::lost() {
    // Freed by the library as soon as its callback returns.
    static_cast<void>(context_.release());
    // Only a link that had been up is reported as down; a failed attempt merely schedules the
    // next. The report is queued, so it runs after the library has finished with the context.
    const bool wasUp = std::exchange(up_, false);
    retryLater();
    if (wasUp) {
        QMetaObject::invokeMethod(
            &later_,
            [this] {
                if (onState_) onState_(false);
            },
            Qt::QueuedConnection);
    }
}

void RedisConnection::retryLater() {
    // Starts with the current pause and doubles it afterwards, so the first retry waits 100 ms,
    // not 200.
    retry_.start(pause_);
    pause_ = std::min(pause_ * 2, longestPause);
}

void RedisConnection::replied(redisAsyncContext* context, void* reply, void* id) {
    RedisConnection* self = owner(context);
    if (self->closing_) return;
    const auto found = self->pending_.find(reinterpret_cast<std::uintptr_t>(id));
    if (found == self->pending_.end()) return;
    // Taken out of the map before it is called, so that it is answered once and may itself give
    // new commands, which change the map.
    Done done = std::move(found->second);
    self->pending_.erase(found);
    if (!done) return;
    // A null reply means that the link went before an answer came.
    if (reply == nullptr) {
        self->failLater(std::move(done));
        return;
    }
    done(copied(*static_cast<const redisReply*>(reply)));
}

void RedisConnection::published(redisAsyncContext* context, void* reply, void* /*unused*/) {
    RedisConnection* self = owner(context);
    if (self->closing_ || reply == nullptr) return;
    // A delivery looks like {"message", "news", "hi"}: kind, channel, payload. A confirmation such
    // as {"subscribe", "news", 1} has three elements too, hence the check of the first.
    const RedisReply message = copied(*static_cast<const redisReply*>(reply));
    // Subscribing is confirmed with an array too; only "message" carries a payload.
    if (message.kind != RedisReply::Kind::Array || message.elements.size() != 3 ||
        message.elements[0].text != "message") {
        return;
    }
    const auto found = self->channels_.find(message.elements[1].text);
    if (found != self->channels_.end()) found->second(message.elements[2].text);
}

void RedisConnection::command(const std::vector<QByteArray>& arguments, Done done) {
    if (!up_ || !context_) {
        failLater(std::move(done));
        return;
    }
    // These pointers borrow from `arguments`, which outlives the call; the library formats the
    // command into its own buffer before returning.
    std::vector<const char*> words;
    std::vector<std::size_t> lengths;
    for (const QByteArray& argument : arguments) {
        words.push_back(argument.constData());
        lengths.push_back(static_cast<std::size_t>(argument.size()));
    }
    const std::uint64_t id = ++lastId_;
    pending_.emplace(id, std::move(done));
    void* const key = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    const int sent =
        redisAsyncCommandArgv(context_.get(), &RedisConnection::replied, key,
                              static_cast<int>(words.size()), words.data(), lengths.data());
    // A command that the library refuses gets no callback, so its entry is removed here and its
    // Done is told from a later turn.
    if (sent != REDIS_OK) {
        Done unsent = std::move(pending_[id]);
        pending_.erase(id);
        failLater(std::move(unsent));
    }
}

void RedisConnection::subscribe(const QByteArray& channel, Message message) {
    // Kept even while the link is down, for connected() to send. A second subscription to the same
    // channel replaces the first handler.
    channels_[channel] = std::move(message);
    if (up_ && context_) sendSubscribe(channel);
}

void RedisConnection::sendSubscribe(const QByteArray& channel) {
    const char* words[] = {"SUBSCRIBE", channel.constData()};
    const std::size_t lengths[] = {9, static_cast<std::size_t>(channel.size())};
    // Passes no number, as deliveries are matched by channel name in `channels_` and not through
    // `pending_`.
    redisAsyncCommandArgv(context_.get(), &RedisConnection::published, nullptr, 2, words, lengths);
}

void RedisConnection::failLater(Done done) {
    if (!done) return;
    QMetaObject::invokeMethod(
        &later_, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
}

}  // namespace vornik::service
