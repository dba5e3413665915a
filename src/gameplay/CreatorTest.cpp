#include "gameplay/CreatorTest.h"

// Nothing is drawn (see the header): there is no immediate-mode GUI, and the button does nothing.
void CreatorTest::OnDebugGui() {}
