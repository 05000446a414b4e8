// Timelines: timed changes of graphic objects, text boxes, particle cameras and sound effects,
// played on 64 tracks side by side, each track a queue of up to 20 steps that run one after
// another. The script builds a timeline step by step, then runs it for a number of
// milliseconds while the game thread ticks it; a click or skipping may finish it at once, every
// change then jumping to its end.
//
// A step that changes a graphic object is counted in that object's AnimRefList
// (timeline_refs.h), so that destroying the object stops the step first: no step ever points
// at a freed object. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct GraphicObject;
struct TextBox;  // the text engine's box; only handed back to TimelineLinks

constexpr uint32_t ANIM_TRACKS = 64;
constexpr uint32_t ANIM_STEPS_PER_TRACK = 20;

// Tick(kTimelineFinishNow) ends every finite step at once.
constexpr uint32_t kTimelineFinishNow = 0xFFFFFFFFu;
// The span of an endless run (end time = start time - 1), and the duration of its length-0
// steps.
constexpr uint32_t kTimelineEndless = 0xFFFFFFFFu;

enum StepKind : int32_t {
    STEP_STOPPED = -2,
    STEP_WAIT = -1,
    STEP_MOVE = 1,
    STEP_ACCEL_MOVE = 2,
    STEP_ORBIT = 3,
    STEP_FADE = 4,
    STEP_ZOOM = 5,
    STEP_ROTATE = 6,
    STEP_VIBRATE = 7,
    STEP_FLASH = 8,
    STEP_ROTATE_XYZ = 9,
    STEP_SOURCE_SCROLL = 10,
    STEP_SPEED_MOVE = 11,
    STEP_ARC = 12,
    STEP_ZOOM_AREA = 13,
    STEP_ZOOM_X = 14,
    STEP_ZOOM_Y = 15,
    STEP_BEZIER2 = 16,
    STEP_BEZIER3 = 17,
    STEP_VIBRATE_TIMED = 18,
    STEP_TEXT_FADE = 19,
    STEP_TINT = 20,
    STEP_OFFSET = 21,
    STEP_QUAKE = 22,
    STEP_CAMERA_MOVE = 23,
    STEP_CAMERA_ROTATE = 24,
    STEP_CAMERA_SCALAR = 25,
    STEP_SOUND = 26,
};

// One of a step's twelve kind-specific values: a float or a signed integer by kind.
union StepValue {
    float f;
    int32_t i;
};

// One timed step. Zero-filled when made; owned by the manager's slot that points to it.
struct AnimStep {
    GraphicObject* pObject;  // null for object-less kinds, and once the object went away
    TextBox* pTextBox;       // text fades only
    int32_t iCameraId;       // camera kinds: looked up on every change, cameras come and go
    int32_t iSoundId;        // sound steps: the effect channel or id
    uint32_t bRevert;        // 1: at its end the target goes back to its value at the begin
    int32_t iKind;
    StepValue aValue[12];
    uint32_t dwLength;     // asked length in ms; 0 = the whole run
    uint32_t dwStartTime;  // set when laid out
    uint32_t dwDuration;   // set when laid out; kTimelineEndless = for ever
    uint32_t bFinished;    // 1 once its end has been applied
    // 1 once a run has given the step its times. Pause shifting moves only such steps; a
    // start time of 0 is a real time once the clock has wrapped, so it cannot say this.
    uint32_t bLaidOut;
};

class AnimManager {
public:
    // Absolute mode: the object setters change the objects plainly.
    AnimManager();
    // Relative flag 1: every object change is also counted in the property's change field
    // (the animations' share, which a saved game leaves out).
    explicit AnimManager(uint32_t relative);
    // Finishes the run, then stops and frees every step.
    ~AnimManager();

    AnimManager(const AnimManager&) = delete;
    AnimManager& operator=(const AnimManager&) = delete;

    // Where a new step goes (track 64 and above: a free track); null when there is no room.
    AnimStep* AllocStep(uint32_t track, bool append);

