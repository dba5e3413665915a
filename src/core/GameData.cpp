#include "core/GameData.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"

using platform::Debug;

namespace {

bool IsBlank(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open save file " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read save file " + path);
    return text;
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
    std::error_code ec;
    std::string text;
    const bool present = std::filesystem::exists(path, ec);
    if (ec) ThrowErrno(ec.value(), "cannot look for save file " + path);
    if (present) {
        text = ReadWholeFile(path);
        Debug::Log("读取存档");
        Debug::Log(text);
    }
    GameDataStruct record;
    if (!IsBlank(text)) {
        try {
            record = GameDataStruct::FromJson(text);
        } catch (const std::invalid_argument& e) {
            const std::string kept = path + ".damaged";
            std::filesystem::rename(path, kept, ec);
            if (ec)
                Debug::LogWarning("save file " + path + " is damaged (" + e.what() + ") and could not be kept aside (" +
                                  ec.message() + "); starting a new record");
            else
                Debug::LogWarning("save file " + path + " is damaged (" + e.what() + "); kept as " + kept +
                                  ", starting a new record");
            record = GameDataStruct();
        }
    }
    _gameData = std::move(record);
    loaded_ = true;
}

void GameData::SaveGameData() {
    if (!loaded_) {
        Debug::LogWarning("save skipped: no save record has been loaded yet");
        return;
    }
    const std::string json = _gameData.ToJson();
    Debug::Log("保存存档");
    Debug::Log(json);
    WriteFileAtomically(GetSavePath(), json);
}

std::string GameData::GetSavePath() const { return platform::Application::persistentDataPath() + "/data.byte"; }
