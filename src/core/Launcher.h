#pragma once

#include "platform/scene/Component.h"

/// The start-up component: its creation hook is the program's entry point and runs the start-up
/// sequence once; its quit hook sends the play-time event.
class Launcher : public platform::Component {
    PLATFORM_COMPONENT(Launcher)

public:
    void OnCreate() override;
    void OnQuit() override;
};
