#pragma once
// How a file reaches GStreamer, and the appsrc feed that hands it over when
// GStreamer's own reading of it goes wrong.
//
// Most files go to playbin (or the discoverer) by their URI. Three kinds go
// through an appsrc fed from the file by us instead:
// - MPEG audio inside RIFF: wavparse loses such data (it ends the stream
//   before the first buffer when the data chunk has an odd size, as
//   converters often write it) and knows no RMP3 form; the data chunk alone
//   goes to the MPEG parser;
// - PCM (and other) WAVE files: wavparse reports no duration and ends at once
//   when a pad byte follows an odd-sized data chunk, so it gets the file up
//   to the end of the data chunk and nothing after it;
// - AIFF: aiffparse in pull mode pushes its first buffer before decodebin has
//   exposed its always-present source pad now and then; the "not-linked"
//   error that follows is swallowed by decodebin and the opening never
//   completes. Fed in push mode it parses in the thread that links it.
//
// The feed's callbacks run on GStreamer's streaming threads; the feed locks
// its own state and needs no event loop.

#include <gst/gst.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/audio/MpegLayout.h"
#include "core/io/ByteSource.h"

namespace mivola::media {

struct FeedPlan {
    enum class Route {
        Uri,   // GStreamer reads the file itself
        Pull,  // our feed, random access (pull mode): MPEG inside RIFF, WAVE
        Push,  // our feed, seekable stream (push mode): AIFF
    };
    Route route = Route::Uri;
    std::int64_t begin = 0;  // the range of the file the feed hands over
    std::int64_t length = 0;
    // The MPEG audio of the file, if it is MPEG: the player estimates the
    // duration of Layer I/II files from it until GStreamer knows better.
    std::optional<audio::MpegLayout> mpeg;
};

// Looks at a file's first bytes and decides.
FeedPlan planFeed(const io::ByteSource& file);

// The appsrc feed of one file. attach() it to the appsrc that playbin or the
// discoverer creates for an "appsrc://" URI (their "source-setup" signal);
// close() ends it: later requests get the end of the stream.
class FileFeed {
public:
    FileFeed() = default;
    FileFeed(const FileFeed&) = delete;
    FileFeed& operator=(const FileFeed&) = delete;
    ~FileFeed();

    // Takes the open descriptor `fd` and serves plan's range of it.
    void open(int fd, const FeedPlan& plan);
    void close();
    bool active() const;

    // Sets the appsrc up for this feed and connects its signals. The feed
    // must outlive the appsrc or be closed first.
    void attach(GstElement* appsrc);

private:
    static void onNeedData(GstElement* source, guint length, gpointer data);
    static gboolean onSeekData(GstElement* source, guint64 offset, gpointer data);

    mutable std::mutex mutex_;
    int fd_ = -1;
    gint64 begin_ = 0;
    gint64 length_ = 0;
    gint64 offset_ = 0;
    bool push_ = false;
};

}  // namespace mivola::media
