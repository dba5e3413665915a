/*
 * OnStart is empty; the component does no work when it starts.
 */
#include "gameplay/SwordController.h"

void SwordController::OnStart() {}
