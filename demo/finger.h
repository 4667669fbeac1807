// Effect 7: a tumbling model redrawn as a displaced grid of point sprites.
#pragma once

void fingerInit();
void fingerRender(float pattern);
