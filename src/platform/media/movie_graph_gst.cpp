// The movie graph on GStreamer: a playbin whose pictures end in an appsink that hands them to
// the video window as B, G, R, x, and whose sound ends in an appsink that feeds a stream of the
// program's mixer at 44,100 Hz 16-bit stereo. Both sinks keep to the clock, so the pictures and
// the sound play in real time and together. The bus is watched synchronously: the end of the
// movie and errors become queued events, the preroll and the failures of the build are
// waited for by RenderFile.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/media/movie_graph.h"
#include "platform/window/presenter.h"

namespace platform {
namespace {

// How long the build of a graph may take to be ready at the file's start.
constexpr auto kPrerollWait = std::chrono::seconds(10);
// The sound waiting in the mixer stream at most: a second.
constexpr size_t kAudioCapacityFrames = kOutputRate;
// The mixer starts the stream once it holds kStreamPrebufferFrames: the sound is handed over
// that much before its time, so that it is heard when its pictures are seen.
constexpr gint64 kAudioLead =
    static_cast<gint64>(kStreamPrebufferFrames) * GST_SECOND / static_cast<gint64>(kOutputRate);
// playbin's flags: pictures and sound only (no subtitles, no visualisation).
constexpr guint kPlayVideoAndAudio = 0x1 | 0x2;

bool StartGstreamer() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (error != nullptr) g_error_free(error);
    });
    return started;
}

MediaResult ResultOf(GstStateChangeReturn r) {
    switch (r) {
        case GST_STATE_CHANGE_SUCCESS:
        case GST_STATE_CHANGE_NO_PREROLL:
            return MediaResult::kOk;
        case GST_STATE_CHANGE_ASYNC:
            return MediaResult::kPending;
        default:
            return MediaResult::kFailed;
    }
}

class GstMovieGraph final : public MovieGraph {
public:
    ~GstMovieGraph() override { Release(); }

    void SetAudioMixer(std::shared_ptr<Mixer> mixer) override { mixer_ = std::move(mixer); }
    void SetVideoWindow(Presenter* window) override { window_ = window; }
    void SetNotify(std::function<void()> notify) override {
        std::lock_guard lock(mutex_);
        notify_ = std::move(notify);
    }

    MediaResult RenderFile(const std::string& host_path) override;
    bool HasVideo() const override { return videos_ > 0; }
    bool HasAudio() const override { return audios_ > 0; }

    MediaResult Run() override {
        if (!ready_) return MediaResult::kFailed;
        stopped_ = false;
        return ResultOf(gst_element_set_state(playbin_, GST_STATE_PLAYING));
    }

    MediaResult Stop() override {
        if (!ready_) return MediaResult::kFailed;
        // The position is kept for the caller, as a stopped player keeps it.
        gint64 at = 0;
        if (!stopped_ && gst_element_query_position(playbin_, GST_FORMAT_TIME, &at)) {
            stopped_position_ = static_cast<double>(at) / GST_SECOND;
        }
        stopped_ = true;
        const MediaResult result = ResultOf(gst_element_set_state(playbin_, GST_STATE_READY));
        if (audio_) audio_->Clear();
        return result;
    }

    MediaResult GetState(uint32_t timeout_ms) override {
        if (!ready_) return MediaResult::kFailed;
        return ResultOf(gst_element_get_state(playbin_, nullptr, nullptr,
                                              static_cast<GstClockTime>(timeout_ms) * GST_MSECOND));
    }

    bool SetPosition(double seconds) override {
        if (!ready_ || stopped_) return false;
        if (!(seconds > 0.0)) seconds = 0.0;
        // A graph just built stands at its start already.
        if (seconds == 0.0 && at_start_) return true;
        at_start_ = false;
        if (audio_) audio_->Clear();
        return gst_element_seek_simple(
                   playbin_, GST_FORMAT_TIME,
                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                   static_cast<gint64>(seconds * GST_SECOND)) != FALSE;
    }

    bool GetPosition(double* seconds) override {
        if (!ready_ || seconds == nullptr) return false;
        if (stopped_) {
            *seconds = stopped_position_;
            return true;
        }
        gint64 at = 0;
        if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &at)) return false;
        *seconds = static_cast<double>(at) / GST_SECOND;
        return true;
    }

    bool SetVolume(int32_t centibels) override {
        if (!ready_ || audios_ == 0) return false;
        if (audio_) audio_->SetVolume(centibels);
        return true;
    }

    bool GetEvent(int32_t* code) override {
        std::lock_guard lock(mutex_);
        if (events_.empty() || code == nullptr) return false;
        *code = events_.front();
        events_.pop_front();
        return true;
    }

