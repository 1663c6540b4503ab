#pragma once
// Fingers on the game view as the shell hands them to the engine, for programs that run the player:
// an application controller whose game view is the screen's size (a point is a pixel), touch events
// sent between frames and folded by InputProcess before each player-loop iteration.
//
//     m_Touches.Start();                                  // after the player started
//     m_Touches.Send(0, UITouchPhaseBegan, 200, 300);    // screen pixels from the bottom left
//     m_Touches.Process(); PlayerLoop();

#include <memory>
#include <vector>

#include "Classes/QuarnAppController.h"
#include "Platform/UIKit/Touch.h"

class TouchFeed
{
public:
    TouchFeed();
    ~TouchFeed();
    TouchFeed(const TouchFeed&) = delete;
    TouchFeed& operator=(const TouchFeed&) = delete;

    void Start();
    void Stop();
    // One event of finger `finger` (0, 1, ...): its phase and position in screen pixels; the other
    // fingers made so far count as the event's other touches.
    void Send(int finger, int phase, float x, float y);
    // The input step the shell runs before each frame.
    void Process();

private:
    QuarnAppController m_App;
    std::vector<std::unique_ptr<UITouch>> m_Fingers;
    double m_Time = 0.0;
    bool m_Started = false;
};
