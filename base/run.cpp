/*
 * Defines the quit counter and last message, both initially zero.
 */
#include "base/run.h"

int quitRequested = 0;
LastMessage lastMessage = {0, 0, 0};
