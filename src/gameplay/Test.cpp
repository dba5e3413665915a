/*
 * OnStart is empty, so carrying this component has no effect at start.
 */
#include "gameplay/Test.h"

void Test::OnStart() {}
