#include "features/player/providers/playback_controller.h"
