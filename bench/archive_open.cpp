// Opening archive members by name, as the game opens its sound effects: the plain search
// (every open reads the archive's header and tables again and searches the names in order, so
// its cost grows with the number of members) beside the member index (the tables read once
// and kept while the archive is unchanged, the archive opened for every member and the
// program folder asked whether a plain file is there) and the held archives (the archive open
// with its index for the run, the program folder's listing kept: no system call per open).
//
// The game folder is an installed one: its files were last changed long before the run, as
// the caches of folder listings and member indexes expect of files they may keep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/game_file.h"
#include "platform/fs/files.h"
#include "support/gamefiles_program_folder.h"

namespace {

void SettleGameFolder(const testsupport::GameFolder& folder) {
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(folder.ProgramFolder() / "SE.dat", long_ago);
    std::filesystem::last_write_time(folder.ProgramFolder(), long_ago);
}

void OpenEveryMemberByName(benchmark::State& state, engine::MemberLookup lookup) {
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
    SettleGameFolder(folder);
    engine::SetMemberLookupForTesting(lookup);
    engine::InitGameFileIndexes();
    // The earlier ways asked the host about the program folder on every open.
    if (lookup != engine::MemberLookup::Held) platform::KeepProgramFolderListing(false);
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
    engine::SetMemberLookupForTesting(engine::MemberLookup::Held);
}

void OpenEveryMemberByName_PlainSearch(benchmark::State& state) {
    OpenEveryMemberByName(state, engine::MemberLookup::Plain);
}
void OpenEveryMemberByName_Index(benchmark::State& state) {
    OpenEveryMemberByName(state, engine::MemberLookup::Indexed);
}
void OpenEveryMemberByName_Held(benchmark::State& state) {
    OpenEveryMemberByName(state, engine::MemberLookup::Held);
}
BENCHMARK(OpenEveryMemberByName_PlainSearch)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEveryMemberByName_Index)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEveryMemberByName_Held)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
