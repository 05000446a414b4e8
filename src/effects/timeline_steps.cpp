// The step kinds' maths. Each kind keeps its start value and its last applied value in the step
// and changes the target only by differences, so that other changes made to the same target
// meanwhile stay in effect.
#include <cmath>
#include <cstdlib>

#include "effects/effect_math.h"
#include "effects/timeline_step_kinds.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/arith.h"
#include "sound/sound_calls.h"

namespace engine {

namespace {

constexpr double kPi = 3.141592502593994;  // the single-precision pi, widened
constexpr float kVibrateRateDivisor = 6283.18505859375f;
constexpr int32_t kNone = -1;

float& F(AnimStep& s, int i) {
    return s.aValue[i].f;
}
int32_t& I(AnimStep& s, int i) {
    return s.aValue[i].i;
}

double Fraction(uint32_t e, uint32_t d) {
    return double(e) / double(d);
}

// --- Linear kinds: V = S + delta x e / d, applied as V - L.

// Where a linear kind keeps its values: nf float and ni integer components, each with the index
// of its first start value (kNone: the start is 0), first last-applied value and first delta.
struct LinearLayout {
    int nf = 0, sf = kNone, lf = 0, df = 0;
    int ni = 0, si = kNone, li = 0, di = 0;
};

// The differences a linear kind applies to its target in one go.
struct Change {
    float f[4];
    int32_t i[4];
};

struct LinearKind {
    int32_t kind;
    LinearLayout layout;
    // Reads the target's start value into the step; null when the start is 0.
    void (*read)(AnimStep& step);
    void (*apply)(AnimStep& step, const Change& change, uint32_t rel);
};

float StartF(AnimStep& s, const LinearLayout& l, int k) {
    return l.sf == kNone ? 0.0f : F(s, l.sf + k);
}
int32_t StartI(AnimStep& s, const LinearLayout& l, int k) {
    return l.si == kNone ? 0 : I(s, l.si + k);
}

// Moves the target to the values given per component and records them as last applied.
void ApplyTowards(AnimStep& s, const LinearKind& kind, const float* vf, const int32_t* vi,
                  uint32_t rel) {
    const LinearLayout& l = kind.layout;
    Change change{};
    for (int k = 0; k < l.nf; ++k) {
        change.f[k] = vf[k] - F(s, l.lf + k);
        F(s, l.lf + k) = vf[k];
    }
    for (int k = 0; k < l.ni; ++k) {
        // Wrapping arithmetic: the target's own setters wrap the same way.
        change.i[k] = int32_t(uint32_t(vi[k]) - uint32_t(I(s, l.li + k)));
        I(s, l.li + k) = vi[k];
    }
    kind.apply(s, change, rel);
}

void BeginLinear(AnimStep& s, const LinearKind& kind) {
    const LinearLayout& l = kind.layout;
    if (kind.read) kind.read(s);
    for (int k = 0; k < l.nf; ++k) F(s, l.lf + k) = StartF(s, l, k);
    for (int k = 0; k < l.ni; ++k) I(s, l.li + k) = StartI(s, l, k);
}

void AdvanceLinear(AnimStep& s, const LinearKind& kind, uint32_t e, uint32_t rel) {
    const LinearLayout& l = kind.layout;
    const double q = Fraction(e, s.dwDuration);
    float vf[4];
    int32_t vi[4];
    for (int k = 0; k < l.nf; ++k) vf[k] = StartF(s, l, k) + float(F(s, l.df + k) * q);
    for (int k = 0; k < l.ni; ++k) {
        vi[k] = int32_t(uint32_t(StartI(s, l, k)) +
                        uint32_t(ShareOfDelta(I(s, l.di + k), e, s.dwDuration)));
    }
    ApplyTowards(s, kind, vf, vi, rel);
}

void EndLinear(AnimStep& s, const LinearKind& kind, uint32_t rel) {
    const LinearLayout& l = kind.layout;
    float vf[4];
    int32_t vi[4];
    for (int k = 0; k < l.nf; ++k) {
        vf[k] = StartF(s, l, k) + (s.bRevert ? 0.0f : F(s, l.df + k));
    }
    for (int k = 0; k < l.ni; ++k) {
        vi[k] = int32_t(uint32_t(StartI(s, l, k)) + (s.bRevert ? 0u : uint32_t(I(s, l.di + k))));
    }
    ApplyTowards(s, kind, vf, vi, rel);
}

// Text boxes come and go with the text engine; a box that is gone is left alone.
bool TextBoxLive(AnimStep& s) {
    const TimelineLinks& links = CurrentTimelineLinks();
    return s.pTextBox && links.text_box_live && links.text_box_alpha && links.add_text_box_alpha &&
           links.text_box_live(s.pTextBox);
}

const LinearKind kLinearKinds[] = {
    {STEP_MOVE,
     {.nf = 2, .sf = 0, .lf = 4, .df = 2},
     [](AnimStep& s) { GetObjectPosition(s.pObject, &F(s, 0), &F(s, 1)); },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         MoveObjectBy(s.pObject, c.f[0], c.f[1], rel);
     }},
    {STEP_FADE,
     {.ni = 1, .si = 1, .li = 2, .di = 0},
     [](AnimStep& s) { I(s, 1) = GetObjectAlpha(s.pObject); },
     [](AnimStep& s, const Change& c, uint32_t rel) { AddObjectAlpha(s.pObject, c.i[0], rel); }},
    {STEP_ZOOM,
     {.nf = 1, .sf = 1, .lf = 2, .df = 0},
     [](AnimStep& s) { F(s, 1) = GetObjectZoomX(s.pObject); },
     [](AnimStep& s, const Change& c, uint32_t rel) { AddObjectZoom(s.pObject, c.f[0], rel); }},
    {STEP_ROTATE,
     {.nf = 1, .sf = 5, .lf = 8, .df = 2},
     [](AnimStep& s) { F(s, 5) = GetObjectRotationZ(s.pObject); },
     [](AnimStep& s, const Change& c, uint32_t rel) { AddObjectRotation(s.pObject, c.f[0], rel); }},
    {STEP_ROTATE_XYZ,
     {.nf = 3, .sf = 3, .lf = 6, .df = 0},
     [](AnimStep& s) { GetObjectRotationXYZ(s.pObject, &F(s, 3), &F(s, 4), &F(s, 5)); },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         AddObjectRotationXYZ(s.pObject, c.f[0], c.f[1], c.f[2], rel);
     }},
    {STEP_SOURCE_SCROLL,
     {.ni = 4, .si = 4, .li = 8, .di = 0},
     [](AnimStep& s) {
         RECT r{};
         GetObjectSourceRect(s.pObject, &r);
         I(s, 4) = r.left, I(s, 5) = r.top, I(s, 6) = r.right, I(s, 7) = r.bottom;
     },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         const RECT d{c.i[0], c.i[1], c.i[2], c.i[3]};
         AddObjectSourceRect(s.pObject, &d, rel);
     }},
    {STEP_ZOOM_X,
     {.nf = 1, .sf = 1, .lf = 2, .df = 0},
     [](AnimStep& s) {
         float y = 0;
         GetObjectZoom(s.pObject, &F(s, 1), &y);
     },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         AddObjectZoomXY(s.pObject, c.f[0], 0, rel);
     }},
    {STEP_ZOOM_Y,
     {.nf = 1, .sf = 1, .lf = 2, .df = 0},
     [](AnimStep& s) {
         float x = 0;
         GetObjectZoom(s.pObject, &x, &F(s, 1));
     },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         AddObjectZoomXY(s.pObject, 0, c.f[0], rel);
     }},
    {STEP_TEXT_FADE,
     {.ni = 1, .si = 1, .li = 2, .di = 0},
     [](AnimStep& s) {
         I(s, 1) = TextBoxLive(s) ? CurrentTimelineLinks().text_box_alpha(s.pTextBox) : 0;
     },
     [](AnimStep& s, const Change& c, uint32_t) {
         if (TextBoxLive(s)) CurrentTimelineLinks().add_text_box_alpha(s.pTextBox, c.i[0]);
     }},
    {STEP_TINT,
     {.ni = 3, .si = 0, .li = 3, .di = 6},
     [](AnimStep& s) { GetObjectTint(s.pObject, &I(s, 0), &I(s, 1), &I(s, 2)); },
     [](AnimStep& s, const Change& c, uint32_t rel) {
         AddObjectTint(s.pObject, c.i[0], c.i[1], c.i[2], rel);
     }},
    {STEP_OFFSET,
     {.nf = 2, .sf = 0, .lf = 4, .df = 2},
     [](AnimStep& s) { GetObjectOffset(s.pObject, &F(s, 0), &F(s, 1)); },
     [](AnimStep& s, const Change& c, uint32_t) { AddObjectOffset(s.pObject, c.f[0], c.f[1]); }},
    {STEP_QUAKE,
     {.nf = 2, .sf = 0, .lf = 2, .df = 4, .ni = 1, .si = 6, .li = 7, .di = 8},
     [](AnimStep& s) {
         float phase = 0;
         uint32_t period = 0;
         GetObjectQuake(s.pObject, &phase, &F(s, 0), &F(s, 1), &period);
         I(s, 6) = int32_t(period);
     },
     [](AnimStep& s, const Change& c, uint32_t) {
         AddObjectQuake(s.pObject, c.f[0], c.f[1], uint32_t(c.i[0]));
     }},
    {STEP_CAMERA_MOVE,
     {.nf = 3, .sf = kNone, .lf = 6, .df = 0},
     nullptr,
     [](AnimStep& s, const Change& c, uint32_t) {
         if (CurrentTimelineLinks().move_camera_by) {
             CurrentTimelineLinks().move_camera_by(s.iCameraId, c.f[0], c.f[1], c.f[2]);
         }
     }},
    {STEP_CAMERA_ROTATE,
     {.nf = 3, .sf = kNone, .lf = 6, .df = 0},
     nullptr,
     [](AnimStep& s, const Change& c, uint32_t) {
         if (CurrentTimelineLinks().rotate_camera_by) {
             CurrentTimelineLinks().rotate_camera_by(s.iCameraId, c.f[0], c.f[1], c.f[2]);
         }
     }},
    {STEP_CAMERA_SCALAR,
     {.nf = 1, .sf = kNone, .lf = 2, .df = 0},
     nullptr,
     [](AnimStep& s, const Change& c, uint32_t) {
         if (CurrentTimelineLinks().add_camera_scalar) {
             CurrentTimelineLinks().add_camera_scalar(s.iCameraId, c.f[0]);
         }
     }},
};

