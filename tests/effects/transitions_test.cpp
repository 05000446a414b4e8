// Screen transitions on both renderers, through the graphics core's front end on a fake clock:
// the frames of every type at fixed times (tests/golden/transition_frames.md5), the step's
// time contract, a transition of no time, the colour fades' layer, the rule image, and, on the
// Direct3D renderer, a device loss half-way through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/transition_hooks.h"
#include "effects/transition_types.h"
#include "gamefiles/md5.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/still_frame.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/direct_draw.h"
#include "platform/os/fake_clock.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"
#include "support/transition_scene.h"

namespace {

using namespace engine;
using testsupport::CurrentFrame;
using testsupport::DifferingColours;

constexpr uint32_t kDuration = 1000;
constexpr uint32_t kFadeFrom = TRANSITION_FADE_FROM_COLOR | TRANSITION_CROSS_FADE;
constexpr uint32_t kFadeTo = TRANSITION_FADE_TO_COLOR | TRANSITION_CROSS_FADE;

// Both renderers behind one face: graphics started on a program folder with the transition
// pictures, the transitions joined, and a fake clock.
class Renderer {
public:
    explicit Renderer(bool direct3d) : direct3d_(direct3d) {
        if (direct3d) {
            d3d_ = std::make_unique<testsupport::D3DGraphics>();
        } else {
            clock_ = std::make_unique<platform::ScopedFakeClock>(0xFFFFF000u);
            soft_ = std::make_unique<testsupport::SoftGraphics>();
        }
        InstallTransitionHooks();
        testsupport::WriteTransitionPictures(Folder().ProgramFolder() / "graph");
    }

    bool Start() { return direct3d_ ? d3d_->Start() : soft_->Start(); }
    testsupport::ImageStoreFolder& Folder() {
        return direct3d_ ? static_cast<testsupport::ImageStoreFolder&>(*d3d_) : *soft_;
    }
    platform::FakeClock& Clock() { return direct3d_ ? *d3d_->host.clock : **clock_; }
    const char* Name() const { return direct3d_ ? "d3d" : "soft"; }

private:
    bool direct3d_;
    std::unique_ptr<platform::ScopedFakeClock> clock_;
    std::unique_ptr<testsupport::SoftGraphics> soft_;
    std::unique_ptr<testsupport::D3DGraphics> d3d_;
};

class Transitions : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(renderer_.Start()); }

    bool Direct3D() const { return GetParam(); }

    // The scene changes from the old picture to the new one; the new screen's frame is noted.
    void ChangeScene() {
        testsupport::ShowOldThenPlaceNew();
        old_frame_ = CurrentFrame();
    }
    // The new screen as the renderer draws it without a transition.
    std::vector<uint32_t> NewFrame() {
        ForgetStillFrame();
        DrawFrame();
        return CurrentFrame();
    }

    uint32_t Start(uint32_t type, uint32_t duration = kDuration) {
        ChangeScene();
        if (type == kFadeFrom) return start_ = StartFadeFromColor(1, duration, 0x000000);
        if (type == kFadeTo) return start_ = StartFadeToColor(1, duration, 0xFFFFFF);
        if (type == TRANSITION_RULE_IMAGE) {
            return start_ = StartRuleTransition(testsupport::kTransitionRulePicture, duration);
        }
        return start_ = StartTransition(type, duration);
    }
    uint32_t StepAt(uint32_t ms) {
        renderer_.Clock().Set(start_ + ms);
        return StepTransition(start_, start_ + ms);
    }

    Renderer renderer_{GetParam()};
    uint32_t start_ = 0;
    std::vector<uint32_t> old_frame_;
};

INSTANTIATE_TEST_SUITE_P(BothRenderers, Transitions, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Direct3D" : "Software"; });

// The golden digests, keyed "renderer type ms".
std::map<std::string, std::string> GoldenDigests() {
    const std::filesystem::path golden =
        std::filesystem::path(TESTS_SOURCE_DIR) / "golden" / "transition_frames.md5";
    std::map<std::string, std::string> digests;
    std::ifstream in(golden);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string renderer, type, ms, md5;
        if (fields >> renderer >> type >> ms >> md5)
            digests[renderer + " " + type + " " + ms] = md5;
    }
    return digests;
}

