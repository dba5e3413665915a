#pragma once

/// Builds the start scene: the main camera (tagged "MainCamera", with the audio source the game
/// plays its sound on), the user-interface root "Canvas", and the object carrying `Launcher`,
/// whose creation hook runs the game's start-up sequence.
class GameBoot {
public:
    /// Makes the start scene in the current engine.
    static void BuildStartScene();
};