private:
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static GstFlowReturn OnVideoSample(GstAppSink* sink, gpointer self);
    static GstFlowReturn OnVideoPreroll(GstAppSink* sink, gpointer self);
    static GstFlowReturn OnAudioSample(GstAppSink* sink, gpointer self);

    GstElement* MakeVideoSink();
    GstElement* MakeAudioSink();
    bool WaitForPreroll();
    void ShowPicture(GstSample* sample);
    void QueueEvent(int32_t code);
    void Release();

    GstElement* playbin_ = nullptr;
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<MixerStream> audio_;
    Presenter* window_ = nullptr;
    bool ready_ = false;     // built and ready: the calls after RenderFile act
    bool at_start_ = false;  // no jump made since the build
    bool stopped_ = false;
    double stopped_position_ = 0.0;
    gint videos_ = 0, audios_ = 0;

    // What the graph's threads report.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool prerolled_ = false;
    bool failed_ = false;
    bool missing_decoder_ = false;
    std::deque<int32_t> events_;
    std::function<void()> notify_;
};

// Drops an element that was never handed to a bin or a playbin.
void DropElement(GstElement* element) {
    if (element == nullptr) return;
    gst_object_ref_sink(element);
    gst_object_unref(element);
}

// A bin of converters ending in an appsink that takes the caps (the caller's reference is
// used up), with the first converter's sink pad as its own. Null when an element is missing.
// *sink: the appsink, owned by the bin.
GstElement* SinkBin(std::initializer_list<const char*> converters, GstCaps* caps,
                    GstAppSinkCallbacks* callbacks, gpointer self, GstElement** sink) {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* chain_start = nullptr;
    GstElement* chain_end = nullptr;
    bool ok = true;
    for (const char* name : converters) {
        GstElement* element = gst_element_factory_make(name, nullptr);
        if (element == nullptr) {
            ok = false;
            break;
        }
        gst_bin_add(GST_BIN(bin), element);
        if (chain_end != nullptr) ok = ok && gst_element_link(chain_end, element);
        if (chain_start == nullptr) chain_start = element;
        chain_end = element;
    }
    *sink = ok && chain_end != nullptr ? gst_element_factory_make("appsink", nullptr) : nullptr;
    if (*sink != nullptr) {
        gst_bin_add(GST_BIN(bin), *sink);
        ok = gst_element_link(chain_end, *sink);
        gst_app_sink_set_caps(GST_APP_SINK(*sink), caps);
        gst_app_sink_set_callbacks(GST_APP_SINK(*sink), callbacks, self, nullptr);
    }
    gst_caps_unref(caps);
    if (!ok || *sink == nullptr) {
        DropElement(bin);
        *sink = nullptr;
        return nullptr;
    }
    GstPad* pad = gst_element_get_static_pad(chain_start, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

GstElement* GstMovieGraph::MakeVideoSink() {
    static GstAppSinkCallbacks callbacks = [] {
        GstAppSinkCallbacks c{};
        c.new_preroll = &GstMovieGraph::OnVideoPreroll;
        c.new_sample = &GstMovieGraph::OnVideoSample;
        return c;
    }();
    GstElement* sink = nullptr;
    return SinkBin({"videoconvert"},
                   gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr),
                   &callbacks, this, &sink);
}

GstElement* GstMovieGraph::MakeAudioSink() {
    static GstAppSinkCallbacks callbacks = [] {
        GstAppSinkCallbacks c{};
        c.new_sample = &GstMovieGraph::OnAudioSample;
        return c;
    }();
    GstElement* sink = nullptr;
    GstElement* bin =
        SinkBin({"audioconvert", "audioresample"},
                gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                    G_TYPE_INT, static_cast<int>(kOutputRate), "channels",
                                    G_TYPE_INT, 2, "layout", G_TYPE_STRING, "interleaved", nullptr),
                &callbacks, this, &sink);
    if (sink != nullptr) g_object_set(sink, "ts-offset", -kAudioLead, nullptr);
    return bin;
}

