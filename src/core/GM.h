#pragma once

#include <memory>

#include "core/GameState.h"
#include "core/SoundBoard.h"
#include "core/SingletonComponent.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

/// The game manager: owns the current level. It builds the scene of a level (course, player,
/// camera), keeps the game state, reacts to `win`, `lose` and `clickNextLevel`, tears the scene
/// down and builds the next one, plays the shared sound, and has the save written when the
/// application loses focus or quits.
class GM : public SingletonComponent<GM> {
    PLATFORM_COMPONENT(GM)

public:
    /// The player instance of the current scene.
    platform::Ref<platform::GameObject> player;
    /// `ready` until the run starts, `running` after.
    GameState gameState = GameState::ready;
    /// The shared sound effect.
    std::shared_ptr<const platform::AudioClip> audioClip;
    /// The audio source on the main camera.
    platform::Ref<platform::AudioSource> audioSource;
    /// The named sound effects (cut variants, throw, gift, win, lose, coin, button, slow).
    SoundBoard sounds;

    /// Registers for events, loads the save data, loads the sound.
    void Init();
    /// Builds the scene of the saved level; state `ready`.
    void BuildScene();
    /// State `running`; starts the traversal.
    void Run();
    /// Plays the shared sound once; never fails outwards. The slice sound takes turns with the
    /// other cut variants of the sound board, each at a slightly different pitch.
    void PlaySound();
    /// Plays a named effect of the sound board through the camera's audio source; an unknown
    /// effect or a missing source does nothing.
    void PlayEffect(const std::string& effect, float volume = 1.0f);
    /// Re-applies the saved sword, then the saved trail, to the player.
    void UpdateWeaponOrTrail();
    /// Listener of `win`: raises the level, opens the win window. Only the first result of a
    /// run counts: after a loss a win is held until the run is revived.
    void OnWin();
    /// Listener of `lose`: opens the lose window, halts the player; nothing after a win or
    /// while a loss already stands.
    void OnLose();
    /// The lost run goes on after a revive: the next result counts again, and a win held
    /// while the lose window showed is taken now.
    void ContinueRun();
    /// Clears the scene, builds the same level again, raises `level_changed`.
    void Restart();

    void OnFocus(bool focused) override;
    void OnQuit() override;

    /// The "root" object of the current level (for tests and the bot).
    platform::GameObject* levelRoot() const { return currentLevel.get(); }

private:
    void OnNextLevelClick();
    void NextLevel();
    void CleanScene();
    void GameOver();
    platform::GameObject* LoadPlayer();
    // Has the pieces of the course the next build makes copied ahead (the level is known).
    void CopyNextCourseAhead();

    platform::Ref<platform::GameObject> currentLevel;
    bool isOver = false;
    bool lostRun_ = false;
    bool winHeld_ = false;
};
