#pragma once

#include <string>

#include "core/GameDataStruct.h"
#include "core/Singleton.h"

/// Holds the player's progress record and moves it to and from the save file
/// <persistent data folder>/data.byte.
///
/// The file is read once at start-up and written only when the game loses focus or quits. A save
/// replaces the file atomically (data.byte.tmp, flushed to disk, then renamed over it), so a crash
/// while saving leaves the previous save whole. A damaged file is kept aside as data.byte.damaged
/// and the player starts from a new record, with a warning in the log.
class GameData : public Singleton<GameData> {
public:
    /// The current record; other parts of the game change its fields in place.
    GameDataStruct _gameData;

    /// Loads the save file; the same as LoadGameData().
    void Init();
    /// Reads the save file into `_gameData`, or starts a new record when there is no file, the
    /// file is blank, or it is damaged. Throws when the file exists but cannot be read.
    void LoadGameData();
    /// Writes `_gameData` to the save file. Throws when the file cannot be written; the previous
    /// save is then left as it was. Before any load it writes nothing and logs a warning, so a
    /// record that was never read cannot overwrite the player's save.
    void SaveGameData();
    /// True once a load has put a record in `_gameData`.
    bool isLoaded() const { return loaded_; }

private:
    std::string GetSavePath() const;

    bool loaded_ = false;
};
