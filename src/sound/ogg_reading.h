// Ogg Vorbis files turned into 16-bit PCM for the sound thread: one seekable game file, one
// decoder, a reader that plays an intro, a loop part repeated a number of times (or for ever)
// and an outro as one sound, and a list reader that plays up to 16 files back to back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/vorbis_decoder.h"
#include "sound/sound_file.h"

namespace engine {

// A game file read through the decoder's callbacks, with the engine's own count of the
// position.
class CBinaryFile {
public:
    virtual ~CBinaryFile();

    bool Open(const std::string& name, const std::string& archive);
    void Close();
    // Reads up to n bytes from the position; the bytes read.
    uint32_t Read(void* buffer, uint32_t n);
    // Origin 0 from the start, 1 from the position, 2 from the end; a position before the
    // start becomes 0, one past the end fails. 0 or -1.
    int Seek(int64_t offset, int origin);
    // The position, or -1 without a file.
    int64_t Tell() const;
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::unique_ptr<SoundFile> file_;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
};

// The callbacks the decoder reads a CBinaryFile with. Closing only moves back to the start:
// the file stays open until CBinaryFile::Close.
const platform::VorbisCallbacks& BinaryFileCallbacks();

class COggFile {
public:
    virtual ~COggFile();

    bool Open(const std::string& name, const std::string& archive);
    void Close();
    // Decodes up to n bytes; fewer only at the end of the data, which sets the end flag.
    uint32_t Read(void* buffer, uint32_t n);
    // Back to the first sample; a failure closes the file. True when it is open afterwards.
    bool Rewind();
    bool IsEOF() const { return !open_ || at_end_; }
    double GetSeconds() const { return open_ ? seconds_ : 0.0; }
    uint32_t GetLengthMs() const;
    int GetChannels();
    int GetRate();
    // Estimated PCM bytes with a fifth to spare, a multiple of 4.
    uint32_t GetPcmSize();

private:
    bool open_ = false;
    bool at_end_ = false;
    platform::VorbisDecoder decoder_;
    CBinaryFile source_;
    double seconds_ = 0.0;
};

class COggReader {
public:
    virtual ~COggReader();

    // Empty intro or outro names leave those parts out; the loop file is required.
    bool Open(const std::string& intro, const std::string& loop, const std::string& outro,
              const std::string& archive);
    void Close();
    // Extra passes of the loop part: n >= 0, or -1 for ever.
    void SetLoopCount(int32_t n) { loop_count_ = n; }
    // Fills n bytes: the sound from where the last read stopped, then silence.
    uint32_t Read(void* buffer, uint32_t n);
    uint32_t GetPcmSize();
    uint32_t GetLengthMs() const;
    // The length of one pass of the loop part.
    uint32_t GetLoopLengthMs() const { return loop_.GetLengthMs(); }
    int GetChannels();
    int GetRate();
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
    int32_t loop_count_ = -1;
    COggFile intro_;
    COggFile loop_;
    COggFile outro_;
};

class COggListReader {
public:
    static constexpr int kMaxFiles = 16;

    virtual ~COggListReader();

    // Opens the files in playing order; more than 16 names are cut to 16. Fails as a whole
    // for no names, an empty name or a file that does not open.
    bool Open(std::span<const std::string> names, const std::string& archive);
    void Close();
    uint32_t Read(void* buffer, uint32_t n);
    uint32_t GetPcmSize();
    uint32_t GetLengthMs() const;
    // Channels and rate of the list's first file; 0 while the list is not open.
    int GetChannels();
    int GetRate();
    bool IsOpen() const { return open_; }
    int Count() const { return count_; }

private:
    bool open_ = false;
    std::unique_ptr<COggFile> files_[kMaxFiles];
    int32_t current_ = 0;
    int32_t count_ = 0;
};

}  // namespace engine
