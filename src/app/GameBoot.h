#pragma once

/// The game's start: its name for the engine, then the start scene: the main camera (tagged
/// "MainCamera", with the audio source the game plays its sound on), the user-interface root
/// "Canvas", and the object carrying `Launcher`, whose creation hook runs the game's start-up
/// sequence.
class GameBoot {
public:
    /// Tells the engine the game's name, "Orchard Blade", and its data folder's, "orchard-blade";
    /// the first thing main does, before the data folder is read.
    static void NameTheGame();
    /// Makes the start scene in the current engine.
    static void BuildStartScene();
};
