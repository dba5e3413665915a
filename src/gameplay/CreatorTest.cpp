#include "gameplay/CreatorTest.h"

// The engine has no immediate-mode GUI to draw the button with, and pressing it would do nothing.
void CreatorTest::OnDebugGui() {}
