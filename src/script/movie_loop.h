// The movie loop: a movie plays in its own message loop inside one script command. Nothing is
// drawn and no turn runs meanwhile; the loop ends with the movie, a middle click (or a click on
// the movie's window), or a close request.
#pragma once

#include <cstdint>

namespace engine {

// What PlayMovieModal returns when a close request ended the movie.
inline constexpr uint32_t kMovieClosed = 0x500;

// Plays the movie at path until it ends; 0 (ended, stopped by a click, or did not start) or
// kMovieClosed.
uint32_t PlayMovieModal(const char* path);

}  // namespace engine
