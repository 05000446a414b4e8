/*
 * Turns Ogg Vorbis game files into 16-bit PCM in layers. CBinaryFile keeps a read position over a
 * SoundFile, and the decoder drives it through the callbacks below. COggFile owns one CBinaryFile
 * and one decoder and decodes frame by frame. COggReader (intro, repeated loop, outro) and
 * COggListReader (files back to back) chain several COggFile objects into one stream, moving on
 * whenever a file's IsEOF turns true. Opening any layer closes what it held first, and a failed
 * open leaves it closed; sizes and lengths are summed with saturation at the 32-bit maximum.
 */
#include "sound/ogg_reading.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// ---- the decoder's callbacks over a CBinaryFile ---------------------------------------

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (source == nullptr) return 0;
    // The product is formed in 64 bits so a large size times count cannot wrap, then clamped to
    // the 32-bit count CBinaryFile::Read takes; the result is the byte count read, which
    // CBinaryFile further caps at the bytes left.
    const uint64_t bytes = static_cast<uint64_t>(size) * count;
    const uint32_t wanted = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    return static_cast<CBinaryFile*>(source)->Read(buffer, wanted);
}

int SeekCallback(void* source, int64_t offset, int origin) {
    if (source == nullptr) return -1;
    return static_cast<CBinaryFile*>(source)->Seek(offset, origin);
}

// The decoder closes its source when it is cleared; the file must stay open, because a test
// open is cleared before the real open reads the same file again.
int CloseCallback(void* source) {
    if (source == nullptr) return -1;
    // Rewinding instead of closing lets COggFile::Open clear its test decoder and open the same
    // CBinaryFile again; only CBinaryFile::Close releases the SoundFile.
    static_cast<CBinaryFile*>(source)->Seek(0, 0);
    return 0;
}

long TellCallback(void* source) {
    if (source == nullptr) return -1;
    return static_cast<long>(static_cast<CBinaryFile*>(source)->Tell());
}

// Shared by every COggFile, each passing its own CBinaryFile as the source pointer.
const platform::VorbisCallbacks kCallbacks = {&ReadCallback, &SeekCallback, &CloseCallback,
                                              &TellCallback};

// A run of failed decodes this long ends the file: the data is damaged beyond a hole.
constexpr int kMaxDecodeFailures = 8;

// A double count cut into the unsigned 32-bit range.
uint32_t ToU32(double value) {
    // Written as !(value > 0.0) so NaN, zero and negatives all give 0; values at or above the
    // maximum saturate, e.g. 5e9 gives 0xFFFFFFFF.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

uint32_t Sum(uint32_t a, uint32_t b) {
    // Saturating add whose test cannot overflow: 0xFFFFFFF0 + 0x20 gives 0xFFFFFFFF instead of
    // wrapping to 0x10.
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

}  // namespace

const platform::VorbisCallbacks& BinaryFileCallbacks() {
    return kCallbacks;
}

// ---- CBinaryFile ---------------------------------------------------------------------

CBinaryFile::~CBinaryFile() {
    Close();
}

bool CBinaryFile::Open(const std::string& name, const std::string& archive) {
    Close();
    file_ = OpenSoundFile(name, archive);
    if (!file_) return false;
    // The size is cached once; Read and Seek clamp against it rather than asking the SoundFile.
    size_ = file_->Size();
    return true;
}

void CBinaryFile::Close() {
    if (!file_) return;
    position_ = 0;
    size_ = 0;
    file_.reset();
}

uint32_t CBinaryFile::Read(void* buffer, uint32_t n) {
    if (!file_ || n == 0 || position_ >= size_) return 0;
    // Clamp to the bytes left, e.g. size 100, position 90 and n 50 read 10; a failed ReadPart
    // returns 0 and leaves the position unchanged.
    if (n > size_ - position_) n = size_ - position_;
    if (!file_->ReadPart(buffer, n)) return 0;
    position_ += n;
    return n;
}

int CBinaryFile::Seek(int64_t offset, int origin) {
    if (!file_) return -1;
    int64_t target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = static_cast<int64_t>(position_) + offset;
            break;
        case 2:
            target = static_cast<int64_t>(size_) + offset;
            break;
        default:
            return -1;
    }
    if (target < 0) target = 0;
    // A target before the start is clamped to 0, one past the end fails with the position
    // unchanged; seeking exactly to size_ is allowed, after which Read returns 0.
    if (target > static_cast<int64_t>(size_)) return -1;
    if (!file_->Seek(static_cast<uint32_t>(target))) return -1;
    // Updated only after the SoundFile's own seek succeeded, so both positions stay in step.
    position_ = static_cast<uint32_t>(target);
    return 0;
}

int64_t CBinaryFile::Tell() const {
    return file_ ? static_cast<int64_t>(position_) : -1;
}

