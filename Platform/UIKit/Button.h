#pragma once
// Buttons: a view with a title, a background colour and one touch-up-inside action.
//
// Implements: the rounded-rectangle button's title, colour and action, sending the action.
// Does not implement: drawing, highlight states, other control events.

#include <functional>
#include <string>
#include "Platform/UIKit/View.h"

class UIButton : public UIView
{
public:
    explicit UIButton(const CGRect& frame = CGRect()) : UIView(frame) {}

    const std::string& Title() const { return m_Title; }
    void SetTitle(const std::string& title) { m_Title = title; }
    // Red, green, blue, alpha.
    const float* BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(float r, float g, float b, float a);
    void SetTouchUpInsideAction(std::function<void()> action) { m_Action = std::move(action); }
    // A touch lifted inside the button.
    void SendTouchUpInside();

private:
    std::string m_Title;
    float m_Background[4] = {1, 1, 1, 1};
    std::function<void()> m_Action;
};
