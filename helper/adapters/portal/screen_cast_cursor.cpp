/*
 * Turns the cursor metadata of shared monitors' PipeWire streams into one current pointer
 * position. Opening builds loop, context, core and one stream per monitor before the loop's thread
 * starts. On that thread a negotiated format first yields the stream's pixel size and the request
 * for cursor metadata; each buffer is then read, scaled to logical pixels and handed back. The
 * streams report to one shared position, which a mutex guards because callers read it from other
 * threads.
 */
#include "adapters/portal/screen_cast_cursor.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vornik {
namespace {

// Room for the pointer's picture, which the desktop sends along with its position; its
// largest pointers are 384 pixels square.
constexpr std::uint32_t cursorMetaSize(std::uint32_t side) {
    // The bitmap is counted at four bytes a pixel after the two headers: a side of 64 adds 16384
    // bytes, a side of 384 adds 589824.
    return static_cast<std::uint32_t>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) +
           side * side * 4;
}

// A property whose value is a choice of `type`: for an enumeration its default, then every
// value; for a range its default, least and greatest; each written by `write`.
template <typename Value, typename Write>
void addChoice(spa_pod_builder& b, std::uint32_t key, std::uint32_t type,
               std::initializer_list<Value> values, Write write) {
    spa_pod_frame choice{};
    spa_pod_builder_prop(&b, key, 0);
    spa_pod_builder_push_choice(&b, &choice, type, 0);
    // A choice stores one size and type for all its values, so `write` must emit the same kind of
    // pod each time. The first value written is the default.
    for (const Value& value : values) write(b, value);
    spa_pod_builder_pop(&b, &choice);
}

void writeId(spa_pod_builder& b, std::uint32_t id) {
    spa_pod_builder_id(&b, id);
}

void writeInt(spa_pod_builder& b, std::uint32_t value) {
    spa_pod_builder_int(&b, static_cast<std::int32_t>(value));
}

void writeSquare(spa_pod_builder& b, std::uint32_t side) {
    spa_pod_builder_rectangle(&b, side, side);
}

void writePerSecond(spa_pod_builder& b, std::uint32_t count) {
    spa_pod_builder_fraction(&b, count, 1);
}

// Any raw video the desktop offers: the frames are never looked at.
const spa_pod* formatOffer(spa_pod_builder& b) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_SUBTYPE_raw);
    // BGRx stands twice because the first entry is the default and only those after it are the
    // alternatives.
    addChoice<std::uint32_t>(b, SPA_FORMAT_VIDEO_format, SPA_CHOICE_Enum,
                             {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                              SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                              SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR},
                             writeId);
    addChoice<std::uint32_t>(b, SPA_FORMAT_VIDEO_size, SPA_CHOICE_Range, {1024, 1, 16384},
                             writeSquare);
    addChoice<std::uint32_t>(b, SPA_FORMAT_VIDEO_framerate, SPA_CHOICE_Range, {60, 0, 360},
                             writePerSecond);
    // The returned pod lies in the builder's storage, which must outlive its use.
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

// Asks for the cursor metadata on every buffer, in memory the helper can map.
std::array<const spa_pod*, 2> bufferParams(spa_pod_builder& b) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
    spa_pod_builder_prop(&b, SPA_PARAM_META_type, 0);
    spa_pod_builder_id(&b, SPA_META_Cursor);
    addChoice<std::uint32_t>(b, SPA_PARAM_META_size, SPA_CHOICE_Range,
                             {cursorMetaSize(64), cursorMetaSize(1), cursorMetaSize(384)},
                             writeInt);
    const auto* meta = static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));

    // The frame can be used again because the first object is already popped; both pods lie one
    // after the other in the same storage.
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    // The single value is a mask with one bit per accepted memory type, so a DMA buffer is not
    // among them.
    addChoice<std::uint32_t>(b, SPA_PARAM_BUFFERS_dataType, SPA_CHOICE_Flags,
                             {(1U << SPA_DATA_MemFd) | (1U << SPA_DATA_MemPtr)}, writeInt);
    const auto* buffers = static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
    return {meta, buffers};
}

}  // namespace

// Each instance stays at one heap address, since PipeWire keeps a pointer to it as callback data
// and links `listener` into its own list. Copying would also destroy the PipeWire stream twice.
struct ScreenCastCursor::Stream {
    Stream(ScreenCastCursor& cursor, const PortalStream& monitor)
        : owner(cursor), shared(monitor) {}
    ~Stream() {
        if (stream != nullptr) pw_stream_destroy(stream);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* param);
    static void process(void* data);
    void read(const spa_buffer& buffer);

    ScreenCastCursor& owner;
    PortalStream shared;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    // The stream's pixel size, which differs from its logical size on a scaled monitor.
    spa_rectangle pixels{};
};

void ScreenCastCursor::Stream::paramChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto& self = *static_cast<Stream*>(data);
    // A null format means the old one was cleared; `pixels` then keeps its last size until another
    // format arrives.
    if (id != SPA_PARAM_Format || param == nullptr) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    self.pixels = info.size;
    // Stack storage is enough, as PipeWire copies the parameters during the update call.
    std::array<std::uint8_t, 1024> storage{};
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage.data(), storage.size());
    auto params = bufferParams(b);
    pw_stream_update_params(self.stream, params.data(), params.size());
}

