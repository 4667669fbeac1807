// GL capability checks: each required extension is tested once at start-up, its
// entry points fetched, and unsuitable hardware refused with a specific message.
#pragma once

int vornHasExtension(const char* name);  // 1 when name is a whole token of the extension string
void vornInitExtensions();               // checks 1-10, ending with the final window
void vornInitFBO();                      // checks 11-14, then the screen target
void vornCheckAlpha();                   // check 15
void vornCheckPointSprite();             // check 16
void vornInitVBO();                      // checks 17-18
void vornCheckFloatTextures();           // checks 19-20
