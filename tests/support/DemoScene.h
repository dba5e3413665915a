#pragma once

/// The scene of the host and image tests and of the scene benchmark, built from engine parts
/// only (no game code, no content): a main camera behind and above a path of
/// platforms receding ahead, a sun, trees on both sides, fruit floating over the platforms with
/// shadows, enemies that bob now and then, a juice splash, a sword swinging with a trail, and a
/// heads-up bar.
class DemoScene {
public:
    /// What to build.
    struct Options {
        /// Platforms of the path; each brings fruit, and every other one a pair of trees.
        int segments = 14;
        /// Extra interface controls (a button with a caption each) under the top bar.
        int uiControls = 0;
        /// The juice splash, the swinging sword with its trail, and the enemies' clips.
        bool effects = true;
    };

    /// Builds the scene in the current engine.
    static void Build(const Options& options);
    /// Builds the scene with the default options.
    static void Build() { Build(Options{}); }
};
