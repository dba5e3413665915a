#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/GameDataStruct.h"
#include "core/Singleton.h"

/// Holds the player's progress record and moves it to and from the save file
/// <persistent data folder>/data.byte.
///
/// The file is read once at start-up and written when the game loses focus or quits, at the end
/// of each level and after each purchase or reward. A save replaces the file atomically
/// (data.byte.tmp, flushed to disk, then renamed over it), so a crash while saving leaves the
/// previous save whole.
///
/// Hostile files never stop the game. Only a regular file of at most kMaxSaveBytes is read;
/// anything else (a directory, a device, a pipe, a larger file, a read error) starts a new
/// player, is left untouched and is never overwritten: nothing is saved there this run. A
/// damaged file is kept aside as data.byte.damaged (older copies move on to .damaged.1 up to
/// .damaged.4; the oldest is dropped) and the player starts new; a damaged file that cannot be
/// moved aside stays in place and is not overwritten either. Values out of range are brought
/// into range with one warning each (GameDataStruct::BringIntoRange).
class GameData : public Singleton<GameData> {
public:
    /// The current record; other parts of the game change its fields in place.
    GameDataStruct _gameData;

    /// The largest save file that is read.
    static constexpr size_t kMaxSaveBytes = 1u << 20;

    /// Loads the save file; the same as LoadGameData().
    void Init();
    /// Reads the save file into `_gameData`, or starts a new record when there is no file, the
    /// file is blank (white space, a byte-order mark), damaged or cannot be read. Never throws
    /// for the file's sake; every fallback is one warning line.
    void LoadGameData();
    /// Writes `_gameData` to the save file. Throws when the file cannot be written, or when the
    /// file found at start-up is kept untouched; the previous save is then left as it was.
    /// Before any load it writes nothing and logs a warning, so a record that was never read
    /// cannot overwrite the player's save.
    void SaveGameData();
    /// SaveGameData() that reports a failure instead of throwing: an error line in the log, and
    /// `saveFailed()` stays true for the rest of the run. Returns whether the save was written.
    bool SaveOrReport();
    /// Brings the record into range against the ids the sword and trail tables hold, with one
    /// warning line per changed field.
    void BringIntoRange(const std::vector<int32_t>& swordIds, const std::vector<int32_t>& trailIds);
    /// True once a load has put a record in `_gameData`.
    bool isLoaded() const { return loaded_; }
    /// True once a save of this run has failed: progress since the last good save is not on disk.
    bool saveFailed() const { return !saveError_.empty(); }
    /// What the first failed save of this run met; empty when none failed.
    const std::string& saveError() const { return saveError_; }

private:
    std::string GetSavePath() const;
    /// Starts a new player and keeps the file found at `path` untouched for the rest of the run.
    void KeepUntouched(const std::string& why);

    bool loaded_ = false;
    std::string untouched_;  // why the save file is not written this run; empty when it is
    std::string saveError_;
};
