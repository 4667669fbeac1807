/*
 * Builds the camera from one reading of the music row, so all the track values belong to the same
 * moment.
 */
#include "show/camera.h"

#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

Camera setSyncCamera() {
    double row = musicRow(musicStream);
    Camera camera = vornOrbitCamera(syncTrackValue(trackCamRot, row), syncTrackValue(trackCamDist, row));
    // Replaces the height vornOrbitCamera chose, so it must come after that call.
    camera.eye[1] = syncTrackValue(trackCamYpos, row);
    camera.target[0] = syncTrackValue(trackTgtX, row);
    camera.target[1] = syncTrackValue(trackTgtY, row);
    camera.target[2] = syncTrackValue(trackTgtZ, row);
    camera.fov = syncTrackValue(trackCamFov, row);
    camera.roll = syncTrackValue(trackCamTilt, row);
    return camera;
}
