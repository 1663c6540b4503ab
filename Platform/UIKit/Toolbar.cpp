#include "Platform/UIKit/Toolbar.h"

#include "Platform/UIKit/Image.h"

UIBarButtonItem::UIBarButtonItem(std::string title, std::shared_ptr<UIView> customView, std::function<void()> action)
    : m_Title(std::move(title)), m_CustomView(std::move(customView)), m_Action(std::move(action))
{
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, int style, std::function<void()> action)
    : m_Image(std::move(image)), m_Style(style), m_Action(std::move(action))
{
}

UIBarButtonItem::UIBarButtonItem(int systemItem, std::function<void()> action) : m_SystemItem(systemItem), m_Action(std::move(action))
{
}

bool UIBarButtonItem::Press()
{
    // A flexible space is no control.
    if (!m_Enabled || !m_Action || m_SystemItem == UIBarButtonSystemItemFlexibleSpace)
        return false;
    m_Action();
    return true;
}

void UIToolbar::Tap(const std::string& title)
{
    for (const auto& item : m_Items)
        if (item->Title() == title && item->Press())
            return;
}
