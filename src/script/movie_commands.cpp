// Group 0x0503: movies. A movie plays inside its command, in the movie loop, with the music
// stopped and the display device given up to it; the script goes on with the next command when
// the movie ends or is clicked away, and a close request during the movie goes to the level-0
// close handler (or ends the game) once the display is back.
#include "script/call_stack.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/movie_loop.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/system_data.h"
#include "script/wait_modes.h"

namespace engine {
namespace {

// After a close request: the close handler runs, and its return lands on the END behind the
// scenario; without one, or without room for its frame, the game ends.
const uint32_t* CloseAfterMovie(CommandCursor& c) {
    const uint32_t handler = GetInputHandler(GM_CLOSE, 0xFFFFFFFFu, 0, 0);
    const uint32_t* end_word = ScriptEndWord();
    const uint32_t* target = handler != 0 ? ScriptAt(handler) : nullptr;
    if (target != nullptr && end_word != nullptr &&
        PushCallStack(ScriptOffsetOf(end_word), WAIT_NONE, g_iLevel)) {
        c.GameMode() = WAIT_NONE;
        return target;
    }
    c.GameMode() = WAIT_END;
    return c.Next();
}

const uint32_t* PlayMovieOf(CommandCursor& c, int32_t file) {
    GameServices& services = Services();
    services.StopBGMForMovie();
    services.ReleaseGraphicsDeviceKeepDD();
    const uint32_t result = PlayMovieModal(GetFileName(file));
    SetFileFlag(static_cast<uint32_t>(file));
    services.RestoreGraphicsDevice();
    if (result == kMovieClosed) return CloseAfterMovie(c);
    return c.Next();
}

const uint32_t* PlayMovie(CommandCursor& c) {
    return PlayMovieOf(c, static_cast<int32_t>(c.Raw()));
}

// The second operand is read and not used.
const uint32_t* PlayMovieWithOperand(CommandCursor& c) {
    const auto file = static_cast<int32_t>(c.Raw());
    c.Value();
    return PlayMovieOf(c, file);
}

const uint32_t* StopMovie(CommandCursor& c) {
    Services().StopMovie();
    c.GameMode() = WAIT_NONE;
    return c.Next();
}

constexpr CommandRegistration kMovieCommands[] = {
    {0x05030002, PlayMovie},
    {0x05030003, PlayMovieWithOperand},
    {0x05030101, StopMovie},
};

}  // namespace

std::span<const CommandRegistration> MovieCommands() {
    return kMovieCommands;
}

}  // namespace engine
