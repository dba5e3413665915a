/*
 * OnStart is empty; nothing about the zone is set up here.
 */
#include "gameplay/TimeCollider.h"

void TimeCollider::OnStart() {}
