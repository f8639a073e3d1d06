/*
 * A GstBaseTransform subclass, registered once as "MivolaLevels". Its caps rules let 1 or 2
 * channels in and always put 2 out. setCaps records the sample format and channel count and picks
 * in-place work for stereo or a copying transform for mono. Each buffer reads both gains under the
 * object lock and scales the samples for whichever of the three formats was negotiated. setLevels
 * writes the gains from any thread and re-decides passthrough, which holds only for stereo with
 * both gains exactly 1.
 */
#include "media/Levels.h"

#include <gst/audio/audio.h>
#include <gst/base/gstbasetransform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace mivola::media {

namespace {

// The parent instance comes first, as GObject requires, so the element pointer can be cast
// straight to Levels.
struct Levels {
    GstBaseTransform parent;
    // Under the object lock: the gains are set from the caller's thread and
    // read once per buffer on the streaming thread; the channels come with
    // the caps and decide, with the gains, whether buffers pass untouched.
    float left;
    float right;
    int inChannels;
    GstAudioFormat format;  // streaming thread only
};

struct LevelsClass {
    GstBaseTransformClass parent;
};

// The formats taken as they come: those of WAVE and AIFF files and what the
// decoders give. Anything else is converted by playbin in front.
#define LEVELS_FORMATS "{ " GST_AUDIO_NE(F32) ", " GST_AUDIO_NE(S16) ", U8 }"

// One sample times a gain, for each format. The gains never exceed 1, so
// the products stay in range.
inline float gain(float v, float g) { return v * g; }
// lrintf rounds to the nearest integer, and the clamp keeps the result in 16-bit range. For
// example, 1001 at gain 0.5 becomes 500 or 501 depending on rounding, and -32768 at gain 1 stays
// -32768.
inline std::int16_t gain(std::int16_t v, float g) {
    return static_cast<std::int16_t>(std::clamp(std::lrintf(static_cast<float>(v) * g), -32768L, 32767L));
}
// The sample is taken relative to 128, scaled, and moved back. For example, 200 at gain 0.5 gives
// 128 + 36 = 164, and 0 at gain 0.5 gives 64.
inline std::uint8_t gain(std::uint8_t v, float g) {  // unsigned 8-bit swings around 128
    return static_cast<std::uint8_t>(128 + std::lrintf(static_cast<float>(v - 128) * g));
}

// frames counts left and right pairs: left sits at the even index and right at the odd one.
template <typename T>
void scaleStereo(T* s, std::size_t frames, float left, float right) {
    for (std::size_t i = 0; i < frames; ++i) {
        s[2 * i] = gain(s[2 * i], left);
        s[2 * i + 1] = gain(s[2 * i + 1], right);
    }
}

// A mono source is spread over both channels, so that balance has two sides
// to weigh.
template <typename T>
void spreadMono(const T* in, T* out, std::size_t frames, float left, float right) {
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = gain(in[i], left);
        out[2 * i + 1] = gain(in[i], right);
    }
}

// Any format other than F32 or S16 is treated as U8. The pad templates admit only these three.
template <typename Fn>
void byFormat(GstAudioFormat format, Fn&& fn) {
    if (format == GST_AUDIO_FORMAT_F32)
        fn(float{});
    else if (format == GST_AUDIO_FORMAT_S16)
        fn(std::int16_t{});
    else
        fn(std::uint8_t{});
}

// Both gains are copied under one lock, so a buffer never mixes a left gain from one setLevels
// call with a right gain from another.
void readGains(Levels* self, float& left, float& right) {
    GST_OBJECT_LOCK(self);
    left = self->left;
    right = self->right;
    GST_OBJECT_UNLOCK(self);
}

// Passes buffers through untouched only when it would change nothing.
void updatePassthrough(Levels* self) {
    // Mono never passes through, because it must be widened to two channels. The gains are
    // compared with exactly 1.0f.
    GST_OBJECT_LOCK(self);
    const bool untouched = self->inChannels == 2 && self->left == 1.0f && self->right == 1.0f;
    GST_OBJECT_UNLOCK(self);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), untouched);
}

