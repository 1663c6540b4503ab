#pragma once
// What a navigation operation reports through while it runs: log lines and timers, both switchable.
// The base does nothing with either.

enum dtTimerLabel
{
    DT_TIMER_CROWD_PROXIMITY_GRID = 4,
    DT_TIMER_CROWD_PATHS = 6,
};

class dtContext
{
public:
    dtContext() = default;
    virtual ~dtContext() = default;

    void startTimer(int label)
    {
        if (m_timerEnabled)
            doStartTimer(label);
    }
    void stopTimer(int label)
    {
        if (m_timerEnabled)
            doStopTimer(label);
    }
    bool timerEnabled() const { return m_timerEnabled; }
    void enableTimer(bool on) { m_timerEnabled = on; }
    void enableLog(bool on) { m_logEnabled = on; }

protected:
    virtual void doResetLog() {}
    virtual void doLog(int /*category*/, const char* /*message*/, int /*length*/) {}
    virtual void doResetTimers() {}
    virtual void doStartTimer(int /*label*/) {}
    virtual void doStopTimer(int /*label*/) {}
    virtual int doGetAccumulatedTime(int /*label*/) const { return -1; }

    bool m_logEnabled = true;
    bool m_timerEnabled = true;
};
