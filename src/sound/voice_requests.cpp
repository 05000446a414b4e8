// The sound thread's side of the voices: each voice plays on a stream of its own, kept in a
// list newest first; a voice id cuts that speaker's previous voice; the music is lowered while
// a voice with an id of 0 or more plays.
#include "sound/sound_thread.h"

namespace engine {

SoundStream* SoundThread::FindVoice(int32_t id) const {
    for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) {
        if (s->Id() == id) return s;
    }
    return nullptr;
}

void SoundThread::DestroyVoice(SoundStream* stream) {
    if (stream == voice_head_) voice_head_ = stream->Next();
    delete stream;  // unlinks itself
}

int SoundThread::VoiceCount() const {
    int count = 0;
    for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) ++count;
    return count;
}

bool SoundThread::IsVoicePlaying() const {
    for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) {
        if (s->Id() >= 0 && s->IsPlaying()) return true;
    }
    return false;
}

void SoundThread::SweepVoices() {
    for (SoundStream* s = voice_head_; s != nullptr;) {
        SoundStream* next = s->Next();
        if (s->IsPlaying()) {
            s->UpdateStream(true);
        } else {
            DestroyVoice(s);
        }
        s = next;
    }
}

void SoundThread::PlayVoice(LVRequest* r, bool list) {
    auto open = [&](SoundStream* s) {
        if (list) return r->list != nullptr && s->OpenLVListStream(*r->list);
        return s->OpenStream(r->name, false);
    };
    SoundStream* stream = r->id != -1 ? FindVoice(r->id) : nullptr;
    if (stream != nullptr) {
        // The speaker's earlier voice is cut; the stream keeps its place, buffer and id. One
        // that does not reopen goes with the next sweep.
        stream->StopStream(0);
        if (!open(stream)) {
            Answer(answers_.lv_started);
            return;
        }
    } else {
        auto* fresh = new SoundStream(events_, true, voice_head_);
        if (!open(fresh)) {
            delete fresh;
            Answer(answers_.lv_started);
            return;
        }
        voice_head_ = fresh;
        fresh->CreateStreamBuffer(device_.get());
        fresh->SetId(r->id == -1 ? LV_ID_ANONYMOUS : r->id);
        stream = fresh;
    }
    if (list) r->length = stream->LengthMs();
    stream->SetStreamVolume(static_cast<int32_t>(r->volume));
    stream->SetStreamPan(r->pan);
    stream->SetStreamMute(all_muted_);
    bool played = false;
    if (stream->DecodeStreamChunk() && stream->WriteStreamSegment(0) && stream->PlayStream(0)) {
        played = true;
        if (r->duck_ratio != 0)
            ForBothBgm([&](SoundStream& s) { s.StartStreamDuck(r->duck_ratio); });
    }
    if (!list) r->length = stream->LengthMs();
    // The caller may go on (and its request with it) as soon as this is set.
    Answer(answers_.lv_started);
    if (played) {
        stream->DecodeStreamChunk();
    } else {
        DestroyVoice(stream);
    }
}

}  // namespace engine
