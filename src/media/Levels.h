#pragma once
// The player's volume and balance as one element: a gain for each of the two
// channels it puts out. Stereo (unsigned 8-bit, 16-bit or 32-bit float
// samples, interleaved) is scaled in place; mono is spread over both
// channels on the way, so that balance has two sides to weigh. Other
// formats are converted in front of it by playbin.
//
// It stands where a converter, a panorama and a volume element would: every
// element in playbin's audio filter joins each opening's negotiation, and on
// a short WAVE file those three cost a quarter of the whole opening. With
// both gains at 1, stereo passes through untouched.

#include <gst/gst.h>

namespace mivola::media {

// A new element (floating reference), or nullptr should GStreamer refuse it.
GstElement* makeLevels();

// Sets the two gains: linear factors, 1 leaves a channel as it is, 0
// silences it. Takes effect from the next buffer; safe from any thread.
void setLevels(GstElement* levels, float left, float right);

}  // namespace mivola::media