const LinearKind* FindLinearKind(int32_t kind) {
    for (const LinearKind& k : kLinearKinds) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

// --- Moves along a path: the position at the begin in A0, A1, the last applied in A2, A3.

void BeginPath(AnimStep& s) {
    GetObjectPosition(s.pObject, &F(s, 0), &F(s, 1));
    F(s, 2) = F(s, 0);
    F(s, 3) = F(s, 1);
}

void MoveTo(AnimStep& s, float x, float y, uint32_t rel) {
    MoveObjectBy(s.pObject, x - F(s, 2), y - F(s, 3), rel);
    F(s, 2) = x;
    F(s, 3) = y;
}

// Most path kinds end on A0 + A4, A1 + A5, or back at the start.
void EndPath(AnimStep& s, uint32_t rel) {
    if (s.bRevert) {
        MoveTo(s, F(s, 0), F(s, 1), rel);
    } else {
        MoveTo(s, F(s, 0) + F(s, 4), F(s, 1) + F(s, 5), rel);
    }
}

// Accelerated moves: (a t / 2 + v) t from the start, t in seconds; v in A6, A7, a in A8, A9.
void AccelerateTo(AnimStep& s, float t, uint32_t rel) {
    MoveTo(s, (F(s, 8) * t / 2 + F(s, 6)) * t + F(s, 0), (F(s, 9) * t / 2 + F(s, 7)) * t + F(s, 1),
           rel);
}

float Seconds(uint32_t ms) {
    return float(ms) / 1000.0f;
}

void BeginSpeedMove(AnimStep& s) {
    BeginPath(s);
    // The acceleration that covers A4, A5 in the step's time from the start speed; a step of
    // no time has nothing to accelerate (it ends at once).
    const float t = Seconds(s.dwDuration);
    F(s, 8) = t > 0 ? (F(s, 4) / t - F(s, 6)) * 2 / t : 0.0f;
    F(s, 9) = t > 0 ? (F(s, 5) / t - F(s, 7)) * 2 / t : 0.0f;
}

void EndAccelMove(AnimStep& s, uint32_t rel) {
    if (s.bRevert) {
        MoveTo(s, F(s, 0), F(s, 1), rel);
    } else {
        AccelerateTo(s, Seconds(s.dwDuration), rel);
    }
}

// Orbit and arc: A6, A7 the vector from the centre to the start, A8 the total angle.
void TurnTo(AnimStep& s, double degrees, uint32_t rel) {
    float x = 0, y = 0;
    TurnVector(degrees, F(s, 6), F(s, 7), &x, &y);
    MoveTo(s, x + F(s, 0) - F(s, 6), y + F(s, 1) - F(s, 7), rel);
}

void AdvanceOrbit(AnimStep& s, uint32_t e, uint32_t rel) {
    TurnTo(s, WithinOneTurn(Fraction(e, s.dwDuration) * F(s, 8)), rel);
}

// The arc's angle is measured clockwise on the screen, the way the angle to its end point is
// taken, so that it passes through the end point; the animation programs' arc does the same.
void AdvanceArc(AnimStep& s, uint32_t e, uint32_t rel) {
    TurnTo(s, WithinOneTurn(-Fraction(e, s.dwDuration) * F(s, 8)), rel);
}

// Vibration: A6 amplitude, A7 rate, A8 decay per second, A9 direction, A10 turn rate
// (exactly -1: a random direction every tick).
void AdvanceVibrate(AnimStep& s, uint32_t e, uint32_t rel, bool timed_rate) {
    double m = F(s, 6);
    if (s.dwDuration != kTimelineEndless) m -= double(e) / 1000.0 * F(s, 8);
    if (m < 1.0) {
        MoveTo(s, F(s, 0), F(s, 1), rel);
        return;
    }
    const double phase = timed_rate ? double(e) * F(s, 7) * kPi / 500000.0
                                    : double(e) * F(s, 7) / kVibrateRateDivisor;
    const double shift = m * std::sin(phase);
    const double direction = F(s, 10) == -1.0f ? platform::CrtRand() * 360.0 / 32767.0
                                               : double(e) / 1000.0 * F(s, 10) + F(s, 9);
    const double r = 2 * WithinOneTurn(direction) * kPi / 360.0;
    MoveTo(s, float(std::cos(r) * shift + F(s, 0)), float(-std::sin(r) * shift + F(s, 1)), rel);
}

// Curves: end point A4, A5; controls from A6.
void AdvanceBezier2(AnimStep& s, uint32_t e, uint32_t rel) {
    const double t = Fraction(e, s.dwDuration), u = 1 - t;
    // The x offset only ever takes whole pixels.
    const double x = std::trunc((2 * F(s, 6) * u + F(s, 4) * t) * t);
    const double y = (2 * F(s, 7) * u + F(s, 5) * t) * t;
    MoveTo(s, float(F(s, 0) + x), float(F(s, 1) + y), rel);
}

void AdvanceBezier3(AnimStep& s, uint32_t e, uint32_t rel) {
    const double t = Fraction(e, s.dwDuration), u = 1 - t;
    const double x = ((F(s, 6) * u + F(s, 8) * t) * 3 * u + F(s, 4) * t * t) * t;
    const double y = ((F(s, 7) * u + F(s, 9) * t) * 3 * u + F(s, 5) * t * t) * t;
    MoveTo(s, float(F(s, 0) + x), float(F(s, 1) + y), rel);
}

// Area zoom: the zoom grows so that the area grows evenly. A1 start, A3 start squared, A4 the
// growth of the square, A2 last applied.
void BeginZoomArea(AnimStep& s) {
    const float z0 = GetObjectZoomX(s.pObject);
    F(s, 1) = z0;
    F(s, 3) = z0 * z0;
    F(s, 4) = (z0 + F(s, 0)) * (z0 + F(s, 0)) - z0 * z0;
    F(s, 2) = z0;
}

void AdvanceZoomArea(AnimStep& s, uint32_t e, uint32_t rel) {
    const double square = F(s, 3) + double(e) * F(s, 4) / double(s.dwDuration);
    const float z = float(std::sqrt(square > 0 ? square : 0.0));
    AddObjectZoom(s.pObject, z - F(s, 2), rel);
    F(s, 2) = z;
}

void EndZoomArea(AnimStep& s, uint32_t rel) {
    const float z = F(s, 1) + (s.bRevert ? 0.0f : F(s, 0));
    AddObjectZoom(s.pObject, z - F(s, 2), rel);
    F(s, 2) = z;
}

// Flash: A0 count, A1 period, A2 the last period seen. Full colour for the first quarter of
// each period, a fade to nothing over the next half, nothing in the last quarter.
void AdvanceFlash(AnimStep& s, uint32_t e, uint32_t rel) {
    const int64_t period = I(s, 1);
    if (!s.pObject || period == 0) return;
    const int64_t n = int64_t(e) / period;
    const int64_t p = int64_t(e) % period;
    if (n > I(s, 2)) {
        SetObjectAlpha(s.pObject, 255, rel);
        I(s, 2) = n > INT32_MAX ? INT32_MAX : int32_t(n);
    } else {
        SetObjectAlpha(s.pObject, 384 - platform::MulDiv(int32_t(p), 512, int32_t(period)), rel);
    }
}

void PlaySound(AnimStep& s) {
    const TimelineLinks& links = CurrentTimelineLinks();
    if (links.play_se) {
        links.play_se(s.iSoundId);
    } else {
        PlaySE(s.iSoundId, false);
    }
}

// The kinds that change a graphic object do nothing without one.
bool LacksItsObject(const AnimStep& s) {
    switch (s.iKind) {
        case STEP_TEXT_FADE:
        case STEP_CAMERA_MOVE:
        case STEP_CAMERA_ROTATE:
        case STEP_CAMERA_SCALAR:
        case STEP_SOUND:
        case STEP_FLASH:
        case STEP_WAIT:
        case STEP_STOPPED:
            return false;
        default:
            return s.pObject == nullptr;
    }
}

}  // namespace

