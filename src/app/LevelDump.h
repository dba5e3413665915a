#pragma once

#include <string>

/// Prints the course of one level as JSON without the windows or services: the pieces in build
/// order, the enemies, and the path points as the course builder returns them.
class LevelDump {
public:
    /// The course of `level` as one compact JSON object (builds it in the current engine).
    static std::string Dump(int level);
};
