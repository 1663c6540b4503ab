#pragma once
// Buttons: a view with a title or an image, a background colour and one touch-up-inside action.
//
// Implements: the rounded-rectangle button's title, colour and action, a normal-state image,
// sending the action.
// Does not implement: drawing, highlight states, other control events.

#include <functional>
#include <string>
#include <memory>
#include "Platform/UIKit/View.h"

class UIImage;

class UIButton : public UIView
{
public:
    explicit UIButton(const CGRect& frame = CGRect());

    const std::string& Title() const { return m_Title; }
    void SetTitle(const std::string& title) { m_Title = title; }
    // The image shown in the normal state (null: none).
    UIImage* Image() const { return m_Image.get(); }
    void SetImage(std::shared_ptr<UIImage> image) { m_Image = std::move(image); }
    void SetTouchUpInsideAction(std::function<void()> action) { m_Action = std::move(action); }
    // A touch lifted inside the button.
    void SendTouchUpInside();

private:
    std::string m_Title;
    std::shared_ptr<UIImage> m_Image;
    std::function<void()> m_Action;
};
