/*
 * Decides how a file reaches GStreamer and serves a chosen byte range of it to an appsrc. planFeed
 * probes the file in a fixed order: MPEG data inside RIFF, then WAVE, then AIFF, and otherwise
 * leaves the route at Uri. FileFeed keeps a descriptor, the range's start and length, and a read
 * offset, all under one mutex. open must come before attach, because attach reads the length and
 * the push or pull mode once and hands them to the appsrc. After that, the appsrc's need-data
 * callback moves the offset forward and seek-data sets it.
 */
#include "media/Feed.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/audio/WaveLayout.h"

namespace mivola::media {

namespace {

// appsrc's "stream-type" values GST_APP_STREAM_TYPE_SEEKABLE (push mode, with
// seeks) and GST_APP_STREAM_TYPE_RANDOM_ACCESS (pull mode); the appsrc is
// driven through its properties and signals, so nothing here needs the
// gstreamer-app library.
constexpr int kAppStreamSeekable = 1;
constexpr int kAppStreamRandomAccess = 2;

// A file counts as AIFF only when all 12 header bytes can be read and they hold "FORM" and then
// "AIFF" or "AIFC" at byte 8. A shorter file never matches.
bool isAiff(const io::ByteSource& src) {
    std::array<std::uint8_t, 12> h{};
    if (src.readAt(0, h) != static_cast<std::int64_t>(h.size())) return false;
    return std::memcmp(h.data(), "FORM", 4) == 0 &&
           (std::memcmp(h.data() + 8, "AIFF", 4) == 0 || std::memcmp(h.data() + 8, "AIFC", 4) == 0);
}

}  // namespace

FeedPlan planFeed(const io::ByteSource& file) {
    FeedPlan plan;
    plan.mpeg = audio::findMpegLayout(file);
    // MPEG inside RIFF is tested first, so such a file is served as its MPEG data range only. For
    // example, begin 44 and end 1044 give length 1000.
    if (plan.mpeg && plan.mpeg->insideRiff) {
        plan.route = FeedPlan::Route::Pull;
        plan.begin = plan.mpeg->begin;
        plan.length = plan.mpeg->end - plan.mpeg->begin;
    } else if (const auto wave = audio::findWaveLayout(file)) {
        plan.route = FeedPlan::Route::Pull;
        plan.begin = 0;
        // The range runs from byte 0 to the end of the data chunk, so any chunks after it are
        // never served.
        plan.length = wave->dataEnd;
    } else if (isAiff(file)) {
        plan.route = FeedPlan::Route::Push;
        plan.begin = 0;
        plan.length = file.size();
    }
    // When nothing matched, the route stays Uri. plan.mpeg still keeps a layout found outside
    // RIFF.
    return plan;
}

FileFeed::~FileFeed() { close(); }

void FileFeed::open(int fd, const FeedPlan& plan) {
    std::lock_guard lock(mutex_);
    // The feed owns the descriptor from here on. A previous descriptor is closed, and the offset
    // starts again at 0, because offsets count from begin_, not from the start of the file.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    begin_ = plan.begin;
    length_ = plan.length;
    offset_ = 0;
    push_ = plan.route == FeedPlan::Route::Push;
}

void FileFeed::close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // With fd_ at -1, every later need-data answers with end-of-stream.
    begin_ = length_ = offset_ = 0;
    push_ = false;
}

bool FileFeed::active() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void FileFeed::attach(GstElement* appsrc) {
    gint64 length;
    int streamType;
    {
        std::lock_guard lock(mutex_);
        length = length_;
        streamType = push_ ? kAppStreamSeekable : kAppStreamRandomAccess;
    }
    // "size" is the length of the range, not of the file, so the appsrc's byte positions match the
    // offsets that need-data and seek-data use.
    g_object_set(appsrc, "stream-type", streamType, "format", GST_FORMAT_BYTES, "size", length, nullptr);
    g_signal_connect(appsrc, "need-data", G_CALLBACK(onNeedData), this);
    g_signal_connect(appsrc, "seek-data", G_CALLBACK(onSeekData), this);
}

void FileFeed::onNeedData(GstElement* source, guint length, gpointer data) {
    auto* feed = static_cast<FileFeed*>(data);
    // In pull mode the request is exact and a shorter answer means the end;
    // in push mode any size will do.
    constexpr gint64 kChunk = 64 * 1024;
    constexpr gint64 kMaxRequest = 16 * 1024 * 1024;
    // A length of 0 or G_MAXUINT means no size was asked for, so 64 KiB is read. Any other request
    // is capped at 16 MiB. For example, 4096 gives 4096, and 0 gives 65536.
    const gint64 wanted = length > 0 && length != G_MAXUINT ? std::min<gint64>(length, kMaxRequest) : kChunk;
    int fd;
    gint64 offset;  // in the stream, which starts at begin_
    gint64 begin;
    gint64 n;
    {
        std::lock_guard lock(feed->mutex_);
        fd = feed->fd_;
        offset = feed->offset_;
        begin = feed->begin_;
        // The slice is reserved under the lock and the read happens outside it. For example, with
        // length_ 100000, offset 98304 and wanted 65536, n is 1696 and the offset reaches 100000.
        // The next call then gets n 0 and ends the stream.
        n = std::min<gint64>(wanted, feed->length_ - offset);
        if (fd >= 0 && n > 0) feed->offset_ += n;
    }
    GstFlowReturn flow;
    if (fd < 0 || n <= 0) {
        g_signal_emit_by_name(source, "end-of-stream", &flow);
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, static_cast<gsize>(n), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // pread reads at an absolute position, begin plus the stream offset, and leaves the
    // descriptor's own position alone. errno is saved at once, before unmapping can overwrite it.
    const ssize_t got = ::pread(fd, map.data, static_cast<size_t>(n), begin + offset);
    const int readErrno = errno;
    gst_buffer_unmap(buffer, &map);
    // A read of 0 bytes means the file ended before the planned range did, which gives
    // end-of-stream. A negative result posts a read error instead, with the system's reason as the
    // debug text.
    if (got <= 0) {
        gst_buffer_unref(buffer);
        if (got < 0) {
            gchar* message = gst_error_get_message(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ);
            GError* err = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, message);
            gst_element_post_message(source,
                                     gst_message_new_error(GST_OBJECT(source), err, g_strerror(readErrno)));
            g_error_free(err);
            g_free(message);
            return;
        }
        g_signal_emit_by_name(source, "end-of-stream", &flow);
        return;
    }
    // The buffer shrinks to the bytes actually read, and its offset is stamped in stream terms,
    // not file terms.
    gst_buffer_set_size(buffer, static_cast<gssize>(got));
    GST_BUFFER_OFFSET(buffer) = static_cast<guint64>(offset);
    // "push-buffer" takes its own reference.
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    gst_buffer_unref(buffer);
}

gboolean FileFeed::onSeekData(GstElement*, guint64 offset, gpointer data) {
    auto* feed = static_cast<FileFeed*>(data);
    std::lock_guard lock(feed->mutex_);
    // An offset equal to length_ is accepted as the end. Anything past it is refused.
    if (static_cast<gint64>(offset) > feed->length_) return FALSE;
    feed->offset_ = static_cast<gint64>(offset);
    return TRUE;
}

}  // namespace mivola::media
