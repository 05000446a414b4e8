// Writes the starting corpus of every fuzz target with the test writers, so that no opaque
// input is kept in the tree: <out>/<target>/<seed> for each target of fuzz/.
//
// Usage: make_fuzz_seeds <out folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/named_settings.h"
#include "effects/anime_opcodes.h"
#include "gamefiles/def_records.h"
#include "graphics/graphic_defs.h"
#include "platform/text/sjis.h"
#include "script/system_data.h"
#include "script/system_data_scramble.h"
#include "support/anm_writer.h"
#include "support/bmp_writer.h"
#include "support/ep_writer.h"
#include "support/font_data_writer.h"
#include "support/fuzz_scenario_input.h"
#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_text_writers.h"
#include "support/ogg_writer.h"
#include "support/saved_game_writer.h"
#include "support/scenario_assembler.h"
#include "support/tga_writer.h"
#include "support/thum_writer.h"
#include "support/wav_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

// Copies the characters byte for byte, with no terminating zero.
Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Five archives from the same three members: default options, version '1', eight bytes of 0xEE as
// padding, a header count of 7 against three members, and no members at all.
Seeds ArchiveSeeds() {
    using testsupport::ArchiveFixtureMember;
    using testsupport::ArchiveFixtureOptions;
    using testsupport::TextMember;
    // The third member is 40 raw bytes of 0x80 rather than text.
    std::vector<ArchiveFixtureMember> members = {
        TextMember("GAME.ini", testsupport::GameIniText("Title")),
        TextMember("BG01.EPA", "image"),
        {"SE\\CLICK.WAV", Bytes(40, 0x80)},
    };
    ArchiveFixtureOptions short_names;
    short_names.version = '1';
    ArchiveFixtureOptions padded;
    padded.padding = Bytes(8, 0xEE);
    ArchiveFixtureOptions wrong_count;
    wrong_count.count = 7;
    return {
        {"three_members", testsupport::BuildArchive(members)},
        {"short_names", testsupport::BuildArchive(members, short_names)},
        {"padded", testsupport::BuildArchive(members, padded)},
        {"wrong_count", testsupport::BuildArchive(members, wrong_count)},
        {"empty", testsupport::BuildArchive({})},
    };
}

// Four graphic sections between them use most keys of a definition: negative and fractional
// numbers, keys repeated in one section, lists of values, a hex colour and a comment line.
Seeds DefinitionSeeds() {
    using testsupport::DefSection;
    std::string graphic = testsupport::GraphicDefText({
        DefSection{"bg01",
                   {"type = 1", "src = BG01", "xpos = 10", "ypos = -4.5", "layer = 2",
                    "alpha = 255", "show = 1", "scale = 1.5, 2"}},
        DefSection{"chara",
                   {"src = CH01", "child = face, 3", "child = arm, 4", "blend = face, 1, 2, 3",
                    "filepos = 1, 2, 3, 4", "clip = 0, 0, 640, 480", "rgbcolor = 0xFF00FF"}},
        DefSection{"poly",
                   {"polygonmask = 3, 0, 0, 10, 0, 10, 10", "mapmode = 1", "raster = 1.0, 2.0, 3",
                    "functionpass = 1", "rem a comment"}},
        DefSection{"mesh",
                   {"vertex = 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1", "chain = 2", "xdegree = 90",
                    "thumb = TH01", "anime = AN01", "comb = 1"}},
    });
    // One plain entry and one with is_ogg set and three part names.
    std::string bgm = testsupport::BgmIniText({
        {"BGM01", "BGM01", 0, 0, 44100, 441000, false, "", "", ""},
        {"BGM02", "", 2, 100, 200, 300, true, "B02_IN", "B02_LP", "B02_OUT"},
    });
    return {
        {"graphic_def", FromText(graphic)},
        {"bgm_ini", FromText(bgm)},
        {"archive_ini", FromText(testsupport::ArchiveIniText({"archive.dat", "voice.dat"}))},
    };
}

// The CRLF variant carries the line end inside the value given to the writer.
Seeds StartupFileSeeds() {
    return {
        {"game_ini", FromText(testsupport::GameIniText("A Title", "ver 1.00"))},
        {"install_ini", FromText(testsupport::InstallIniText("C:\\Games\\Saves"))},
        {"install_ini_crlf", FromText(testsupport::InstallIniText("D:\\save\r\n"))},
    };
}

