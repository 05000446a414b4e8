// Group 0x0403: the particle effect. The scenario sets the wind and the layer point, defines
// emitters (a sprite from the file-name table, a count, a box, a fall and a scatter) and
// cameras (placement, turn, projection and opacity), starts the system with an optional
// pre-run, advances it, clears it, and moves, turns and fades the cameras.
//
// The commands neither wait nor look at the effects switch; a run-ahead too long for one turn
// goes on in the next turns before the next command (particle_commands.h). Integer operands
// become the floats of the definitions: the wind and the emitters' fall values in thousandths,
// angles in tenths of a degree, the cameras' scales in hundredths and their opacity in 255ths.
// A camera command on an id that names no camera does nothing, and a command with an operand
// that cannot be read (of an invalid kind, or outside its bank) does nothing: none ends the
// game.
#include <cstring>

#include "script/particle_commands.h"

#include "effects/particles.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/variables.h"

namespace engine {
namespace {

constexpr double kTwoPi = 6.2831854820251465;
constexpr size_t kFileNameBytes = 32;

float Thousandths(int32_t v) {
    return float(double(v) / 1000.0);
}

float TenthsOfDegreeToRadians(int32_t v) {
    return float(double(v) / 3600.0 * kTwoPi);
}

float Opacity(int32_t v) {
    return float(double(v) / 255.0);
}

const uint32_t* ParticleParameters(CommandCursor& c) {
    int32_t v[9];
    for (int32_t& value : v) value = c.Value();
    if (!c.Ok()) return c.Next();
    // A new parameter block starts a new system.
    ClearAllParticles();
    ParticleGlobals& g = *GetParticleGlobals();
    for (int i = 0; i < 3; ++i) {
        g.wind_max[i] = Thousandths(v[i]);
        g.wind_min[i] = Thousandths(v[3 + i]);
        g.layer_point[i] = float(v[6 + i]);
    }
    return c.Next();
}

// The sprite's name from the file-name table (none for a number the table does not hold).
void CopySpriteName(uint32_t file, char (&name)[kParticleSpriteNameSize]) {
    std::memset(name, 0, sizeof(name));
    const char* entry = GetFileName(int32_t(file));
    if (entry) std::memcpy(name, entry, strnlen(entry, kFileNameBytes));
}

const uint32_t* DefineEmitter(CommandCursor& c) {
    const int32_t id = c.Value();
    const uint32_t file = c.Raw();
    stFPOP d{};
    d.maximum = c.Value();
    for (float& f : d.centre) f = float(c.Value());
    for (float& f : d.spread) f = float(c.Value());
    d.fall_rate = Thousandths(c.Value());
    d.fall_speed = Thousandths(c.Value());
    d.drift_weight = Thousandths(c.Value());
    d.scatter = Thousandths(c.Value());
    if (!c.Ok()) return c.Next();
    CopySpriteName(file, d.name);
    g_iResult = SetEmitter(id, &d) ? id : 0;
    return c.Next();
}

// Operands: id, position, rotation, then the projection as near distance, far distance, near
// fade end, far fade start, focal length, near scale and far scale (in hundredths), then the
// opacity.
const uint32_t* DefineCamera(CommandCursor& c) {
    const int32_t id = c.Value();
    stCP d{};
    for (float& f : d.position) f = float(c.Value());
    for (float& f : d.rotation) f = TenthsOfDegreeToRadians(c.Value());
    d.near_distance = float(c.Value());
    d.far_distance = float(c.Value());
    d.near_fade_end = float(c.Value());
    d.far_fade_start = float(c.Value());
    d.focal_length = float(c.Value());
    d.near_scale = float(double(c.Value()) / 100.0);
    d.far_scale = float(double(c.Value()) / 100.0);
    d.scalar = Opacity(c.Value());
    if (!c.Ok()) return c.Next();
    g_iResult = SetCamera(id, &d) ? id : 0;
    return c.Next();
}

// The first share of a run-ahead; the game thread runs the rest before the next command.
void RunAhead(int32_t ticks) {
    BeginParticleRunAhead(ticks);
    ContinueParticleRunAheadShare();
}

const uint32_t* Start(CommandCursor& c) {
    const int32_t ticks = c.Value();
    if (!c.Ok()) return c.Next();
    StartParticles();
    if (ticks != 0) RunAhead(ticks);
    return c.Next();
}

const uint32_t* Clear(CommandCursor& c) {
    ClearParticles();
    return c.Next();
}

const uint32_t* Advance(CommandCursor& c) {
    const int32_t ticks = c.Value();
    if (!c.Ok()) return c.Next();
    RunAhead(ticks);
    return c.Next();
}

// Id and three values, each made a float by Convert.
template <bool (*Apply)(int32_t, bool, float, float, float), bool kAbsolute,
          float (*Convert)(int32_t)>
const uint32_t* CameraTriple(CommandCursor& c) {
    const int32_t id = c.Value();
    int32_t v[3];
    for (int32_t& value : v) value = c.Value();
    if (!c.Ok()) return c.Next();
    Apply(id, kAbsolute, Convert(v[0]), Convert(v[1]), Convert(v[2]));
    return c.Next();
}

float AsFloat(int32_t v) {
    return float(v);
}

const uint32_t* SetScalar(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t value = c.Value();
    if (!c.Ok()) return c.Next();
    SetCameraScalarById(id, true, Opacity(value));
    return c.Next();
}

// Two more operands are read and not used.
const uint32_t* AddScalar(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t value = c.Value();
    c.Value();
    c.Value();
    if (!c.Ok()) return c.Next();
    SetCameraScalarById(id, false, Opacity(value));
    return c.Next();
}

constexpr CommandRegistration kParticleCommands[] = {
    {0x0403000A, ParticleParameters},
    {0x0403010E, DefineEmitter},
    {0x04030210, DefineCamera},
    {0x04030302, Start},
    {0x04030401, Clear},
    {0x04030502, Advance},
    {0x04031005, CameraTriple<MoveCamera, true, AsFloat>},
    {0x04031105, CameraTriple<MoveCamera, false, AsFloat>},
    {0x04031205, CameraTriple<RotateCamera, true, TenthsOfDegreeToRadians>},
    {0x04031305, CameraTriple<RotateCamera, false, TenthsOfDegreeToRadians>},
    {0x04031403, SetScalar},
    {0x04031505, AddScalar},
};

}  // namespace

bool ContinueParticleRunAheadShare() {
    return ContinueParticleRunAhead(kParticleRunAheadFramesPerTurn);
}

std::span<const CommandRegistration> ParticleCommands() {
    return kParticleCommands;
}

}  // namespace engine
