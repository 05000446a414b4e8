// The movie graph on GStreamer, headless: movies made by the test writers are decoded in real
// time, their pictures counted as the appsink hands them to the video window and their sound
// taken from the mixer they feed; files that cannot be played fail their build, and damaged
// or one-stream files play what they hold and end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/media/movie_graph.h"
#include "platform/os/event.h"
#include "platform/window/capture_presenter.h"
#include "support/movie_writer.h"
#include "support/sample_game_movie.h"
#include "support/temp_folders.h"

namespace {

using namespace platform;
using testsupport::MovieSpec;
namespace fs = std::filesystem;

// Takes the mixer's sound in real time, as an output would.
class RealTimeOutput {
public:
    explicit RealTimeOutput(std::shared_ptr<Mixer> mixer)
        : mixer_(std::move(mixer)), thread_([this] { Run(); }) {}
    ~RealTimeOutput() {
        stop_ = true;
        thread_.join();
    }
    std::vector<int16_t> Sound() {
        std::lock_guard lock(mutex_);
        return sound_;
    }

private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        size_t done = 0;
        std::vector<int16_t> block;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto due = static_cast<size_t>(elapsed * kOutputRate);
            if (due <= done) continue;
            block.resize((due - done) * 2);
            mixer_->Render(block.data(), due - done);
            done = due;
            std::lock_guard lock(mutex_);
            sound_.insert(sound_.end(), block.begin(), block.end());
        }
    }

    std::shared_ptr<Mixer> mixer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int16_t> sound_;
    std::thread thread_;
};

// The amplitude of one frequency in the left channel over the frames that carry sound.
double ToneAmplitude(const std::vector<int16_t>& stereo, double hz) {
    const double c = 2.0 * std::cos(2.0 * M_PI * hz / kOutputRate);
    double s1 = 0, s2 = 0;
    size_t n = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        if (stereo[i] == 0 && stereo[i + 1] == 0) continue;
        const double s0 = stereo[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
        ++n;
    }
    if (n == 0) return 0.0;
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

size_t SoundingFrames(const std::vector<int16_t>& stereo) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) n += stereo[i] != 0 || stereo[i + 1] != 0;
    return n;
}

class MovieGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph_ = MakeGstreamerMovieGraph();
        ASSERT_TRUE(graph_) << "GStreamer does not start here";
        window_.ShowVideo(VideoPlacement{0, 0, 800, 600, 800, 600, false});
        graph_->SetAudioMixer(mixer_);
        graph_->SetVideoWindow(&window_);
        graph_->SetNotify([this] { notified_.Set(); });
    }

    fs::path Movie(const char* name, const MovieSpec& spec) {
        const fs::path path = folders_.Root() / name;
        if (!testsupport::WriteTestMovie(path, spec)) ADD_FAILURE() << "no encoders for " << name;
        return path;
    }

    // Runs the graph and waits for its first event; its code, or 0 when none came in time.
    int32_t RunToEvent(double limit_seconds) {
        if (graph_->Run() == MediaResult::kFailed) return 0;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(limit_seconds * 1000));
        int32_t code = 0;
        while (!graph_->GetEvent(&code)) {
            if (std::chrono::steady_clock::now() > until) return 0;
            notified_.Wait(100);
        }
        return code;
    }

    testsupport::TempFolders folders_;
    std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>();
    CapturePresenter window_;
    Event notified_;
    std::unique_ptr<MovieGraph> graph_;
};

// The sample game's movie, decoded whole: every picture reaches the video window through the
// appsink at its size, and its tone reaches the mixer for as long as the movie lasts.
TEST_F(MovieGraphTest, TheSampleMovieDecodesHeadless) {
    ASSERT_TRUE(testsupport::WriteSampleMovie(folders_.ProgramFolder()));
    const fs::path path = folders_.ProgramFolder() / testsupport::kSampleMovieHostPath;
    ASSERT_EQ(graph_->RenderFile(path.string()), MediaResult::kOk);
    EXPECT_TRUE(graph_->HasVideo());
    EXPECT_TRUE(graph_->HasAudio());
    EXPECT_TRUE(graph_->SetVolume(0));
    // The first picture shows while the movie stands at its start.
    EXPECT_EQ(window_.VideoFrameCount(), 1u);

    RealTimeOutput output(mixer_);
    EXPECT_EQ(RunToEvent(testsupport::kSampleMovieSeconds + 20), kMovieEventComplete);
    const double frames =
        testsupport::kSampleMovieSeconds * testsupport::kSampleMovieFramesPerSecond;
    // Every picture once, and the first one again as the movie starts.
    RecordProperty("pictures", static_cast<int>(window_.VideoFrameCount()));
    EXPECT_NEAR(window_.VideoFrameCount(), frames + 1, 3);
    EXPECT_EQ(window_.VideoFrameWidth(), testsupport::kSampleMovieWidth);
    EXPECT_EQ(window_.VideoFrameHeight(), testsupport::kSampleMovieHeight);
    // The colour bars: many colours, not a blank picture.
    const std::vector<uint32_t> picture = window_.LastVideoFrame();
    std::set<uint32_t> colours;
    for (uint32_t pixel : picture) colours.insert(pixel & 0xF0F0F0);
    EXPECT_GE(colours.size(), 7u);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last sound leaves the mixer
    const std::vector<int16_t> sound = output.Sound();
    RecordProperty("sound_ms", static_cast<int>(SoundingFrames(sound) * 1000 / kOutputRate));
    EXPECT_NEAR(SoundingFrames(sound) / double(kOutputRate), testsupport::kSampleMovieSeconds, 0.5);
    // The tone at 0.4 of full scale.
    EXPECT_NEAR(ToneAmplitude(sound, testsupport::kSampleMovieHz), 0.4 * 32767, 2500);
    EXPECT_LT(ToneAmplitude(sound, 440.0), 500.0);
}

