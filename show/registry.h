// The show's 54 sync tracks: their names in registration order, one handle per track,
// and registerTracks, which loads every track from data/sync_<name>.track into the one
// sync device (musicStart, show/music.h, calls it).
#pragma once
#include <string>
#include <vector>

#include "sync/data.h"
#include "sync/tracktext.h"

enum { SYNC_TRACK_COUNT = 54, GREETING_COUNT = 7 };

// Every track of the show, in the order the device holds them: TRACK(handle, "name") for a
// track with a handle of its own, EACH(array, i, "name") for element i of a greeting's
// array. The declarations, definitions, handle table and names below all come from it.
#define VORN_SYNC_TRACKS(TRACK, EACH) \
    TRACK(trackFxnum, "fxnum")                  \
    TRACK(trackCamRot, "cam.rot")               \
    TRACK(trackCamDist, "cam.dist")             \
    TRACK(trackCamYpos, "cam.ypos")             \
    TRACK(trackCamFov, "cam.fov")               \
    TRACK(trackCamTilt, "cam.tilt")             \
    TRACK(trackStrobe, "strobe")                \
    TRACK(trackTgtX, "tgt.x")                   \
    TRACK(trackTgtY, "tgt.y")                   \
    TRACK(trackTgtZ, "tgt.z")                   \
    TRACK(trackOmorfDistort, "omorf distort")   \
    TRACK(trackOmorfDistort2, "omorf distort2") \
    TRACK(trackOmorfDistance, "omorf distance") \
    TRACK(trackOmorfMorph, "omorf morph")       \
    TRACK(trackOmorfAccuracy, "omorf accuracy") \
    EACH(trackGrtzFade, 0, "grtz fade0")        \
    EACH(trackGrtzFogi, 0, "grtz fogi0")        \
    EACH(trackGrtzDist, 0, "grtz dist0")        \
    EACH(trackGrtzFade, 1, "grtz fade1")        \
    EACH(trackGrtzFogi, 1, "grtz fogi1")        \
    EACH(trackGrtzDist, 1, "grtz dist1")        \
    EACH(trackGrtzFade, 2, "grtz fade2")        \
    EACH(trackGrtzFogi, 2, "grtz fogi2")        \
    EACH(trackGrtzDist, 2, "grtz dist2")        \
    EACH(trackGrtzFade, 3, "grtz fade3")        \
    EACH(trackGrtzFogi, 3, "grtz fogi3")        \
    EACH(trackGrtzDist, 3, "grtz dist3")        \
    EACH(trackGrtzFade, 4, "grtz fade4")        \
    EACH(trackGrtzFogi, 4, "grtz fogi4")        \
    EACH(trackGrtzDist, 4, "grtz dist4")        \
    EACH(trackGrtzFade, 5, "grtz fade5")        \
    EACH(trackGrtzFogi, 5, "grtz fogi5")        \
    EACH(trackGrtzDist, 5, "grtz dist5")        \
    EACH(trackGrtzFade, 6, "grtz fade6")        \
    EACH(trackGrtzFogi, 6, "grtz fogi6")        \
    EACH(trackGrtzDist, 6, "grtz dist6")        \
    TRACK(trackPdeformPow, "pdeform pow")       \
    TRACK(trackPdeformRet, "pdeform ret")       \
    TRACK(trackPdeformFrq, "pdeform frq")       \
    TRACK(trackWormFogdist, "worm fogdist")     \
    TRACK(trackWormDistort, "worm distort")     \
    TRACK(trackWormAddtime, "worm addtime")     \
    TRACK(trackWormTunneladd, "worm tunneladd") \
    TRACK(trackWormRadius, "worm radius")       \
    TRACK(trackPostChroma, "post chroma")       \
    TRACK(trackPostHue, "post hue")             \
    TRACK(trackPostSatur, "post satur")         \
    TRACK(trackPostLight, "post light")         \
    TRACK(trackPostContr, "post contr")         \
    TRACK(trackTextAlpha, "text alpha")         \
    TRACK(trackTextBlend, "text blend")         \
    TRACK(trackTextBr, "text br")               \
    TRACK(trackEffectBr, "effect br")           \
    TRACK(trackGlowBr, "glow br")

#define VORN_TRACK_NAME(handle, name) name,
#define VORN_EACH_NAME(array, i, name) name,
inline constexpr const char* syncTrackNames[SYNC_TRACK_COUNT] = {VORN_SYNC_TRACKS(VORN_TRACK_NAME, VORN_EACH_NAME)};
#undef VORN_TRACK_NAME
#undef VORN_EACH_NAME

extern SyncDevice* syncDevice;

// Handles, valid from musicStart on. The camera and target tracks fly the sync camera;
// "fxnum" selects effect 1..7; "strobe" adds a white flash; the "omorf", "grtz", "pdeform"
// and "worm" tracks belong to their effects; "post" grades the colours; "text" drives the
// overlay; "effect br" and "glow br" weigh the final composition.
#define VORN_DECLARE_TRACK(handle, name) extern SyncTrack* handle;
#define VORN_DECLARE_EACH(array, i, name) extern SyncTrack* array[GREETING_COUNT];
VORN_SYNC_TRACKS(VORN_DECLARE_TRACK, VORN_DECLARE_EACH)
#undef VORN_DECLARE_TRACK
#undef VORN_DECLARE_EACH

// The handle of the track registered at position i (0..53), in syncTrackNames order.
SyncTrack** syncTrackHandle(int i);

// Gives every handle the keys of the track of its name in tracks (parsed from the show's
// track text), the handles and the records they point to staying where they are. Changes
// nothing and returns 0 with *problem saying why when a track is missing or memory runs out.
int registryReplaceKeys(const std::vector<TextTrack>& tracks, std::string* problem);

// Makes the sync device for base and requests every track in order, filling the handles.
// When the device cannot be made: fatal "error initializing rocket"; if that report returns,
// every handle is an empty track that reads 0.
void registerTracks(const char* base);