// Bytes that look like noise, the same on every run.
Bytes Noise(size_t count, uint32_t seed) {
    Bytes bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

// Low byte first; a negative value goes through unsigned, so -256 gives 0x00 then 0xFF, its 16-bit
// two's complement.
Bytes LittleEndian16(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(unsigned(v) >> 8));
    }
    return bytes;
}

Seeds WaveFileSeeds() {
    using testsupport::BuildRiff;
    using testsupport::WaveFormatRecord;
    // cbSize, then samples per block (and for MS ADPCM its seven standard coefficient pairs).
    const Bytes ima_extra = LittleEndian16({2, 505});
    // For each extra block, cbSize counts the bytes after itself: 2 covers one value here.
    const Bytes gsm_extra = LittleEndian16({2, 320});
    // cbSize 32 covers the sixteen values that follow: 500, the pair count 7 and fourteen
    // coefficients.
    const Bytes ms_extra = LittleEndian16(
        {32, 500, 7, 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232});
    // Writes the format chunk before the data chunk.
    auto wave = [](const Bytes& format, const Bytes& data) {
        return BuildRiff("WAVE", {{"fmt ", format}, {"data", data}});
    };
    // WaveFormatRecord takes tag, channels, rate, bytes a second, block size and bits a sample.
    // The ADPCM data of 512 bytes is two 256-byte blocks and the GSM data of 130 bytes is two
    // 65-byte blocks, so each codec sees whole blocks.
    return {
        {"pcm", testsupport::PcmWav(2, 22050, 16, Noise(64, 1))},
        {"alaw", wave(WaveFormatRecord(6, 1, 8000, 8000, 1, 8), Noise(100, 2))},
        {"mulaw", wave(WaveFormatRecord(7, 2, 8000, 16000, 2, 8), Noise(100, 3))},
        {"ima_adpcm",
         wave(WaveFormatRecord(0x11, 1, 22050, 11177, 256, 4, &ima_extra), Noise(512, 4))},
        {"ms_adpcm", wave(WaveFormatRecord(2, 1, 22050, 11289, 256, 4, &ms_extra), Noise(512, 5))},
        {"gsm", wave(WaveFormatRecord(0x31, 1, 8000, 1625, 65, 0, &gsm_extra), Noise(130, 6))},
        {"chunks_between", BuildRiff("WAVE", {{"fmt ", WaveFormatRecord(7, 1, 8000, 8000, 1, 8)},
                                              {"LIST", Noise(7, 7)},
                                              {"data", Noise(33, 8)}})},
    };
}

// Each tone is encoded at the channel count and rate it was made with.
Seeds OggFileSeeds() {
    using testsupport::EncodeOggVorbis;
    using testsupport::Tone;
    return {
        {"mono", EncodeOggVorbis(Tone(1500, 1, 22050, 440, 8000), 1, 22050)},
        {"stereo", EncodeOggVorbis(Tone(1000, 2, 44100, 300, 12000), 2, 44100)},
    };
}

// Bytes step by 7 and wrap at 256, so Pattern(4, 3) is 3, 10, 17, 24; since 7 is odd, no byte
// repeats within 256.
Bytes Pattern(size_t count, uint8_t first) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(first + 7 * i);
    return bytes;
}

// Indexed images get a 768-byte palette with 16 colours in use, and each plane byte is masked to 0
// to 15 so every index lies among those colours. A pixel type of 4 takes two plane bytes a pixel
// and other indexed types one. The other types split the BGRA pattern into planes.
Bytes EpImage(uint8_t pixel_type, uint32_t width, uint32_t height) {
    testsupport::EpFile file;
    file.pixel_type = pixel_type;
    file.width = width;
    file.height = height;
    const Bytes bgra = Pattern(size_t(width) * height * 4, 3);
    if (pixel_type == testsupport::kEpIndexed || pixel_type == testsupport::kEpIndexedAlpha) {
        file.palette = Pattern(768, 9);
        file.colours_used = 16;
        file.planes = Pattern(size_t(width) * height * (pixel_type == 4 ? 2 : 1), 1);
        for (uint8_t& b : file.planes) b &= 15;
    } else {
        file.planes = testsupport::PlanesFromPixels(bgra, pixel_type);
    }
    return testsupport::WriteEp(file);
}