// Files that hold no movie fail their build, at once and leaving nothing behind.
TEST_F(MovieGraphTest, FilesThatHoldNoMovieFail) {
    const fs::path garbage = folders_.Root() / "garbage.ogv";
    std::ofstream(garbage) << std::string(4096, 'x');
    const fs::path empty = folders_.Root() / "empty.ogv";
    std::ofstream{empty};
    for (const fs::path& path : {folders_.Root() / "missing.ogv", garbage, empty}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(graph_->RenderFile(path.string()), MediaResult::kFailed) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << path;
        EXPECT_EQ(graph_->Run(), MediaResult::kFailed) << path;
        EXPECT_FALSE(graph_->SetVolume(0)) << path;
    }
}

// A movie cut short plays what it holds and then ends (by its end or an error), and a movie of
// one stream plays that stream alone.
TEST_F(MovieGraphTest, DamagedAndOneStreamMoviesPlayWhatTheyHold) {
    MovieSpec spec;
    spec.seconds = 1.0;
    const fs::path whole = Movie("whole.ogv", spec);
    const fs::path cut = folders_.Root() / "cut.ogv";
    {
        std::ifstream in(whole, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        bytes.resize(bytes.size() / 2);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    spec.audio = false;
    const fs::path silent = Movie("silent.ogv", spec);
    spec.audio = true;
    spec.video = false;
    const fs::path blind = Movie("blind.ogv", spec);

    {
        RealTimeOutput output(mixer_);
        ASSERT_EQ(graph_->RenderFile(cut.string()), MediaResult::kOk);
        const int32_t code = RunToEvent(10);
        EXPECT_TRUE(code == kMovieEventComplete || code == kMovieEventErrorAbort) << code;
    }

    const uint32_t before = window_.VideoFrameCount();
    ASSERT_EQ(graph_->RenderFile(silent.string()), MediaResult::kOk);
    EXPECT_TRUE(graph_->HasVideo());
    EXPECT_FALSE(graph_->HasAudio());
    EXPECT_FALSE(graph_->SetVolume(0));
    EXPECT_EQ(RunToEvent(10), kMovieEventComplete);
    EXPECT_GT(window_.VideoFrameCount(), before + 10);

    RealTimeOutput output(mixer_);
    const uint32_t pictures = window_.VideoFrameCount();
    ASSERT_EQ(graph_->RenderFile(blind.string()), MediaResult::kOk);
    EXPECT_FALSE(graph_->HasVideo());
    EXPECT_TRUE(graph_->HasAudio());
    EXPECT_EQ(RunToEvent(10), kMovieEventComplete);
    EXPECT_EQ(window_.VideoFrameCount(), pictures);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(ToneAmplitude(output.Sound(), spec.tone_hz), 8000.0);
}

// A stopped graph keeps its position; a new graph moved there plays on from it to the end.
TEST_F(MovieGraphTest, ANewGraphGoesOnFromAStoppedOnesPosition) {
    MovieSpec spec;
    spec.seconds = 3.0;
    const fs::path path = Movie("three.ogv", spec);
    ASSERT_EQ(graph_->RenderFile(path.string()), MediaResult::kOk);
    ASSERT_NE(graph_->Run(), MediaResult::kFailed);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_EQ(graph_->Stop(), MediaResult::kOk);
    double stopped_at = 0.0;
    ASSERT_TRUE(graph_->GetPosition(&stopped_at));
    EXPECT_GT(stopped_at, 0.5);
    EXPECT_LT(stopped_at, 2.5);

    ASSERT_EQ(graph_->RenderFile(path.string()), MediaResult::kOk);
    ASSERT_TRUE(graph_->SetPosition(stopped_at));
    const uint32_t before = window_.VideoFrameCount();
    ASSERT_NE(graph_->Run(), MediaResult::kFailed);
    EXPECT_EQ(graph_->GetState(5000), MediaResult::kOk);
    double resumed_at = 0.0;
    ASSERT_TRUE(graph_->GetPosition(&resumed_at));
    EXPECT_NEAR(resumed_at, stopped_at, 0.3);
    int32_t code = 0;
    for (int i = 0; i < 100 && !graph_->GetEvent(&code); ++i) notified_.Wait(100);
    EXPECT_EQ(code, kMovieEventComplete);
    // The pictures from there to the end (and the one the jump landed on).
    EXPECT_NEAR(window_.VideoFrameCount() - before, (spec.seconds - stopped_at) * 15 + 1, 3);
}

}  // namespace
