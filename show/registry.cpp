#include "show/registry.h"

#include "app/report.h"
#include "show/music.h"

SyncDevice* syncDevice = nullptr;

SyncTrack* trackFxnum;
SyncTrack* trackCamRot;
SyncTrack* trackCamDist;
SyncTrack* trackCamYpos;
SyncTrack* trackCamFov;
SyncTrack* trackCamTilt;
SyncTrack* trackStrobe;
SyncTrack* trackTgtX;
SyncTrack* trackTgtY;
SyncTrack* trackTgtZ;
SyncTrack* trackOmorfDistort;
SyncTrack* trackOmorfDistort2;
SyncTrack* trackOmorfDistance;
SyncTrack* trackOmorfMorph;
SyncTrack* trackOmorfAccuracy;
SyncTrack* trackGrtzFade[GREETING_COUNT];
SyncTrack* trackGrtzFogi[GREETING_COUNT];
SyncTrack* trackGrtzDist[GREETING_COUNT];
SyncTrack* trackPdeformPow;
SyncTrack* trackPdeformRet;
SyncTrack* trackPdeformFrq;
SyncTrack* trackWormFogdist;
SyncTrack* trackWormDistort;
SyncTrack* trackWormAddtime;
SyncTrack* trackWormTunneladd;
SyncTrack* trackWormRadius;
SyncTrack* trackPostChroma;
SyncTrack* trackPostHue;
SyncTrack* trackPostSatur;
SyncTrack* trackPostLight;
SyncTrack* trackPostContr;
SyncTrack* trackTextAlpha;
SyncTrack* trackTextBlend;
SyncTrack* trackTextBr;
SyncTrack* trackEffectBr;
SyncTrack* trackGlowBr;

// Handle variables in the order of syncTrackNames.
static SyncTrack** const handles[SYNC_TRACK_COUNT] = {
    &trackFxnum,
    &trackCamRot, &trackCamDist, &trackCamYpos, &trackCamFov, &trackCamTilt,
    &trackStrobe,
    &trackTgtX, &trackTgtY, &trackTgtZ,
    &trackOmorfDistort, &trackOmorfDistort2, &trackOmorfDistance, &trackOmorfMorph, &trackOmorfAccuracy,
    &trackGrtzFade[0], &trackGrtzFogi[0], &trackGrtzDist[0],
    &trackGrtzFade[1], &trackGrtzFogi[1], &trackGrtzDist[1],
    &trackGrtzFade[2], &trackGrtzFogi[2], &trackGrtzDist[2],
    &trackGrtzFade[3], &trackGrtzFogi[3], &trackGrtzDist[3],
    &trackGrtzFade[4], &trackGrtzFogi[4], &trackGrtzDist[4],
    &trackGrtzFade[5], &trackGrtzFogi[5], &trackGrtzDist[5],
    &trackGrtzFade[6], &trackGrtzFogi[6], &trackGrtzDist[6],
    &trackPdeformPow, &trackPdeformRet, &trackPdeformFrq,
    &trackWormFogdist, &trackWormDistort, &trackWormAddtime, &trackWormTunneladd, &trackWormRadius,
    &trackPostChroma, &trackPostHue, &trackPostSatur, &trackPostLight, &trackPostContr,
    &trackTextAlpha, &trackTextBlend, &trackTextBr,
    &trackEffectBr, &trackGlowBr,
};

SyncTrack** syncTrackHandle(int i) { return handles[i]; }

void registerTracks(const char* base) {
    syncDevice = syncCreateDevice(base);
    if (!syncDevice) {
        vornFatal("error initializing rocket");
        // Only under the developer override: go on with tracks that read 0 everywhere.
        static char emptyName[] = "";
        static SyncTrack empty = {emptyName, nullptr, 0};
        for (SyncTrack** h : handles) *h = &empty;
        return;
    }
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) *handles[i] = syncGetTrack(syncDevice, syncTrackNames[i]);
}

void musicStart() {
    musicOpen();
    registerTracks("data/sync");
    musicPlay();
}