MediaResult GstMovieGraph::RenderFile(const std::string& host_path) {
    Release();
    if (!StartGstreamer()) return MediaResult::kFailed;
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(host_path.c_str(), &error);
    if (error != nullptr) g_error_free(error);
    playbin_ = uri != nullptr ? gst_element_factory_make("playbin", nullptr) : nullptr;
    if (playbin_ != nullptr) gst_object_ref_sink(playbin_);
    GstElement* video = playbin_ != nullptr ? MakeVideoSink() : nullptr;
    GstElement* audio = video != nullptr ? MakeAudioSink() : nullptr;
    if (audio == nullptr) {
        DropElement(video);
        g_free(uri);
        Release();
        return MediaResult::kFailed;
    }
    if (mixer_) audio_ = std::make_unique<MixerStream>(mixer_, kAudioCapacityFrames);
    // The sinks become the playbin's (their floating references are taken).
    g_object_set(playbin_, "uri", uri, "flags", kPlayVideoAndAudio, "video-sink", video,
                 "audio-sink", audio, nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &GstMovieGraph::OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    if (!WaitForPreroll()) {
        Release();
        return MediaResult::kFailed;
    }
    g_object_get(playbin_, "n-video", &videos_, "n-audio", &audios_, nullptr);
    if (videos_ + audios_ <= 0) {
        Release();
        return MediaResult::kFailed;
    }
    ready_ = true;
    at_start_ = true;
    return MediaResult::kOk;
}

// Paused at the start, every stream decoded up to its first data; false on an error, a stream
// nothing decodes, or no answer in time.
bool GstMovieGraph::WaitForPreroll() {
    const GstStateChangeReturn r = gst_element_set_state(playbin_, GST_STATE_PAUSED);
    if (r == GST_STATE_CHANGE_FAILURE) return false;
    std::unique_lock lock(mutex_);
    if (r != GST_STATE_CHANGE_ASYNC) prerolled_ = true;
    changed_.wait_for(lock, kPrerollWait, [&] { return prerolled_ || failed_; });
    return prerolled_ && !failed_ && !missing_decoder_;
}

GstBusSyncReply GstMovieGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* graph = static_cast<GstMovieGraph*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(graph->playbin_)) {
                std::lock_guard lock(graph->mutex_);
                graph->prerolled_ = true;
                graph->changed_.notify_all();
            }
            break;
        case GST_MESSAGE_ERROR: {
            std::unique_lock lock(graph->mutex_);
            if (!graph->prerolled_) {
                graph->failed_ = true;
                graph->changed_.notify_all();
                break;
            }
            lock.unlock();
            graph->QueueEvent(kMovieEventErrorAbort);
            break;
        }
        case GST_MESSAGE_EOS:
            graph->QueueEvent(kMovieEventComplete);
            break;
        case GST_MESSAGE_ELEMENT: {
            // A stream that no installed plug-in decodes.
            const GstStructure* s = gst_message_get_structure(message);
            if (s != nullptr && gst_structure_has_name(s, "missing-plugin")) {
                std::lock_guard lock(graph->mutex_);
                graph->missing_decoder_ = true;
            }
            break;
        }
        default:
            break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstMovieGraph::QueueEvent(int32_t code) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        events_.push_back(code);
        notify = notify_;
    }
    if (notify) notify();
}

void GstMovieGraph::ShowPicture(GstSample* sample) {
    if (sample == nullptr) return;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstMapInfo map;
    if (window_ != nullptr && buffer != nullptr && caps != nullptr &&
        gst_video_info_from_caps(&info, caps) && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int32_t width = GST_VIDEO_INFO_WIDTH(&info);
        const int32_t height = GST_VIDEO_INFO_HEIGHT(&info);
        const int32_t pitch = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        if (width > 0 && height > 0 && pitch >= width * 4 &&
            map.size >= static_cast<gsize>(pitch) * static_cast<gsize>(height)) {
            window_->PresentVideoFrame(reinterpret_cast<const uint32_t*>(map.data), width, height,
                                       pitch);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
}

GstFlowReturn GstMovieGraph::OnVideoPreroll(GstAppSink* sink, gpointer self) {
    // The picture at the start, or where a jump landed, shows before the movie runs.
    static_cast<GstMovieGraph*>(self)->ShowPicture(gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
}

GstFlowReturn GstMovieGraph::OnVideoSample(GstAppSink* sink, gpointer self) {
    static_cast<GstMovieGraph*>(self)->ShowPicture(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
}

GstFlowReturn GstMovieGraph::OnAudioSample(GstAppSink* sink, gpointer self) {
    auto* graph = static_cast<GstMovieGraph*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (graph->audio_ && buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        graph->audio_->Write(reinterpret_cast<const int16_t*>(map.data), map.size / 4);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void GstMovieGraph::Release() {
    if (playbin_ != nullptr) {
        // Once the graph is down its threads are gone: nothing calls back any more.
        gst_element_set_state(playbin_, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(playbin_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    audio_.reset();
    ready_ = false;
    at_start_ = false;
    stopped_ = false;
    stopped_position_ = 0.0;
    videos_ = audios_ = 0;
    std::lock_guard lock(mutex_);
    prerolled_ = failed_ = missing_decoder_ = false;
    events_.clear();
}

}  // namespace

std::unique_ptr<MovieGraph> MakeGstreamerMovieGraph() {
    if (!StartGstreamer()) return nullptr;
    return std::make_unique<GstMovieGraph>();
}

}  // namespace platform
