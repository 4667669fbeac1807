// The maker's live mode (vorn --live): while the show plays, the track text and every shader
// file of the show are watched, and a change is applied before the next frame; F1 shows an
// overlay of where the show is and what the current effect's tracks read; I, O and L loop a
// section, - and = halve and double the speed. The viewer's show never runs any of it.
#pragma once

// Watches the track text at tracksPath (null: no track text) and the shader files of every
// program, as they are now. Paths are relative to the folder that holds data/.
void liveWatch(const char* tracksPath);

// Looks at the watched files when a quarter second has passed since the last look (now in
// platformSeconds), and applies what changed: the track text is parsed again and every track
// handle gets its keys; a changed shader file builds its programs again. Each reload or
// failure shows one line on the overlay and prints it on standard error once the frame after
// it is drawn. Returns the number of files applied or refused. The first frame of the run
// prints "ready at row R, playing" (or "paused").
int liveApplyChanges(double now);

// The last reload or error line ("" before the first).
const char* liveLastMessage();

// The section loop, in rows: in and out set at the current row (I and O), cleared with L.
// Past the out row the music goes back to the in row.
void liveSetLoopIn(int row);
void liveSetLoopOut(int row);
void liveClearLoop();
void liveKeepLoop();

// Playback speed from 1/4 to 1, for the music and the clock together.
void liveSetSpeed(double speed);
double liveSpeed();

// The live mode's keys, after the viewer's transport keys, for the last window message.
void liveKeys();

// Start-up, the main loop with the live frame (changes, loop, the show's frame, the overlay)
// and shutdown; returns the exit status.
int liveRun(const char* tracksPath);
