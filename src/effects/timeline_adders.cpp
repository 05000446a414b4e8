// The step adders: each places a step of its kind on a track and stores what the kind needs.
// The values' places (A0 ... A11) are those the kind's maths reads (timeline_steps.cpp).
#include <initializer_list>

#include "common/shared_helpers.h"
#include "effects/effect_math.h"
#include "effects/timeline.h"
#include "effects/timeline_refs.h"
#include "effects/timeline_step_kinds.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"

namespace engine {

namespace {

// Passed to AddColorObject as the third argument when AddFlash makes its colour object.
constexpr int32_t kFlashPriority = 24;
// The flash command's own default; the step divides by its period.
constexpr int32_t kDefaultFlashPeriod = 1000;
// A full turn in radians, as a double. TenthsToRadians maps 3600 tenths of a degree onto it.
constexpr double kTwoPi = 6.2831854820251465;

float& F(AnimStep* s, int i) {
    return s->aValue[i].f;
}
int32_t& I(AnimStep* s, int i) {
    return s->aValue[i].i;
}

// Stores values in a new step's places from `first` on: 1, or 0 when there is no step.
uint32_t StoreFloats(AnimStep* s, int first, std::initializer_list<float> values) {
    // A null step means the add was refused. Returning 0 here lets the adders return StoreFloats
    // or StoreInts directly.
    if (!s) return 0;
    // Places are filled one after another from first. For example, first 6 with four values fills
    // places 6 to 9. Places not written keep the zero the step was allocated with.
    for (float v : values) F(s, first++) = v;
    return 1;
}
uint32_t StoreInts(AnimStep* s, int first, std::initializer_list<int32_t> values) {
    if (!s) return 0;
    for (int32_t v : values) I(s, first++) = v;
    return 1;
}

float TenthsToRadians(float tenths_of_degree) {
    // Computed in double, then narrowed to float. For example, 900 tenths gives 900 * 6.28318... /
    // 3600, about 1.5708.
    return float(tenths_of_degree * kTwoPi / 3600.0);
}

bool CameraExists(int32_t camera) {
    // With no camera_exists link installed, this gives false, so every camera step is refused.
    const TimelineLinks& links = CurrentTimelineLinks();
    return links.camera_exists && links.camera_exists(camera);
}

}  // namespace

uint32_t AnimManager::AddMove(uint32_t track, GraphicObject* object, float dx, float dy,
                              uint32_t revert, uint32_t length, bool append) {
    // The move's offset goes to places 2 and 3; places 0 and 1 stay zero.
    AnimStep* s = NewObjectStep(track, append, object, STEP_MOVE, revert, length);
    return StoreFloats(s, 2, {dx, dy});
}

uint32_t AnimManager::AddAccelMove(uint32_t track, GraphicObject* object, float vx, float vy,
                                   float ax, float ay, uint32_t revert, uint32_t length,
                                   bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ACCEL_MOVE, revert, length);
    // Velocity goes to places 6 and 7, acceleration to places 8 and 9.
    return StoreFloats(s, 6, {vx, vy, ax, ay});
}

uint32_t AnimManager::AddOrbit(uint32_t track, GraphicObject* object, float cx, float cy,
                               float degrees, uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ORBIT, revert, length);
    if (!s) return 0;
    // The centre is stored negated in places 6 and 7, with the turn in degrees in place 8.
    F(s, 6) = -cx;
    F(s, 7) = -cy;
    F(s, 8) = degrees;
    // Where the whole turn ends, from the start, so that the end lands where the motion does.
    float x = 0, y = 0;
    // TurnVector turns the vector in places 6 and 7 by WithinOneTurn(degrees). Places 4 and 5 then
    // hold the turned vector minus the stored one, which is the end displacement.
    TurnVector(WithinOneTurn(degrees), F(s, 6), F(s, 7), &x, &y);
    F(s, 4) = x - F(s, 6);
    F(s, 5) = y - F(s, 7);
    return 1;
}

uint32_t AnimManager::AddFade(uint32_t track, GraphicObject* object, int32_t delta, uint32_t length,
                              bool append) {
    // Fades take no revert flag: 0 is always passed, and the delta is kept as an integer in place
    // 0.
    AnimStep* s = NewObjectStep(track, append, object, STEP_FADE, 0, length);
    return StoreInts(s, 0, {delta});
}

