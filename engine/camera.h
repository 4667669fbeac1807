// Cameras: the 16-float camera record, the orbit camera around the origin, and loading
// a camera into the viewport, projection, texture and modelview matrices with the
// show's fixed 16:9 picture aspect.
#pragma once

struct Camera {
    float eye[3];
    float target[3];
    float up[3];
    float offset[2];  // shift of the projection, applied before the perspective
    float reserved;   // not read
    float near;
    float far;
    float fov;   // vertical field of view, degrees
    float roll;  // rotation of the picture about the view axis, degrees
};
static_assert(sizeof(Camera) == 16 * sizeof(float), "Camera is 16 floats");

// Eye on a circle of radius dist in the plane y = 0, rot in half turns (0: +z, 0.5: +x).
Camera vornOrbitCamera(float rot, float dist);

// Viewport, identity texture matrix, projection (offset, 16:9 perspective, roll),
// identity modelview; leaves the matrix mode at modelview.
void vornPerspective(float fov, float offsetX, float offsetY, float near, float far, float roll);

// vornPerspective with the camera's fields, then the look-at of eye, target and up.
void vornApplyCamera(Camera camera);
