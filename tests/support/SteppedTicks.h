#pragma once

#include "platform/TickSource.h"

// Redraws under the test's control: nothing ticks until the test steps it.
class SteppedTicks final : public TickSource {
public:
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }
    void step(int count)
    {
        for (int i = 0; i < count && m_active; ++i)
            Q_EMIT tick();
    }

private:
    bool m_active = false;
};
