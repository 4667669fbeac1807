// The sync camera: an orbit camera flown by the eight camera tracks at the current music row.
#pragma once
#include "engine/camera.h"

Camera setSyncCamera();
