/*
 * Finds a file's play time without a window. The file is opened and planned as the player would
 * feed it, then probed once by a GStreamer discoverer, either through a file URI or through an
 * appsrc that the source-setup callback hooks to the feed. A valid, positive duration is the
 * answer; for an MPEG plan the feed's estimate fills in when the probe succeeds without one.
 */
#include "media/PlayTime.h"

#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <cstring>

#include "media/Feed.h"

namespace mivola::media {

namespace {

// A local file probes in well under a second; a stuck element gives up here.
constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;

void onSourceSetup(GstDiscoverer*, GstElement* source, gpointer data) {
    if (std::strcmp(G_OBJECT_TYPE_NAME(source), "GstAppSrc") != 0) return;
    static_cast<FileFeed*>(data)->attach(source);
}

}  // namespace

std::optional<std::int64_t> discoverDuration(const std::string& path) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return std::nullopt;

    io::FileSource file;  // regular files only
    if (file.open(path) != 0) return std::nullopt;
    const FeedPlan plan = planFeed(file);
    FileFeed feed;
    gchar* uri = nullptr;
    if (plan.route == FeedPlan::Route::Uri) {
        uri = gst_filename_to_uri(path.c_str(), nullptr);
        if (!uri) return std::nullopt;
    } else {
        feed.open(file.release(), plan);
        uri = g_strdup("appsrc://");
    }

    GstDiscoverer* discoverer = gst_discoverer_new(kDiscoverTimeout, nullptr);
    if (!discoverer) {
        g_free(uri);
        return std::nullopt;
    }
    g_signal_connect(discoverer, "source-setup", G_CALLBACK(onSourceSetup), &feed);
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, nullptr);
    g_free(uri);

    std::optional<std::int64_t> result;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        const GstClockTime d = gst_discoverer_info_get_duration(info);
        // A zero or invalid duration counts as none, which lets the MPEG estimate below step in.
        if (GST_CLOCK_TIME_IS_VALID(d) && d > 0) result = static_cast<std::int64_t>(d);
    }
    // The estimate is used only after a successful probe: a file GStreamer cannot read yields
    // nullopt even when an estimate exists. For example, 2.5 estimated seconds become 2500000000
    // ns.
    if (!result && plan.mpeg && info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        const double s = plan.mpeg->estimatedSeconds();
        if (s > 0) result = std::llround(s * 1e9);
    }
    if (info) gst_discoverer_info_unref(info);
    // The discoverer's pipeline is gone once it is; the feed closes after.
    g_object_unref(discoverer);
    return result;
}

}  // namespace mivola::media