Seeds ImageDecodeSeeds() {
    // An RGBA difference image of kind 2, 2 by 2 at (1, 1) over an image named BASE; its 16
    // pattern bytes are 2 × 2 pixels of 4 bytes.
    testsupport::EpFile difference;
    difference.kind = 2;
    difference.pixel_type = testsupport::kEpRgba;
    difference.width = 2;
    difference.height = 2;
    difference.x = 1;
    difference.y = 1;
    difference.base_name = "BASE";
    difference.planes = testsupport::PlanesFromPixels(Pattern(16, 5), testsupport::kEpRgba);
    // Every raw buffer is width × height × bytes a pixel with no row padding, for example 3 × 2 ×
    // 3 = 18 for bmp24 and 5 × 3 × 1 = 15 for tga8.
    return {
        {"ep_rgba", EpImage(testsupport::kEpRgba, 5, 4)},
        {"ep_rgb", EpImage(testsupport::kEpRgb, 6, 3)},
        {"ep_indexed", EpImage(testsupport::kEpIndexed, 7, 2)},
        {"ep_indexed_alpha", EpImage(testsupport::kEpIndexedAlpha, 4, 4)},
        {"ep_difference", testsupport::WriteEp(difference)},
        {"bmp24", testsupport::WriteBmp(3, 2, 24, Pattern(18, 1))},
        {"bmp32", testsupport::WriteBmp(2, 3, 32, Pattern(24, 2))},
        {"bmp8", testsupport::WriteBmp(5, 2, 8, Pattern(10, 3))},
        {"tga24", testsupport::WriteTga(3, 2, 24, Pattern(18, 4))},
        {"tga32", testsupport::WriteTga(2, 2, 32, Pattern(16, 5))},
        {"tga8", testsupport::WriteTga(5, 3, 8, Pattern(15, 6))},
        {"thum", testsupport::WriteThum(3, 2, Pattern(24, 7))},
    };
}

// The stream target reads the width and the row count from its first two bytes.
Seeds EpStreamSeeds() {
    // 128 plane bytes make 16 columns by 8 rows. The compressed seed holds these planes compressed
    // at width 16, and the token seed is built from literals and references by hand.
    const Bytes planes = Pattern(16 * 8, 1);
    Bytes compressed = testsupport::CompressEpPlanes(planes, 16);
    Bytes hand = testsupport::EpStream()
                     .Literal({1, 2, 3, 4, 5, 6, 7, 8})
                     .Reference(1, 5)
                     .Reference(4, 40, true)
                     .Reference(15, 3)
                     .Literal({9})
                     .Bytes();
    // Each size is stored less one, so width 16 is written as 15 and a byte of 0 stands for 1.
    auto with_size = [](uint8_t width, uint8_t rows, const Bytes& stream) {
        Bytes out = {uint8_t(width - 1), uint8_t(rows - 1)};
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    };
    return {{"compressed", with_size(16, 8, compressed)}, {"tokens", with_size(8, 8, hand)}};
}

// The file is the 12-byte magic, the section count as four little-endian bytes (2 gives 02 00 00
// 00), then one serialized record per section, each parsed from CRLF text first.
Seeds GraphicBinSeeds() {
    std::vector<std::pair<std::string, std::string>> sections = {
        {"BG01", "type = 1\r\nsrc = BG01\r\nxpos = 10\r\nalpha = 128\r\n"},
        {"CH01", "src = CH01\r\nchild = face, 3\r\npolygonmask = 3, 0, 0, 10, 0, 10, 10\r\n"},
    };
    Bytes file(engine::kGraphicBinMagic, engine::kGraphicBinMagic + 12);
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(sections.size() >> (8 * i)));
    for (const auto& [name, body] : sections) {
        engine::GraphicDef def;
        engine::ParseGraphicDef(body.c_str(), &def);
        // Copies at most one byte less than the field, so a long name cannot reach the field's
        // last byte.
        std::strncpy(def.szStoreName, name.c_str(), sizeof def.szStoreName - 1);
        uint8_t record[engine::kGraphicDefBytes];
        engine::SerializeGraphicDef(def, record);
        file.insert(file.end(), record, record + sizeof record);
    }
    return {{"two_records", file}};
}

// The three scenario files packed as the scenario target splits them.
Bytes ScenarioInput(const testsupport::ScenarioAssembler& code,
                    const testsupport::FileNameTableWriter& names,
                    const testsupport::TextDataWriter& text) {
    // Builds the three files and packs them into the single input the scenario target splits apart
    // again.
    testsupport::ScenarioFuzzFiles files;
    files.scenario = code.Build();
    files.file_names = names.Build();
    files.text = text.BuildPlain();
    return testsupport::PackScenarioFuzzInput(files);
}

