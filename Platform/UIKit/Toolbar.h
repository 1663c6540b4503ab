#pragma once
// Toolbars and their bar button items.
//
// Implements: items with a title, a custom view, an image, a system item kind or a flexible space;
// style, enabled flag and one action; the toolbar's items, bar style and translucency; pressing an
// enabled item, tapping one by title.
// Does not implement: drawing, item layout.

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/View.h"

class UIImage;

enum UIBarButtonSystemItem
{
    UIBarButtonSystemItemNone = -1,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemStop = 14,
};

enum UIBarButtonItemStyle
{
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
};

enum UIBarStyle
{
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
};

class UIBarButtonItem : public NSObject
{
public:
    // A titled item ("Done", "Cancel" for the system items) or one showing a custom view.
    UIBarButtonItem(std::string title, std::shared_ptr<UIView> customView, std::function<void()> action);
    UIBarButtonItem(std::shared_ptr<UIImage> image, int style, std::function<void()> action);
    UIBarButtonItem(int systemItem, std::function<void()> action);

    const std::string& Title() const { return m_Title; }
    UIView* CustomView() const { return m_CustomView.get(); }
    UIImage* Image() const { return m_Image.get(); }
    int SystemItem() const { return m_SystemItem; }
    int Style() const { return m_Style; }
    void SetStyle(int style) { m_Style = style; }
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // A tap: the action runs when the item is enabled and has one; answers whether it ran.
    bool Press();

private:
    std::string m_Title;
    std::shared_ptr<UIView> m_CustomView;
    std::shared_ptr<UIImage> m_Image;
    int m_SystemItem = UIBarButtonSystemItemNone;
    int m_Style = UIBarButtonItemStylePlain;
    bool m_Enabled = true;
    std::function<void()> m_Action;
};

class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame = CGRect()) : UIView(frame) {}

    const std::vector<std::shared_ptr<UIBarButtonItem>>& Items() const { return m_Items; }
    void SetItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) { m_Items = std::move(items); }
    // The user tapping the first item with this title.
    void Tap(const std::string& title);
    int BarStyle() const { return m_BarStyle; }
    void SetBarStyle(int style) { m_BarStyle = style; }
    bool IsTranslucent() const { return m_Translucent; }
    void SetTranslucent(bool value) { m_Translucent = value; }

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> m_Items;
    int m_BarStyle = UIBarStyleDefault;
    bool m_Translucent = true;
};
