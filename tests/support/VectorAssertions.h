#pragma once

#include <gtest/gtest.h>

#include "platform/math/Vector3.h"

// Expects each component of a to be within eps of b's.
inline void ExpectNear(const platform::Vector3& a, const platform::Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
