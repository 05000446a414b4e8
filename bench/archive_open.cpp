// Opening archive members by name: every open reads the archive's header and tables again
// and searches the names in order, so the cost grows with the number of members.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamefiles/game_file.h"
#include "support/gamefiles_program_folder.h"

namespace {

void OpenEveryMemberByName(benchmark::State& state) {
    const int count = int(state.range(0));
    testsupport::GameFolder folder;
    std::vector<testsupport::ArchiveFixtureMember> members;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string name = "member" + std::to_string(i) + ".ogg";
        members.push_back(testsupport::TextMember(name, "data " + std::to_string(i)));
        paths.push_back("G:\\se\\" + name);
    }
    folder.WriteArchive("SE.dat", members);
    engine::InitGameFileIndexes();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            engine::GameFileHandle* h = engine::OpenGameFile(path.c_str(), "SE.dat");
            if (h == nullptr) {
                state.SkipWithError("a member did not open");
                break;
            }
            benchmark::DoNotOptimize(h->dwBase);
            engine::CloseGameFile(h);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    engine::DestroyGameFileIndexes();
}
BENCHMARK(OpenEveryMemberByName)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
