#include "effects/anime_timed_math.h"

#include <cmath>
#include <cstring>

#include "common/shared_helpers.h"
#include "effects/anime_opcodes.h"
#include "effects/effect_math.h"
#include "platform/os/arith.h"

namespace engine {

namespace {

// The single-precision value just below pi that the turning commands use.
constexpr float kPi = 3.1415925f;

float Elapsed(uint32_t e) {
    return float(e);
}

// The fraction of the duration that has passed, u = e / T.
float Fraction(const TimedCommand& c, uint32_t e) {
    return Elapsed(e) / float(c.duration);
}

// start + total x e / T per float component.
TimedValue LinearFloat(const TimedCommand& c, uint32_t e, int components) {
    TimedValue v = c.start;
    for (int k = 0; k < components; ++k) {
        v.f[k] = c.start.f[k] + c.total.f[k] * Elapsed(e) / float(c.duration);
    }
    return v;
}

// start + total x e / T per integer component, rounded halves away from zero (0 <= e <= T).
TimedValue LinearInteger(const TimedCommand& c, uint32_t e, int components) {
    TimedValue v = c.start;
    for (int k = 0; k < components; ++k) {
        v.i[k] = WrapAdd(c.start.i[k], ShareOfDelta(c.total.i[k], e, c.duration));
    }
    return v;
}

// The object turned by theta degrees (counter-clockwise on the screen for a positive angle)
// about the centre at (-X, -Y) from where it started.
TimedValue Turned(const TimedCommand& c, float theta, float x_from_centre, float y_from_centre) {
    const float r = (theta + theta) * kPi / 360.0f;
    const float cos_r = std::cos(r);
    const float sin_r = std::sin(r);
    TimedValue v = c.start;
    v.f[0] = c.start.f[0] + (cos_r * x_from_centre + sin_r * y_from_centre - x_from_centre);
    v.f[1] = c.start.f[1] + (-sin_r * x_from_centre + cos_r * y_from_centre - y_from_centre);
    return v;
}

// Position from a start speed vs and an acceleration a (pixels per second and per second
// squared) after t seconds, per axis: (a t / 2 + vs) t. param: vs x, vs y, a x, a y.
TimedValue Accelerated(const TimedCommand& c, uint32_t e) {
    const float t = Elapsed(e) / 1000.0f;
    TimedValue v = c.start;
    for (int k = 0; k < 2; ++k) {
        v.f[k] = c.start.f[k] + (c.param[2 + k] * t / 2.0f + c.param[k]) * t;
    }
    return v;
}

TimedValue Vibrated(const TimedCommand& c, uint32_t e) {
    const float amplitude = c.param[0], rate = c.param[1], decay = c.param[2];
    const float direction = c.param[3], turn = c.param[4];
    const float t = Elapsed(e) / 1000.0f;
    float radius = amplitude - t * decay;
    if (radius < 1.0f) return c.start;  // died down: rests at the start until the time is up
    radius *= std::sin(Elapsed(e) * rate * kPi / 500000.0f);
    float theta;
    if (turn == -1.0f) {
        theta = float(platform::CrtRand() * 360 / 32767);
    } else {
        theta = t * turn + direction;
    }
    const float r = (BringIntoTurn(theta) * 2.0f) * kPi / 360.0f;
    TimedValue v = c.start;
    v.f[0] = c.start.f[0] + std::cos(r) * radius;
    v.f[1] = c.start.f[1] + -std::sin(r) * radius;
    return v;
}

TimedValue AreaZoom(const TimedCommand& c, uint32_t e) {
    const float z0 = c.start.f[0];
    const float area = z0 * z0;
    const float grown = (z0 + c.total.f[0]) * (z0 + c.total.f[0]) - area;
    TimedValue v = c.start;
    v.f[0] = std::sqrt(area + grown * Elapsed(e) / float(c.duration));
    return v;
}

// Bezier curves from the start through the control points (param, relative to the start) to
// start + total.
TimedValue Bezier2(const TimedCommand& c, float u) {
    TimedValue v = c.start;
    for (int k = 0; k < 2; ++k) {
        v.f[k] = c.start.f[k] + (c.total.f[k] * u + (1.0f - u) * c.param[k] * 2.0f) * u;
    }
    return v;
}

TimedValue Bezier3(const TimedCommand& c, float u) {
    TimedValue v = c.start;
    for (int k = 0; k < 2; ++k) {
        const float c1 = c.param[k], c2 = c.param[2 + k];
        v.f[k] = c.start.f[k] +
                 (c.total.f[k] * u * u + (c2 * u + c1 * (1.0f - u)) * 3.0f * (1.0f - u)) * u;
    }
    return v;
}

TimedValue PlusTotal(const TimedCommand& c) {
    TimedValue v = c.start;
    for (int k = 0; k < 4; ++k) {
        v.f[k] = c.start.f[k] + c.total.f[k];
        v.i[k] = WrapAdd(c.start.i[k], c.total.i[k]);
    }
    return v;
}

void StartPosition(const TimedStartValues& o, TimedCommand* c) {
    c->start.f[0] = o.x;
    c->start.f[1] = o.y;
}

}  // namespace

float BringIntoTurn(float degrees) {
    // The same result as subtracting 360 while >= 360 and adding it while <= -360, in one step.
    return std::fmod(degrees, 360.0f);
}

uint32_t TimedKindOfOpcode(uint32_t opcode) {
    switch (opcode) {
        case kAnmWait:
            return kTimedWait;
        case kAnmMove:
        case kAnmMoveDiv:
            return kTimedMove;
        case kAnmZoom:
            return kTimedZoom;
        case kAnmRotate:
            return kTimedRotate;
        case kAnmAlpha:
            return kTimedAlpha;
        case kAnmAccelMove:
            return kTimedAccelMove;
        case kAnmOrbit:
            return kTimedOrbit;
        case kAnmRotateXyz:
            return kTimedRotateXyz;
        case kAnmVibrate:
            return kTimedVibrate;
        case kAnmSpeedMove:
            return kTimedSpeedMove;
        case kAnmArc:
            return kTimedArc;
        case kAnmZoomArea:
            return kTimedZoomArea;
        case kAnmZoomX:
            return kTimedZoomX;
        case kAnmZoomY:
            return kTimedZoomY;
        case kAnmBezier2:
            return kTimedBezier2;
        case kAnmBezier3:
            return kTimedBezier3;
        case kAnmTint:
            return kTimedTint;
        case kAnmZoomXy:
            return kTimedZoomXy;
        case kAnmQuake:
            return kTimedQuake;
        case kAnmYield:
            return kTimedYield;
        case kAnmSourceRect:
            return kTimedSourceRect;
        default:
            return kTimedNone;
    }
}

bool MakeTimedCommand(uint32_t opcode, const int32_t* op, const TimedStartValues& o,
                      TimedCommand* c) {
    const uint32_t kind = TimedKindOfOpcode(opcode);
    if (kind == kTimedNone) return false;
    std::memset(c, 0, sizeof(*c));
    c->kind = kind;
    const uint32_t words = AnimeOpcodeWords(opcode);
    // The duration is the last operand; the yield has none.
    c->duration = words > 1 ? uint32_t(op[words - 2]) : 0;
    switch (opcode) {
        case kAnmMove:
            StartPosition(o, c);
            c->total.f[0] = float(op[0]);
            c->total.f[1] = float(op[1]);
            break;
        case kAnmMoveDiv:
            StartPosition(o, c);
            c->total.f[0] = Divided(op[0], op[2]);
            c->total.f[1] = Divided(op[1], op[2]);
            break;
        case kAnmZoom:
            c->start.f[0] = o.zoom_x;
            c->total.f[0] = float(op[0]);
            break;
        case kAnmZoomArea:
        case kAnmZoomX:
        case kAnmZoomY:
            // The y zoom starts from the x zoom too: only the differences are applied.
            c->start.f[0] = o.zoom_x;
            c->total.f[0] = Divided(op[0], op[1]);
            break;
        case kAnmZoomXy:
            c->start.f[0] = o.zoom_x;
            c->start.f[1] = o.zoom_y;
            c->total.f[0] = Divided(op[0], op[2]);
            c->total.f[1] = Divided(op[1], op[2]);
            break;
        case kAnmRotate:
            c->start.f[0] = o.rotation_z;
            c->total.f[0] = float(op[0]);
            break;
        case kAnmRotateXyz:
            c->start.f[0] = o.rotation_x;
            c->start.f[1] = o.rotation_y;
            c->start.f[2] = o.rotation_z;
            for (int k = 0; k < 3; ++k) c->total.f[k] = float(op[k]);
            break;
        case kAnmAlpha:
            c->start.i[0] = o.alpha;
            c->total.i[0] = op[0];
            break;
        case kAnmTint:
            c->start.i[0] = o.red;
            c->start.i[1] = o.green;
            c->start.i[2] = o.blue;
            for (int k = 0; k < 3; ++k) c->total.i[k] = op[k];
            break;
        case kAnmSourceRect:
            for (int k = 0; k < 4; ++k) {
                c->start.i[k] = o.source[k];
                c->total.i[k] = op[k];
            }
            break;
        case kAnmQuake:
            // Signed changes: amplitude x, amplitude y divided by the period change when that
            // is not 0, the period change; the third operand is not read.
            c->start.f[0] = o.quake_x;
            c->start.f[1] = o.quake_y;
            c->start.i[0] = o.quake_period;
            c->total.f[0] = float(op[0]);
            c->total.f[1] = Divided(op[1], op[3]);
            c->total.i[0] = op[3];
            break;
        case kAnmAccelMove:
            StartPosition(o, c);
            for (int k = 0; k < 4; ++k) c->param[k] = float(op[k]);  // vs x, vs y, a x, a y
            for (int k = 0; k < 2; ++k) {
                c->total.f[k] = ((float(c->duration) * c->param[2 + k] / 2000.0f) + c->param[k]) *
                                float(c->duration) / 1000.0f;
            }
            break;
        case kAnmSpeedMove: {
            StartPosition(o, c);
            const float seconds = float(c->duration) / 1000.0f;
            for (int k = 0; k < 2; ++k) {
                c->total.f[k] = float(op[k]);
                c->param[k] = float(op[2 + k]);
                // The acceleration that brings the object to start + d at the end.
                c->param[2 + k] =
                    c->duration ? ((c->total.f[k] / seconds) - c->param[k]) * 2.0f / seconds : 0;
            }
            break;
        }
        case kAnmOrbit:
            StartPosition(o, c);
            c->param[0] = -float(op[0]);
            c->param[1] = -float(op[1]);
            c->param[2] = float(op[2]);
            break;
        case kAnmArc:
            StartPosition(o, c);
            c->param[0] = -float(op[0]);
            c->param[1] = -float(op[1]);
            c->param[2] = GetVectorAngle(float(op[0]), float(op[1]), float(op[2]), float(op[3])) +
                          360.0f * float(op[4]);
            c->total.f[0] = float(op[2]);
            c->total.f[1] = float(op[3]);
            break;
        case kAnmVibrate:
            StartPosition(o, c);
            for (int k = 0; k < 5; ++k) c->param[k] = float(op[k]);
            break;
        case kAnmBezier2:
            StartPosition(o, c);
            c->total.f[0] = float(op[0]);
            c->total.f[1] = float(op[1]);
            c->param[0] = float(op[2]);
            c->param[1] = float(op[3]);
            break;
        case kAnmBezier3:
            StartPosition(o, c);
            c->total.f[0] = float(op[0]);
            c->total.f[1] = float(op[1]);
            for (int k = 0; k < 4; ++k) c->param[k] = float(op[2 + k]);
            break;
        default:  // wait and yield keep no value
            break;
    }
    return true;
}

TimedValue TimedValueAt(const TimedCommand& c, uint32_t e) {
    switch (c.kind) {
        case kTimedMove:
        case kTimedZoomXy:
            return LinearFloat(c, e, 2);
        case kTimedZoom:
        case kTimedRotate:
        case kTimedZoomX:
        case kTimedZoomY:
            return LinearFloat(c, e, 1);
        case kTimedRotateXyz:
            return LinearFloat(c, e, 3);
        case kTimedAlpha:
            return LinearInteger(c, e, 1);
        case kTimedTint:
            return LinearInteger(c, e, 3);
        case kTimedSourceRect:
            return LinearInteger(c, e, 4);
        case kTimedQuake: {
            TimedValue v = LinearFloat(c, e, 2);
            v.i[0] = LinearInteger(c, e, 1).i[0];
            return v;
        }
        case kTimedAccelMove:
        case kTimedSpeedMove:
            return Accelerated(c, e);
        case kTimedOrbit:
            return Turned(c, BringIntoTurn(c.param[2] * Elapsed(e) / float(c.duration)), c.param[0],
                          c.param[1]);
        case kTimedArc:
            // Swept clockwise, the way the angle to the end point is measured, so that the arc
            // passes through the end point when both lie on one circle about the centre.
            return Turned(c, BringIntoTurn(-c.param[2] * Elapsed(e) / float(c.duration)),
                          c.param[0], c.param[1]);
        case kTimedVibrate:
            return Vibrated(c, e);
        case kTimedZoomArea:
            return AreaZoom(c, e);
        case kTimedBezier2:
            return Bezier2(c, Fraction(c, e));
        case kTimedBezier3:
            return Bezier3(c, Fraction(c, e));
        default:
            return c.start;
    }
}

TimedValue TimedEndValue(const TimedCommand& c) {
    switch (c.kind) {
        case kTimedOrbit:
            return Turned(c, BringIntoTurn(c.param[2]), c.param[0], c.param[1]);
        case kTimedVibrate:
            return c.start;
        default:
            return PlusTotal(c);
    }
}

}  // namespace engine