std::string Md5Of(const std::vector<uint32_t>& frame) {
    char md5[33];
    Md5Hex(frame.data(), frame.size() * 4, md5);
    return md5;
}

// Every type's frame a third and two thirds of the way through, as the renderer draws it.
TEST_P(Transitions, EachTypeDrawsItsGoldenFrames) {
    const uint32_t types[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,    10,        11,     12,
                              13, 20, 21, 22, 23, 30, 32, 33, 1000, kFadeFrom, kFadeTo};
    const std::map<std::string, std::string> golden = GoldenDigests();
    std::string missing;
    for (const uint32_t type : types) {
        ASSERT_NE(Start(type), 0u) << type;
        for (const uint32_t ms : {333u, 667u}) {
            ASSERT_EQ(StepAt(ms), 0u) << type;
            std::ostringstream key;
            key << renderer_.Name() << " " << std::hex << type << std::dec << " " << ms;
            const std::vector<uint32_t> frame = CurrentFrame();
            const std::string md5 = Md5Of(frame);
            if (const char* dump = std::getenv("GOLDEN_FRAME_DUMP")) {
                std::string file = std::string(dump) + "_" + renderer_.Name() + "_" +
                                   std::to_string(type) + "_" + std::to_string(ms) + ".bgra";
                std::ofstream(file, std::ios::binary)
                    .write(reinterpret_cast<const char*>(frame.data()), frame.size() * 4);
            }
            const auto found = golden.find(key.str());
            if (found == golden.end() || found->second != md5)
                missing += key.str() + " " + md5 + "\n";
        }
        EndTransition();
    }
    EXPECT_TRUE(missing.empty()) << "frames that differ (see tests/golden/README.md):\n" << missing;
}

// The step draws up to and at the duration and reports the end only after it; a time before
// the start has passed the end long ago. The picture types show nothing while they run, and
// every end shows the new screen.
TEST_P(Transitions, TheStepRunsUntilTheDurationHasPassed) {
    Start(TRANSITION_ROWS_DOWN);
    EXPECT_EQ(StepAt(0), 0u);
    EXPECT_EQ(DifferingColours(CurrentFrame(), old_frame_), 800u) << "row 0 only";
    EXPECT_EQ(StepAt(kDuration), 0u);
    const std::vector<uint32_t> at_end = CurrentFrame();
    EXPECT_EQ(StepAt(kDuration + 1), 1u);
    EXPECT_EQ(StepTransition(start_, start_ - 1), 1u);
    EndTransition();
    const std::vector<uint32_t> new_frame = NewFrame();
    EXPECT_EQ(DifferingColours(at_end, new_frame), 0u) << "every band is full at the end";

    for (const uint32_t type : {15u, 24u, 31u}) {
        Start(type);
        EXPECT_EQ(StepAt(500), 0u);
        EXPECT_EQ(DifferingColours(CurrentFrame(), old_frame_), 0u) << type;
        EndTransition();
        EXPECT_EQ(DifferingColours(CurrentFrame(), new_frame), 0u) << type;
    }
}

// A transition of no time shows the new screen in the one frame of its start millisecond
// (within the few levels that the blends' own rounding leaves) and ends at the next.
TEST_P(Transitions, ATransitionOfNoTimeShowsTheNewScreenAtOnce) {
    ChangeScene();
    const std::vector<uint32_t> new_frame = NewFrame();
    auto near_new = [&](const std::vector<uint32_t>& frame) {
        size_t far = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int(frame[i] >> shift & 0xFF), b = int(new_frame[i] >> shift & 0xFF);
                if (std::abs(a - b) > 4) ++far;
            }
        }
        return far;
    };
    for (uint32_t type = 0; type <= 33; ++type) {
        const bool no_picture = (type >= 14 && type <= 19) || (type >= 24 && type <= 29) ||
                                type == 31 || (type == TRANSITION_WAVE && !Direct3D());
        Start(type, 0);
        EXPECT_EQ(StepAt(0), 0u) << type;
        if (no_picture) {
            EXPECT_EQ(DifferingColours(CurrentFrame(), old_frame_), 0u) << type;
        } else {
            EXPECT_EQ(near_new(CurrentFrame()), 0u) << type;
        }
        EXPECT_EQ(StepAt(1), 1u) << type;
        EndTransition();
        EXPECT_EQ(near_new(CurrentFrame()), 0u) << type;
    }
}

