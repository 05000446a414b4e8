// The timeline container: where a new step goes, how a run lays the steps out in time, the
// per-tick advance, stopping and pause shifting. The kinds' own work is in timeline_steps.cpp.
#include "effects/timeline.h"

#include <cstdlib>

#include "effects/timeline_refs.h"
#include "effects/timeline_step_kinds.h"
#include "graphics/graphic_object.h"
#include "graphics/object_list.h"

namespace engine {

namespace {

TimelineLinks g_links;

// Whether the step's time is up at now. The finish-at-once time ends every step of finite
// duration, also one whose end lies past the wrap of the clock.
bool TimeIsUp(const AnimStep& step, uint32_t now) {
    if (now == kTimelineFinishNow) return step.dwDuration != kTimelineEndless;
    return now - step.dwStartTime >= step.dwDuration;
}

}  // namespace

void SetTimelineLinks(const TimelineLinks& links) {
    g_links = links;
}

const TimelineLinks& CurrentTimelineLinks() {
    return g_links;
}

AnimManager::AnimManager() = default;

AnimManager::AnimManager(uint32_t relative) : bRelative(relative) {}

AnimManager::~AnimManager() {
    // Every target is left at its final (or, with revert, its starting) value.
    FinishAll();
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) StopTrack(t, true);
}

bool AnimManager::TrackIsOnlyWaiting(uint32_t track) const {
    if (!apSteps[track][0]) return false;
    for (uint32_t i = 0; i < ANIM_STEPS_PER_TRACK && apSteps[track][i]; ++i) {
        if (apSteps[track][i]->iKind >= 0) return false;
    }
    return true;
}

AnimStep* AnimManager::AllocStep(uint32_t track, bool append) {
    if (track >= ANIM_TRACKS) {
        uint32_t free_track = ANIM_TRACKS;
        for (uint32_t t = 0; t < ANIM_TRACKS && free_track == ANIM_TRACKS; ++t) {
            if (!apSteps[t][0]) free_track = t;
        }
        if (free_track == ANIM_TRACKS) {
            // A track that only waits can be taken over.
            for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
                if (!TrackIsOnlyWaiting(t)) continue;
                StopTrack(t, false);
                auto* step = static_cast<AnimStep*>(std::calloc(1, sizeof(AnimStep)));
                apSteps[t][0] = step;
                return step;
            }
            return nullptr;
        }
        track = free_track;
    }
    uint32_t slot = 0;
    if (append) {
        while (slot < ANIM_STEPS_PER_TRACK && apSteps[track][slot]) ++slot;
        if (slot == ANIM_STEPS_PER_TRACK) return nullptr;
    } else if (apSteps[track][0]) {
        StopTrack(track, false);
    }
    auto* step = static_cast<AnimStep*>(std::calloc(1, sizeof(AnimStep)));
    apSteps[track][slot] = step;
    return step;
}

AnimStep* AnimManager::NewStep(uint32_t track, bool append, int32_t kind, uint32_t revert,
                               uint32_t length) {
    AnimStep* step = AllocStep(track, append);
    if (!step) return nullptr;
    step->iKind = kind;
    step->bRevert = revert;
    step->dwLength = length;
    return step;
}

AnimStep* AnimManager::NewObjectStep(uint32_t track, bool append, GraphicObject* object,
                                     int32_t kind, uint32_t revert, uint32_t length) {
    // A step whose object could not count it might outlive the object: refused.
    if (!object || !object->anim_refs) return nullptr;
    AnimStep* step = NewStep(track, append, kind, revert, length);
    if (!step) return nullptr;
    if (!object->anim_refs->AddRef(kAnimRefTimeline, this)) {
        DropStep(step);
        return nullptr;
    }
    step->pObject = object;
    return step;
}

void AnimManager::DropStep(AnimStep* step) {
    for (auto& track : apSteps) {
        for (AnimStep*& slot : track) {
            if (slot != step) continue;
            std::free(step);
            slot = nullptr;
            return;
        }
    }
}

void AnimManager::ReleaseObject(AnimStep* step) {
    if (!step->pObject) return;
    if (step->pObject->anim_refs) step->pObject->anim_refs->Release(kAnimRefTimeline, this);
    step->pObject = nullptr;
}

void AnimManager::BeginStep(AnimStep* step) {
    BeginStepKind(*step, bRelative);
}

void AnimManager::AdvanceStep(AnimStep* step, uint32_t now) {
    AdvanceStepKind(*step, now - step->dwStartTime, bRelative);
}

