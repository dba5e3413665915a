#include "core/GameData.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"

using platform::Debug;

namespace {

// The most of a record's text the log holds; a longer text is cut there and its length noted.
constexpr size_t kLoggedTextBytes = 4096;
// Damaged save files kept side by side: data.byte.damaged, then .damaged.1 up to .damaged.4.
constexpr int kDamagedCopies = 5;

bool IsBlank(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}

// The record's text for the log: whole when short, else its head and its length.
void LogRecordText(const std::string& text) {
    if (text.size() <= kLoggedTextBytes) {
        Debug::Log(text);
        return;
    }
    size_t cut = kLoggedTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    Debug::Log(text.substr(0, cut) + "… (" + std::to_string(text.size()) + " bytes in all)");
}

enum class ReadResult { missing, read, refused };

// Reads the save file without following it anywhere it should not go: a pipe or a device is not
// waited on or read, and no more than `limit` bytes are read. `why` says what refused it.
ReadResult ReadSaveFile(const std::string& path, size_t limit, std::string& text, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::missing;
        why = "cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return ReadResult::refused;
    }
    struct stat info {};
    ReadResult result = ReadResult::read;
    if (::fstat(fd, &info) != 0) {
        why = "cannot be examined (" + std::string(std::strerror(errno)) + ")";
        result = ReadResult::refused;
    } else if (S_ISDIR(info.st_mode)) {
        why = "is a directory, not a file";
        result = ReadResult::refused;
    } else if (!S_ISREG(info.st_mode)) {
        why = "is not a regular file (a device, pipe or socket)";
        result = ReadResult::refused;
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        why = "is larger than " + std::to_string(limit) + " bytes (" + std::to_string(info.st_size) + ")";
        result = ReadResult::refused;
    } else {
        text.resize(limit + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
                result = ReadResult::refused;
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (result == ReadResult::read && got > limit) {
            why = "grew past " + std::to_string(limit) + " bytes while being read";
            result = ReadResult::refused;
        }
        text.resize(result == ReadResult::read ? got : 0);
    }
    ::close(fd);
    return result;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Moves a damaged save aside as `path`.damaged, after moving older copies one number up and
// dropping the oldest. Returns the name it was kept under, or the empty text (and `why`) when it
// could not be moved without replacing a kept copy.
std::string KeepDamagedCopy(const std::string& path, std::string& why) {
    auto copy = [&path](int i) { return path + ".damaged" + (i == 0 ? std::string() : "." + std::to_string(i)); };
    const std::string oldest = copy(kDamagedCopies - 1);
    if (Exists(oldest) && ::unlink(oldest.c_str()) != 0) {
        why = "cannot drop " + oldest + " (" + std::strerror(errno) + ")";
        return {};
    }
    for (int i = kDamagedCopies - 2; i >= 0; --i) {
        if (Exists(copy(i)) && !Exists(copy(i + 1)) && ::rename(copy(i).c_str(), copy(i + 1).c_str()) != 0) {
            why = "cannot move " + copy(i) + " (" + std::strerror(errno) + ")";
            return {};
        }
    }
    // rename() would replace a copy that could not be moved on; such a copy stops the move.
    if (Exists(copy(0))) {
        why = copy(0) + " is still there";
        return {};
    }
    if (::rename(path.c_str(), copy(0).c_str()) != 0) {
        why = std::strerror(errno);
        return {};
    }
    return copy(0);
}

[[noreturn]] void ThrowErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Writes `text` to `path` through `path`.tmp: write, fsync, rename. Either the old file or the
// complete new one is on disk at every moment. The temporary file is removed after a failure.
void WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowErrno(errno, "cannot create " + tmp);
    int error = 0;
    std::string step;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            step = "cannot write ";
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) {
        error = errno;
        step = "cannot flush ";
    }
    if (::close(fd) != 0 && !error) {
        error = errno;
        step = "cannot close ";
    }
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "cannot replace " + path + " with ";
    }
    if (error) {
        ::unlink(tmp.c_str());
        ThrowErrno(error, step + tmp);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace

void GameData::Init() { LoadGameData(); }

void GameData::LoadGameData() {
    const std::string path = GetSavePath();
    untouched_.clear();
    std::string text, why;
    _gameData = GameDataStruct();
    loaded_ = true;
    const ReadResult result = ReadSaveFile(path, kMaxSaveBytes, text, why);
    if (result == ReadResult::refused) {
        KeepUntouched("save file " + path + " " + why);
        return;
    }
    if (result == ReadResult::read) {
        Debug::Log("读取存档");
        LogRecordText(text);
    }
    // An editor's byte-order mark in front of the record is not part of it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (IsBlank(text)) return;
    try {
        _gameData = GameDataStruct::FromJson(text);
    } catch (const std::invalid_argument& e) {
        const std::string kept = KeepDamagedCopy(path, why);
        if (kept.empty()) {
            KeepUntouched("save file " + path + " is damaged (" + e.what() + ") and could not be moved aside (" + why + ")");
            return;
        }
        Debug::LogWarning("save file " + path + " is damaged (" + e.what() + "); kept as " + kept +
                          ", starting a new record");
        return;
    }
    BringIntoRange({}, {});
}

void GameData::KeepUntouched(const std::string& why) {
    untouched_ = why;
    _gameData = GameDataStruct();
    Debug::LogWarning(why + "; starting a new player, and nothing will be saved there this run");
}

void GameData::BringIntoRange(const std::vector<int32_t>& swordIds, const std::vector<int32_t>& trailIds) {
    for (const std::string& warning : _gameData.BringIntoRange(swordIds, trailIds)) Debug::LogWarning(warning);
}

void GameData::SaveGameData() {
    if (!loaded_) {
        Debug::LogWarning("save skipped: no save record has been loaded yet");
        return;
    }
    if (!untouched_.empty()) throw std::runtime_error("progress not saved: " + untouched_);
    const std::string json = _gameData.ToJson();
    Debug::Log("保存存档");
    LogRecordText(json);
    WriteFileAtomically(GetSavePath(), json);
}

bool GameData::SaveOrReport() {
    try {
        SaveGameData();
        return true;
    } catch (const std::exception& e) {
        if (saveError_.empty()) saveError_ = e.what();
        Debug::LogError(std::string("save failed: ") + e.what());
        return false;
    }
}

std::string GameData::GetSavePath() const { return platform::Application::persistentDataPath() + "/data.byte"; }