// With direction SINK, the caps describe the input and the result is what may go out, always 2
// channels. The other way, the input may have 1 or 2. channel-mask is removed because it would
// contradict the changed channel count. For example, mono F32 at 44100 maps to stereo F32 at
// 44100.
GstCaps* transformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    GstCaps* result = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(result); ++i) {
        GstStructure* s = gst_caps_get_structure(result, i);
        gst_structure_remove_field(s, "channel-mask");
        if (direction == GST_PAD_SINK)
            gst_structure_set(s, "channels", G_TYPE_INT, 2, nullptr);
        else
            gst_structure_set(s, "channels", GST_TYPE_INT_RANGE, 1, 2, nullptr);
    }
    if (filter) {
        // The filter's preferences come first in the result.
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

gboolean setCaps(GstBaseTransform* transform, GstCaps* in, GstCaps* out) {
    auto* self = reinterpret_cast<Levels*>(transform);
    GstAudioInfo inInfo, outInfo;
    if (!gst_audio_info_from_caps(&inInfo, in) || !gst_audio_info_from_caps(&outInfo, out)) return FALSE;
    // A change of sample format, or an output that is not stereo, refuses the caps.
    if (GST_AUDIO_INFO_FORMAT(&inInfo) != GST_AUDIO_INFO_FORMAT(&outInfo) ||
        GST_AUDIO_INFO_CHANNELS(&outInfo) != 2)
        return FALSE;
    self->format = GST_AUDIO_INFO_FORMAT(&inInfo);
    const int channels = GST_AUDIO_INFO_CHANNELS(&inInfo);
    // inChannels is set under the lock because updatePassthrough may read it at the same moment
    // from a setLevels caller.
    GST_OBJECT_LOCK(self);
    self->inChannels = channels;
    GST_OBJECT_UNLOCK(self);
    // Stereo is worked on in place; mono needs a buffer twice its size.
    gst_base_transform_set_in_place(transform, channels == 2);
    updatePassthrough(self);
    return TRUE;
}

// Bytes per frame. The base class sizes the output from these, so mono S16 at 2 bytes a frame gets
// 4-byte output frames, twice the input buffer.
gboolean unitSize(GstBaseTransform*, GstCaps* caps, gsize* size) {
    GstAudioInfo info;
    if (!gst_audio_info_from_caps(&info, caps)) return FALSE;
    *size = static_cast<gsize>(GST_AUDIO_INFO_BPF(&info));
    return TRUE;
}

GstFlowReturn transformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    auto* self = reinterpret_cast<Levels*>(transform);
    // A gap buffer is left as it is.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP)) return GST_FLOW_OK;
    float left, right;
    readGains(self, left, right);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_FLOW_ERROR;
    byFormat(self->format, [&](auto sample) {
        using T = decltype(sample);
        // For example, a 4096-byte S16 buffer holds 4096 / (2 × 2) = 1024 frames.
        scaleStereo(reinterpret_cast<T*>(map.data), map.size / (2 * sizeof(T)), left, right);
    });
    gst_buffer_unmap(buffer, &map);
    return GST_FLOW_OK;
}

GstFlowReturn transformMono(GstBaseTransform* transform, GstBuffer* in, GstBuffer* out) {
    auto* self = reinterpret_cast<Levels*>(transform);
    float left, right;
    readGains(self, left, right);
    GstMapInfo src, dst;
    if (!gst_buffer_map(in, &src, GST_MAP_READ)) return GST_FLOW_ERROR;
    if (!gst_buffer_map(out, &dst, GST_MAP_WRITE)) {
        gst_buffer_unmap(in, &src);
        return GST_FLOW_ERROR;
    }
    byFormat(self->format, [&](auto sample) {
        using T = decltype(sample);
        // The frame count is the smaller of the input frames and the room in the output, so
        // neither buffer is overrun when their sizes disagree.
        const std::size_t frames = std::min(src.size / sizeof(T), dst.size / (2 * sizeof(T)));
        spreadMono(reinterpret_cast<const T*>(src.data), reinterpret_cast<T*>(dst.data), frames, left, right);
    });
    gst_buffer_unmap(out, &dst);
    gst_buffer_unmap(in, &src);
    return GST_FLOW_OK;
}

void classInit(gpointer klass, gpointer) {
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Levels", "Filter/Effect/Audio",
                                          "Volume and balance as one gain per channel", "Mivola");
    const char* common = "audio/x-raw, format=(string)" LEVELS_FORMATS
                         ", layout=(string)interleaved, rate=(int)[ 1, 2147483647 ]";
    GstCaps* sinkCaps = gst_caps_from_string(common);
    gst_caps_set_simple(sinkCaps, "channels", GST_TYPE_INT_RANGE, 1, 2, nullptr);
    GstCaps* srcCaps = gst_caps_from_string(common);
    gst_caps_set_simple(srcCaps, "channels", G_TYPE_INT, 2, nullptr);
    gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, sinkCaps));
    gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, srcCaps));
    gst_caps_unref(sinkCaps);
    gst_caps_unref(srcCaps);

    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = transformCaps;
    transform->set_caps = setCaps;
    transform->get_unit_size = unitSize;
    transform->transform_ip = transformInPlace;
    transform->transform = transformMono;
    // In passthrough, transformInPlace is not called at all, so untouched stereo costs nothing.
    transform->transform_ip_on_passthrough = FALSE;
}

// Gains of 1 and two channels match the passthrough condition until caps and setLevels say
// otherwise.
void instanceInit(GTypeInstance* instance, gpointer) {
    auto* self = reinterpret_cast<Levels*>(instance);
    self->left = 1.0f;
    self->right = 1.0f;
    self->format = GST_AUDIO_FORMAT_S16;
    self->inChannels = 2;
}

GType levelsType() {
    // The type is registered on the first call only, and C++ initialises a function-local static
    // once, even with several threads.
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(LevelsClass);
        info.class_init = classInit;
        info.instance_size = sizeof(Levels);
        info.instance_init = instanceInit;
        return g_type_register_static(GST_TYPE_BASE_TRANSFORM, "MivolaLevels", &info, GTypeFlags(0));
    }();
    return type;
}

}  // namespace

GstElement* makeLevels() { return GST_ELEMENT(g_object_new(levelsType(), nullptr)); }

void setLevels(GstElement* levels, float left, float right) {
    // The element must be one made by makeLevels, since it is read directly as a Levels.
    auto* self = reinterpret_cast<Levels*>(levels);
    GST_OBJECT_LOCK(self);
    self->left = left;
    self->right = right;
    GST_OBJECT_UNLOCK(self);
    // Passthrough is decided again, so stereo at exactly 1 and 1 stops being processed from the
    // next buffer.
    updatePassthrough(self);
}

}  // namespace mivola::media