void ScreenCastCursor::Stream::process(void* data) {
    auto& self = *static_cast<Stream*>(data);
    // Drains all waiting buffers in order, so the newest position wins. Each must be queued again,
    // even one without data, or the stream would run out of buffers.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream)) {
        if (buffer->buffer != nullptr) self.read(*buffer->buffer);
        pw_stream_queue_buffer(self.stream, buffer);
    }
}

void ScreenCastCursor::Stream::read(const spa_buffer& buffer) {
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // A buffer without the metadata leaves the known position alone. The size is zero until a
    // format was parsed, and it is the divisor below.
    if (cursor == nullptr || pixels.width == 0 || pixels.height == 0) return;
    // The desktop clears the metadata of a stream the pointer is not on.
    if (!spa_meta_cursor_is_valid(cursor)) {
        owner.seen(this, std::nullopt);
        return;
    }
    const Rect& bounds = shared.bounds;
    // With bounds starting at x 1920 and 1920 wide, on a stream 3840 pixels wide, a cursor at 1000
    // gives 1920 + 1000 * 1920 / 3840 = 2420.
    owner.seen(this, Point{bounds.x + cursor->position.x * bounds.width / pixels.width,
                           bounds.y + cursor->position.y * bounds.height / pixels.height});
}

void ScreenCastCursor::LoopDeleter::operator()(pw_thread_loop* loop) const {
    pw_thread_loop_destroy(loop);
}

void ScreenCastCursor::ContextDeleter::operator()(pw_context* context) const {
    pw_context_destroy(context);
}

void ScreenCastCursor::CoreDeleter::operator()(pw_core* core) const {
    pw_core_disconnect(core);
}

ScreenCastCursor::ScreenCastCursor(Key) {}

// After this body the members go in reverse order of declaration: streams, core, context, loop.
// Each is thus destroyed before what it was made from.
ScreenCastCursor::~ScreenCastCursor() {
    // Once the loop has stopped no callback runs, so the streams can go.
    if (loop_) pw_thread_loop_stop(loop_.get());
}

std::unique_ptr<ScreenCastCursor> ScreenCastCursor::open(int fd, const PortalStreams& streams) {
    pw_init(nullptr, nullptr);
    auto cursor = std::make_unique<ScreenCastCursor>(Key{});
    cursor->loop_.reset(pw_thread_loop_new("vornik-cursor", nullptr));
    // Until the connect call below takes the descriptor, every early return has to close it; after
    // that call, closing it here would be a second close.
    if (!cursor->loop_) {
        ::close(fd);
        return nullptr;
    }
    cursor->context_.reset(
        pw_context_new(pw_thread_loop_get_loop(cursor->loop_.get()), nullptr, 0));
    if (!cursor->context_) {
        ::close(fd);
        return nullptr;
    }
    // Takes the descriptor, also when it fails.
    cursor->core_.reset(pw_context_connect_fd(cursor->context_.get(), fd, nullptr, 0));
    if (!cursor->core_) return nullptr;

    // Static because PipeWire keeps the pointer to this table for as long as a listener is
    // attached; all streams share it.
    static const pw_stream_events events = [] {
        pw_stream_events handlers{};
        handlers.version = PW_VERSION_STREAM_EVENTS;
        handlers.param_changed = &Stream::paramChanged;
        handlers.process = &Stream::process;
        return handlers;
    }();
    for (const PortalStream& shared : streams) {
        auto stream = std::make_unique<Stream>(*cursor, shared);
        stream->stream =
            pw_stream_new(cursor->core_.get(), "vornik-cursor",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        // One failing stream gives up the whole cursor. The local stream is destroyed before
        // `cursor`, so its core still exists at that point.
        if (stream->stream == nullptr) return nullptr;
        pw_stream_add_listener(stream->stream, &stream->listener, &events, stream.get());
        std::array<std::uint8_t, 1024> storage{};
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage.data(), storage.size());
        const spa_pod* offer = formatOffer(b);
        // Without the real-time flag `process` runs on the loop's thread like `paramChanged`, so
        // `pixels` needs no lock. Without the map flag the frames are not mapped.
        if (pw_stream_connect(stream->stream, PW_DIRECTION_INPUT, shared.node,
                              PW_STREAM_FLAG_AUTOCONNECT, &offer, 1) < 0) {
            return nullptr;
        }
        cursor->streams_.push_back(std::move(stream));
    }
    // Started last, so no callback runs during the setup above and it needs no loop lock.
    if (pw_thread_loop_start(cursor->loop_.get()) < 0) return nullptr;
    return cursor;
}

std::optional<Point> ScreenCastCursor::current() const {
    const std::scoped_lock lock(mutex_);
    return current_;
}

void ScreenCastCursor::seen(const Stream* stream, std::optional<Point> at) {
    const std::scoped_lock lock(mutex_);
    if (at) {
        // Only the stream that last showed the pointer may clear it. If the pointer moves from A
        // to B and B reports first, A's later "not here" is ignored; if A reports first, the
        // position is absent until B speaks.
        current_ = at;
        lastStream_ = stream;
    } else if (lastStream_ == stream) {
        current_.reset();
    }
}

}  // namespace vornik
