// An Ogg Vorbis file as the sound thread reads it: opened as the loop part of a reader that
// plays it twice, read in chunks to its end; then, played endlessly as looping music is, one
// chunk more (a loop part that gives nothing after its rewind must not keep a read from
// returning).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/ogg_reading.h"
#include "support/sound_memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::SoundMemoryFiles files;
    files.Add("fuzz.ogg", std::vector<uint8_t>(data, data + size));
    engine::COggReader reader;
    if (!reader.Open("", "fuzz.ogg", "", "BGM.dat")) return 0;
    reader.SetLoopCount(1);
    reader.GetLengthMs();
    reader.GetPcmSize();
    std::vector<uint8_t> chunk(65536);
    // A bounded number of reads: a valid file may be long.
    for (int i = 0; i < 64; ++i) {
        if (reader.Read(chunk.data(), static_cast<uint32_t>(chunk.size())) < chunk.size()) break;
    }
    reader.SetLoopCount(-1);
    reader.Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
    return 0;
}