uint32_t AnimManager::AddZoom(uint32_t track, GraphicObject* object, int32_t delta, uint32_t length,
                              bool append) {
    // Zoom also ignores revert. The integer delta is kept as a float in place 0.
    AnimStep* s = NewObjectStep(track, append, object, STEP_ZOOM, 0, length);
    return StoreFloats(s, 0, {float(delta)});
}

uint32_t AnimManager::AddRotate(uint32_t track, GraphicObject* object, float degrees,
                                uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ROTATE, revert, length);
    // The angle goes to place 2.
    return StoreFloats(s, 2, {degrees});
}

namespace {

// Shared by both vibrate kinds, which read places 6 to 10. Callers must already have a non-null
// step.
void StoreVibration(AnimStep* s, float amplitude, float rate, float decay, float direction,
                    float rotate) {
    F(s, 6) = amplitude;
    F(s, 7) = rate;
    F(s, 8) = decay;
    F(s, 9) = direction;
    F(s, 10) = rotate;
}

}  // namespace

uint32_t AnimManager::AddVibrate(uint32_t track, GraphicObject* object, float amplitude, float rate,
                                 float decay, float direction, float rotate, uint32_t revert,
                                 uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_VIBRATE, revert, length);
    if (!s) return 0;
    StoreVibration(s, amplitude, rate, decay, direction, rotate);
    // Added to a running timeline (the endless shake takes in new objects), it starts at once.
    if (bRunning) {
        s->dwStartTime = dwStart;
        s->dwDuration = dwSpan;
        s->bLaidOut = 1;
        BeginStep(s);
    }
    return 1;
}

uint32_t AnimManager::AddVibrateStep(uint32_t track, GraphicObject* object, float amplitude,
                                     float rate, float decay, float direction, float rotate,
                                     uint32_t revert, uint32_t length, bool append) {
    // Unlike AddVibrate, this kind never joins a run already in progress; it waits for Start to
    // lay it out.
    AnimStep* s = NewObjectStep(track, append, object, STEP_VIBRATE_TIMED, revert, length);
    if (!s) return 0;
    StoreVibration(s, amplitude, rate, decay, direction, rotate);
    return 1;
}

uint32_t AnimManager::AddFlash(uint32_t track, int32_t count, int32_t period, uint32_t colour,
                               uint32_t length, bool append) {
    // Stored in place 1 and used as the step's divisor, so 0 is replaced. It also feeds the
    // returned count x period.
    if (period == 0) period = kDefaultFlashPeriod;
    // The step first: a colour object made for a step that found no room would stay on the
    // screen for good.
    AnimStep* s = NewStep(track, append, STEP_FLASH, 0, length);
    if (!s) return 0;
    // Count, period, and -1 in place 2, all kept as integers.
    I(s, 0) = count;
    I(s, 1) = period;
    I(s, 2) = -1;
    // The top byte is forced to FF and the low 24 bits of colour are kept. For example, 0x12345678
    // becomes 0xFF345678.
    const uint32_t id = AddColorObject(0, 0xFF000000u | (colour & 0xFFFFFFu), kFlashPriority, 0);
    // An id of 0 is taken as no object made.
    GraphicObject* object = id ? FindGraphicObject(id) : nullptr;
    // The colour object is an ordinary object that the script may delete meanwhile: the step
    // counts itself in its references like any other, or does without it.
    if (object && object->anim_refs && object->anim_refs->AddRef(kAnimRefTimeline, this)) {
        s->pObject = object;
    } else if (object) {
        DeleteObject(object);
    }
    // The product is taken in unsigned arithmetic. For example, count 3 with the default period
    // gives 3000. This is the flash's own timing, not the step's length.
    return uint32_t(count) * uint32_t(period);
}

uint32_t AnimManager::AddRotateXYZ(uint32_t track, GraphicObject* object, float dx, float dy,
                                   float dz, uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ROTATE_XYZ, revert, length);
    // The three angle deltas go to places 0 to 2.
    return StoreFloats(s, 0, {dx, dy, dz});
}

