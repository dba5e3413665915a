/*
 * Loads the settings into one process-wide state behind a mutex and answers the getters from it. A
 * load parses the file into local containers, commits them, then lays the environment over them
 * and registers the secrets with the log. Getters load on first use through EnsureLoaded, which
 * logs a failure, whereas an explicit Load lets it reach the caller. The ads mode is kept as three
 * separate optionals, so its sources are ranked when it is read, not when it is stored.
 */
#include "platform/app/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"

namespace platform {

namespace {

// One secret value: its key in the file, its environment variable and the shape it must have.
struct SecretKey {
    const char* key;
    const char* env;
    size_t length;
    // Has the signature of the <cctype> tests, so the argument must be a character value in the
    // unsigned char range.
    int (*charOk)(int);
    const char* shape;
};

int IsAlnum(int c) { return std::isalnum(c); }
int IsDigit(int c) { return std::isdigit(c); }
int IsUpperOrDigit(int c) { return std::isupper(c) || std::isdigit(c); }
int IsLowerOrDigit(int c) { return std::islower(c) || std::isdigit(c); }

const SecretKey kSecrets[] = {
    {"adAppKey", "ORCHARD_AD_APP_KEY", 32, IsAlnum, "32 letters and digits"},
    {"adBannerId", "ORCHARD_AD_BANNER_ID", 5, IsDigit, "5 digits"},
    {"analyticsKey", "ORCHARD_ANALYTICS_KEY", 20, IsUpperOrDigit, "20 upper-case letters and digits"},
    {"bridgeInterstitialUnit", "ORCHARD_BRIDGE_INTERSTITIAL_UNIT", 18, IsLowerOrDigit,
     "18 lower-case letters and digits"},
    {"bridgeRewardUnit", "ORCHARD_BRIDGE_REWARD_UNIT", 18, IsLowerOrDigit, "18 lower-case letters and digits"},
};

// Plain numbers of the file, with the value used when the file leaves them out.
struct NumberKey {
    const char* key;
    double fallback;
    // When set, the JSON value must be written as an integer: 3 passes, 3.0 is refused.
    bool whole;
};

const NumberKey kNumbers[] = {
    {"interstitialIntervalSeconds", 60.0, false},
    {"interstitialLevelsBeforeFirst", 3.0, true},
};

constexpr const char* kAdsKey = "ads";
constexpr const char* kAdsEnv = "ORCHARD_ADS";

struct SettingsState {
    std::mutex mutex;
    // Set when a load begins, even one that fails; loaded is set only after the file was read and
    // accepted.
    bool attempted = false;
    bool loaded = false;
    std::map<std::string, std::string> values;
    std::map<std::string, double> numbers;
    std::optional<AdsMode> fileMode;
    std::optional<AdsMode> envMode;
    std::optional<AdsMode> forcedMode;
    std::set<std::string> registeredSecrets;  // the log keeps its secrets for good; register each once
};

// Built on the first call, so there is no dependence on the order in which other files' statics
// are initialized.
SettingsState& State() {
    static SettingsState state;
    return state;
}

std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

bool HasShape(const std::string& value, const SecretKey& k) {
    if (value.size() != k.length) return false;
    // Taken as unsigned char because the <cctype> functions have undefined behavior for negative
    // values other than EOF, which a plain char can hold.
    for (unsigned char c : value)
        if (!k.charOk(c)) return false;
    return true;
}

// What the file says; throws naming the file. Never puts a value into a message: the secrets
// are not registered yet, so a message could otherwise carry one into the log.
void ReadFile(const std::string& path, std::map<std::string, std::string>& values,
              std::map<std::string, double>& numbers, std::optional<AdsMode>& mode) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("settings: cannot read " + path);
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        // Gives only the byte offset, since the parser's own message can quote the text it last
        // read, and that may be part of a key.
        throw std::runtime_error("settings: " + path + " is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // Parsing can also throw for a number too large for a double, such as 1e999, which is not
        // a parse_error.
        throw std::runtime_error("settings: " + path + " holds a number out of range");
    }
    if (!doc.is_object()) throw std::runtime_error("settings: " + path + " must hold a JSON object");
    for (const SecretKey& k : kSecrets) {
        auto it = doc.find(k.key);
        if (it == doc.end()) continue;
        if (!it->is_string())
            throw std::runtime_error("settings: " + path + ": \"" + k.key + "\" must be a string");
        values[k.key] = it->get<std::string>();
    }
    for (const NumberKey& k : kNumbers) {
        auto it = doc.find(k.key);
        if (it == doc.end()) continue;
        // The type test must come first: get<double> throws the library's own exception on a
        // string, which would bypass the message below.
        const bool ok = it->is_number() && it->get<double>() >= 0.0 && (!k.whole || it->is_number_integer());
        if (!ok)
            throw std::runtime_error("settings: " + path + ": \"" + k.key + "\" must be " +
                                     (k.whole ? "a whole number" : "a number") + " of at least 0");
        numbers[k.key] = it->get<double>();
    }
    auto ads = doc.find(kAdsKey);
    if (ads != doc.end()) {
        AdsMode m;
        if (!ads->is_string())
            throw std::runtime_error("settings: " + path + ": \"ads\" must be a string");
        const std::string text = ads->get<std::string>();
        if (text == "auto") {
            // Leaves the mode empty, just like a missing entry, so adsMode falls through to the
            // headless or windowed default.
            mode.reset();
        } else if (Settings::ParseAdsMode(text, m)) {
            mode = m;
        } else {
            throw std::runtime_error("settings: " + path + ": \"ads\" must be auto, ready, none or fail");
        }
    }
}

// Environment overrides, secret registration and shape warnings, after the file (or without it).
void ApplyEnvironment(SettingsState& s) {
    // Runs before the registration pass, so the value registered is the one in force, and a file
    // value that was overridden is not registered.
    for (const SecretKey& k : kSecrets)
        if (auto v = Env(k.env)) s.values[k.key] = *v;
    for (const SecretKey& k : kSecrets) {
        // Indexing adds an empty entry for a key found nowhere; Value returns an empty string for
        // it with or without the entry.
        const std::string& v = s.values[k.key];
        if (v.empty()) continue;
        if (v.size() < Debug::kMinSecretLength)
            Debug::Log(std::string("settings: ") + k.key + " is too short to be a key (under " +
                       std::to_string(Debug::kMinSecretLength) + " characters); it is not masked in the log");
        else if (s.registeredSecrets.insert(v).second)
            Debug::AddSecret(v);
    }
    // A separate pass, so registration is finished before these warnings are logged. They name the
    // key and the expected shape, never the value, and a wrongly shaped value stays in use.
    for (const SecretKey& k : kSecrets) {
        const std::string& v = s.values[k.key];
        if (v.empty())
            Debug::LogWarning(std::string("settings: ") + k.key + " is not set (" + k.env + ")");
        else if (!HasShape(v, k))
            Debug::LogWarning(std::string("settings: ") + k.key + " should be " + k.shape);
    }
    // Cleared first, so a reload after the variable was removed does not keep the earlier mode.
    s.envMode.reset();
    if (auto v = Env(kAdsEnv)) {
        AdsMode m;
        // Unlike the file, the variable does not accept "auto": it logs the warning and the file's
        // mode applies.
        if (Settings::ParseAdsMode(*v, m))
            s.envMode = m;
        else
            Debug::LogWarning(std::string("settings: ") + kAdsEnv + " must be ready, none or fail; ignored");
    }
}

// The caller must hold the mutex. Reading into locals means a file that fails halfway leaves none
// of its values behind, only those from the environment.
void LoadLocked(SettingsState& s) {
    s.attempted = true;
    std::map<std::string, std::string> values;
    std::map<std::string, double> numbers;
    std::optional<AdsMode> mode;
    try {
        ReadFile(Settings::FilePath(), values, numbers, mode);
    } catch (...) {
        // The environment still applies, so a broken file cannot leave an overridden key unmasked.
        s.values.clear();
        s.numbers.clear();
        s.fileMode.reset();
        ApplyEnvironment(s);
        // Rethrown once the state is consistent, so Load can report it to its caller and
        // EnsureLoaded can log it.
        throw;
    }
    s.values = std::move(values);
    s.numbers = std::move(numbers);
    s.fileMode = mode;
    s.loaded = true;
    ApplyEnvironment(s);
}

// First use without an explicit Load: read now, and report a failure once instead of throwing
// into an SDK's constructor.
void EnsureLoaded(SettingsState& s) {
    // A failed attempt counts too, so later getters neither read the file again nor repeat the
    // error; only Load or ResetForTests leads to another read.
    if (s.attempted) return;
    try {
        LoadLocked(s);
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
    }
}

// Returns a copy made under the lock, so a later reload cannot change what the caller holds. A
// value that is not set comes back empty.
std::string Value(const char* key) {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string() : it->second;
}

double Number(const char* key) {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.numbers.find(key);
    if (it != s.numbers.end()) return it->second;
    // Reached when the file omits the key or could not be used, so the interval is then 60 and the
    // level count 3. A key outside the table gives 0.
    for (const NumberKey& k : kNumbers)
        if (std::string(k.key) == key) return k.fallback;
    return 0.0;
}

}  // namespace

