/*
 * Forwards screen size reads and writes to the current engine, so no size is kept here.
 */
#include "platform/scene/Screen.h"

#include "platform/scene/Engine.h"

namespace platform {

int Screen::width() { return Engine::Current().screenWidth(); }
int Screen::height() { return Engine::Current().screenHeight(); }
void Screen::SetSize(int width, int height) { Engine::Current().SetScreenSize(width, height); }

}  // namespace platform
