// Every test starts from the run state of a fresh process: no quit request, no last window
// message, and the sound output as the device the next audio start-up opens. Tests that
// need another state set it themselves; none has to put these back.
#include <gtest/gtest.h>

#include "base/run.h"
#include "platform/audio/bass.h"

namespace {
class ResetRunState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        quitRequested = 0;
        lastMessage = LastMessage{0, 0, 0};
        audioSelectDevice(AUDIO_DEVICE_OUTPUT);
    }
};

const int installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetRunState);
    return 0;
}();
}  // namespace
