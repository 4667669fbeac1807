// The show's 54 sync tracks: their names in registration order, one handle per track,
// and musicStart, which opens the music, loads every track from data/sync_<name>.track
// into the one sync device and starts playback.
#pragma once
#include "sync/data.h"

enum { SYNC_TRACK_COUNT = 54, GREETING_COUNT = 7 };

// Every track of the show, in the order the device holds them. Tools and tests use this list.
inline constexpr const char* syncTrackNames[SYNC_TRACK_COUNT] = {
    "fxnum",
    "cam.rot", "cam.dist", "cam.ypos", "cam.fov", "cam.tilt",
    "strobe",
    "tgt.x", "tgt.y", "tgt.z",
    "omorf distort", "omorf distort2", "omorf distance", "omorf morph", "omorf accuracy",
    "grtz fade0", "grtz fogi0", "grtz dist0",
    "grtz fade1", "grtz fogi1", "grtz dist1",
    "grtz fade2", "grtz fogi2", "grtz dist2",
    "grtz fade3", "grtz fogi3", "grtz dist3",
    "grtz fade4", "grtz fogi4", "grtz dist4",
    "grtz fade5", "grtz fogi5", "grtz dist5",
    "grtz fade6", "grtz fogi6", "grtz dist6",
    "pdeform pow", "pdeform ret", "pdeform frq",
    "worm fogdist", "worm distort", "worm addtime", "worm tunneladd", "worm radius",
    "post chroma", "post hue", "post satur", "post light", "post contr",
    "text alpha", "text blend", "text br",
    "effect br", "glow br",
};

extern SyncDevice* syncDevice;

// Handles, valid from musicStart on.
extern SyncTrack* trackFxnum;          // effect selector 1..7
extern SyncTrack* trackCamRot;         // orbit angle in half turns
extern SyncTrack* trackCamDist;        // orbit radius
extern SyncTrack* trackCamYpos;        // eye height
extern SyncTrack* trackCamFov;         // vertical field of view, degrees
extern SyncTrack* trackCamTilt;        // roll, degrees
extern SyncTrack* trackStrobe;         // additive white flash
extern SyncTrack* trackTgtX;           // look-at target
extern SyncTrack* trackTgtY;
extern SyncTrack* trackTgtZ;
extern SyncTrack* trackOmorfDistort;   // morphing heads
extern SyncTrack* trackOmorfDistort2;
extern SyncTrack* trackOmorfDistance;
extern SyncTrack* trackOmorfMorph;
extern SyncTrack* trackOmorfAccuracy;
extern SyncTrack* trackGrtzFade[GREETING_COUNT];  // greeting i: "grtz fade<i>" and so on
extern SyncTrack* trackGrtzFogi[GREETING_COUNT];
extern SyncTrack* trackGrtzDist[GREETING_COUNT];
extern SyncTrack* trackPdeformPow;     // particle deformation
extern SyncTrack* trackPdeformRet;
extern SyncTrack* trackPdeformFrq;
extern SyncTrack* trackWormFogdist;    // worm in the tunnel
extern SyncTrack* trackWormDistort;
extern SyncTrack* trackWormAddtime;
extern SyncTrack* trackWormTunneladd;
extern SyncTrack* trackWormRadius;
extern SyncTrack* trackPostChroma;     // colour grading
extern SyncTrack* trackPostHue;
extern SyncTrack* trackPostSatur;
extern SyncTrack* trackPostLight;
extern SyncTrack* trackPostContr;
extern SyncTrack* trackTextAlpha;      // text and logo overlay
extern SyncTrack* trackTextBlend;
extern SyncTrack* trackTextBr;
extern SyncTrack* trackEffectBr;       // final composition
extern SyncTrack* trackGlowBr;

// The handle of the track registered at position i (0..53), in syncTrackNames order.
SyncTrack** syncTrackHandle(int i);

// Makes the sync device for base and requests every track in order, filling the handles.
// When the device cannot be made: fatal "error initializing rocket"; if that report returns,
// every handle is an empty track that reads 0.
void registerTracks(const char* base);

// musicOpen, registerTracks("data/sync"), musicPlay.
void musicStart();
