#include "support/sample_game_particles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "support/image_store_folder.h"
#include "support/sample_game_scenario.h"

namespace testsupport {
namespace {

constexpr uint32_t kParameters = 0x0403000A;
constexpr uint32_t kEmitter = 0x0403010E;
constexpr uint32_t kCamera = 0x04030210;
constexpr uint32_t kStartParticles = 0x04030302;
constexpr uint32_t kNewTimeline = 0x04010001;
constexpr uint32_t kCameraMoveStep = 0x04012006;
constexpr uint32_t kRunTimeline = 0x04010103;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kModulo = 0x02000603;
constexpr uint32_t kCompareEqual = 0x02010003;
constexpr uint32_t kHandlerLeft = 3;
// The handler records a save point of its own once the shower has changed, so that Save keeps
// it: a load resumes there, and the handler returns to the line the key was pressed at. No
// message has this id.
constexpr uint32_t kSavePointId = 0x5A00;
// The Left presses of the story (kept in saved games), and a scratch word.
constexpr uint32_t kPresses = 90;

constexpr const char* kSpark = "pt_spark";
constexpr int32_t kEmitterId = 1, kCameraId = 1;

// A gentle wind (in thousandths) and the layer point 700 before the camera, in the middle of
// the shower: its nearer half falls in front of the figures, its farther half behind them.
constexpr int32_t kWind = 150;
constexpr int32_t kLayerZ = 100;
// 400 sparks from a box 300 wide and deep above the middle of the world, falling towards 6 a
// frame with a little scatter (values in thousandths).
constexpr int32_t kSparks = 400;
constexpr int32_t kFallRate = 40, kFallSpeed = 6000, kDriftWeight = 1000, kScatter = 100;
// The camera 600 before the box, focal length 500; sprites at 1.2 times their size near it and
// 0.4 far away (in hundredths).
constexpr int32_t kCameraZ = -600, kFocal = 500, kNearScale = 120, kFarScale = 40;
// Run ahead so that the shower starts full; the pan's distance in world units.
constexpr int32_t kPreRun = 300;
constexpr int32_t kPan = 400;

// A spark: opaque in its middle, fading out to its edge, filling its tile.
std::vector<uint8_t> Spark() {
    return EpOfPixels(32, 32, [](uint32_t x, uint32_t y) {
        const double d = std::hypot(x - 15.5, y - 15.5);
        const double a = d < 6 ? 1.0 : std::clamp((15.0 - d) / 9.0, 0.0, 1.0);
        return uint32_t(std::lround(a * 255)) << 24 | kSampleSparkColour;
    });
}

}  // namespace

void AppendParticleSection(SampleScenario& s) {
    const uint32_t spark = s.files.Add(kSpark);
    const uint32_t presses = GameVar(kPresses);
    const uint32_t which = GameVar(kPresses + 1);
    s.code.SetInputHandler(kHandlerLeft, "pt_left");
    s.routines.Label("pt_left")
        .Emit(kAdd, {presses, Imm(1)})
        .Emit(kMove, {which, presses})
        .Emit(kCompareEqual, {which, Imm(1)})
        .IfNot(which, "pt_pan")
        // The first press: the wind and the layer point, the emitter, the camera, and the start.
        .Emit(kParameters, {Imm(kWind), Imm(0), Imm(kWind / 2), Imm(-kWind), Imm(0),
                            Imm(-kWind / 2), Imm(0), Imm(0), Imm(kLayerZ)})
        .Emit(kEmitter,
              {Imm(kEmitterId), spark, Imm(kSparks), Imm(0), Imm(150), Imm(100), Imm(300), Imm(300),
               Imm(200), Imm(kFallRate), Imm(kFallSpeed), Imm(kDriftWeight), Imm(kScatter)})
        .Emit(kCamera, {Imm(kCameraId), Imm(0), Imm(300), Imm(kCameraZ), Imm(0), Imm(0), Imm(0),
                        Imm(10), Imm(3000), Imm(100), Imm(2500), Imm(kFocal), Imm(kNearScale),
                        Imm(kFarScale), Imm(255)})
        .Emit(kStartParticles, {Imm(kPreRun)})
        .Jump("pt_saved");
    // Later presses pan the camera: to the right on even presses, back on odd ones.
    s.routines.Label("pt_pan")
        .Emit(kMove, {which, presses})
        .Emit(kModulo, {which, Imm(2)})
        .IfNot(which, "pt_pan_right")
        .Emit(kNewTimeline)
        .Emit(kCameraMoveStep, {Imm(0), Imm(kCameraId), Imm(-kPan), Imm(0), Imm(0)})
        .Emit(kRunTimeline, {Imm(kSamplePanMs), Imm(0)})
        .Jump("pt_saved")
        .Label("pt_pan_right")
        .Emit(kNewTimeline)
        .Emit(kCameraMoveStep, {Imm(0), Imm(kCameraId), Imm(kPan), Imm(0), Imm(0)})
        .Emit(kRunTimeline, {Imm(kSamplePanMs), Imm(0)})
        .Label("pt_saved")
        .SavePoint(kSavePointId)
        .Return();
}

void WriteSampleParticles(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    std::filesystem::create_directories(graph);
    WriteBytes(graph / (std::string(kSpark) + ".epa"), Spark());
}

}  // namespace testsupport
