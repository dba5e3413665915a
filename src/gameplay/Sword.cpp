/*
 * OnStart has an empty body, so starting the marker changes nothing.
 */
#include "gameplay/Sword.h"

void Sword::OnStart() {}