// ---- COggFile ------------------------------------------------------------------------

COggFile::~COggFile() {
    Close();
}

bool COggFile::Open(const std::string& name, const std::string& archive) {
    Close();
    // Test only checks that the stream looks like Vorbis; on any failure Close clears both decoder
    // and file.
    if (!source_.Open(name, archive) || decoder_.Test(&source_, kCallbacks) != 0) {
        Close();
        return false;
    }
    // Clearing the test decoder runs CloseCallback, which rewinds; the explicit Seek still makes
    // sure the full open reads the headers from byte 0.
    decoder_.Clear();
    source_.Seek(0, 0);
    if (decoder_.Open(&source_, kCallbacks) != 0) {
        Close();
        return false;
    }
    // The total duration is read once; GetLengthMs and GetPcmSize derive from this cached value.
    seconds_ = decoder_.TimeTotal();
    open_ = true;
    return true;
}

void COggFile::Close() {
    source_.Close();
    decoder_.Clear();
    open_ = false;
    at_end_ = false;
    seconds_ = 0.0;
}

uint32_t COggFile::Read(void* buffer, uint32_t n) {
    if (!open_) return 0;
    char* out = static_cast<char*>(buffer);
    // One frame is one 16-bit sample per channel, e.g. 4 bytes for stereo.
    const uint32_t frame_bytes = static_cast<uint32_t>(decoder_.Channels()) * 2;
    uint32_t done = 0;
    int failures = 0;
    while (done < n) {
        const uint32_t want = n - done;
        // Less room than one frame cannot be filled; the caller's rest stays silent.
        if (want < frame_bytes) break;
        // The request is capped at the int range the decoder takes; it may deliver fewer bytes, so
        // the loop asks again until n is filled, the data ends or failures pile up.
        const long got = decoder_.Read(out + done, want > 0x7FFFFFFF ? 0x7FFFFFFF : int(want));
        if (got == 0) {
            at_end_ = true;
            break;
        }
        if (got < 0) {
            // A hole or a bad link delivers nothing; decoding goes on after it, but a run of
            // failures means the rest is unreadable, and that ends the file.
            if (++failures >= kMaxDecodeFailures) {
                at_end_ = true;
                break;
            }
            continue;
        }
        // A successful decode resets the run, so only consecutive failures count toward
        // kMaxDecodeFailures.
        failures = 0;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

bool COggFile::Rewind() {
    if (!open_) return false;
    // A failed seek closes the file, so IsEOF turns true and the readers above treat it as
    // finished.
    if (decoder_.PcmSeek(0) != 0) {
        Close();
        return false;
    }
    at_end_ = false;
    return true;
}

uint32_t COggFile::GetLengthMs() const {
    if (!open_) return 0;
    // Adding 0.999 before truncation rounds partial milliseconds up: 1.2345 s gives 1234.5 + 0.999
    // = 1235.499, so 1235 ms.
    return ToU32(seconds_ * 1000.0 + 0.999);
}

int COggFile::GetChannels() {
    return open_ ? decoder_.Channels() : 0;
}

int COggFile::GetRate() {
    return open_ ? static_cast<int>(decoder_.Rate()) : 0;
}

uint32_t COggFile::GetPcmSize() {
    if (!open_) return 0;
    const double bytes_per_second = static_cast<double>(decoder_.Rate()) * decoder_.Channels() * 2;
    // Duration x rate x channels x 2 bytes, plus a fifth: 2 s of stereo at 44100 Hz is 352800
    // bytes, estimated as 423360.
    const uint32_t estimate = ToU32(seconds_ * bytes_per_second * 1.2);
    // Capped first so adding 3 cannot wrap; the mask then rounds up to a multiple of 4, e.g. 10
    // becomes 12.
    if (estimate > 0xFFFFFFFCu) return 0xFFFFFFFCu;
    return (estimate + 3) & ~3u;
}

// ---- COggReader ----------------------------------------------------------------------

COggReader::~COggReader() {
    Close();
}

bool COggReader::Open(const std::string& intro, const std::string& loop, const std::string& outro,
                      const std::string& archive) {
    Close();
    // Evaluated left to right, so a failing intro stops before the loop file opens; an empty intro
    // or outro name leaves that COggFile closed, whose IsEOF is true, so Read passes over it.
    const bool ok = (intro.empty() || intro_.Open(intro, archive)) && loop_.Open(loop, archive) &&
                    (outro.empty() || outro_.Open(outro, archive));
    if (!ok) {
        Close();
        return false;
    }
    open_ = true;
    return true;
}

void COggReader::Close() {
    open_ = false;
    intro_.Close();
    loop_.Close();
    outro_.Close();
}

uint32_t COggReader::Read(void* buffer, uint32_t n) {
    // The whole buffer is zeroed first, so any part the files do not fill is silence.
    std::memset(buffer, 0, n);
    if (!open_) return 0;
    char* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (!intro_.IsEOF() && done < n) {
        const uint32_t got = intro_.Read(out + done, n - done);
        // The intro has data left but delivered nothing: less room than one frame remains, and
        // returning keeps the intro's place for the next call.
        if (got == 0 && !intro_.IsEOF()) return done;  // no room for a whole frame
        done += got;
    }
    if (done == n) return n;

    // Entered while the current pass has data or passes remain; loop_count_ -1 never counts down,
    // and 0 means no further pass.
    if (!loop_.IsEOF() || loop_count_ != 0) {
        bool just_rewound = false;
        while (done < n) {
            if (loop_.IsEOF()) {
                // A failed Rewind closes the loop file, which ends the loop part and moves on to
                // the outro.
                if (loop_count_ == 0 || !loop_.Rewind()) break;
                if (loop_count_ > 0) --loop_count_;
                just_rewound = true;
            }
            const uint32_t got = loop_.Read(out + done, n - done);
            if (got == 0 && !loop_.IsEOF()) return done;
            if (just_rewound && got == 0) {
                // The loop file gives nothing from its start: repeating it would never end.
                loop_count_ = 0;
                break;
            }
            just_rewound = false;
            done += got;
        }
    }

    while (!outro_.IsEOF() && done < n) {
        const uint32_t got = outro_.Read(out + done, n - done);
        // Unlike the intro, a lack of room here only stops the fill; the outro keeps its place for
        // the next call.
        if (got == 0 && !outro_.IsEOF()) break;
        done += got;
    }
    return done;
}

uint32_t COggReader::GetPcmSize() {
    // Closed parts report 0, so an absent intro or outro adds nothing; the loop counts once
    // whatever loop_count_ is.
    return Sum(Sum(intro_.GetPcmSize(), loop_.GetPcmSize()), outro_.GetPcmSize());
}

uint32_t COggReader::GetLengthMs() const {
    return Sum(Sum(intro_.GetLengthMs(), loop_.GetLengthMs()), outro_.GetLengthMs());
}

int COggReader::GetChannels() {
    // Taken from the loop file, the one part every open reader has.
    return open_ ? loop_.GetChannels() : 0;
}

int COggReader::GetRate() {
    return open_ ? loop_.GetRate() : 0;
}

// ---- COggListReader ------------------------------------------------------------------

COggListReader::~COggListReader() {
    Close();
}

bool COggListReader::Open(std::span<const std::string> names, const std::string& archive) {
    Close();
    if (names.empty()) return false;
    // Names beyond kMaxFiles are ignored, e.g. 20 names open only the first 16.
    const int n = names.size() >= kMaxFiles ? kMaxFiles : static_cast<int>(names.size());
    for (int i = 0; i < n; ++i) {
        if (names[i].empty()) {
            Close();
            return false;
        }
        files_[i] = std::make_unique<COggFile>();
        if (!files_[i]->Open(names[i], archive)) {
            Close();
            return false;
        }
    }
    // open_ and count_ are set only after every file opened; on any failure Close frees the files
    // already made.
    open_ = true;
    count_ = n;
    current_ = 0;
    return true;
}

void COggListReader::Close() {
    for (auto& file : files_) file.reset();
    current_ = 0;
    count_ = 0;
    open_ = false;
}

uint32_t COggListReader::Read(void* buffer, uint32_t n) {
    std::memset(buffer, 0, n);
    if (!open_ || current_ >= count_) return 0;
    char* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        if (files_[current_]->IsEOF()) {
            // Once current_ passes the last file, this and later calls return 0.
            if (++current_ >= count_) break;
            continue;
        }
        const uint32_t got = files_[current_]->Read(out + done, n - done);
        // A file with data left but no room for one frame stops the fill; the rest of the buffer
        // stays zeroed.
        if (got == 0 && !files_[current_]->IsEOF()) break;
        done += got;
    }
    return done;
}

uint32_t COggListReader::GetPcmSize() {
    uint32_t total = 0;
    for (int i = 0; open_ && i < count_; ++i) total = Sum(total, files_[i]->GetPcmSize());
    return total;
}

int COggListReader::GetChannels() {
    // files_[0] exists whenever open_ is true, because Open succeeds only after opening at least
    // one file.
    return open_ ? files_[0]->GetChannels() : 0;
}

int COggListReader::GetRate() {
    return open_ ? files_[0]->GetRate() : 0;
}

uint32_t COggListReader::GetLengthMs() const {
    uint32_t total = 0;
    for (int i = 0; open_ && i < count_; ++i) total = Sum(total, files_[i]->GetLengthMs());
    return total;
}

}  // namespace engine
