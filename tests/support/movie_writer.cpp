/*
 * Builds a pipeline description from a MovieSpec and runs it to write an Ogg file, waiting for the
 * end of the stream; each enabled source is encoded and fed into one oggmux, whose output goes to
 * a filesink named out.
 */
#include "support/movie_writer.h"

#include <gst/gst.h>

#include <cmath>
#include <string>

namespace testsupport {
namespace {

// The audio test source gives a tenth of a second per buffer.
constexpr int kAudioRate = 44100;
constexpr int kSamplesPerBuffer = kAudioRate / 10;
constexpr GstClockTime kEncodeLimit = 60 * GST_SECOND;

std::string Description(const MovieSpec& spec) {
    std::string d;
    if (spec.video) {
        // The video source stops after this many buffers: 2.0 s at 15 frames per second gives 30.
        const int frames = static_cast<int>(std::lround(spec.seconds * spec.frames_per_second));
        d += "videotestsrc pattern=smpte horizontal-speed=6 num-buffers=" + std::to_string(frames) +
             " ! video/x-raw,format=I420,width=" + std::to_string(spec.width) +
             ",height=" + std::to_string(spec.height) +
             ",framerate=" + std::to_string(spec.frames_per_second) +
             "/1 ! theoraenc ! queue ! mux. ";
    }
    if (spec.audio) {
        // Each audio buffer holds a tenth of a second, so 2.0 s gives 20 buffers.
        const int buffers = static_cast<int>(std::lround(spec.seconds * 10));
        d += "audiotestsrc wave=sine freq=" + std::to_string(spec.tone_hz) +
             " volume=" + std::to_string(spec.tone_volume) +
             " samplesperbuffer=" + std::to_string(kSamplesPerBuffer) +
             " num-buffers=" + std::to_string(buffers) +
             " ! audio/x-raw,rate=" + std::to_string(kAudioRate) +
             ",channels=2 ! audioconvert ! vorbisenc ! queue ! mux. ";
    }
    return d + "oggmux name=mux ! filesink name=out";
}

}  // namespace

bool WriteTestMovie(const std::filesystem::path& path, const MovieSpec& spec) {
    if (!spec.video && !spec.audio) return false;
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(Description(spec).c_str(), &error);
    // Takes the floating reference so that the single unref below frees the pipeline.
    if (pipeline != nullptr) gst_object_ref_sink(pipeline);
    // A description with errors may still yield a pipeline, which is dropped here.
    if (error != nullptr) {
        g_error_free(error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return false;
    }
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.c_str(), nullptr);
    gst_object_unref(out);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks up to 60 seconds for end of stream or an error; a timeout gives null and so a false
    // result.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, kEncodeLimit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr) gst_message_unref(message);
    gst_object_unref(bus);
    // Stopping the pipeline before the last unref ends streaming and closes the output file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

}  // namespace testsupport
