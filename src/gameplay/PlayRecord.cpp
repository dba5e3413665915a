/*
 * Looks up the record afresh on each report and calls its listener directly; without an engine, a
 * record or a listener the event is dropped.
 */
#include "gameplay/PlayRecord.h"

#include "platform/scene/Engine.h"

void PlayRecord::Report(const PlayEvent& event) {
    platform::Engine* engine = platform::Engine::TryCurrent();
    PlayRecord* record = engine ? engine->FindSystem<PlayRecord>() : nullptr;
    if (record && record->listener) record->listener(event);
}
