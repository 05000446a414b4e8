/*
 * Runs the timed commands of an animation slot on its graphic object. StartTimedCommand reads the
 * object's current properties, builds the command from the opcode's operands, and stores its start
 * value, kind and clock time in the slot. StepTimedCommand then works out the value for the
 * elapsed time and applies only the change since the value reached before, through the object's
 * relative setters. Each change is also added to the slot's applied record, so a command must be
 * started before its slot is stepped.
 */
#include "effects/anime_timed_commands.h"

#include "effects/anime_opcodes.h"
#include "effects/effect_math.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"

namespace engine {

namespace {

// The object's values a timed command starts from; false when its rotation cannot be read.
bool ReadStartValues(GraphicObject* object, TimedStartValues* out) {
    TimedStartValues& v = *out;
    v = {};
    GetObjectPosition(object, &v.x, &v.y);
    GetObjectZoom(object, &v.zoom_x, &v.zoom_y);
    const bool rotation = GetObjectRotationXYZ(object, &v.rotation_x, &v.rotation_y, &v.rotation_z);
    v.alpha = GetObjectAlpha(object);
    GetObjectTint(object, &v.red, &v.green, &v.blue);
    float phase = 0;
    uint32_t period = 0;
    GetObjectQuake(object, &phase, &v.quake_x, &v.quake_y, &period);
    // The period is kept signed so that steps can take wrap-around differences of it; the quake
    // phase is read but not kept.
    v.quake_period = int32_t(period);
    RECT source = {};
    GetObjectSourceRect(object, &source);
    v.source[0] = source.left;
    v.source[1] = source.top;
    v.source[2] = source.right;
    v.source[3] = source.bottom;
    return rotation;
}

// Applies the difference d through the property's relative setter and books it.
void ApplyDifference(AnimationSlot& s, const TimedValue& d) {
    GraphicObject* o = s.object;
    AppliedTransforms& a = s.applied;
    // Every path command (line, acceleration, orbit, vibration, arc, curves) yields an x, y
    // position, so all of them share one relative move. Wait, yield and none fall to the default
    // and change nothing.
    switch (s.command.kind) {
        case kTimedMove:
        case kTimedAccelMove:
        case kTimedOrbit:
        case kTimedVibrate:
        case kTimedSpeedMove:
        case kTimedArc:
        case kTimedBezier2:
        case kTimedBezier3:
            MoveObjectBy(o, d.f[0], d.f[1], 1);
            a.x += d.f[0];
            a.y += d.f[1];
            break;
        case kTimedZoom:
        case kTimedZoomArea:
            // Uniform and area zoom carry one factor, so the same difference is booked on both
            // axes.
            AddObjectZoom(o, d.f[0], 1);
            a.zoom_x += d.f[0];
            a.zoom_y += d.f[0];
            break;
        case kTimedZoomX:
            AddObjectZoomXY(o, d.f[0], 0, 1);
            a.zoom_x += d.f[0];
            break;
        case kTimedZoomY:
            AddObjectZoomXY(o, 0, d.f[0], 1);
            a.zoom_y += d.f[0];
            break;
        case kTimedZoomXy:
            AddObjectZoomXY(o, d.f[0], d.f[1], 1);
            a.zoom_x += d.f[0];
            a.zoom_y += d.f[1];
            break;
        case kTimedRotate:
            AddObjectRotation(o, d.f[0], 1);
            a.rotation_z += d.f[0];
            break;
        case kTimedRotateXyz:
            AddObjectRotationXYZ(o, d.f[0], d.f[1], d.f[2], 1);
            a.rotation_x += d.f[0];
            a.rotation_y += d.f[1];
            a.rotation_z += d.f[2];
            break;
        case kTimedAlpha:
            AddObjectAlpha(o, d.i[0], 1);
            // Wrap-around addition matches the wrap-around subtraction in Difference, so the
            // booked total follows the object's value exactly.
            a.alpha = WrapAdd(a.alpha, d.i[0]);
            break;
        case kTimedTint:
            AddObjectTint(o, d.i[0], d.i[1], d.i[2], 1);
            a.red = WrapAdd(a.red, d.i[0]);
            a.green = WrapAdd(a.green, d.i[1]);
            a.blue = WrapAdd(a.blue, d.i[2]);
            break;
        case kTimedQuake:
            AddObjectQuake(o, d.f[0], d.f[1], uint32_t(d.i[0]));
            a.quake_x += d.f[0];
            a.quake_y += d.f[1];
            a.quake_period = WrapAdd(a.quake_period, d.i[0]);
            break;
        case kTimedSourceRect: {
            const RECT r = {d.i[0], d.i[1], d.i[2], d.i[3]};
            AddObjectSourceRect(o, &r, 1);
            for (int k = 0; k < 4; ++k) a.source[k] = WrapAdd(a.source[k], d.i[k]);
            break;
        }
        default:
            break;
    }
}

// Subtracts all four float and all four integer components whatever the kind. Components a kind
// leaves unused hold the start value on both sides, so they give 0. Example: alpha stepping from
// 100 to 130 gives i[0] = 30.
TimedValue Difference(const TimedValue& to, const TimedValue& from) {
    TimedValue d;
    for (int k = 0; k < 4; ++k) {
        d.f[k] = to.f[k] - from.f[k];
        d.i[k] = WrapSub(to.i[k], from.i[k]);
    }
    return d;
}

}  // namespace

bool StartTimedCommand(AnimationSlot& s, uint32_t opcode, const int32_t* operands) {
    TimedStartValues start;
    const bool rotation_read = ReadStartValues(s.object, &start);
    // Only the turn about x, y and z needs the rotation read; the other commands start even when
    // it fails.
    if (opcode == kAnmRotateXyz && !rotation_read) return false;
    TimedCommand command;
    if (!MakeTimedCommand(opcode, operands, start, &command)) return false;
    s.command = command;
    // The first step's difference is then measured from the value the object had at the start.
    s.current = command.start;
    s.running = command.kind;
    s.command_start = platform::TimeMs();
    return true;
}

void StepTimedCommand(AnimationSlot& s, uint32_t now) {
    const uint32_t kind = s.running;
    // Unsigned subtraction keeps e right across the clock's wrap-around. Example: start 0xFFFFFF00
    // and now 0x100 give e = 512.
    const uint32_t e = now - s.command_start;
    // A yield ends at its first step and leaves the object untouched.
    if (kind == kTimedYield) {
        s.running = 0;
        return;
    }
    const bool final = IsFinalTimedStep(s.command, e);
    // A wait only counts time until its final step.
    if (kind != kTimedWait) {
        // The final step applies the exact remainder, so the property ends at its end value
        // whatever small errors the earlier steps left.
        const TimedValue v = final ? TimedEndValue(s.command) : TimedValueAt(s.command, e);
        ApplyDifference(s, Difference(v, s.current));
        s.current = v;
    }
    if (final) s.running = 0;
}

}  // namespace engine
