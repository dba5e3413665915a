#pragma once

#include <string>

/// What a browser test reads of the running game, as one line of JSON: the run's state, level
/// and coins, which windows are open, where the controls a player taps are, and the sword.
///
///   {"booted":true,"state":"ready","level":1,"coins":0,"screen":[540,960],
///    "pages":{"main":true,"shop":false,"win":false,"lose":false},
///    "taps":{"shop":[480,700],"close":null,"next":null},"sword":[0,1.2,3.5],"swordScreen":[270,300]}
///
/// Points are screen pixels from the bottom-left, null while the control is hidden or missing;
/// "sword" is the sword's world position, "swordScreen" the screen point it follows. Before the game's start-up has run, only
/// {"booted":false} is there.
class WebProbe {
public:
    /// The game as it is now.
    static std::string Json();
};