// Three 8-size glyphs with codes of one and two bytes. The odd fixture copies them and so keeps
// word20 at 7, then changes the size to 5 and the records. The empty fixture stays as
// default-built.
Seeds FontDataSeeds() {
    using testsupport::FilledGlyph;
    using testsupport::FontDataFixture;
    FontDataFixture glyphs;
    glyphs.glyph_size = 8;
    glyphs.word20 = 7;
    glyphs.records = {FilledGlyph(0x41, 8, 0x80), FilledGlyph(0x4881, 8, 0xFF),
                      FilledGlyph(0xFF05, 8, 0x40)};
    FontDataFixture odd = glyphs;
    odd.glyph_size = 5;
    odd.records = {FilledGlyph(0x31, 5, 1), FilledGlyph(0xA082, 5, 2)};
    FontDataFixture empty;
    return {{"three_glyphs", testsupport::BuildFontDataFile(glyphs)},
            {"odd_size", testsupport::BuildFontDataFile(odd)},
            {"empty", testsupport::BuildFontDataFile(empty)}};
}

// The text is converted to CP932 before it is stored. It holds backslash escapes and two
// {base|reading} groups, one of them with an escape inside its reading; the wrap seed is plain
// ASCII with punctuation mixed in.
Seeds MarkupSeeds() {
    std::string escapes;
    platform::Utf8ToCp932(
        "ようこそ、\\{物語|ものがたり}の世界へ。\\n\\F12\\f3\\g5\\S\\cFF00ff\\\\\\q"
        "\\{漢字|\\g1かんじ}abc!",
        &escapes);
    return {{"escapes", FromText(escapes)}, {"wrap", FromText("abcdefgh.,ijklmnopqrstuvwxyz")}};
}

Seeds ScenarioSeeds() {
    using testsupport::GameVar;
    using testsupport::Imm;
    using testsupport::ResultReg;
    using testsupport::SystemVar;
    // Both programs share these two tables; Add returns the index that the code then uses as an
    // operand.
    testsupport::FileNameTableWriter names;
    const uint32_t program = names.Add("setup.exe");
    const uint32_t folder = names.Add("save");
    testsupport::TextDataWriter text;
    const uint32_t hello = text.Add("Hello");
    const uint32_t name = text.Add("\x83\x65\x83\x58\x83\x67");  // two-byte characters

    // A counted loop that leaves through IfNot on the result register, a call to a subroutine that
    // returns, a save point and a message, then End.
    testsupport::ScenarioAssembler flow;
    flow.Emit(0x02000103, {GameVar(0), Imm(3)})
        .Label("loop")
        .Emit(0x02000802, {GameVar(0)})
        .Emit(0x02010203, {GameVar(0), Imm(0)})
        .IfNot(ResultReg(), "done")
        .Jump("loop")
        .Label("done")
        .Call("sub")
        .Emit(0x01000502, {Imm(500)})
        .Emit(0x01000801)
        .Emit(0x01000A02, {Imm(70)})
        .Emit(0x01000D02, {hello})
        .Emit(0x01002501)
        .Emit(0x01001A04, {program, Imm(0), Imm(1)})
        .Emit(0x01002303, {program, folder})
        .SavePoint(1)
        .Message(program, name, hello, 0, 0, Imm(0))
        .End()
        .Label("sub")
        .Emit(0x01001702, {Imm(6)})
        .Emit(0x02000503, {GameVar(1), Imm(0)})
        .Emit(0x02000603, {GameVar(1), ResultReg()})
        .Return();

    // Enters a level and sets an input handler before ending; both the level and the handler are
    // reached only through their labels.
    testsupport::ScenarioAssembler levels;
    levels.EnterLevel("level")
        .SetInputHandler(1, "handler")
        .Emit(0x01000602, {Imm(0)})
        .Emit(0x01001001)
        .End()
        .Label("level")
        .Emit(0x01000C03, {Imm(10), Imm(-5)})
        .Emit(0x02001105, {GameVar(10), Imm(2), SystemVar(0), Imm(1)})
        .Emit(0x02001703, {GameVar(10), GameVar(0)})
        .Emit(0x01001102, {Imm(1)})
        .Emit(0x01001201)
        .Emit(0x01001401)
        .End()
        .Label("handler")
        .Emit(0x01002602, {Imm(0)})
        .Emit(0x01001604, {Imm(13), Imm(5), Imm(9)})
        .Return();

    // Each program is packed with the same name and text tables.
    return {
        {"flow", ScenarioInput(flow, names, text)},
        {"levels", ScenarioInput(levels, names, text)},
    };
}

