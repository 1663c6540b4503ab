#include "Runtime/IMGUI/IMGUIUtils.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"

namespace IMGUI
{
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ITextFont* font, int anchor, bool wordWrap,
                                 bool richText, ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition)
{
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        Texture* image = content.m_Image;
        if (imagePosition == kImageLeft && image != nullptr)
        {
            const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
            float k = std::min(rect.height / ih, rect.width / iw);
            k = k < 0.0f ? 0.0f : std::min(k, 1.0f);
            wrapWidth -= std::floor(iw * k + 0.5f);
        }
    }
    return &TextMeshGenerator2::Get(content.m_Text, font, anchor, 3, wrapWidth, 16.0f, 1.0f, richText, true, color, fontSize,
                                    fontStyle);
}
} // namespace IMGUI