uint32_t AnimManager::AddSourceScroll(uint32_t track, GraphicObject* object, int32_t dl, int32_t dt,
                                      int32_t dr, int32_t db, uint32_t revert, uint32_t length,
                                      bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_SOURCE_SCROLL, revert, length);
    // The four edge deltas (left, top, right, bottom) go to places 0 to 3 as integers.
    return StoreInts(s, 0, {dl, dt, dr, db});
}

uint32_t AnimManager::AddMoveToSlot(uint32_t track, GraphicObject* object, int32_t slot,
                                    uint32_t revert, uint32_t length, bool append) {
    // Reuses the plain move kind: once places 2 and 3 hold the displacement, the step plays
    // exactly like AddMove.
    AnimStep* s = NewObjectStep(track, append, object, STEP_MOVE, revert, length);
    if (!s) return 0;
    // The slot's position is found by placing the object there and back.
    float x0 = 0, y0 = 0, x = 0, y = 0;
    // The position is read, set to the slot, read again, then set back, all in this manager's
    // mode. For example, an object at (100,50) and a slot at (300,80) store 200 and 30.
    GetObjectPosition(object, &x0, &y0);
    SetObjectPositionSlot(object, slot, bRelative);
    GetObjectPosition(object, &x, &y);
    SetObjectPosition(object, x0, y0, bRelative);
    F(s, 2) = x - x0;
    F(s, 3) = y - y0;
    return 1;
}

uint32_t AnimManager::AddSpeedMove(uint32_t track, GraphicObject* object, float vx, float vy,
                                   float dx, float dy, uint32_t revert, uint32_t length,
                                   bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_SPEED_MOVE, revert, length);
    // Argument order differs from storage order: the offset goes in places 4 and 5, the velocity
    // in places 6 and 7.
    return StoreFloats(s, 4, {dx, dy, vx, vy});
}

uint32_t AnimManager::AddArc(uint32_t track, GraphicObject* object, float cx, float cy, float ex,
                             float ey, int32_t turns, uint32_t revert, uint32_t length,
                             bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ARC, revert, length);
    if (!s) return 0;
    // Like the orbit, the centre is stored negated in places 6 and 7 and the end point in places 4
    // and 5.
    F(s, 6) = -cx;
    F(s, 7) = -cy;
    F(s, 4) = ex;
    F(s, 5) = ey;
    // Extra whole turns are added to the angle GetVectorAngle returns, in double. For example, 90
    // with turns 2 gives 810.
    F(s, 8) = float(double(GetVectorAngle(cx, cy, ex, ey)) + 360.0 * turns);
    return 1;
}

uint32_t AnimManager::AddZoomArea(uint32_t track, GraphicObject* object, int32_t delta,
                                  int32_t divisor, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_ZOOM_AREA, 0, length);
    // The quotient from Divided is stored as a float in place 0; revert is always 0.
    return StoreFloats(s, 0, {Divided(delta, divisor)});
}

uint32_t AnimManager::AddZoomAxis(uint32_t track, GraphicObject* object, uint32_t axis_y,
                                  int32_t delta, int32_t divisor, uint32_t length, bool append) {
    // Any non-zero axis_y picks the Y kind.
    const int32_t kind = axis_y ? STEP_ZOOM_Y : STEP_ZOOM_X;
    AnimStep* s = NewObjectStep(track, append, object, kind, 0, length);
    return StoreFloats(s, 0, {Divided(delta, divisor)});
}

uint32_t AnimManager::AddBezier2(uint32_t track, GraphicObject* object, float ex, float ey,
                                 float cx, float cy, uint32_t revert, uint32_t length,
                                 bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_BEZIER2, revert, length);
    // The end point goes first in places 4 and 5, then the control point.
    return StoreFloats(s, 4, {ex, ey, cx, cy});
}

uint32_t AnimManager::AddBezier3(uint32_t track, GraphicObject* object, float ex, float ey,
                                 float c1x, float c1y, float c2x, float c2y, uint32_t revert,
                                 uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_BEZIER3, revert, length);
    // The end point goes in places 4 and 5, then the two control points in places 6 to 9.
    return StoreFloats(s, 4, {ex, ey, c1x, c1y, c2x, c2y});
}