    // The adders: 1 when the step was added, else 0 (AddFlash: count x period, 0 when not
    // added). Object steps need an object whose timeline references could be counted.
    uint32_t AddMove(uint32_t track, GraphicObject* object, float dx, float dy, uint32_t revert,
                     uint32_t length, bool append);
    uint32_t AddAccelMove(uint32_t track, GraphicObject* object, float vx, float vy, float ax,
                          float ay, uint32_t revert, uint32_t length, bool append);
    uint32_t AddOrbit(uint32_t track, GraphicObject* object, float cx, float cy, float degrees,
                      uint32_t revert, uint32_t length, bool append);
    uint32_t AddFade(uint32_t track, GraphicObject* object, int32_t delta, uint32_t length,
                     bool append);
    uint32_t AddZoom(uint32_t track, GraphicObject* object, int32_t delta, uint32_t length,
                     bool append);
    uint32_t AddRotate(uint32_t track, GraphicObject* object, float degrees, uint32_t revert,
                       uint32_t length, bool append);
    uint32_t AddVibrate(uint32_t track, GraphicObject* object, float amplitude, float rate,
                        float decay, float direction, float rotate, uint32_t revert,
                        uint32_t length, bool append);
    uint32_t AddFlash(uint32_t track, int32_t count, int32_t period, uint32_t colour,
                      uint32_t length, bool append);
    uint32_t AddRotateXYZ(uint32_t track, GraphicObject* object, float dx, float dy, float dz,
                          uint32_t revert, uint32_t length, bool append);
    uint32_t AddSourceScroll(uint32_t track, GraphicObject* object, int32_t dl, int32_t dt,
                             int32_t dr, int32_t db, uint32_t revert, uint32_t length, bool append);
    uint32_t AddMoveToSlot(uint32_t track, GraphicObject* object, int32_t slot, uint32_t revert,
                           uint32_t length, bool append);
    uint32_t AddSpeedMove(uint32_t track, GraphicObject* object, float vx, float vy, float dx,
                          float dy, uint32_t revert, uint32_t length, bool append);
    uint32_t AddArc(uint32_t track, GraphicObject* object, float cx, float cy, float ex, float ey,
                    int32_t turns, uint32_t revert, uint32_t length, bool append);
    uint32_t AddZoomArea(uint32_t track, GraphicObject* object, int32_t delta, int32_t divisor,
                         uint32_t length, bool append);
    uint32_t AddZoomAxis(uint32_t track, GraphicObject* object, uint32_t axis_y, int32_t delta,
                         int32_t divisor, uint32_t length, bool append);
    uint32_t AddBezier2(uint32_t track, GraphicObject* object, float ex, float ey, float cx,
                        float cy, uint32_t revert, uint32_t length, bool append);
    uint32_t AddBezier3(uint32_t track, GraphicObject* object, float ex, float ey, float c1x,
                        float c1y, float c2x, float c2y, uint32_t revert, uint32_t length,
                        bool append);
    uint32_t AddVibrateStep(uint32_t track, GraphicObject* object, float amplitude, float rate,
                            float decay, float direction, float rotate, uint32_t revert,
                            uint32_t length, bool append);
    uint32_t AddTextFade(uint32_t track, TextBox* box, int32_t delta, uint32_t revert,
                         uint32_t length, bool append);
    uint32_t AddTint(uint32_t track, GraphicObject* object, int32_t dr, int32_t dg, int32_t db,
                     uint32_t revert, uint32_t length, bool append);
    uint32_t AddOffset(uint32_t track, GraphicObject* object, float dx, float dy, uint32_t revert,
                       uint32_t length, bool append);
    uint32_t AddQuake(uint32_t track, GraphicObject* object, float dax, float day, int32_t dperiod,
                      uint32_t revert, uint32_t length, bool append);
    uint32_t AddCameraMove(uint32_t track, int32_t camera, float dx, float dy, float dz,
                           uint32_t revert, uint32_t length, bool append);
    // Angles in tenths of a degree.
    uint32_t AddCameraRotate(uint32_t track, int32_t camera, float dx, float dy, float dz,
                             uint32_t revert, uint32_t length, bool append);
    // The value is divided by 255.
    uint32_t AddCameraScalar(uint32_t track, int32_t camera, float value, uint32_t revert,
                             uint32_t length, bool append);
    uint32_t AddSoundStep(uint32_t track, int32_t sound_id, uint32_t flag, uint32_t length,
                          bool append);
    uint32_t AddWait(uint32_t track, uint32_t length, bool append);