// A fade from a colour lays a full-screen colour over the scene whose alpha falls with the
// time; the end deletes it. The script may delete it meanwhile, and a second start lets go of
// the first one's layer.
TEST_P(Transitions, AColourFadesLayerFollowsTheTimeAndGoesAtTheEnd) {
    auto colour_layer = [] { return FindObjectByPriority(24, nullptr); };
    Start(kFadeFrom);
    GraphicObject* layer = colour_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(GetObjectAlpha(layer), 255);
    StepAt(250);
    EXPECT_EQ(GetObjectAlpha(layer), 255 - 64);
    EndTransition();
    EXPECT_EQ(colour_layer(), nullptr);

    Start(kFadeTo);
    ASSERT_NE(colour_layer(), nullptr);
    DeleteObjectsFromPriority(24);
    DrawFrame();
    DrawFrame();  // the layer is freed
    EXPECT_EQ(StepAt(500), 0u);
    EndTransition();

    Start(kFadeTo);
    const uint32_t first = colour_layer()->id;
    StartFadeFromColor(1, kDuration, 0xFF0000);
    EXPECT_EQ(FindGraphicObject(first), nullptr) << "the first fade's layer stays behind";
    ASSERT_NE(colour_layer(), nullptr);
    EndTransition();
    EXPECT_EQ(colour_layer(), nullptr);
}

// The rule image decides where the screen changes first: its dark corner (top-left) turns new
// before the light one. A rule image that cannot be read at every screen position is refused,
// as is a missing one: the start gives 0 and the change shows at once.
TEST_P(Transitions, TheRuleImageDecidesWhereTheScreenChangesFirst) {
    ASSERT_NE(Start(TRANSITION_RULE_IMAGE), 0u);
    StepAt(500);
    const std::vector<uint32_t> frame = CurrentFrame();
    EndTransition();
    const std::vector<uint32_t> new_frame = CurrentFrame();
    // The blend weighs both screens by 255 and 0 out of 256 where a pixel has wholly changed
    // or not at all.
    auto within_one = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1) return false;
        }
        return true;
    };
    EXPECT_TRUE(within_one(frame.front(), new_frame.front()));
    EXPECT_TRUE(within_one(frame.back(), old_frame_.back()));
    EXPECT_FALSE(within_one(frame.back(), new_frame.back()));

    renderer_.Folder().WriteGraph("small_rule.epa", testsupport::EpOfColour(400, 300, 0xFF000000u));
    ChangeScene();
    EXPECT_EQ(StartRuleTransition("small_rule", kDuration), 0u);
    EXPECT_EQ(StartRuleTransition("no_such_rule", kDuration), 0u);
    EXPECT_EQ(StartRuleTransition(nullptr, kDuration), 0u);
    EXPECT_FALSE(IsTransitionRunning());
}

// The cross-fade on the software renderer fades every pixel, those that no object of the new
// scene covers (black) as well.
TEST_P(Transitions, TheCrossFadeFadesPixelsNoObjectCovers) {
    ClearObjectList();
    const uint32_t old_id = AddObject(testsupport::kTransitionOldPicture, -1, 1, 0);
    DrawFrame();
    old_frame_ = CurrentFrame();
    DeleteObject(FindGraphicObject(old_id));
    renderer_.Folder().WriteGraph("half.epa", testsupport::EpOfColour(400, 600, 0xFFFFFFFFu));
    AddObject("half", -1, 1, 0);
    start_ = StartTransition(TRANSITION_CROSS_FADE, kDuration);
    StepAt(500);
    const uint32_t bare = CurrentFrame()[300 * 800 + 600];
    const uint32_t before = old_frame_[300 * 800 + 600];
    for (int shift = 0; shift < 24; shift += 8) {
        const int got = int(bare >> shift & 0xFF), was = int(before >> shift & 0xFF);
        EXPECT_NEAR(got, was / 2, 2) << "channel at bit " << shift;
    }
    EndTransition();
}