// syssave.dat of a scenario with 64 messages and 16 files (count bytes 8 and 4), with marks and
// a named setting, framed and scrambled as the engine writes it.
Seeds SyssaveSeeds() {
    // Builds the engine's global system-data image for 64 messages and 16 files, the counts behind
    // the seed's leading bytes 8 and 4.
    engine::CreateSystemDataImage({engine::kSystemVariableCount, 64, 16});
    engine::ClearNamedSettings();
    engine::SetNamedSetting("voice_a", 8000, 2);
    // A setting with no name and -1 also goes into the block.
    engine::SetNamedSetting(nullptr, 9000, -1);
    std::vector<uint8_t> plain = engine::SystemDataImage();
    // The fixed offsets add 8 and 4, the same as the count bytes, so they hold only for the counts
    // given above.
    engine::WriteSettingsBlock(plain.data() + 32 + 8000 + 8 + 4);
    engine::WriteNamedSettings(plain.data() + 32 + 8000 + 8 + 4 + 128);
    plain[32 + 8000] = 0x05;  // read marks of messages 0 and 2
    Bytes file(engine::GetScrambledSize(uint32_t(plain.size())));
    // The output buffer is sized by GetScrambledSize, not by the plain size.
    engine::ScrambleSysData(plain.data(), file.data(), uint32_t(plain.size()), 0x3C);
    // plain is a vector of its own, so the global image can be freed before the seeds are framed.
    engine::FreeSystemData();
    Bytes seed = {8, 4};
    seed.insert(seed.end(), file.begin(), file.end());
    // The same scrambled bytes behind counts 1 and 0, which disagree with what the data was made
    // for.
    Bytes other_counts = {1, 0};
    other_counts.insert(other_counts.end(), file.begin(), file.end());
    return {{"valid", seed}, {"other_counts", other_counts}};
}

// BGM.ini sections over the bgm folder of the target: a.ogg (stereo, 44,100 Hz), b.ogg (mono,
// 22,050 Hz) and w.wav (16-bit stereo, 44,100 Hz). The target opens at most three Ogg files per
// input, so each seed holds few Ogg sections.
Seeds BgmIniSeeds() {
    using testsupport::BgmIniEntry;
    using testsupport::BgmIniText;
    // Every key in one section: with is_ogg set the parts play and src is not used.
    BgmIniEntry every_key{"All", "w", 1, 44, 400, 2000, true, "b.ogg", "a.ogg", "b.ogg"};
    // Names an intro and a loop part, both files the folder holds.
    BgmIniEntry intro_loop{"Loop", "", 0, 0, 0, 0, true, "b.ogg", "a.ogg", ""};
    BgmIniEntry loop_only{"Bare", "", 3, 0, 0, 0, true, "", "b.ogg", ""};
    // none.ogg is not in the folder.
    BgmIniEntry missing{"gone", "", 0, 0, 0, 0, true, "", "none.ogg", ""};
    BgmIniEntry wav{"Wave", "w", 0, 100, 1000, 3000, false, "", "", ""};
    BgmIniEntry start_only{"From", "w.wav", 0, 400, 0, 0, false, "", "", ""};
    // A start of 2000 lies past the later points of 100 and 1000.
    BgmIniEntry end_before_start{"Back", "w", 0, 2000, 100, 1000, false, "", "", ""};
    // Points of 3000 and 9000 aim beyond the wave's data.
    BgmIniEntry past_the_data{"Far", "w", 0, 0, 3000, 9000, false, "", "", ""};
    BgmIniEntry wav_no_points{"plain", "w.wav", 0, 0, 0, 0, false, "", "", ""};
    // The Ogg references are split so no seed asks for more than three: every_key has three, and
    // two_parts has intro_loop's two plus missing's one. The comments seed mixes ; and //
    // comments, LF and CRLF line ends, spaces around = or none, and an lcount of -1.
    return {
        {"every_key", FromText(BgmIniText({every_key, wav}))},
        {"two_parts", FromText(BgmIniText({intro_loop, missing, wav_no_points}))},
        {"loop_passes", FromText(BgmIniText({loop_only, start_only}))},
        {"wav_entries",
         FromText(BgmIniText({wav, start_only, end_before_start, past_the_data, wav_no_points}))},
        // Sections that do not parse leave the names as plain files.
        {"plain_names", FromText("[w]\r\nsrc\r\n[b.ogg]\r\nsrc\r\n[a]\r\nsrc\r\n")},
        {"comments", FromText("; music of the first act\r\n[Act1] // the wave, looped\r\n"
                              "src=w\r\nstart = 0\nloop=44 ; from the first frame\nend = 4000\n"
                              "is_ogg = 0\r\n\r\n[Act2]\r\nis_ogg=1\r\nogg_loop_src=b.ogg\r\n"
                              "lcount=-1\r\n")},
    };
}

