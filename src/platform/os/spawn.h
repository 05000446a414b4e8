// Starting other programs: an argument vector, never a shell, so no argument can change what
// is run. Children that are not waited for are reaped later, so none is left behind as a
// zombie.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class Spawner {
public:
    virtual ~Spawner() = default;
    // argv[0] is the program, found on PATH when it holds no slash. With wait, returns after
    // the child has ended. True when the child was started.
    virtual bool Spawn(const std::vector<std::string>& argv, bool wait) = 0;
};

bool SpawnProcess(const std::vector<std::string>& argv, bool wait);
// Collects every child that has ended; never blocks.
void ReapChildren();
// Children started without waiting that have not been reaped yet.
size_t UnreapedChildCount();

void SetSpawnerForTesting(Spawner* spawner);  // nullptr restores the real one

// A double that records each argument vector and answers from a list of programs that
// "exist".
class RecordingSpawner : public Spawner {
public:
    bool Spawn(const std::vector<std::string>& argv, bool wait) override;
    std::vector<std::vector<std::string>> started;   // argument vectors that started
    std::vector<std::vector<std::string>> attempts;  // every argument vector asked for
    std::vector<std::string> missing_programs;       // argv[0] values that fail to start
};

}  // namespace platform
