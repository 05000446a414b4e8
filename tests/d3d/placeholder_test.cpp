/*
 * Checks only that the Direct3D device and DirectDraw headers compile together.
 */
#include <gtest/gtest.h>
#include "platform/d3d/device.h"
#include "platform/d3d/direct_draw.h"
TEST(Placeholder, Builds) {}
