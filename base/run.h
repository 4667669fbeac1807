// The run's shared state, written by the window code and read by the layers above the
// engine: the quit request that ends the main loop and the last message the window
// procedure received (the transport keys act on it).
#pragma once
#include <cstdint>

extern int quitRequested;  // any non-zero value ends the main loop

struct LastMessage {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};
extern LastMessage lastMessage;