// Little-endian bytes of a WAV "fmt " record for 16-bit PCM (tag 1) or 8-bit mu-law (tag 7).
Bytes StreamFormat(bool mu_law, uint16_t channels, uint32_t rate) {
    // For PCM, stereo at 44100 Hz gives 176400 bytes a second, blocks of 4 bytes and 16 bits a
    // sample.
    const uint16_t bytes = mu_law ? 1 : 2;
    return testsupport::WaveFormatRecord(mu_law ? 7 : 1, channels, rate, rate * channels * bytes,
                                         uint16_t(channels * bytes), uint16_t(bytes * 8));
}

// The sound target reads each input as a voice, as looping music and as an effect: the eight
// formats a stream plays (16-bit PCM and mu-law, mono and stereo, 44,100 and 22,050 Hz), the
// other formats an effect converts, Ogg Vorbis at both rates and at one the streams refuse, and
// headers whose chunks come in other orders or lie about their sizes.
Seeds SoundSourceSeeds() {
    using testsupport::BuildRiff;
    using testsupport::WaveFormatRecord;
    // Two formats, two channel counts and two rates make eight stream seeds such as
    // pcm_stereo_22k, each 400 frames long, with noise seeds 11 to 18.
    Seeds seeds;
    uint32_t noise = 11;
    for (const bool mu_law : {false, true}) {
        for (const uint16_t channels : {1, 2}) {
            for (const uint32_t rate : {44100u, 22050u}) {
                const std::string name = std::string(mu_law ? "mulaw" : "pcm") +
                                         (channels == 1 ? "_mono" : "_stereo") +
                                         (rate == 44100 ? "_44k" : "_22k");
                const Bytes data = Noise(size_t(400) * channels * (mu_law ? 1 : 2), noise++);
                seeds.push_back(
                    {name, BuildRiff("WAVE", {{"fmt ", StreamFormat(mu_law, channels, rate)},
                                              {"data", data}})});
            }
        }
    }
    // The wave seeds reappear here under names prefixed effect_.
    for (auto& [name, bytes] : WaveFileSeeds()) seeds.push_back({"effect_" + name, bytes});
    // Effects in formats no stream takes, and a header whose channels times rate wraps.
    seeds.push_back({"effect_pcm8_mono", testsupport::PcmWav(1, 8000, 8, Noise(800, 15))});
    seeds.push_back(
        {"effect_pcm16_stereo_11025", testsupport::PcmWav(2, 11025, 16, Noise(1200, 16))});
    // 2 channels × 0x80000000 Hz is 2^32, which wraps to 0 in 32 bits; the byte rate of 176400 is
    // left plain.
    seeds.push_back(
        {"effect_rate_wraps",
         BuildRiff("WAVE", {{"fmt ", WaveFormatRecord(1, 2, 0x80000000u, 176400, 4, 16)},
                            {"data", Noise(400, 17)}})});
    const Bytes format = StreamFormat(false, 2, 44100);
    seeds.push_back(
        {"list_before_format",
         BuildRiff("WAVE", {{"LIST", Noise(21, 21)}, {"fmt ", format}, {"data", Noise(800, 22)}})});
    // Three channels cannot stream; the later format can.
    seeds.push_back({"second_format_good",
                     BuildRiff("WAVE", {{"fmt ", WaveFormatRecord(1, 3, 44100, 264600, 6, 16)},
                                        {"fmt ", format},
                                        {"data", Noise(800, 23)}})});
    // The data chunk is given a size of 100000 beside its 800 bytes.
    seeds.push_back(
        {"data_past_end", BuildRiff("WAVE", {{"fmt ", format}, {"data", Noise(800, 24), 100000}})});
    seeds.push_back(
        {"data_before_format", BuildRiff("WAVE", {{"data", Noise(800, 25)}, {"fmt ", format}})});
    using testsupport::EncodeOggVorbis;
    using testsupport::Tone;
    seeds.push_back({"ogg_mono_22k", EncodeOggVorbis(Tone(3000, 1, 22050, 440, 8000), 1, 22050)});
    seeds.push_back({"ogg_stereo_44k", EncodeOggVorbis(Tone(3000, 2, 44100, 300, 8000), 2, 44100)});
    // 48000 Hz is the rate the streams refuse.
    seeds.push_back({"ogg_mono_48k", EncodeOggVorbis(Tone(2000, 1, 48000, 500, 8000), 1, 48000)});
    return seeds;
}

