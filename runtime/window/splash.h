// runtime/window/splash.h: the start-up picture: a soft gradient with the game's name.
#pragma once

#include "engine/texture.h"

namespace rt {

// A portrait picture of width x height; the name is drawn with the UI font when it can be
// opened, otherwise the picture is the gradient alone.
engine::Image MakeSplash(int width, int height);

}  // namespace rt