// The Direct3D renderer's cells and soft-edged wipe, from black to white, so that a pixel's
// green byte is the new screen's share: the even cells take the first half of the time and the
// odd ones the second; the wipe's edge runs on across a tile border without a step.
TEST(TransitionsOnDirect3D, CellsAndSoftEdgesFollowTheirGradients) {
    Renderer renderer(true);
    renderer.Folder().WriteGraph("black.epa", testsupport::EpOfColour(800, 600, 0xFF000000u));
    renderer.Folder().WriteGraph("white.epa", testsupport::EpOfColour(800, 600, 0xFFFFFFFFu));
    ASSERT_TRUE(renderer.Start());
    auto start = [](uint32_t type) {
        ClearObjectList();
        const uint32_t black = AddObject("black", -1, 1, 0);
        DrawFrame();
        DeleteObject(FindGraphicObject(black));
        AddObject("white", -1, 1, 0);
        return StartTransition(type, kDuration);
    };
    auto green = [](int x, int y) { return int(CurrentFrame()[size_t(y) * 800 + x] >> 8 & 0xFF); };

    // p255 127: the even cells from 255 at their top to 252 at their bottom, the odd ones not
    // begun; p255 128: the even cells whole, the odd ones begun at 0.
    uint32_t at = start(TRANSITION_CELLS_FROM_TOP);
    StepTransition(at, at + 498);
    EXPECT_EQ(green(5, 0), 255);
    EXPECT_NEAR(green(5, 31), 252, 1);
    EXPECT_EQ(green(40, 0), 0);
    EXPECT_EQ(green(40, 32), 255) << "cell (1, 1) is even";
    StepTransition(at, at + 502);
    EXPECT_EQ(green(5, 31), 255);
    EXPECT_EQ(green(40, 0), 0);
    EndTransition();

    // The edge at 270: opaque up to 238, falling to nothing at 270, across the border at 256.
    at = start(TRANSITION_WIPE_RIGHT);
    StepTransition(at, at + 325);
    EXPECT_EQ(green(237, 300), 255);
    EXPECT_EQ(green(270, 300), 0);
    for (int x = 238; x < 270; ++x) {
        EXPECT_LE(green(x + 1, 300), green(x, 300)) << x;
        EXPECT_LE(green(x, 300) - green(x + 1, 300), 12) << x;
    }
    EndTransition();
}

// The Direct3D renderer loses its device half-way through: the steps draw nothing while it is
// lost, and after the restore the transition goes on from screens drawn again, frame for frame
// as it would have without the loss.
TEST(TransitionsOnDirect3D, ADeviceLossHalfWayThroughIsSurvived) {
    Renderer renderer(true);
    ASSERT_TRUE(renderer.Start());
    for (const uint32_t type : {TRANSITION_ROWS_DOWN, TRANSITION_WAVE, TRANSITION_RULE_IMAGE}) {
        testsupport::ShowOldThenPlaceNew();
        const uint32_t start =
            type == TRANSITION_RULE_IMAGE
                ? StartRuleTransition(testsupport::kTransitionRulePicture, kDuration)
                : StartTransition(type, kDuration);
        ASSERT_EQ(StepTransition(start, start + 600), 0u);
        const std::vector<uint32_t> at_600 = CurrentFrame();

        platform::d3d::LoseAllVideoMemorySurfaces();
        EXPECT_EQ(IsGraphicsLost(), 1u);
        EXPECT_EQ(StepTransition(start, start + 500), 0u) << "nothing drawn, not over";
        ReleaseGraphicsDevice(0);
        ASSERT_EQ(RestoreGraphicsDevice(), 1u);
        EXPECT_EQ(IsGraphicsLost(), 0u);
        ASSERT_EQ(StepTransition(start, start + 600), 0u);
        EXPECT_EQ(DifferingColours(CurrentFrame(), at_600), 0u) << type;
        EXPECT_EQ(StepTransition(start, start + kDuration + 1), 1u);
        EndTransition();
    }
}

}  // namespace