void AnimManager::EndStep(AnimStep* step) {
    if (step->bFinished) return;
    // An object no longer in the object list is left alone, and the step unfinished. Steps
    // without an object (text fades, cameras, sounds, waits) always end.
    if (step->pObject && !IsObjectRegistered(step->pObject)) return;
    EndStepKind(*step, bRelative);
    step->bFinished = 1;
    // The flash's end deleted its colour object.
    if (step->iKind == STEP_FLASH) ReleaseObject(step);
}

uint32_t AnimManager::Start(uint32_t start, uint32_t end) {
    dwStart = start;
    dwEnd = end;
    dwSpan = end - start;
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
        uint32_t time = start;
        adwCurrent[t] = 0;
        for (uint32_t i = 0; i < ANIM_STEPS_PER_TRACK && apSteps[t][i]; ++i) {
            AnimStep* step = apSteps[t][i];
            if (step->dwLength != 0) {
                step->dwStartTime = time;
                step->dwDuration = step->dwLength;
                time += step->dwLength;
            } else {
                // A step of length 0 runs from the start for the whole run.
                step->dwStartTime = start;
                step->dwDuration = dwSpan;
            }
            step->bFinished = 0;
            step->bLaidOut = 1;
        }
    }
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
        if (apSteps[t][0]) BeginStep(apSteps[t][0]);
    }
    bFinished = 0;
    bRunning = 1;
    return 1;
}

uint32_t AnimManager::Tick(uint32_t now) {
    if (bFinished) return 1;
    // Measured from the start, so that a run that began just before the clock wrapped (or
    // before the clock counted as far as its span) is not taken as over.
    if (dwSpan != kTimelineEndless && (now == kTimelineFinishNow || now - dwStart >= dwSpan)) {
        FinishAll();
        return 1;
    }
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
        while (adwCurrent[t] < ANIM_STEPS_PER_TRACK) {
            AnimStep* step = apSteps[t][adwCurrent[t]];
            if (!step) break;
            if (!TimeIsUp(*step, now)) {
                AdvanceStep(step, now);
                break;
            }
            // Several short steps can end in one tick.
            EndStep(step);
            ++adwCurrent[t];
            if (adwCurrent[t] < ANIM_STEPS_PER_TRACK && apSteps[t][adwCurrent[t]]) {
                BeginStep(apSteps[t][adwCurrent[t]]);
            }
        }
    }
    return 0;
}

uint32_t AnimManager::FinishAll() {
    if (bFinished) return 1;
    for (auto& track : apSteps) {
        for (uint32_t i = 0; i < ANIM_STEPS_PER_TRACK && track[i]; ++i) {
            if (!track[i]->bFinished) EndStep(track[i]);
        }
    }
    bFinished = 1;
    bRunning = 0;
    return 1;
}

void AnimManager::StopTrack(uint32_t track, bool finish) {
    if (track >= ANIM_TRACKS) return;
    for (AnimStep*& slot : apSteps[track]) {
        AnimStep* step = slot;
        if (!step) continue;
        if (finish && !step->bFinished) EndStep(step);
        ReleaseObject(step);
        std::free(step);
        slot = nullptr;
    }
}

void AnimManager::StopStep(uint32_t track, uint32_t slot) {
    if (track >= ANIM_TRACKS || slot >= ANIM_STEPS_PER_TRACK) return;
    AnimStep* step = apSteps[track][slot];
    if (!step) return;
    if (!step->bFinished) EndStep(step);
    // It still takes its time on the track and then ends silently.
    step->iKind = STEP_STOPPED;
    step->bFinished = 0;
    ReleaseObject(step);
}

void AnimManager::StopForObject(GraphicObject* object) {
    if (!object) {
        for (uint32_t t = 0; t < ANIM_TRACKS; ++t) StopTrack(t, true);
        return;
    }
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
        for (uint32_t i = 0; i < ANIM_STEPS_PER_TRACK; ++i) {
            if (apSteps[t][i] && apSteps[t][i]->pObject == object) StopStep(t, i);
        }
    }
}

void AnimManager::ShiftTimes(uint32_t span) {
    if (bFinished) return;
    for (auto& track : apSteps) {
        for (AnimStep* step : track) {
            if (step && step->bLaidOut) step->dwStartTime += span;
        }
    }
    dwStart += span;
}

const AnimStep* AnimManager::StepAt(uint32_t track, uint32_t slot) const {
    if (track >= ANIM_TRACKS || slot >= ANIM_STEPS_PER_TRACK) return nullptr;
    return apSteps[track][slot];
}

}  // namespace engine