// Reads again even if a load was already attempted, replacing the file and environment values but
// keeping a mode forced by SetAdsMode. Code that already holds the mutex must call LoadLocked
// instead, because std::mutex is not recursive.
void Settings::Load() {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    LoadLocked(s);
}

bool Settings::loaded() {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.loaded;
}

std::string Settings::FilePath() { return Application::contentPath() + "/settings.json"; }

std::string Settings::adAppKey() { return Value("adAppKey"); }
std::string Settings::adBannerId() { return Value("adBannerId"); }
std::string Settings::analyticsKey() { return Value("analyticsKey"); }
std::string Settings::bridgeInterstitialUnit() { return Value("bridgeInterstitialUnit"); }
std::string Settings::bridgeRewardUnit() { return Value("bridgeRewardUnit"); }

float Settings::interstitialIntervalSeconds() {
    return static_cast<float>(Number("interstitialIntervalSeconds"));
}

int Settings::interstitialLevelsBeforeFirst() {
    // Capped before the cast, because converting a double beyond the range of int is undefined:
    // 5000000000 in the file becomes 1000000.
    return static_cast<int>(std::min(Number("interstitialLevelsBeforeFirst"), 1e6));
}

AdsMode Settings::adsMode() {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked before EnsureLoaded, so a forced mode is answered without touching the file.
    if (s.forcedMode) return *s.forcedMode;
    EnsureLoaded(s);
    if (s.envMode) return *s.envMode;
    if (s.fileMode) return *s.fileMode;
    return Application::isHeadless() ? AdsMode::None : AdsMode::Ready;
}

void Settings::SetAdsMode(AdsMode mode) {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.forcedMode = mode;
}

// Matches exact lower-case text and leaves mode untouched when it returns false.
bool Settings::ParseAdsMode(const std::string& text, AdsMode& mode) {
    if (text == "ready") mode = AdsMode::Ready;
    else if (text == "none") mode = AdsMode::None;
    else if (text == "fail") mode = AdsMode::Fail;
    else return false;
    return true;
}

const char* Settings::AdsModeName(AdsMode mode) {
    switch (mode) {
        case AdsMode::Ready: return "ready";
        case AdsMode::None: return "none";
        case AdsMode::Fail: return "fail";
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers can
    // warn when a new mode is not handled.
    return "ready";
}

// Leaves registeredSecrets alone, because the log still holds those entries and a later load must
// not add them twice.
void Settings::ResetForTests() {
    SettingsState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.attempted = false;
    s.loaded = false;
    s.values.clear();
    s.numbers.clear();
    s.fileMode.reset();
    s.envMode.reset();
    s.forcedMode.reset();
}

}  // namespace platform