double WithinOneTurn(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    return std::fmod(degrees, 360.0);
}

void TurnVector(double degrees, float vx, float vy, float* x, float* y) {
    const double r = 2 * degrees * kPi / 360.0;
    const double c = std::cos(r), s = std::sin(r);
    *x = float(c * vx + s * vy);
    *y = float(-s * vx + c * vy);
}

void BeginStepKind(AnimStep& s, uint32_t) {
    if (LacksItsObject(s)) return;
    if (const LinearKind* linear = FindLinearKind(s.iKind)) {
        BeginLinear(s, *linear);
        return;
    }
    switch (s.iKind) {
        case STEP_ACCEL_MOVE:
        case STEP_ORBIT:
        case STEP_ARC:
        case STEP_VIBRATE:
        case STEP_VIBRATE_TIMED:
        case STEP_BEZIER2:
        case STEP_BEZIER3:
            BeginPath(s);
            break;
        case STEP_SPEED_MOVE:
            BeginSpeedMove(s);
            break;
        case STEP_ZOOM_AREA:
            BeginZoomArea(s);
            break;
        case STEP_SOUND:
            PlaySound(s);
            break;
        default:  // flash, waits and stopped steps begin with nothing
            break;
    }
}

void AdvanceStepKind(AnimStep& s, uint32_t e, uint32_t rel) {
    if (LacksItsObject(s)) return;
    if (const LinearKind* linear = FindLinearKind(s.iKind)) {
        AdvanceLinear(s, *linear, e, rel);
        return;
    }
    switch (s.iKind) {
        case STEP_ACCEL_MOVE:
        case STEP_SPEED_MOVE:
            AccelerateTo(s, Seconds(e), rel);
            break;
        case STEP_ORBIT:
            AdvanceOrbit(s, e, rel);
            break;
        case STEP_ARC:
            AdvanceArc(s, e, rel);
            break;
        case STEP_VIBRATE:
        case STEP_VIBRATE_TIMED:
            AdvanceVibrate(s, e, rel, s.iKind == STEP_VIBRATE_TIMED);
            break;
        case STEP_BEZIER2:
            AdvanceBezier2(s, e, rel);
            break;
        case STEP_BEZIER3:
            AdvanceBezier3(s, e, rel);
            break;
        case STEP_ZOOM_AREA:
            AdvanceZoomArea(s, e, rel);
            break;
        case STEP_FLASH:
            AdvanceFlash(s, e, rel);
            break;
        default:  // sound, waits and stopped steps do nothing per tick
            break;
    }
}

void EndStepKind(AnimStep& s, uint32_t rel) {
    if (LacksItsObject(s)) return;
    if (const LinearKind* linear = FindLinearKind(s.iKind)) {
        EndLinear(s, *linear, rel);
        return;
    }
    switch (s.iKind) {
        case STEP_ACCEL_MOVE:
            EndAccelMove(s, rel);
            break;
        case STEP_SPEED_MOVE:
        case STEP_ORBIT:
        case STEP_ARC:
        case STEP_VIBRATE:
        case STEP_VIBRATE_TIMED:
        case STEP_BEZIER2:
        case STEP_BEZIER3:
            EndPath(s, rel);
            break;
        case STEP_ZOOM_AREA:
            EndZoomArea(s, rel);
            break;
        case STEP_FLASH:
            if (s.pObject) DeleteObject(s.pObject);
            break;
        case STEP_SOUND:
            PlaySound(s);
            break;
        default:
            break;
    }
}

}  // namespace engine