// ANM files: a version-1 loop with a cell copy, and a version-2 file with every stream, names,
// the image CELL and the definition OBJ that the target's program folder holds.
Seeds AnimeFileSeeds() {
    using namespace engine;
    using testsupport::AnmOp;
    using testsupport::AnmProgram;
    // Version 1: one entry and a stream that copies a cell, waits 33 and jumps back to its first
    // op, so it never ends.
    testsupport::AnmFile one;
    one.version = 1;
    one.entries = {{0, 0, "CELL"}};
    one.streams[0] = AnmProgram(
        {AnmOp(kAnmCellCopy, {0, 0, 0, 2, 2, 1, 1}), AnmOp(kAnmWait, {33}), AnmOp(kAnmJump, {0})});
    testsupport::AnmFile two;
    // Four entries; the names CELL and OBJ are ones the target's program folder holds.
    two.entries = {{0, 1, "CELL"}, {1, 0, "SE01"}, {2, 1, "VOICE01"}, {1, 2, "OBJ"}};
    two.streams[0] =
        AnmProgram({AnmOp(kAnmMove, {10, -5, 200}), AnmOp(kAnmAlpha, {-128, 100}), AnmOp(kAnmEnd)});
    two.streams[1] =
        AnmProgram({AnmOp(kAnmRandomJump, {50, 0}), AnmOp(kAnmYield), AnmOp(kAnmLoop)});
    two.streams[2] =
        AnmOp(kAnmKeyFrame, {127, 1, 2, 100, 100, 0, 0, 45, 200, 255, 255, 255, 0, 0, 0});
    two.streams[3] = AnmProgram({AnmOp(kAnmParallelChain, {8}), AnmOp(kAnmSound, {0}),
                                 AnmOp(kAnmSprite, {2, -1}), AnmOp(kAnmSpriteChain, {2, 2}),
                                 AnmOp(kAnmDeleteChildren), AnmOp(kAnmDetach, {0})});
    two.streams[4] = AnmOp(kAnmCompose, {1, 0, 0, 4, 4, 0, 0, 0});
    two.streams[5] = AnmOp(kAnmVibrate, {8, 2000, 8, 0, -1, 500});
    return {{"version1", testsupport::WriteAnm(one)}, {"version2", testsupport::WriteAnm(two)}};
}

// Saved games behind their selector byte (see fuzz/saved_game_fuzz.cpp): whole files for the
// fuzz target's scenario, and each block on its own.
Seeds SavedGameSeeds() {
    using namespace testsupport;
    // Builds the fuzz target's own scenario and a whole file whose parts point at its code offset.
    const SaveFuzzScenario scenario = MakeSaveFuzzScenario();
    const SaveFileParts whole = SampleSaveParts(kSaveFuzzResumeId, scenario.code_offset);
    // Sets only the resume id among the fixed fields, to the message id.
    SaveFileParts minimal;
    minimal.SetFixed(fixed_at::kResumeId, kSaveFuzzMessageId);
    // Puts the selector byte in front: 0 for a whole file, 1 to 6 for one block on its own.
    auto with = [](uint8_t selector, const Bytes& bytes) {
        Bytes seed(1 + bytes.size());
        seed[0] = selector;
        std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
        return seed;
    };
    return {
        {"whole", with(0, BuildSaveFile(whole))},
        {"minimal", with(0, BuildSaveFile(minimal))},
        {"objects", with(1, whole.objects)},
        {"text_boxes", with(2, whole.text_boxes)},
        {"button_group", with(3, whole.window_buttons)},
        {"slider", with(4, whole.backlog_control)},
        {"particles", with(5, whole.particles)},
        {"fixed", with(6, whole.fixed)},
    };
}

