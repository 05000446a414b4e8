// The arithmetic of the timed commands that ANM opcodes start: a move, zoom, turn, fade, tint,
// quake or source change over a number of milliseconds along a line, a curve, an orbit or an
// oscillation. Pure functions of the command and the elapsed time, so that the interpreter
// only reads the start values from the object, applies differences and books them.
#pragma once

#include <cstdint>

namespace engine {

// Running commands (the slot's running command word).
enum TimedCommandKind : uint32_t {
    kTimedNone = 0,
    kTimedWait = 1,
    kTimedMove = 2,
    kTimedZoom = 3,
    kTimedRotate = 4,
    kTimedAlpha = 5,
    kTimedAccelMove = 6,
    kTimedOrbit = 7,
    kTimedRotateXyz = 8,
    kTimedVibrate = 9,
    kTimedSpeedMove = 10,
    kTimedArc = 11,
    kTimedZoomArea = 12,
    kTimedZoomX = 13,
    kTimedZoomY = 14,
    kTimedBezier2 = 15,
    kTimedBezier3 = 16,
    kTimedTint = 17,
    kTimedZoomXy = 18,
    kTimedQuake = 19,
    kTimedYield = 20,
    kTimedSourceRect = 21,
    kTimedLast = 21,
};

// The properties of an object that timed commands start from.
struct TimedStartValues {
    float x, y;
    float zoom_x, zoom_y;
    float rotation_x, rotation_y, rotation_z;
    int32_t alpha;
    int32_t red, green, blue;
    float quake_x, quake_y;
    int32_t quake_period;
    int32_t source[4];  // left, top, right, bottom
};

// A value of a command's property: up to four float components (position x, y; zoom x, y;
// rotations; quake amplitudes) and up to four integer components (alpha; tint; quake period;
// source rectangle), by kind.
struct TimedValue {
    float f[4];
    int32_t i[4];
};

// A started command: its kind, duration, start value, totals and parameters.
struct TimedCommand {
    uint32_t kind;
    uint32_t duration;  // T, milliseconds
    TimedValue start;
    TimedValue total;
    float param[6];
};

// The running command an opcode starts; kTimedNone for an opcode that starts none.
uint32_t TimedKindOfOpcode(uint32_t opcode);

// The command an opcode starts from its operands (the words after the opcode, as many as its
// length) and the object's values; false for an opcode that starts no timed command.
bool MakeTimedCommand(uint32_t opcode, const int32_t* operands, const TimedStartValues& object,
                      TimedCommand* command);

// True when the step at elapsed time e is the final one: e > T, or T = 0 (a zero duration
// completes at its first step, whatever e; nothing is divided by it).
inline bool IsFinalTimedStep(const TimedCommand& command, uint32_t e) {
    return e > command.duration || command.duration == 0;
}

// The value at elapsed time e (0 <= e <= T, T > 0). The vibration with turn -1 draws one
// number of the standard generator per call.
TimedValue TimedValueAt(const TimedCommand& command, uint32_t e);

// The value the final step lands on.
TimedValue TimedEndValue(const TimedCommand& command);

// An angle in degrees brought into (-360, 360), as the turning commands keep it.
float BringIntoTurn(float degrees);

}  // namespace engine
