// Effect 4: greeting images floating through a steep-parallax brick corridor.
#pragma once

void greetingsAlloc();
void greetingsInit();
void greetingsRender(float pattern);
