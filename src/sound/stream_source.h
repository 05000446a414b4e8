// Where a streamed channel's sound comes from: a piece of music (a BGM.ini entry of Ogg parts
// or a WAV file with loop points, else a plain Ogg or WAV file of the bgm folder), a voice (a
// plain file of the voice folder) or a voice list (Ogg files played back to back), turned
// three seconds at a time into 44,100 Hz 16-bit stereo PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gamefiles/def_records.h"
#include "sound/ogg_reading.h"
#include "sound/sound_file.h"
#include "sound/sound_messages.h"

namespace engine {

// One segment: 3 s of 44,100 Hz 16-bit stereo.
constexpr uint32_t STREAM_SEGMENT_BYTES = 529200;
// The staging buffer a segment is produced in: one segment and some room.
constexpr uint32_t STREAM_STAGING_BYTES = 530224;

enum StreamSourceKind : int32_t {
    kSourceClosed = 0,
    kSourceWav = 1,
    kSourceOgg = 2,
    kSourceOggList = 4,
};

// The source fields of a streamed channel.
struct StreamSource {
    bool open = false;
    bool mono = false;
    bool looping = false;  // wraps at its end instead of running into silence
    bool mu_law = false;   // WAV data of 8-bit mu-law codes
    std::unique_ptr<SoundFile> wav_file;
    uint32_t data_size = 0;
    uint32_t data_offset = 0;  // from the start of the file
    uint32_t data_end = 0;     // one past the data chunk, within the file
    uint32_t remaining = 0;    // bytes before the end or the loop end
    uint32_t rate = 0;
    uint32_t loop_start = 0;  // byte offsets from the start of the file; 0 = none
    uint32_t loop_end = 0;
    uint32_t length = 0;  // ms
    int32_t kind = kSourceClosed;
    std::unique_ptr<COggReader> ogg_reader;
    std::unique_ptr<COggListReader> ogg_list_reader;
    // Where the WAV file is read next, kept so that no read passes the file's end.
    uint32_t wav_position = 0;
};

// The BGM.ini text the music names are looked up in; null when the game has none. The sound
// calls set it when the sound thread starts.
void SetBgmIniText(std::shared_ptr<const std::string> text);
std::shared_ptr<const std::string> GetBgmIniText();

// Reads BGM.ini (a loose file of the program folder, else the member of BGM.dat); null when it
// is missing or cannot be read.
std::shared_ptr<const std::string> LoadBgmIniText();

// The entry of a music name in BGM.ini: true when its section exists and parses.
bool FindSoundDef(const char* ini_text, const char* name, SoundDef* out);

// Opens a music (isBGM) or voice source by name: nonzero when it opened (an Ogg source's
// estimated PCM size or a WAV source's length in ms); s.open tells success.
uint32_t OpenStreamSource(StreamSource& s, const char* name, bool isBGM, bool loop);
// Opens a voice list: nonzero when it opened.
uint32_t OpenLVList(StreamSource& s, const LVNameList& list);
void CloseStreamSource(StreamSource& s);
// Puts a WAV source back to its start (the Ogg readers are not rewound).
void RewindStreamSource(StreamSource& s);
// Writes the next STREAM_SEGMENT_BYTES bytes of sound into dst (silence past the end); a
// closed source writes nothing.
void FillStreamSegment(StreamSource& s, uint8_t* dst);
// The first n bytes of buf are mu-law codes; they become n 16-bit samples in place.
void ExpandMuLaw(uint8_t* buf, uint32_t n);

}  // namespace engine
