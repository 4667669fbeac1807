// The audio library the music clock talks to: one device, MP3 file streams decoded whole
// at open, play/pause/seek and a byte position that follows what the listener hears.
// Positions are bytes of 16-bit stereo PCM at the file's own rate. Below the library calls
// are our own additions: device choice, a test device, a virtual clock and the decoded PCM.
#pragma once
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // DWORD and BOOL as Windows has them
#undef near
#undef far
#else
typedef uint32_t DWORD;
typedef int BOOL;
#endif
typedef uint64_t QWORD;
typedef DWORD HSTREAM;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define BASS_STREAM_PRESCAN 0x20000
#define BASS_POS_BYTE 0

// Channel states returned by BASS_ChannelIsActive.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// device -1 is the default output (falling back to a silent real-time device when the machine
// has none), 0 the silent device. freq is the output rate. win and dsguid are not used.
// FALSE when already initialised or for an unknown device number.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* dsguid);
// Stops output, frees every stream and the device.
BOOL BASS_Free();
// Starts (or restarts) output of the device; playing streams are heard once it runs.
BOOL BASS_Start();
// Output is pulled by the device itself; this only reports success while initialised.
BOOL BASS_Update(DWORD length);

// An MP3 file decoded whole at creation (every flag behaves like BASS_STREAM_PRESCAN).
// Memory streams and a non-zero offset or length are not supported and give 0, as does a
// missing or undecodable file.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);

// Plays from the current position (restart TRUE: from the start). Resumes a paused stream.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// Pauses; the position stands still at what was heard last.
BOOL BASS_ChannelPause(DWORD handle);
// BASS_ACTIVE_PLAYING, _PAUSED, or _STOPPED (never played, or played to its end).
DWORD BASS_ChannelIsActive(DWORD handle);
// Audible position in bytes (mode BASS_POS_BYTE); (QWORD)-1 for an unknown handle or mode.
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
// Length in bytes (mode BASS_POS_BYTE); (QWORD)-1 for an unknown handle or mode.
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
// Moves playback to a byte position, rounded down to a whole sample frame. A position past the
// end is clamped to the length; one with the top bit set (a negative byte count from
// BASS_ChannelSeconds2Bytes) is clamped to 0. The playing or paused state is kept.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
// Conversions at the stream's rate (4 bytes per sample frame). Seconds2Bytes rounds down to a
// whole frame; both treat the byte count as signed (two's complement), so negative times
// convert both ways. Bytes2Seconds gives -1 for an unknown handle, Seconds2Bytes (QWORD)-1.
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double seconds);

// ---- Our own additions ----

enum AudioDeviceKind {
    AUDIO_DEVICE_OUTPUT = 0,  // the machine's sound output; silent real-time device when there is none
    AUDIO_DEVICE_SILENT = 1,  // no sound; position advances with the monotonic clock
    AUDIO_DEVICE_TEST = 2,    // no sound; consumes only in audioTestConsume, clock set by audioTestSetTime
    AUDIO_DEVICE_VIRTUAL = 3  // no sound; position follows audioSetVirtualTime
};
// Chooses the device the next BASS_Init opens when it is asked for device -1.
void audioSelectDevice(AudioDeviceKind kind);
// Plays the stream at this speed (1: as recorded; the pitch changes with it), from the
// position heard now. Byte positions and their conversions to seconds are not affected.
BOOL audioSetSpeed(HSTREAM handle, double speed);
// The device actually running since BASS_Init (AUDIO_DEVICE_SILENT after a fallback).
AudioDeviceKind audioDeviceInUse();

// Test device: the clock it reads (seconds) and its latency; both may change at any time.
void audioTestSetTime(double seconds);
void audioTestSetLatency(double seconds);
// One device callback at the current test time taking `bytes` of output (16-bit stereo at the
// BASS_Init rate). Returns the mixed output, valid until the next call.
const int16_t* audioTestConsume(DWORD bytes);

// Virtual clock device: a stream that has only been started plays at exactly `seconds`;
// a seek or a resume keeps the position continuous from there on.
void audioSetVirtualTime(double seconds);

// Starts decoding an MP3 file on a thread of its own, so that the BASS_StreamCreateFile that
// later opens the same path takes the result (waiting for it if need be) instead of decoding.
// One file at a time; a second call while one is pending is ignored.
void audioPrefetchFile(const char* path);

// The decoded music of a stream: interleaved 16-bit stereo, byte count and rate. 0 when unknown.
int audioStreamPCM(HSTREAM stream, const int16_t** samples, QWORD* bytes, DWORD* rate);
