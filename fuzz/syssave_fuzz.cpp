// syssave.dat as the engine reads it, and the named settings it holds. The first two bytes
// choose the scenario's counts (messages and files), so that the stored section sizes meet
// images of other sizes; the rest is the file. After a read the marks and the named settings
// are looked up with names taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/named_settings.h"
#include "script/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const engine::SystemDataSizes counts{engine::kSystemVariableCount, uint32_t(data[0]) * 8u,
                                         uint32_t(data[1]) * 4u};
    engine::ClearNamedSettings();
    if (!engine::CreateSystemDataImage(counts)) return 0;
    if (engine::ReadSystemDataBytes(data + 2, size - 2)) {
        for (uint32_t id = 0; id <= counts.messages; ++id) engine::GetReadFlag(id);
        for (uint32_t n = 0; n <= counts.files + 1; ++n) engine::GetFileFlag(n);
    }
    // Names from the input: the table as read, and the table changed by them.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < size && at < 512; at += 37) {
        const std::string name = text.substr(at, 40);
        int32_t value2 = 0;
        engine::GetNamedSetting(name.c_str(), &value2);
        engine::GetNamedSettingByPrefix(name.c_str(), &value2);
        engine::SetNamedSetting(name.c_str(), int32_t(at), int32_t(size));
    }
    engine::FreeSystemData();
    return 0;
}