    // Lays the steps out from start and begins the first of every track. end = start - 1 gives
    // an endless run. 1.
    uint32_t Start(uint32_t start, uint32_t end);
    // Once per game-thread turn: 1 when the run has ended.
    uint32_t Tick(uint32_t now);
    // Ends every unfinished step. 1.
    uint32_t FinishAll();
    // The steps acting on the object end and become stopped steps that only take their time;
    // null: every track is finished and emptied.
    void StopForObject(GraphicObject* object);
    // Drops the track's steps where they stand (with finish: each unfinished one ends first).
    void StopTrack(uint32_t track, bool finish);
    void StopStep(uint32_t track, uint32_t slot);
    // Adds the span of a pause to the run's times, so that it goes on where it stood.
    void ShiftTimes(uint32_t span);

    // What the tests and the callers look at.
    const AnimStep* StepAt(uint32_t track, uint32_t slot) const;
    uint32_t CurrentIndex(uint32_t track) const {
        return track < ANIM_TRACKS ? adwCurrent[track] : 0;
    }
    uint32_t IsRunning() const { return bRunning; }
    uint32_t IsFinished() const { return bFinished; }
    uint32_t StartTime() const { return dwStart; }
    uint32_t Span() const { return dwSpan; }
    uint32_t IsRelative() const { return bRelative; }

private:
    // An object step placed and counted in the object's references; null when refused.
    AnimStep* NewObjectStep(uint32_t track, bool append, GraphicObject* object, int32_t kind,
                            uint32_t revert, uint32_t length);
    AnimStep* NewStep(uint32_t track, bool append, int32_t kind, uint32_t revert, uint32_t length);
    // A step on a camera that exists, which it names; null when refused.
    AnimStep* NewCameraStep(uint32_t track, bool append, int32_t camera, int32_t kind,
                            uint32_t revert, uint32_t length);
    void DropStep(AnimStep* step);
    void ReleaseObject(AnimStep* step);
    void BeginStep(AnimStep* step);
    void AdvanceStep(AnimStep* step, uint32_t now);
    void EndStep(AnimStep* step);
    bool TrackIsOnlyWaiting(uint32_t track) const;

    uint32_t dwStart = 0;
    uint32_t dwEnd = 0;
    uint32_t dwSpan = 0;
    uint32_t bRelative = 0;
    AnimStep* apSteps[ANIM_TRACKS][ANIM_STEPS_PER_TRACK] = {};
    uint32_t adwCurrent[ANIM_TRACKS] = {};
    uint32_t bFinished = 0;
    uint32_t bRunning = 0;
};

// What timeline steps reach above the effects: the text engine's boxes, the particle cameras
// and the sound effects. The higher parts install them; an empty link does nothing (play_se
// left empty plays through the sound calls).
struct TimelineLinks {
    // Text boxes: whether the pointer is a live box, its alpha, and an alpha change.
    std::function<bool(TextBox* box)> text_box_live;
    std::function<int32_t(TextBox* box)> text_box_alpha;
    std::function<void(TextBox* box, int32_t delta)> add_text_box_alpha;
    // Particle cameras by id, changed relatively; false when no camera has the id.
    std::function<bool(int32_t id)> camera_exists;
    std::function<bool(int32_t id, float dx, float dy, float dz)> move_camera_by;
    std::function<bool(int32_t id, float drx, float dry, float drz)> rotate_camera_by;
    std::function<bool(int32_t id, float d)> add_camera_scalar;
    // Plays a loaded sound effect once.
    std::function<void(int32_t id)> play_se;
};
void SetTimelineLinks(const TimelineLinks& links);
const TimelineLinks& CurrentTimelineLinks();

}  // namespace engine