uint32_t AnimManager::AddTextFade(uint32_t track, TextBox* box, int32_t delta, uint32_t revert,
                                  uint32_t length, bool append) {
    // Checked before a slot is taken, because a non-append allocation stops the track's current
    // steps. Text boxes are not reference-counted; only the pointer is kept.
    if (!box) return 0;
    AnimStep* s = NewStep(track, append, STEP_TEXT_FADE, revert, length);
    if (!s) return 0;
    s->pTextBox = box;
    I(s, 0) = delta;
    return 1;
}

uint32_t AnimManager::AddTint(uint32_t track, GraphicObject* object, int32_t dr, int32_t dg,
                              int32_t db, uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_TINT, revert, length);
    // Colour deltas go to places 6 to 8 as integers.
    return StoreInts(s, 6, {dr, dg, db});
}

uint32_t AnimManager::AddOffset(uint32_t track, GraphicObject* object, float dx, float dy,
                                uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_OFFSET, revert, length);
    // The offset goes to places 2 and 3.
    return StoreFloats(s, 2, {dx, dy});
}

uint32_t AnimManager::AddQuake(uint32_t track, GraphicObject* object, float dax, float day,
                               int32_t dperiod, uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewObjectStep(track, append, object, STEP_QUAKE, revert, length);
    if (!s) return 0;
    // Amplitude changes are floats in places 4 and 5; the period change is an integer in place 8.
    F(s, 4) = dax;
    F(s, 5) = day;
    I(s, 8) = dperiod;
    return 1;
}

AnimStep* AnimManager::NewCameraStep(uint32_t track, bool append, int32_t camera, int32_t kind,
                                     uint32_t revert, uint32_t length) {
    // The camera is checked before AllocStep, so a missing camera never clears a track through a
    // non-append allocation.
    if (!CameraExists(camera)) return nullptr;
    AnimStep* s = NewStep(track, append, kind, revert, length);
    // Only the id is kept; the camera is looked up again on each change.
    if (s) s->iCameraId = camera;
    return s;
}

uint32_t AnimManager::AddCameraMove(uint32_t track, int32_t camera, float dx, float dy, float dz,
                                    uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewCameraStep(track, append, camera, STEP_CAMERA_MOVE, revert, length);
    return StoreFloats(s, 0, {dx, dy, dz});
}

uint32_t AnimManager::AddCameraRotate(uint32_t track, int32_t camera, float dx, float dy, float dz,
                                      uint32_t revert, uint32_t length, bool append) {
    AnimStep* s = NewCameraStep(track, append, camera, STEP_CAMERA_ROTATE, revert, length);
    // Converted to radians once, here. For example, 900 tenths is stored as about 1.5708.
    return StoreFloats(s, 0, {TenthsToRadians(dx), TenthsToRadians(dy), TenthsToRadians(dz)});
}

uint32_t AnimManager::AddCameraScalar(uint32_t track, int32_t camera, float value, uint32_t revert,
                                      uint32_t length, bool append) {
    AnimStep* s = NewCameraStep(track, append, camera, STEP_CAMERA_SCALAR, revert, length);
    // For example, 255 is stored as 1.0 and 51 as 0.2.
    return StoreFloats(s, 0, {value / 255.0f});
}

uint32_t AnimManager::AddSoundStep(uint32_t track, int32_t sound_id, uint32_t flag, uint32_t length,
                                   bool append) {
    // The flag is kept where the revert flag goes; it changes nothing.
    AnimStep* s = NewStep(track, append, STEP_SOUND, flag, length);
    if (!s) return 0;
    // The id is kept as given; nothing is checked when the step is added.
    s->iSoundId = sound_id;
    return 1;
}

uint32_t AnimManager::AddWait(uint32_t track, uint32_t length, bool append) {
    // A wait has kind -1. Because of that, a track holding only waits may be taken over by an add
    // for track 64 or above when no track is free.
    return NewStep(track, append, STEP_WAIT, 0, length) ? 1 : 0;
}

}  // namespace engine