// Particle blocks: an empty stopped system, a running one with two emitters and a camera, and
// cameras whose projections meet zero-width fades, equal scales and values that are no numbers.
Seeds ParticleBlockSeeds() {
    using engine::ParticleCameraEntry;
    using engine::ParticleEmitterEntry;
    // Nine global values and two emitters: flakes copies sparks, then takes a negative id, another
    // sprite and a larger maximum.
    engine::ParticleSaveState running;
    running.running = 1;
    const float globals[9] = {0.3f, 0, 0.1f, -0.3f, 0, -0.1f, 0, 0, 100};
    std::copy(std::begin(globals), std::end(globals), running.globals);
    ParticleEmitterEntry sparks;
    sparks.id = 1;
    std::strcpy(sparks.sprite, "pt_spark");
    sparks.maximum = 400;
    sparks.centre[1] = 150, sparks.centre[2] = 100;
    sparks.spread[0] = sparks.spread[1] = 300, sparks.spread[2] = 200;
    sparks.fall_rate = 0.04f, sparks.fall_speed = 6, sparks.drift_weight = 1, sparks.scatter = 0.1f;
    ParticleEmitterEntry flakes = sparks;
    flakes.id = -2;
    std::strcpy(flakes.sprite, "flake");
    flakes.maximum = 5000;
    running.emitters = {sparks, flakes};
    // One camera with both fades of nonzero width: near 10 to 100 and far 2500 to 3000.
    ParticleCameraEntry camera;
    camera.id = 1;
    camera.position[1] = 300, camera.position[2] = -600;
    camera.rotation[0] = 0.25f;
    camera.near_distance = 10, camera.near_fade_end = 100, camera.far_distance = 3000;
    camera.far_fade_start = 2500, camera.focal_length = 500, camera.far_scale = 0.4f;
    camera.near_scale = 1.2f, camera.scalar = 1;
    running.cameras = {camera};

    // Stopped, with running's emitters and three cameras in place of the first: one with equal far
    // and near scales, one with both fade ranges of zero width, and one with a NaN rotation and an
    // infinite focal length.
    engine::ParticleSaveState odd = running;
    odd.running = 0;
    ParticleCameraEntry flat = camera, no_fade = camera, not_numbers = camera;
    flat.id = 2, flat.far_scale = flat.near_scale;
    no_fade.id = 3, no_fade.near_fade_end = no_fade.near_distance;
    no_fade.far_fade_start = no_fade.far_distance;
    not_numbers.id = 4, not_numbers.rotation[1] = std::numeric_limits<float>::quiet_NaN();
    not_numbers.focal_length = std::numeric_limits<float>::infinity();
    odd.cameras = {flat, no_fade, not_numbers};
    return {{"empty", testsupport::ParticleBlock({})},
            {"running", testsupport::ParticleBlock(running)},
            {"odd_cameras", testsupport::ParticleBlock(odd)}};
}

// A folder name under the output and the function that makes its seeds.
struct TargetSeeds {
    const char* target;
    std::function<Seeds()> make;
};

// Built once, on the first call; the list's order is the order in which the folders are written.
const std::vector<TargetSeeds>& AllTargets() {
    static const std::vector<TargetSeeds> targets = {
        {"archive_fuzz", ArchiveSeeds},
        {"definition_fuzz", DefinitionSeeds},
        {"startup_files_fuzz", StartupFileSeeds},
        {"wave_file_fuzz", WaveFileSeeds},
        {"ogg_file_fuzz", OggFileSeeds},
        {"image_decode_fuzz", ImageDecodeSeeds},
        {"ep_stream_fuzz", EpStreamSeeds},
        {"graphic_bin_fuzz", GraphicBinSeeds},
        {"scenario_fuzz", ScenarioSeeds},
        {"syssave_fuzz", SyssaveSeeds},
        {"bgm_ini_fuzz", BgmIniSeeds},
        {"font_data_fuzz", FontDataSeeds},
        {"markup_fuzz", MarkupSeeds},
        {"anime_file_fuzz", AnimeFileSeeds},
        {"sound_source_fuzz", SoundSourceSeeds},
        {"saved_game_fuzz", SavedGameSeeds},
        {"particle_block_fuzz", ParticleBlockSeeds},
    };
    return targets;
}

// Replaces any file of that name; the result is the stream's state after the write.
bool WriteSeed(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

// Stops with status 1 at the first folder or file that fails, leaving what was already written;
// the usage error gives 2. Rerunning overwrites seeds of the same name and leaves other files in
// the folders alone.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const TargetSeeds& target : AllTargets()) {
        std::filesystem::path folder = root / target.target;
        std::error_code error;
        // The error_code form reports failure instead of throwing, and a folder that already
        // exists is no error.
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s\n", folder.c_str());
            return 1;
        }
        // make runs once per target; the seed names become file names, so a name used twice in one
        // target would keep only the later seed.
        for (const auto& [name, bytes] : target.make()) {
            if (!WriteSeed(folder / name, bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
