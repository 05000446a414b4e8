/*
 * Makes movie graphs with a factory that tests set under a mutex, or else with the GStreamer
 * graph.
 */
#include "platform/media/movie_graph.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_factory_mutex;
MovieGraphFactory g_factory;

}  // namespace

std::unique_ptr<MovieGraph> CreateMovieGraph() {
    MovieGraphFactory factory;
    {
        std::lock_guard lock(g_factory_mutex);
        // Called only after unlocking, so a slow factory does not hold the lock.
        factory = g_factory;
    }
    return factory ? factory() : MakeGstreamerMovieGraph();
}

void SetMovieGraphFactoryForTesting(MovieGraphFactory factory) {
    std::lock_guard lock(g_factory_mutex);
    g_factory = std::move(factory);
}

}  // namespace platform
